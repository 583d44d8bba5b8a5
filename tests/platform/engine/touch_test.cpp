/*
 * Drives the shared touch dispatcher and the accelerometer through small delegates that append
 * lines to one log, so each test compares a single ordered list of what was offered, claimed and
 * delivered. Targeted delegates (Button) see one touch at a time and claim it by returning true
 * from touchBegan. Standard delegates (Screen) receive sets of the touches that no swallowing
 * claimer took. The fixture points the log at its own vector for each test and feeds input through
 * a test host.
 */
#include "platform/engine/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/accelerometer.h"
#include "platform/engine/scene.h"
#include "platform/engine/testing.h"

namespace engine {
namespace {

// Points at the running test's log between SetUp and TearDown; every delegate below writes through
// it.
std::vector<std::string>* g_log = nullptr;

struct Button : TargetedTouchDelegate {
  std::string name;
  Rect area;
  explicit Button(std::string n, Rect r) : name(std::move(n)), area(r) {}
  // Claims the touch only when its location lies inside area; e.g. with area Rect(0, 0, 50, 50),
  // (20, 20) is claimed and (300, 200) is passed. Moves, ends and cancels are logged with no area
  // check, so they record only what the dispatcher delivers after a claim.
  bool touchBegan(Touch& t, const TouchEvent*) override {
    bool hit = area.containsPoint(t.location());
    g_log->push_back(name + (hit ? ".claim" : ".pass"));
    return hit;
  }
  void touchMoved(Touch&, const TouchEvent*) override { g_log->push_back(name + ".moved"); }
  void touchEnded(Touch&, const TouchEvent*) override { g_log->push_back(name + ".ended"); }
  void touchCancelled(Touch&, const TouchEvent*) override { g_log->push_back(name + ".cancelled"); }
};

struct Screen : StandardTouchDelegate {
  std::string name;
  explicit Screen(std::string n) : name(std::move(n)) {}
  // Builds one line per delivery: the phase, then each touch's location truncated to whole units,
  // e.g. "screen.began 300,200"; a set of two touches adds two pairs.
  void note(const char* phase, const TouchSet& touches) {
    std::string line = name + "." + phase;
    for (const auto& t : touches) {
      Point p = t->location();
      line += " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    g_log->push_back(line);
  }
  void touchesBegan_withEvent(const TouchSet& t, const TouchEvent*) override { note("began", t); }
  void touchesMoved_withEvent(const TouchSet& t, const TouchEvent*) override { note("moved", t); }
  void touchesEnded_withEvent(const TouchSet& t, const TouchEvent*) override { note("ended", t); }
  void touchesCancelled_withEvent(const TouchSet& t, const TouchEvent*) override { note("cancelled", t); }
};

class TouchTest : public ::testing::Test {
 protected:
  // Points g_log at this fixture's log so the delegates' lines land where each test compares them.
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
  TestHost host;
};

TEST_F(TouchTest, LowerPriorityFirstAndClaimedTouchesAreSwallowed) {
  Button late("late", Rect(0, 0, 100, 100)), early("early", Rect(0, 0, 50, 50));
  Screen screen("screen");
  auto& dispatcher = TouchDispatcher::shared();
  dispatcher.addStandardDelegate(&screen, 0);
  dispatcher.addTargetedDelegate(&late, -128, true);
  dispatcher.addTargetedDelegate(&early, -200, true);

  host.touchDown(1, Point(20, 20));  // both buttons cover it: the lower priority takes it
  // The move leaves early's area yet still reaches early: once claimed, a touch's later phases go
  // to its claimer, and swallowing keeps late and the screen from seeing any of them.
  host.touchMove(1, Point(70, 20));
  host.touchUp(1, Point(70, 20));
  EXPECT_EQ(log, (std::vector<std::string>{"early.claim", "early.moved", "early.ended"}));

  log.clear();
  // Both buttons pass, so only here does the standard delegate receive the touch.
  host.touchDown(2, Point(300, 200));  // no button: the screen sees it, in game coordinates
  host.touchUp(2, Point(300, 200));
  EXPECT_EQ(log, (std::vector<std::string>{"early.pass", "late.pass", "screen.began 300,200",
                                           "screen.ended 300,200"}));
}

TEST_F(TouchTest, EqualPrioritiesAreOfferedATouchNewestFirst) {
  // Two buttons on the same place: the one registered later (drawn over the other) takes the
  // touch; a lower priority still comes before both, whenever it was registered.
  Button under("under", Rect(0, 0, 100, 100)), over("over", Rect(0, 0, 100, 100)), lowest("lowest", Rect(0, 0, 5, 5));
  Screen back("back"), front("front");
  auto& dispatcher = TouchDispatcher::shared();
  dispatcher.addTargetedDelegate(&under, -128, true);
  dispatcher.addStandardDelegate(&back, 0);
  dispatcher.addTargetedDelegate(&over, -128, true);
  dispatcher.addStandardDelegate(&front, 0);
  dispatcher.addTargetedDelegate(&lowest, -200, true);

  // over was registered after under at the same priority, so it is offered first and swallows;
  // lowest comes before both because -200 is below -128.
  host.tap(Point(50, 50));
  EXPECT_EQ(log, (std::vector<std::string>{"lowest.pass", "over.claim", "over.ended"}));

  log.clear();
  // Nothing claims this point, so all three buttons pass, and each standard delegate gets began
  // and then ended, front before back because front was added later.
  host.tap(Point(300, 200));
  EXPECT_EQ(log, (std::vector<std::string>{"lowest.pass", "over.pass", "under.pass", "front.began 300,200",
                                           "back.began 300,200", "front.ended 300,200", "back.ended 300,200"}));
}

TEST_F(TouchTest, HandlersAddedDuringADeliveryComeFirstAfterItNewestFirst) {
  // A button that opens a panel of two buttons over a drum while its touch is delivered (it does
  // not swallow, so the same touch goes on to the drum). The touch in progress never reaches the
  // panel; the next ones go to the panel's buttons, the last one added first, before the drum.
  struct Opener : Button {
    Button* added[2] = {};
    using Button::Button;
    bool touchBegan(Touch& t, const TouchEvent* e) override {
      bool hit = Button::touchBegan(t, e);
      // Adds both panel buttons while the dispatcher is still delivering the opener's touchBegan;
      // the expected log shows this touch is never offered to them.
      if (hit)
        for (Button* b : added) TouchDispatcher::shared().addTargetedDelegate(b, -128, true);
      return hit;
    }
  };
  Button drum("drum", Rect(0, 0, 480, 320));
  Button resume("resume", Rect(100, 0, 100, 100)), back("back", Rect(0, 0, 200, 100));
  Opener opener("opener", Rect(0, 250, 50, 50));
  opener.added[0] = &resume;
  opener.added[1] = &back;
  TouchDispatcher::shared().addTargetedDelegate(&drum, -128, true);
  // Not swallowing, so the opener's claim still lets the drum be offered the same touch.
  TouchDispatcher::shared().addTargetedDelegate(&opener, -128, false);

  host.tap(Point(20, 270));
  EXPECT_EQ(log, (std::vector<std::string>{"opener.claim", "drum.claim", "opener.ended", "drum.ended"}));

  log.clear();
  // back, added last, is offered first and swallows; at (300, 50) both panel buttons and then the
  // opener pass before the drum, which was registered first.
  host.tap(Point(150, 50));  // both panel buttons cover it
  host.tap(Point(300, 50));  // only the drum
  EXPECT_EQ(log, (std::vector<std::string>{"back.claim", "back.ended", "back.pass", "resume.pass", "opener.pass",
                                           "drum.claim", "drum.ended"}));
}

TEST_F(TouchTest, TwoFingersOneClaimedOneToTheScreen) {
  Button drum("drum", Rect(0, 0, 100, 100));
  Screen screen("screen");
  TouchDispatcher::shared().addTargetedDelegate(&drum, -128, true);
  TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  // One event with two touches: the drum claims touch 1 inside its area and passes touch 2 at x
  // 200, so the screen's set holds only touch 2, and the cancel splits the same way.
  host.touches(TouchPhase::Began, {{1, Point(10, 10)}, {2, Point(200, 10)}});
  host.touches(TouchPhase::Cancelled, {{1, Point(10, 10)}, {2, Point(200, 10)}});
  EXPECT_EQ(log, (std::vector<std::string>{"drum.claim", "drum.pass", "screen.began 200,10",
                                           "drum.cancelled", "screen.cancelled 200,10"}));
}

TEST_F(TouchTest, NonSwallowingClaimStillReachesLaterHandlers) {
  Button watcher("watcher", Rect(0, 0, 480, 320));
  Screen screen("screen");
  // The watcher claims without swallowing, so the screen still receives began and ended for the
  // same touch.
  TouchDispatcher::shared().addTargetedDelegate(&watcher, 0, false);
  TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  host.tap(Point(5, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"watcher.claim", "screen.began 5,5", "watcher.ended",
                                           "screen.ended 5,5"}));
}

TEST_F(TouchTest, HandlerRemovedDuringDeliveryGetsNothingMore) {
  struct SelfRemoving : StandardTouchDelegate {
    StandardTouchDelegate* other = nullptr;
    // Removes the screen and then itself during the first began delivery; the expected log shows
    // the screen gets nothing from this touch and the second touch reaches no one.
    void touchesBegan_withEvent(const TouchSet&, const TouchEvent*) override {
      g_log->push_back("remover");
      TouchDispatcher::shared().removeDelegate(other);
      TouchDispatcher::shared().removeDelegate(this);
    }
  } remover;
  Screen screen("screen");
  remover.other = &screen;
  TouchDispatcher::shared().addStandardDelegate(&remover, -1);
  TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  host.touchDown(1, Point(1, 1));
  host.touchDown(2, Point(1, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
}

class TouchLayer : public Layer {
 public:
  int began = 0;
  int samples = 0;
  void touchesBegan_withEvent(const TouchSet&, const TouchEvent*) override { ++began; }
  void accelerometer_didAccelerate(Accelerometer*, const Acceleration& a) override {
    // Counts only samples with x above 1.0.
    if (a.x > 1.0) ++samples;
  }
};

TEST_F(TouchTest, LayerTakesTouchesAndSamplesOnlyWhileInTheRunningScene) {
  auto layer = std::make_shared<TouchLayer>();
  layer->setTouchEnabled(true);
  layer->setAccelerometerEnabled(true);
  // Touch and the accelerometer are enabled, but the layer is in no running scene yet, so this tap
  // and this sample reach nothing.
  host.tap(Point(10, 10));
  host.accelerate(1.5, 0, 0);
  EXPECT_EQ(layer->began, 0);
  EXPECT_EQ(layer->samples, 0);

  host.runScene(sceneWith(layer));
  host.tap(Point(10, 10));
  host.accelerate(1.5, 0, 0);
  // Reaches the layer but fails the x > 1.0 test, leaving samples at 1.
  host.accelerate(-2.0, 0, 0);
  EXPECT_EQ(layer->began, 1);
  EXPECT_EQ(layer->samples, 1);

  std::weak_ptr<TouchLayer> weak = layer;
  layer.reset();
  Director::shared().replaceScene(Scene::create());
  // After one step the layer, whose pointer here was reset, has no owner left, and its
  // accelerometer registration is gone with it.
  host.step(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(Accelerometer::shared().delegate(), nullptr);
  host.accelerate(1.5, 0, 0);  // reaches nothing
  host.tap(Point(10, 10));
}

TEST_F(TouchTest, DestroyedDelegateUnsetsItself) {
  {
    struct Sampler : AccelerometerDelegate {};
    Sampler sampler;
    Accelerometer::shared().setDelegate(&sampler);
    EXPECT_EQ(Accelerometer::shared().delegate(), &sampler);
  }
  // Leaving the block destroyed the sampler, and the accelerometer no longer names it.
  EXPECT_EQ(Accelerometer::shared().delegate(), nullptr);
  {
    Screen screen("gone");
    TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  }
  // The screen was destroyed after registering, and the empty log shows the tap reached no
  // delegate.
  host.tap(Point(1, 1));
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine
