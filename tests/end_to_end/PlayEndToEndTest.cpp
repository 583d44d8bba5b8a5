// The play screen driven end to end by the headless host: a stand-in song's whole chart with a tap
// when each note reaches its decision circle, and the same song untouched until life runs out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/GameTestSupport.h"
#include "game/play/Chart.h"
#include "game/records/ResultRecord.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/host/host.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kChart = "standin01_casual.plist";

// The game as launched, then straight into the play screen (as song select would open it).
class PlayFirstDelegate : public game::GrulkBandAppDelegate {
 public:
  void applicationDidFinishLaunching(const Dictionary& options) override {
    game::GrulkBandAppDelegate::applicationDidFinishLaunching(options);
    game::replaceScreen(game::ScreenId::Play, 0);
  }
};

struct PlayRun {
  std::string screens;  // the host's "screen ..." lines
  int exitCode = -1;
};

PlayRun runHeadless(double seconds, const std::string& script) {
  host::Options options;
  options.headless = true;
  options.seconds = seconds;
  if (!script.empty()) options.scriptFile = script;
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  PlayFirstDelegate delegate;
  PlayRun run;
  run.exitCode = headless.run(delegate);
  run.screens = out.str();
  return run;
}

class PlayEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in song's level record and its chart, balloons and shakes taken out so that every
    // tap meets a note.
    auto songs = foundation::plist::readFile(bundle.source() / "songdata_pack1.plist",
                                             foundation::plist::kBundleListBounds);
    ASSERT_TRUE(songs && songs->isArray());
    level = *songs->at(1)["song_level"].at(0).asDictionary();
    ASSERT_EQ(Value(level)["data"].stringValue(), kChart);
    auto chartValue = foundation::plist::readFile(bundle.source() / kChart, foundation::plist::kBundleListBounds);
    ASSERT_TRUE(chartValue && chartValue->isArray());
    chart = *chartValue->asArray();
    for (size_t i = 0; i + 1 < chart.size(); i += 2) {
      std::string kind = chart[i].stringValue();
      if (kind == "3" || kind == "4") chart[i] = "";
    }
    bundle.writeChart(kChart, chart);
    ASSERT_TRUE(gametest::writeHandOver(level));
  }

  // One tap a note (two for "12"), in the frame whose notes stand nearest the middle of the
  // PERFECT window. The play screen is made at launch (time 0); entry k falls due at the lead-in
  // plus its delays and spawns in the first frame after that; its move starts a frame later.
  std::string writeTapScript(int* notes) {
    Value handOver(level);
    float interval = handOver["interval"].floatValue();
    float duration = handOver["duration"].floatValue();
    float w = gametest::noteImageWidth(level);
    double speed = (500.0 + w / 2) / duration;  // points a second
    double target = 72.5;
    double stepsToTarget = (500.0 - target) / (speed * kFrame);

    std::ostringstream script;
    double due = game::firstDueTime(0.0, interval, chart);
    *notes = 0;
    for (size_t k = 0; 2 * k < chart.size(); ++k) {
      if (k > 0) due += double(game::chartDelayAt(chart, int32_t(2 * k + 1)));
      long spawnFrame = long(std::floor(due / kFrame)) + 1;
      if (double(spawnFrame - 1) * kFrame > due) spawnFrame -= 1;
      long tapFrame = spawnFrame + 1 + std::lround(stepsToTarget);
      double at = double(tapFrame) * kFrame - 0.001;
      std::string kind = chart[2 * k].stringValue();
      if (kind == "1" || kind == "12") {
        script << at << " tap 146 76\n";
        ++*notes;
      }
      if (kind == "2" || kind == "12") {
        script << at << " tap 339 76\n";
        ++*notes;
      }
    }
    std::string path = (data.path() / "taps.txt").string();
    std::ofstream(path) << script.str();
    return path;
  }

  gametest::TempDataDir data;
  gametest::OverlayBundle bundle;
  Dictionary level;
  Array chart;
};

// The score of n PERFECT judgments in one run: x2 from the 31st, x4 from the 61st.
int32_t perfectRunScore(int n) {
  int32_t score = 0;
  for (int i = 0; i < n; ++i) score += 30 * (i < 30 ? 1 : i < 60 ? 2 : 4);
  return score;
}

}  // namespace

TEST_F(PlayEndToEnd, TapsOnTheBeatPlayTheWholeChartPerfect) {
  int notes = 0;
  std::string script = writeTapScript(&notes);
  ASSERT_GT(notes, 40);
  double chartSeconds = 0;
  for (size_t i = 1; i < chart.size(); i += 2) chartSeconds += chart[i].doubleValue();
  double seconds = 3.0 + chartSeconds + Value(level)["ending_time"].doubleValue() + 2.0;

  PlayRun run = runHeadless(seconds, script);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screens.find("screen GameScene\n"), std::string::npos) << run.screens;
  EXPECT_NE(run.screens.find("screen ResultScene\n"), std::string::npos) << run.screens;
  EXPECT_EQ(run.screens.find("screen FailedScene"), std::string::npos) << run.screens;

  auto record = foundation::plist::readDictionary(data.documents() / "ResultData.plist",
                                                  foundation::stored::kGameDocuments.bounds);
  ASSERT_TRUE(record);
  Dictionary expected{
      {"songname", "standin01"},
      {"songtitle", "standin01_casual"},
      {"totalNoteNumber", notes},
      {"totalScore", perfectRunScore(notes)},
      {"totalCombo", notes},
      {"perfectScore", notes},
      {"goodScore", 0},
      {"poorScore", 0},
      {"missScore", 0},
  };
  EXPECT_EQ(Value(*record), Value(expected));
}

TEST_F(PlayEndToEnd, WithoutTapsLifeRunsOutAndTheFailureScreenFollows) {
  PlayRun run = runHeadless(40, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screens.find("screen GameScene\n"), std::string::npos) << run.screens;
  EXPECT_NE(run.screens.find("screen FailedScene\n"), std::string::npos) << run.screens;
  EXPECT_EQ(run.screens.find("screen ResultScene"), std::string::npos) << run.screens;
  EXPECT_FALSE(std::filesystem::exists(data.documents() / "ResultData.plist"));
}

TEST_F(PlayEndToEnd, BackAnswersOverItsWholeWidthAboveTheDrums) {
  // The pause menu's back (170 x 44 at 240,105) and the interruption menu's (at 240,135) are drawn
  // over the drums (150 x 110 at 146,76 and 339,76): a tap near either end of back leaves the play
  // for song select rather than striking the drum beneath.
  struct Case {
    const char* what;
    const char* script;
  };
  const Case cases[] = {
      {"pause menu, left end", "3.000 tap 26 301\n3.500 tap 160 105\n"},
      {"pause menu, right end", "3.000 tap 26 301\n3.500 tap 320 105\n"},
      {"interruption menu, left end", "3.000 resign\n3.200 active\n3.500 tap 160 120\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto script = data.path() / "back.txt";
    std::ofstream(script) << c.script;
    PlayRun run = runHeadless(6.0, script.string());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.screens, "screen GameScene\nscreen SelectScene\n");
  }
}

TEST(GameEntry, HeadlessRunStartsAtTheLogoScreen) {
  gametest::TempDataDir data;
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  auto program = std::filesystem::path(self).parent_path() / "grulkband";
  ASSERT_TRUE(std::filesystem::exists(program));
  std::string command = "'" + program.string() + "' --headless --frames 30 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  int status = ::pclose(pipe);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.rfind("screen LogoScene1\n", 0), 0u) << out;
}
