#pragma once
// Small helpers of the game tests: a temporary data folder and a bundle folder for one test.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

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



#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

namespace gametest {

// A bundle folder for one test: every file of the real bundle (linked, not copied) plus the test's
// own charts. GRULKBAND_BUNDLE points at it while the object lives.
class OverlayBundle {
 public:
  OverlayBundle() : source_(foundation::paths::bundleDir()), dir_(makeDir()), env_("GRULKBAND_BUNDLE", dir_.string()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(source_, ec))
      std::filesystem::create_symlink(entry.path(), dir_ / entry.path().filename(), ec);
  }
  ~OverlayBundle() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }
  const std::filesystem::path& source() const { return source_; }
  void writeChart(const std::string& name, const foundation::Array& chart) {
    std::filesystem::remove(dir_ / name);
    foundation::plist::writeFile(dir_ / name, foundation::Value(chart));
  }

 private:
  static std::filesystem::path makeDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "grulk-bundle-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  }
  std::filesystem::path source_;
  std::filesystem::path dir_;
  ScopedEnv env_;
};

// A level record as song select hands it over, for the chart `chart`.
inline foundation::Dictionary handOver(const std::string& chart, float interval = 0, float duration = 2.0f,
                                       float endingTime = 1.0f) {
  return foundation::Dictionary{
      {"song_section", "black"},
      {"title", "standin01.mp3"},
      {"data", chart},
      {"interval", interval},
      {"duration", duration},
      {"percu", foundation::Dictionary{{"percu_left", "Percu_Circus_Left.wav"},
                                       {"percu_right", "Percu_Circus_Right.wav"}}},
      {"balloon", foundation::Array{3, 6, 9, 12}},
      {"balloon_time", 4.0},
      {"shake_time", 3.0},
      {"ending_time", endingTime},
      {"item_time", 8.0},
  };
}

inline bool writeHandOver(const foundation::Dictionary& record) {
  auto path = foundation::paths::documentPath("selectsong.plist");
  return path && foundation::plist::writeFile(*path, foundation::Value(record));
}

}  // namespace gametest
