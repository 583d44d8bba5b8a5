// The cost of one play-screen frame (engine update and software draw) at the densest point of the
// densest stand-in chart and of a synthetic chart with about 400 notes on screen, against the frame
// of an empty scene in the same run. Frames are stepped with a zero time step once the play stands
// at that point, so every iteration sees the same screen: the notes on the lanes, the lists that
// every frame scans whole, and the layout. Nobody taps, so every note that passes is a miss.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_main.h"
#include "game/play/Chart.h"
#include "game/play/GameScene.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"

namespace {

struct Densest {
  foundation::Dictionary level;
  std::string chart;
  double time = 0;  // seconds after the play screen is made
  int notes = 0;    // notes that travel the lanes together at that time
};

// The share of its travel a note spends on the lane before it passes its circle (x 500 to 55 of
// 500 to -w/2, with w about 40).
constexpr double kLaneShare = 445.0 / 520.0;

int notesOf(const std::string& kind) {
  if (kind == "12") return 2;
  return (kind == "1" || kind == "2" || kind == "5" || kind == "6") ? 1 : 0;
}

Densest findDensest() {
  Densest best;
  for (const char* list : {"songdata_pack1.plist", "songdata_item_pack1.plist"}) {
    auto path = foundation::paths::resource(list);
    auto songs = path ? foundation::plist::readFile(*path, foundation::plist::kBundleListBounds) : std::nullopt;
    if (!songs || !songs->isArray()) continue;
    for (const auto& song : *songs->asArray()) {
      const auto* levels = song["song_level"].asArray();
      if (!levels) continue;
      for (const auto& level : *levels) {
        if (!level.asDictionary()) continue;
        std::string chartName = level["data"].stringValue();
        foundation::Array chart = game::readChart(chartName);
        double duration = level["duration"].doubleValue();
        std::vector<std::pair<double, int>> entries;
        double due = game::kLeadIn - level["interval"].doubleValue();
        for (size_t k = 0; 2 * k < chart.size(); ++k) {
          due += double(game::chartDelayAt(chart, int32_t(2 * k + 1)));
          entries.push_back({due, notesOf(chart[2 * k].stringValue())});
        }
        for (size_t end = 0; end < entries.size(); ++end) {
          int count = 0;
          for (size_t k = 0; k <= end; ++k)
            if (entries[k].first > entries[end].first - duration * kLaneShare) count += entries[k].second;
          if (count > best.notes) {
            best = Densest{*level.asDictionary(), chartName, entries[end].first, count};
          }
        }
      }
    }
  }
  return best;
}

void useTemporaryDataFolder() {
  static std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "grulk-bench-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    return std::string(made ? made : "/tmp");
  }();
  ::setenv("GRULKBAND_DATA", folder.c_str(), 1);
}

// One play frame, over and over, once the play of `level` has run `seconds`.
void playFrame(benchmark::State& state, const foundation::Dictionary& level, double seconds, int charted) {
  foundation::log::Capture quiet;
  audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
  engine::TestHost host;
  game::GrulkBandAppDelegate app;
  auto handOver = foundation::paths::documentPath("selectsong.plist");
  foundation::plist::writeFile(*handOver, foundation::Value(level), foundation::stored::kGameDocuments.bounds);
  auto layer = game::GameScene::create();
  host.runScene(engine::sceneWith(layer));
  // Nobody taps: under shield success the misses cost no life, so the play runs on to the point.
  layer->items.shieldSuccess.on = true;
  host.stepSeconds(seconds);
  if (layer->isGameOver) {
    state.SkipWithError("the play ended before the densest point");
    return;
  }
  auto renderer = engine::Renderer::createSoftware();
  for (auto _ : state) {
    host.step(1, 0.0f);
    renderer->clear();
    renderer->visit(*host.runningScene());
  }
  state.SetLabel(foundation::Value(level)["data"].stringValue());
  int onScreen = 0;
  for (const auto* lane : {&layer->upNoteArr, &layer->downNoteArr})
    for (const auto& note : *lane) onScreen += note->parent() ? 1 : 0;
  state.counters["notes_charted_in_window"] = charted;
  state.counters["notes_on_screen"] = onScreen;
  state.counters["notes_in_lists"] = double(layer->upNoteArr.size() + layer->downNoteArr.size());
  state.counters["children"] = double(layer->childrenCount());
  layer.reset();
  audio::AudioEngine::end();
}

void BM_PlayFrameAtDensestPoint(benchmark::State& state) {
  useTemporaryDataFolder();
  Densest densest = findDensest();
  if (densest.notes == 0) {
    state.SkipWithError("no stand-in charts in the bundle");
    return;
  }
  playFrame(state, densest.level, densest.time + 2.0 / 60, densest.notes);
}
BENCHMARK(BM_PlayFrameAtDensestPoint)->Unit(benchmark::kMicrosecond);

// The synthetic chart: both lanes every other frame for 20 seconds, with notes that take 8 seconds
// to cross the screen, so that about 400 travel at once. It lives in a bundle folder of its own
// beside links to every file of the real bundle.
constexpr double kDenseStep = 1.0 / 30;
constexpr double kDenseTravel = 8.0;
constexpr double kDenseLength = 20.0;
constexpr const char* kDenseChart = "bench_dense_chart.plist";

bool useBundleWithDenseChart() {
  static const bool ready = [] {
    const std::filesystem::path real = foundation::paths::bundleDir();
    std::string pattern = (std::filesystem::temp_directory_path() / "grulk-bench-bundle-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    const std::filesystem::path dir = pattern;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(real, ec))
      std::filesystem::create_symlink(entry.path(), dir / entry.path().filename(), ec);
    foundation::Array chart;
    for (double t = 0; t < kDenseLength; t += kDenseStep) {
      chart.push_back(foundation::Value("12"));
      chart.push_back(foundation::Value(t == 0 ? 0.0 : kDenseStep));
    }
    if (!foundation::plist::writeFile(dir / kDenseChart, foundation::Value(chart), foundation::plist::kBundleListBounds))
      return false;
    ::setenv("GRULKBAND_BUNDLE", dir.c_str(), 1);
    return true;
  }();
  return ready;
}

void BM_PlayFrameDenseSyntheticChart(benchmark::State& state) {
  useTemporaryDataFolder();
  Densest densest = findDensest();  // a real level record to start from
  if (densest.notes == 0 || !useBundleWithDenseChart()) {
    state.SkipWithError("no stand-in level or no room for the synthetic chart");
    return;
  }
  foundation::Dictionary level = densest.level;
  level["data"] = foundation::Value(kDenseChart);
  level["duration"] = foundation::Value(kDenseTravel);
  level["interval"] = foundation::Value(0.0);
  // Once the first note has crossed its share of the lanes, the lanes hold as many as they can.
  const double onLanes = kDenseTravel * kLaneShare;
  const int charted = 2 * int(onLanes / kDenseStep);
  playFrame(state, level, game::kLeadIn + onLanes + 0.25, charted);
}
BENCHMARK(BM_PlayFrameDenseSyntheticChart)->Unit(benchmark::kMicrosecond);

void BM_EmptySceneFrame(benchmark::State& state) {
  engine::TestHost host;
  host.runScene(engine::Scene::create());
  auto renderer = engine::Renderer::createSoftware();
  for (auto _ : state) {
    host.step(1, 0.0f);
    renderer->clear();
    renderer->visit(*host.runningScene());
  }
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

GRULK_BENCHMARK_MAIN();
