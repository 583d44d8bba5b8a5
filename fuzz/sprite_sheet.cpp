// Sprite-frame lists: read beside their atlas, and every frame drawn.
#include "fuzz/fuzz_support.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/plist.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once: the bundle gets a blank 64 by 64 ARGB PNG named fuzz_sheet.png for any list that
  // names that atlas, and one software renderer is kept for every run.
  static auto renderer = [] {
    const auto bundle = fuzz::setUp();
    // the atlas every list may name
    SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    IMG_SavePNG(atlas, (bundle / "fuzz_sheet.png").c_str());
    SDL_FreeSurface(atlas);
    return engine::Renderer::createSoftware(engine::Size(480, 320), 1.0f);
  }();
  auto& cache = engine::SpriteFrameCache::shared();
  const std::string bytes(fuzz::text(data, size));
  // The input reaches the frame cache as the bundle file fuzz_sheet.plist, the way a shipped list
  // is loaded.
  if (cache.addSpriteFramesWithFile(fuzz::bundleFile("fuzz_sheet.plist", bytes))) {
    // the frame names, as the list gives them
    const auto list = foundation::plist::parse(bytes, foundation::plist::kBundleListBounds);
    // The list is parsed again here only for its names; a list with no frames dictionary draws
    // nothing.
    if (const auto* frames = list ? (*list)["frames"].asDictionary() : nullptr) {
      for (const auto& [name, entry] : *frames) {
        auto sprite = engine::Sprite::createWithSpriteFrameName(name);
        // A name the cache did not take gives no sprite and is skipped.
        if (sprite && renderer) renderer->visit(*sprite);
      }
    }
  }
  // Frames and textures are cleared after every input so that one list's frames cannot serve the
  // next.
  cache.removeSpriteFrames();
  engine::TextureCache::shared().removeAllTextures();
  return 0;
}
