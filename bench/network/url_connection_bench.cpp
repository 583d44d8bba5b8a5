// What the turns of the run loop cost the network layer while its replies' bodies wait in the
// sockets: on each turn the layer takes its share of body bytes, copies them where the delegates
// read them and hands them over. Only the turns are timed, on the processor time of the thread
// that runs them; the loopback server refills the sockets between them. Bodies go either to a
// delegate that reads them whole (gathered into fresh memory, as pictures and replies are) or to
// one that reads them in pieces: one of 16 MiB, four of 4 MiB,
// and a hundred of 256 KiB. The counters give the body bytes a turn took (MiB_per_turn) and what
// the turns cost for each MiB of them (ms_per_MiB): the per-turn share of body bytes in
// url_connection.h is sized from that figure.
//
// Build it in a release folder: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
// -DGRULK_SANITIZE=OFF && cmake --build build-bench --target url_connection_bench.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "support/loopback_server.h"

namespace {

using foundation::URLConnection;

struct Whole : foundation::URLReplyCollector {
  bool ended = false;
  void connectionDidFinishLoading(URLConnection&) override { ended = true; }
  void connection_didFailWithError(URLConnection&, const foundation::URLError&) override { ended = true; }
};

// Reads each piece and keeps none: what the layer costs, not what a reader does with the pieces.
struct Pieces : foundation::URLConnectionDelegate {
  size_t sum = 0;
  bool ended = false;
  void connection_didReceiveData(URLConnection&, const foundation::Data& d) override {
    for (uint8_t b : d) sum += b;
  }
  void connectionDidFinishLoading(URLConnection&) override { ended = true; }
  void connection_didFailWithError(URLConnection&, const foundation::URLError&) override { ended = true; }
};

// The time this thread has run, in the kernel (reading the sockets) included: unlike the time on
// the wall, it holds still while other programs on a busy machine have the processor.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One iteration: range(0) transfers of range(1) KiB each, from start to end; only the turns are
// timed, each after the server has had a moment to fill the sockets.
template <typename Delegate>
void turnsTakingTheShare(benchmark::State& state) {
  const int transfers = int(state.range(0));
  const size_t bodySize = size_t(state.range(1)) << 10;
  testing_support::LoopbackServer server;
  server.setDefault(testing_support::ScriptedReply::text(std::string(bodySize, 'x')));
  double seconds = 0, bytes = 0;
  size_t turns = 0;
  for (auto _ : state) {
    std::vector<std::shared_ptr<Delegate>> delegates;
    std::vector<std::shared_ptr<URLConnection>> connections;
    for (int i = 0; i < transfers; ++i) {
      delegates.push_back(std::make_shared<Delegate>());
      foundation::URLRequest request(server.url("/body"), 600);
      request.maximumReplySize = bodySize;
      connections.push_back(URLConnection::create(request, delegates.back()));
    }
    double iteration = 0;
    while (URLConnection::activeCount() > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const double start = threadSeconds();
      foundation::RunLoop::main().runOnce();
      iteration += threadSeconds() - start;
      ++turns;
    }
    state.SetIterationTime(iteration);
    seconds += iteration;
    bytes += double(transfers) * double(bodySize);
  }
  const double mib = bytes / double(1 << 20);
  state.counters["MiB_per_turn"] = mib / double(turns);
  state.counters["ms_per_MiB"] = seconds * 1000 / mib;
}

BENCHMARK_TEMPLATE(turnsTakingTheShare, Whole)
    ->Args({1, 16 << 10})->Args({4, 4 << 10})->Args({100, 256})->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(turnsTakingTheShare, Pieces)
    ->Args({1, 16 << 10})->Args({4, 4 << 10})->Args({100, 256})->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

#include "bench/bench_main.h"
GRULK_BENCHMARK_MAIN()
