#pragma once
// Small helpers of the game tests: a temporary data folder, a bundle folder with the test's own
// charts, and the hand-over file of song select.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/play/PlayRules.h"
#include "game/records/DocumentFiles.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/value.h"
#include "support/temp_dir.h"

namespace gametest {

using testing_support::ScopedEnv;

// A fresh data folder (GRULKBAND_DATA) removed at the end. Unlike testing_support::TempDataDir it
// leaves the settings a test has put in place (and the other cached stores) alone.
class TempDataDir {
 public:
  TempDataDir() : path_(makeTempDir("grulk-game-XXXXXX")), env_("GRULKBAND_DATA", path_.string()) {}
  ~TempDataDir() {
    // The writer's records land before their folder goes.
    game::finishDocumentWrites();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path documents() const { return path_ / "Documents"; }

  static std::filesystem::path makeTempDir(const char* pattern) {
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    char* made = ::mkdtemp(path.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  }

 private:
  std::filesystem::path path_;
  ScopedEnv env_;
};

inline std::string fixtureBundle() { return std::string(GRULK_FIXTURES_DIR) + "/game/bundle"; }

// A bundle folder for one test: every file of the real bundle (linked, not copied) plus the test's
// own charts. GRULKBAND_BUNDLE points at it while the object lives.
class OverlayBundle {
 public:
  OverlayBundle()
      : source_(foundation::paths::bundleDir()),
        dir_(TempDataDir::makeTempDir("grulk-bundle-XXXXXX")),
        env_("GRULKBAND_BUNDLE", dir_.string()) {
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
    foundation::plist::writeFile(dir_ / name, foundation::Value(chart), foundation::plist::kBundleListBounds);
  }

 private:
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

// Width of the moving note image of the level's stage (its travel ends at -w/2).
inline float noteImageWidth(const foundation::Dictionary& level) {
  auto& frames = engine::SpriteFrameCache::shared();
  frames.addSpriteFramesWithFile("game_scene.plist");
  const std::string section = foundation::Value(level)["song_section"].stringValue();
  const int stage = section == "black" ? 1 : section == "red" ? 2 : 3;
  auto frame = frames.spriteFrameByName(game::stageImageName("stage_%d_grulk_image.png", stage));
  float w = frame ? frame->originalSize.width : 0;
  frames.removeSpriteFrames();
  engine::TextureCache::shared().removeAllTextures();
  return w;
}

inline bool writeHandOver(const foundation::Dictionary& record) {
  auto path = foundation::paths::documentPath("selectsong.plist");
  return path && foundation::plist::writeFile(*path, foundation::Value(record),
                                              foundation::stored::kGameDocuments.bounds);
}

}  // namespace gametest
