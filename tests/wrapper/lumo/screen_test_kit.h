#pragma once
// Pictures of the service's screens as they stand: a 320 x 480 portrait screen (saved in the
// GRULK_SCREENSHOTS folder, else the working folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/renderer.h"
#include "platform/ui/view.h"

namespace lumo_test {

inline void savePortraitPicture(const ui::View& view, const char* name) {
  auto renderer = engine::Renderer::createSoftware(engine::Size(320, 480));
  ASSERT_TRUE(renderer);
  renderer->clear(engine::Color4B{0, 0, 0, 255});
  // View points (origin top left) -> renderer points (origin bottom left).
  ui::DrawContext context{*renderer, engine::AffineTransform{1, 0, 0, -1, 0, 480}, 1};
  view.drawTree(context);
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  EXPECT_TRUE(renderer->saveScreenshot(std::filesystem::path(dir && *dir ? dir : ".") / name));
}

}  // namespace lumo_test
