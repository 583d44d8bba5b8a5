// An item song played end to end by the headless host: every note and item tapped on the beat, the
// balloon drummed until it pops, the shake target shaken through the host's shake, and the item
// slots used by touch.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/GameTestSupport.h"
#include "game/play/Chart.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "platform/device/vibration.h"
#include "platform/foundation/random.h"
#include "platform/host/host.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kTargetWidth = 40;  // notes, items, balloons and shake targets of the stand-in art

class ItemPlayDelegate : public game::GrulkBandAppDelegate {
 public:
  void applicationDidFinishLaunching(const Dictionary& options) override {
    game::GrulkBandAppDelegate::applicationDidFinishLaunching(options);
    game::replaceScreen(game::ScreenId::Play, 0);
  }
};

}  // namespace

TEST(ItemPlayEndToEnd, ItemsBalloonAndShakeOnTheBeat) {
  gametest::TempDataDir data;
  gametest::OverlayBundle bundle;
  auto songs = foundation::plist::readFile(bundle.source() / "songdata_item_pack1.plist",
                                           foundation::plist::kBundleListBounds);
  ASSERT_TRUE(songs && songs->isArray());
  Dictionary level = *songs->at(0)["song_level"].at(0).asDictionary();
  Value record(level);
  auto chartValue = foundation::plist::readFile(bundle.source() / record["data"].stringValue(),
                                                foundation::plist::kBundleListBounds);
  ASSERT_TRUE(chartValue && chartValue->isArray());
  Array chart = *chartValue->asArray();
  ASSERT_TRUE(gametest::writeHandOver(level));

  // Entry k spawns in the first frame after it falls due and moves from the next; tap it in the
  // frame where it stands nearest x 72.5.
  float interval = record["interval"].floatValue(), duration = record["duration"].floatValue();
  double speed = (500.0 + kTargetWidth / 2) / duration;
  long framesToTarget = std::lround((500.0 - 72.5) / (speed * kFrame));
  std::ostringstream script;
  double due = game::firstDueTime(0.0, interval, chart);
  int notes = 0, items = 0, balloons = 0, shakes = 0;
  for (size_t k = 0; 2 * k < chart.size(); ++k) {
    if (k > 0) due += double(game::chartDelayAt(chart, int32_t(2 * k + 1)));
    long spawnFrame = long(std::floor(due / kFrame)) + 1;
    if (double(spawnFrame - 1) * kFrame > due) spawnFrame -= 1;
    double at = double(spawnFrame + 1 + framesToTarget) * kFrame - 0.001;
    std::string kind = chart[2 * k].stringValue();
    if (kind == "1" || kind == "12" || kind == "5") script << at << " tap 146 76\n";
    if (kind == "2" || kind == "12" || kind == "6") script << at << " tap 339 76\n";
    notes += kind == "1" || kind == "2" ? 1 : kind == "12" ? 2 : 0;
    if (kind == "5" || kind == "6") {
      ++items;
      // After the third catch the three slots are used (and fill again later).
      if (items == 3)
        for (double y : {134.0, 82.0, 28.0}) script << at + 1.0 << " tap 40 " << y << "\n";
    }
    if (kind == "4") {  // the drum reaches the balloon, then twelve taps in separate frames pop it
      ++balloons;
      for (int i = 0; i <= 12; ++i) script << at + i * 0.05 << " tap 146 76\n";
    }
    if (kind == "3") {  // a shake starts the event, ten more count at full life
      ++shakes;
      for (int i = 0; i <= 10; ++i) script << at + i * 0.1 << " shake\n";
    }
  }
  ASSERT_EQ(items, 9);
  ASSERT_EQ(balloons, 1);
  ASSERT_EQ(shakes, 1);
  std::string scriptPath = (data.path() / "play.txt").string();
  std::ofstream(scriptPath) << script.str();

  double chartSeconds = 0;
  for (size_t i = 1; i < chart.size(); i += 2) chartSeconds += double(game::chartDelayAt(chart, int32_t(i)));
  host::Options options;
  options.headless = true;
  options.seconds = 3.0 + chartSeconds + record["ending_time"].doubleValue() + 2.0;
  options.scriptFile = scriptPath;
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  ItemPlayDelegate delegate;
  foundation::Random::setUniform(foundation::makeSeededRandom(3));
  device::Vibration::resetCount();
  EXPECT_EQ(headless.run(delegate), 0);
  foundation::Random::setUniform(nullptr);
  EXPECT_NE(out.str().find("screen ResultScene\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("screen FailedScene"), std::string::npos) << out.str();

  auto result = foundation::plist::readDictionary(data.documents() / "ResultData.plist",
                                                  foundation::stored::kGameDocuments.bounds);
  ASSERT_TRUE(result);
  Value r(*result);
  EXPECT_EQ(r["totalNoteNumber"].intValue(), notes + items);  // items count as notes
  EXPECT_EQ(r["perfectScore"].intValue(), notes);            // and in no judgment count
  EXPECT_EQ(r["goodScore"].intValue() + r["poorScore"].intValue() + r["missScore"].intValue(), 0);
  // At least: every note PERFECT at x1, the balloon's 300, ten shakes at full life and three
  // catches with full slots.
  EXPECT_GE(r["totalScore"].intValue(), 30 * notes + 300 + 10 * 50 + 3 * 100);
  // The device vibrated for x2 and x4 (one run of every note and item), the pop, the shake's end
  // and the three items used.
  int run = notes + items;
  uint64_t multiplierSteps = (run > 30 ? 1 : 0) + (run > 60 ? 1 : 0);
  EXPECT_EQ(device::Vibration::count(), multiplierSteps + 1 + 1 + 3);
}
