#pragma once
// Pictures for the catalogue tests, and a shared manager for the shared registries.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/core/LumoManager.h"

namespace lumo_test {

// A picture of w x h pixels: the left half red, the right half blue.
inline std::shared_ptr<ui::Image> picture(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
  }
  return std::make_shared<ui::Image>(engine::Texture::createWithSurface(s));
}

class WithManager : public ::testing::Test {
 protected:
  void SetUp() override { lumo::LumoManager::setShared(lumo::LumoManager::initWithOrientation(0)); }
  void TearDown() override { lumo::LumoManager::setShared(nullptr); }
};

}  // namespace lumo_test
