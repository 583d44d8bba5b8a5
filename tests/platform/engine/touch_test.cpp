#include "platform/engine/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/accelerometer.h"
#include "platform/engine/scene.h"
#include "platform/engine/testing.h"

namespace engine {
namespace {

std::vector<std::string>* g_log = nullptr;

struct Button : TargetedTouchDelegate {
  std::string name;
  Rect area;
  explicit Button(std::string n, Rect r) : name(std::move(n)), area(r) {}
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
  host.touchMove(1, Point(70, 20));
  host.touchUp(1, Point(70, 20));
  EXPECT_EQ(log, (std::vector<std::string>{"early.claim", "early.moved", "early.ended"}));

  log.clear();
  host.touchDown(2, Point(300, 200));  // no button: the screen sees it, in game coordinates
  host.touchUp(2, Point(300, 200));
  EXPECT_EQ(log, (std::vector<std::string>{"early.pass", "late.pass", "screen.began 300,200",
                                           "screen.ended 300,200"}));
}

TEST_F(TouchTest, TwoFingersOneClaimedOneToTheScreen) {
  Button drum("drum", Rect(0, 0, 100, 100));
  Screen screen("screen");
  TouchDispatcher::shared().addTargetedDelegate(&drum, -128, true);
  TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  host.touches(TouchPhase::Began, {{1, Point(10, 10)}, {2, Point(200, 10)}});
  host.touches(TouchPhase::Cancelled, {{1, Point(10, 10)}, {2, Point(200, 10)}});
  EXPECT_EQ(log, (std::vector<std::string>{"drum.claim", "drum.pass", "screen.began 200,10",
                                           "drum.cancelled", "screen.cancelled 200,10"}));
}

TEST_F(TouchTest, NonSwallowingClaimStillReachesLaterHandlers) {
  Button watcher("watcher", Rect(0, 0, 480, 320));
  Screen screen("screen");
  TouchDispatcher::shared().addTargetedDelegate(&watcher, 0, false);
  TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  host.tap(Point(5, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"watcher.claim", "screen.began 5,5", "watcher.ended",
                                           "screen.ended 5,5"}));
}

TEST_F(TouchTest, HandlerRemovedDuringDeliveryGetsNothingMore) {
  struct SelfRemoving : StandardTouchDelegate {
    StandardTouchDelegate* other = nullptr;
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
    if (a.x > 1.0) ++samples;
  }
};

TEST_F(TouchTest, LayerTakesTouchesAndSamplesOnlyWhileInTheRunningScene) {
  auto layer = std::make_shared<TouchLayer>();
  layer->setTouchEnabled(true);
  layer->setAccelerometerEnabled(true);
  host.tap(Point(10, 10));
  host.accelerate(1.5, 0, 0);
  EXPECT_EQ(layer->began, 0);
  EXPECT_EQ(layer->samples, 0);

  host.runScene(sceneWith(layer));
  host.tap(Point(10, 10));
  host.accelerate(1.5, 0, 0);
  host.accelerate(-2.0, 0, 0);
  EXPECT_EQ(layer->began, 1);
  EXPECT_EQ(layer->samples, 1);

  std::weak_ptr<TouchLayer> weak = layer;
  layer.reset();
  Director::shared().replaceScene(Scene::create());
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
  EXPECT_EQ(Accelerometer::shared().delegate(), nullptr);
  {
    Screen screen("gone");
    TouchDispatcher::shared().addStandardDelegate(&screen, 0);
  }
  host.tap(Point(1, 1));
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine
