// Frames per second of the engine's frame loop (actions and timers, no drawing) for a play-like
// scene: sprites crossing the screen with a move each, as the notes of a play do.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "platform/engine/actions.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"

namespace {

void addMovingSprites(engine::Scene& scene, int count) {
  for (int i = 0; i < count; ++i) {
    auto sprite = engine::Sprite::createWithSpriteFrame(nullptr);
    if (!sprite) return;
    sprite->setPosition(500, 192 + (i % 2) * 58);
    scene.addChild(sprite, 4, 1 + i % 2);
    sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveTo::create(2.0f, engine::Point(-20, sprite->position().y)),
         engine::Place::create(engine::Point(500, sprite->position().y))})));
  }
}

void BM_FrameOfMovingSprites(benchmark::State& state) {
  engine::TestHost host;
  auto scene = engine::Scene::create();
  host.runScene(scene);
  addMovingSprites(*scene, static_cast<int>(state.range(0)));
  if (scene->childrenCount() != static_cast<std::size_t>(state.range(0))) {
    state.SkipWithError("sprites could not be made");
    return;
  }
  for (auto _ : state) {
    engine::Director::shared().mainLoop(1.0f / 60);
    // Reading every transform is what a renderer would do before drawing.
    for (const auto& child : scene->children()) benchmark::DoNotOptimize(child->nodeToWorldTransform());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOfMovingSprites)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

GRULK_BENCHMARK_MAIN();
