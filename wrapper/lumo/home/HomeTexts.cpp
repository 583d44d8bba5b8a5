/*
 * Answers a text key with its current-language string, or returns the key itself when no manager
 * exists.
 */
#include "wrapper/lumo/home/HomeTexts.h"

#include "wrapper/lumo/core/LumoManager.h"

namespace lumo {

std::string homeText(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

}  // namespace lumo
