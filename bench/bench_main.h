#pragma once
// The main function of every benchmark program: unless the command line says otherwise, each
// benchmark runs with repetitions in random interleaving and reports the aggregates, so that a
// ratio between two benchmarks of one run is not decided by what a neighbour did at one moment.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchsupport {

inline int runBenchmarks(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_report_aggregates_only=true"};
  std::vector<char*> args(argv, argv + argc);
  for (auto& d : defaults) {
    const std::string flag = d.substr(0, d.find('='));
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind(flag, 0) == 0;
    if (!given) args.insert(args.begin() + 1, d.data());
  }
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport

#define GRULK_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
