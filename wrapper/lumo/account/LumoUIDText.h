#pragma once
// The account screens' texts: looked up by key in the service's language; the key itself (the
// English text) while no manager runs.
#include <string>

#include "wrapper/lumo/core/LumoManager.h"

namespace lumo {

inline std::string accountText(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

}  // namespace lumo
