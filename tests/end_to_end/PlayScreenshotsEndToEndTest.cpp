// Pictures of the play screen for people to look at: a stand-in song in progress with its drums
// struck on the beat, and the same moment with the pause menu open. The headless host draws the
// frames; the test saves them as play_in_progress.png and play_pause_menu.png in $GRULK_SCREENSHOTS
// (or the working folder) and checks only that the runs went as scripted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/GameTestSupport.h"
#include "game/play/Chart.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "platform/foundation/paths.h"
#include "platform/host/host.h"

using foundation::Value;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kShotAt = 9.0;  // seconds into the play

// The game as launched, then straight into the play screen, as song select would open it.
class PlayFirstDelegate : public game::GrulkBandAppDelegate {
 public:
  void applicationDidFinishLaunching(const foundation::Dictionary& options) override {
    game::GrulkBandAppDelegate::applicationDidFinishLaunching(options);
    game::replaceScreen(game::ScreenId::Play, 0);
  }
};

class PlayScreenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    auto songs = foundation::plist::readFile(foundation::paths::bundleDir() / "songdata_pack1.plist",
                                             foundation::plist::kBundleListBounds);
    ASSERT_TRUE(songs && songs->isArray());
    level = *songs->at(2)["song_level"].at(0).asDictionary();  // a "green" song: the third stage
    ASSERT_TRUE(gametest::writeHandOver(level));
    const char* folder = std::getenv("GRULK_SCREENSHOTS");
    out = folder && *folder ? folder : ".";
  }

  // A tap on each note's drum as it crosses its circle, up to `until` seconds (notes are about 40
  // points wide and travel from x 500 to -20 in "duration" seconds).
  std::string tapScript(double until) const {
    Value record(level);
    auto chart = game::readChart(record["data"].stringValue());
    const double speed = 520.0 / record["duration"].doubleValue();
    const double toCircle = (500.0 - 72.5) / speed;
    std::ostringstream script;
    double due = game::firstDueTime(0.0, record["interval"].floatValue(), chart);
    for (size_t k = 0; 2 * k < chart.size(); ++k) {
      if (k > 0) due += double(game::chartDelayAt(chart, int32_t(2 * k + 1)));
      const double at = due + toCircle + 1.5 * kFrame;
      if (at > until) break;
      const std::string kind = chart[2 * k].stringValue();
      if (kind == "1" || kind == "12") script << at << " tap 146 76\n";
      if (kind == "2" || kind == "12") script << at << " tap 339 76\n";
    }
    return script.str();
  }

  // Runs the play headless for `seconds` with `script` and keeps the last frame as `picture`.
  void shoot(double seconds, const std::string& script, const std::string& picture) {
    const auto scriptFile = data.path() / (picture + ".txt");
    std::ofstream(scriptFile) << script;
    host::Options options;
    options.headless = true;
    options.seconds = seconds;
    options.scriptFile = scriptFile.string();
    options.screenshotDir = (data.path() / picture).string();
    host::HeadlessHost headless(options);
    std::ostringstream screens;
    headless.setOutput(&screens);
    PlayFirstDelegate app;
    ASSERT_EQ(headless.run(app), 0);
    EXPECT_EQ(screens.str(), "screen GameScene\n");
    ASSERT_FALSE(headless.screenshots().empty());
    const std::filesystem::path last = headless.screenshots().back();
    EXPECT_EQ(last.filename(), "end-GameScene.png");
    std::error_code ec;
    std::filesystem::copy_file(last, out / picture, std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_GT(std::filesystem::file_size(out / picture, ec), 1000u);
    std::printf("saved %s\n", std::filesystem::absolute(out / picture).c_str());
  }

  gametest::TempDataDir data;
  foundation::Dictionary level;
  std::filesystem::path out;
};

}  // namespace

TEST_F(PlayScreenshots, PlayInProgressAndPauseMenu) {
  const std::string taps = tapScript(kShotAt);
  ASSERT_FALSE(taps.empty());
  shoot(kShotAt, taps, "play_in_progress.png");
  std::ostringstream paused;
  paused << taps << kShotAt - 0.5 << " tap 26 301\n";
  shoot(kShotAt, paused.str(), "play_pause_menu.png");
}
