#include <gtest/gtest.h>

#include "game/play/Chart.h"
#include "GameTestSupport.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"

using namespace game;
using foundation::Array;

namespace {

struct SpawnRecorder {
  std::vector<std::pair<double, ChartKind>> spawns;  // (wall time of the frame, kind)
  bool ended = false;
  double endedAt = -1;
};

// Runs the spawn check once a frame from `start` for `frames` frames of 1/60 s on a manual
// wall clock, like the play screen's per-frame timer.
SpawnRecorder runFrames(const Array& chart, float interval, int frames, double frameStep = 1.0 / 60) {
  auto clocks = foundation::Clocks::useManual(1000.0);
  SpawnRecorder rec;
  int32_t indexForNote = 0;
  double noteTime = firstDueTime(foundation::Clocks::wall().now(), interval, chart);
  for (int f = 0; f < frames && !rec.ended; ++f) {
    clocks.advance(frameStep);
    double now = foundation::Clocks::wall().now();
    SpawnCheck check = spawnCheck(chart, indexForNote, noteTime, now);
    if (check.due) rec.spawns.push_back({now - 1000.0, check.kind});
    if (check.ended) {
      rec.ended = true;
      rec.endedAt = now - 1000.0;
    }
  }
  foundation::Clocks::reset();
  return rec;
}

}  // namespace

TEST(Chart, Kinds) {
  struct Case {
    const char* text;
    ChartKind kind;
  } cases[] = {{"", ChartKind::Rest},     {"1", ChartKind::Up},       {"2", ChartKind::Down},
               {"12", ChartKind::UpDown}, {"3", ChartKind::Shake},    {"4", ChartKind::Balloon},
               {"5", ChartKind::UpItem},  {"6", ChartKind::DownItem}, {"21", ChartKind::Rest},
               {"7", ChartKind::Rest},    {" 1", ChartKind::Rest}};
  for (const auto& c : cases) EXPECT_EQ(chartKindOf(c.text), c.kind) << c.text;
}

TEST(Chart, FirstDueTimeSumsInDoubleThenRoundsToFloat) {
  Array chart{"1", 0.1};
  double due = firstDueTime(100.0, 0.3f, chart);
  double lead = 3.0 - double(0.3f) + double(0.1f);
  EXPECT_EQ(due, 100.0 + double(float(lead)));
  // an empty chart reads d0 as 0
  EXPECT_EQ(firstDueTime(100.0, 0.5f, Array{}), 102.5);
}

TEST(Chart, EntriesFallDueOnTheWallClockWithoutDrift) {
  // entries every 0.1 s from 3.0 + 0.5 s: due times 3.5, 3.6, 3.7, 3.8 after start
  Array chart{"1", 0.5, "2", 0.1, "12", 0.1, "", 0.1};
  SpawnRecorder rec = runFrames(chart, 0.0f, 600);
  ASSERT_EQ(rec.spawns.size(), 4u);
  double expected[] = {3.5, 3.6, 3.7, 3.8};
  for (size_t i = 0; i < 4; ++i) {
    // spawned in the first frame strictly after its due time
    EXPECT_GT(rec.spawns[i].first, expected[i] - 1e-6) << i;
    EXPECT_LE(rec.spawns[i].first, expected[i] + 1.0 / 60 + 1e-6) << i;
  }
  EXPECT_EQ(rec.spawns[0].second, ChartKind::Up);
  EXPECT_EQ(rec.spawns[2].second, ChartKind::UpDown);
  EXPECT_EQ(rec.spawns[3].second, ChartKind::Rest);
  EXPECT_TRUE(rec.ended);
  EXPECT_EQ(rec.endedAt, rec.spawns[3].first);
}

TEST(Chart, AtMostOneEntryPerFrameAndLatenessDoesNotAccumulate) {
  // three entries due at the same moment, then one 0.5 s after them
  Array chart{"1", 1.0, "1", 0.0, "1", 0.0, "2", 0.5};
  SpawnRecorder rec = runFrames(chart, 0.0f, 600);
  ASSERT_EQ(rec.spawns.size(), 4u);
  // consecutive frames
  EXPECT_NEAR(rec.spawns[1].first - rec.spawns[0].first, 1.0 / 60, 1e-9);
  EXPECT_NEAR(rec.spawns[2].first - rec.spawns[1].first, 1.0 / 60, 1e-9);
  // the fourth counts from the due time (4.0), not from the late frames: due at 4.5
  EXPECT_GT(rec.spawns[3].first, 4.5);
  EXPECT_LE(rec.spawns[3].first, 4.5 + 1.0 / 60 + 1e-6);
}

TEST(Chart, CoarseFramesStillSpawnOneEntryEach) {
  Array chart{"1", 0.0, "1", 0.01, "1", 0.01};
  // one frame every 0.5 s: each entry waits for its own frame
  SpawnRecorder rec = runFrames(chart, 0.0f, 20, 0.5);
  ASSERT_EQ(rec.spawns.size(), 3u);
  EXPECT_DOUBLE_EQ(rec.spawns[0].first, 3.5);
  EXPECT_DOUBLE_EQ(rec.spawns[1].first, 4.0);
  EXPECT_DOUBLE_EQ(rec.spawns[2].first, 4.5);
}

TEST(Chart, NothingIsDueUntilTheClockIsStrictlyLater) {
  Array chart{"1", 0.0, "2", 1.0};
  int32_t index = 0;
  double noteTime = 10.0;
  EXPECT_FALSE(spawnCheck(chart, index, noteTime, 10.0).due);
  EXPECT_EQ(index, 0);
  SpawnCheck check = spawnCheck(chart, index, noteTime, 10.0001);
  EXPECT_TRUE(check.due);
  EXPECT_FALSE(check.ended);
  EXPECT_EQ(index, 2);
  EXPECT_DOUBLE_EQ(noteTime, 11.0);
}

TEST(Chart, ResumeShiftMovesTheRestOfTheChart) {
  // pause for 10 s: the next entry falls due 10.1 s later than it would have
  EXPECT_DOUBLE_EQ(shiftedNoteTime(50.0, 45.0, 35.0), 60.1);
}

TEST(Chart, EmptyChartEndsAtTheFirstDueTime) {
  SpawnRecorder rec = runFrames(Array{}, 0.5f, 600);
  ASSERT_EQ(rec.spawns.size(), 1u);
  EXPECT_EQ(rec.spawns[0].second, ChartKind::Rest);
  EXPECT_TRUE(rec.ended);
  EXPECT_GT(rec.endedAt, 2.5);
  EXPECT_LE(rec.endedAt, 2.5 + 1.0 / 60 + 1e-6);
}

TEST(Chart, OddChartNeverReadsPastItsEnd) {
  gametest::ScopedEnv bundle("GRULKBAND_BUNDLE", gametest::fixtureBundle());
  foundation::log::Capture log;
  Array chart = readChart("odd_chart.plist");
  ASSERT_EQ(chart.size(), 5u);
  EXPECT_TRUE(log.contains("has 5 elements"));
  EXPECT_EQ(chartEntryCount(chart), 3u);
  EXPECT_EQ(chartDelayAt(chart, 3), 0.25f);  // numeric text
  EXPECT_EQ(chartDelayAt(chart, 5), 0.0f);   // the missing delay
  EXPECT_EQ(chartDelayAt(chart, 7), 0.0f);
  EXPECT_EQ(chartKindAt(chart, 6), ChartKind::Rest);
  // the last kind spawns in the frame after the one before it, then the chart ends
  SpawnRecorder rec = runFrames(chart, 0.0f, 600);
  ASSERT_EQ(rec.spawns.size(), 3u);
  EXPECT_EQ(rec.spawns[2].second, ChartKind::UpDown);
  EXPECT_NEAR(rec.spawns[2].first - rec.spawns[1].first, 1.0 / 60, 1e-9);
  EXPECT_TRUE(rec.ended);
}

TEST(Chart, MissingOrBrokenChartsReadAsEmpty) {
  gametest::ScopedEnv bundle("GRULKBAND_BUNDLE", gametest::fixtureBundle());
  for (const char* name : {"no_such_chart.plist", "broken_chart.plist", "not_a_chart.plist", "../odd_chart.plist"}) {
    foundation::log::Capture log;
    EXPECT_TRUE(readChart(name).empty()) << name;
    EXPECT_TRUE(log.contains("playing an empty chart")) << name;
  }
}
