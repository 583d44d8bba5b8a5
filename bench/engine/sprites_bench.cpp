#include <benchmark/benchmark.h>

#include "platform/engine/node.h"

static void BM_Placeholder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::Node::create());
}
BENCHMARK(BM_Placeholder);
BENCHMARK_MAIN();
