#pragma once
// Small helpers of the game tests: a temporary data folder and a bundle folder for one test.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace gametest {

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh data folder (GRULKBAND_DATA) removed at the end.
class TempDataDir {
 public:
  TempDataDir() : path_(make()), env_("GRULKBAND_DATA", path_.string()) {}
  ~TempDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path documents() const { return path_ / "Documents"; }

 private:
  static std::filesystem::path make() {
    std::string pattern = (std::filesystem::temp_directory_path() / "grulk-game-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  }
  std::filesystem::path path_;
  ScopedEnv env_;
};

inline std::string fixtureBundle() { return std::string(GRULK_FIXTURES_DIR) + "/game/bundle"; }

}  // namespace gametest
