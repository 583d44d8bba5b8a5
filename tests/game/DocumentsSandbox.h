#pragma once
// A fresh data folder for one test, seen from its Documents folder.
#include <filesystem>
#include <string>

#include "GameTestSupport.h"

namespace game {

class TempDocuments : public gametest::TempDataDir {
 public:
  std::filesystem::path dir() const { return documents(); }
  std::filesystem::path path(const std::string& name) const { return documents() / name; }
};

}  // namespace game
