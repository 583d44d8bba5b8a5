#pragma once
// A clean window, manual clocks and an empty run loop for each test.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/clock.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/engine/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    ui::Window::shared().reset();
  }
  void TearDown() override {
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::Clocks::reset();
  }
  // Moves time on and runs what became due.
  void advance(double seconds) {
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  ui::Window& window() { return ui::Window::shared(); }
  foundation::Clocks::ManualPair clocks_;
};

// A picture of one colour, for views that show images.
inline std::shared_ptr<ui::Image> solidPicture(int width, int height, engine::Color4B c) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
  return ui::Image::imageWithTexture(engine::Texture::createWithSurface(surface));
}
