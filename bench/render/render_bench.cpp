// The software renderer through the scene graph against the same sprites drawn by direct SDL2
// calls (the ratio of the two is the figure to watch), and the time to load a sprite sheet.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_main.h"
#include "platform/engine/node.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/plist.h"

namespace {

// Both frame benches draw this many sprites a frame, and report it as the items handled per
// iteration.
constexpr int kSprites = 2000;

// Where one sprite sits in the 480 x 320 frame and which of the atlas's 16 frames it shows.
struct Placement {
  float x, y;
  int frame;
};

std::vector<Placement> placements() {
  // The fixed seed gives every call the same list, so the scene-graph and direct SDL benches draw
  // identical sprites in the same order.
  std::mt19937 random(7);
  std::vector<Placement> out;
  for (int i = 0; i < kSprites; ++i) {
    // Modulo keeps x in 0..479, y in 0..319 and the frame in 0..15.
    out.push_back({float(random() % 480), float(random() % 320), int(random() % 16)});
  }
  return out;
}

// A 128 x 128 atlas of 16 frames of 32 x 32, half transparent at the edges.
std::shared_ptr<engine::Texture> atlas() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int i = 0; i < 16; ++i) {
    SDL_Rect outer{(i % 4) * 32, (i / 4) * 32, 32, 32}, inner{outer.x + 4, outer.y + 4, 24, 24};
    // Each 32 x 32 cell gets a half-alpha border and an opaque 24 x 24 centre. The colour steps by
    // 0x0F0F0F, at most 0xE1E1E1 for cell 15, so it never reaches the alpha byte.
    SDL_FillRect(s, &outer, 0x80000000u | uint32_t(i * 0x0F0F0F));
    SDL_FillRect(s, &inner, 0xFF000000u | uint32_t(0xFFFFFF - i * 0x0F0F0F));
  }
  return engine::Texture::createWithSurface(s, "bench_atlas");
}

// Cells run four to a row, e.g. frame 6 is column 2, row 1, at (64, 32).
engine::Rect frameRect(int i) { return engine::Rect(float((i % 4) * 32), float((i / 4) * 32), 32, 32); }

void BM_SceneGraphFrame2000Sprites(benchmark::State& state) {
  auto renderer = engine::Renderer::createSoftware();
  auto texture = atlas();
  auto root = engine::Node::create();
  for (const auto& p : placements()) {
    auto sprite = engine::Sprite::createWithTexture(texture, frameRect(p.frame));
    sprite->setPosition(p.x, p.y);
    root->addChild(sprite);
  }
  for (auto _ : state) {
    renderer->clear();
    renderer->visit(*root);
    // Reading a pixel keeps the draw from being optimised away.
    benchmark::DoNotOptimize(renderer->pixelAt(0, 0));
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SceneGraphFrame2000Sprites)->Unit(benchmark::kMillisecond);

void BM_DirectSDLFrame2000Sprites(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 480, 320, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  auto source = atlas();
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, source->surface());
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  std::vector<std::pair<SDL_Rect, SDL_FRect>> draws;
  for (const auto& p : placements()) {
    engine::Rect f = frameRect(p.frame);
    // The destination centres the square on the placement, with y counted from the bottom of the
    // 320-high target: (100, 50) gives a square from (84, 254).
    draws.push_back({SDL_Rect{int(f.origin.x), int(f.origin.y), 32, 32}, SDL_FRect{p.x - 16, 320 - p.y - 16, 32, 32}});
  }
  for (auto _ : state) {
    // Clears to opaque black each frame, as the scene-graph bench clears its renderer.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& [src, dst] : draws) SDL_RenderCopyF(r, t, &src, &dst);
    // Flushing makes the batched copies run inside the timed loop, not later.
    SDL_RenderFlush(r);
    benchmark::DoNotOptimize(static_cast<uint32_t*>(target->pixels)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_DirectSDLFrame2000Sprites)->Unit(benchmark::kMillisecond);

// A sheet of 256 frames of 32 x 32 in a 512 x 512 atlas, loaded with its atlas decoded each time.
void BM_LoadSpriteSheet(benchmark::State& state) {
  namespace fs = std::filesystem;
  // A folder named by the process id keeps concurrent runs apart; GRULKBAND_BUNDLE is then pointed
  // at it.
  fs::path dir = fs::temp_directory_path() / ("render_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("GRULKBAND_BUNDLE", dir.c_str(), 1);
  // A 16 x 16 grid of 32 x 32 cells, one opaque colour each.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
  foundation::Dictionary frames;
  for (int i = 0; i < 256; ++i) {
    SDL_Rect rect{(i % 16) * 32, (i / 16) * 32, 32, 32};
    SDL_FillRect(s, &rect, 0xFF000000u | uint32_t(i * 0x010203));
    char r[64];
    // The frame rectangle in the sheet's "{{x,y},{w,h}}" form, e.g. frame 17 gives
    // "{{32,32},{32,32}}".
    std::snprintf(r, sizeof r, "{{%d,%d},{32,32}}", rect.x, rect.y);
    frames["frame_" + std::to_string(i) + ".png"] = foundation::Dictionary{
        {"frame", r}, {"offset", "{0,0}"}, {"rotated", false}, {"sourceSize", "{32,32}"}};
  }
  IMG_SavePNG(s, (dir / "bench_sheet.png").c_str());
  SDL_FreeSurface(s);
  foundation::plist::writeFile(dir / "bench_sheet.plist",
                               foundation::Dictionary{{"frames", frames},
                                                      {"metadata", foundation::Dictionary{{"format", 2},
                                                                                          {"textureFileName", "bench_sheet.png"}}}},
                               foundation::plist::kBundleListBounds);
  for (auto _ : state) {
    // Emptying both caches first makes each iteration read the plist and decode the PNG again
    // rather than reuse the last load.
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
    benchmark::DoNotOptimize(engine::SpriteFrameCache::shared().addSpriteFramesWithFile("bench_sheet.plist"));
  }
  // Leaves the caches empty after timing and deletes the generated sheet files.
  engine::SpriteFrameCache::shared().removeSpriteFrames();
  engine::TextureCache::shared().removeAllTextures();
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadSpriteSheet)->Unit(benchmark::kMillisecond);

}  // namespace

GRULK_BENCHMARK_MAIN();
