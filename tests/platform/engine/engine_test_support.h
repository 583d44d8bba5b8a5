#pragma once
// A temporary bundle folder for the engine's drawing tests, with pictures made at run time.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/texture.h"

namespace enginetest {

struct FillRect {
  int x, y, w, h;
  uint32_t argb;
};

class TempBundle {
 public:
  TempBundle() {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("engine_bundle_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    previous_ = std::getenv("GRULKBAND_BUNDLE") ? std::getenv("GRULKBAND_BUNDLE") : "";
    ::setenv("GRULKBAND_BUNDLE", dir_.c_str(), 1);
  }
  ~TempBundle() {
    if (previous_.empty()) {
      ::unsetenv("GRULKBAND_BUNDLE");
    } else {
      ::setenv("GRULKBAND_BUNDLE", previous_.c_str(), 1);
    }
    engine::TextureCache::shared().removeAllTextures();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }

  // A transparent PNG of w x h pixels with the rectangles filled (ARGB colours).
  void png(const std::string& name, int w, int h, const std::vector<FillRect>& fills) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0);
    for (const auto& f : fills) {
      SDL_Rect r{f.x, f.y, f.w, f.h};
      SDL_FillRect(s, &r, f.argb);
    }
    IMG_SavePNG(s, (dir_ / name).c_str());
    SDL_FreeSurface(s);
  }
  void copyFixture(const std::string& name) const {
    std::filesystem::copy_file(std::filesystem::path(GRULK_FIXTURES_DIR) / "engine" / name, dir_ / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::filesystem::path dir_;
  std::string previous_;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kYellow = 0xFFFFFF00;

// The sheet fixture's atlas: red 20x10 at (0,0), green stored turned (8x16) at (20,0), blue 12x12
// at (0,16).
inline void writeSheetAtlas(const TempBundle& b) {
  b.png("sheet.png", 32, 32, {{0, 0, 20, 10, kRed}, {20, 0, 8, 16, kGreen}, {0, 16, 12, 12, kBlue}});
}

}  // namespace enginetest
