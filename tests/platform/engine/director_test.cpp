/*
 * Tests the shared Director through TestHost. It covers the window size and the flip between UI
 * and GL y coordinates, and a pause that freezes engine time, actions and timers while the wall
 * clock runs on. Scene replacement takes effect only at the next frame, a fade transition has a
 * fixed order of life-cycle calls and ignores touches while it runs, and the outgoing scene is
 * released after the switch. LoggingScene records the life-cycle calls, so the tests can compare
 * their order.
 */
#include "platform/engine/director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/actions.h"
#include "platform/engine/testing.h"
#include "platform/engine/transition.h"
#include "platform/foundation/clock.h"

namespace engine {
namespace {

// A scene that logs its life-cycle calls.
class LoggingScene : public Scene {
 public:
  // Enter and enterDone log after the base call, while exit and exitStart log before it.
  LoggingScene(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void onEnter() override {
    Scene::onEnter();
    log_->push_back(name_ + ".enter");
  }
  void onExit() override {
    log_->push_back(name_ + ".exit");
    Scene::onExit();
  }
  void onEnterTransitionDidFinish() override {
    Scene::onEnterTransitionDidFinish();
    log_->push_back(name_ + ".enterDone");
  }
  void onExitTransitionDidStart() override {
    log_->push_back(name_ + ".exitStart");
    Scene::onExitTransitionDidStart();
  }

 private:
  std::string name_;
  // Borrowed: the vector must outlive the scene, so tests declare it before the host.
  std::vector<std::string>* log_;
};

TEST(DirectorTest, WindowAndCoordinates) {
  TestHost host;
  Director& d = Director::shared();
  EXPECT_EQ(d.winSize(), Size(480, 320));
  // Flipping y against the 320-point height: 320 − 0 = 320, and back, 320 − 300 = 20.
  EXPECT_EQ(d.convertToGL(Point(10, 0)), Point(10, 320));
  EXPECT_EQ(d.convertToUI(Point(10, 300)), Point(10, 20));
  auto scene = Scene::create();
  EXPECT_EQ(scene->contentSize(), Size(480, 320));
  EXPECT_EQ(scene->convertToWorldSpace(Point()), Point());
}

TEST(DirectorTest, PauseFreezesActionsTimersAndEngineTimeButNotTheWallClock) {
  TestHost host;
  auto scene = Scene::create();
  host.runScene(scene);
  auto node = Node::create();
  scene->addChild(node);
  node->runAction(MoveTo::create(1, Point(100, 0)));
  int ticks = 0;
  node->schedule("t", [&](float) { ++ticks; });
  // 15 frames of 1/60 s make 0.25 s, a quarter of the way to 100.
  host.step(15);  // 0.25 s
  const double wall = foundation::Clocks::wall().now();
  const double engineTime = Director::shared().engineTime();
  const float x = node->position().x;
  EXPECT_NEAR(x, 25, 1e-3);
  Director::shared().pause();
  // 120 frames of 1/60 s make 2 s, which pass on the wall clock only.
  host.step(120);
  EXPECT_TRUE(Director::shared().isPaused());
  EXPECT_EQ(node->position().x, x);
  EXPECT_EQ(ticks, 15);
  EXPECT_EQ(Director::shared().engineTime(), engineTime);
  EXPECT_NEAR(foundation::Clocks::wall().now() - wall, 2.0, 1e-3);
  Director::shared().resume();
  // After resume, one frame advances by 1/60 s and not by the 2 s spent paused.
  host.step(1);  // one frame's worth, no jump
  EXPECT_NEAR(node->position().x, x + 100.0f / 60, 1e-3);
  EXPECT_NEAR(Director::shared().engineTime(), engineTime + 1.0 / 60, 1e-6);
  EXPECT_EQ(ticks, 16);
}

TEST(DirectorTest, EngineDelayWaitsEngineTimeOnly) {
  TestHost host;
  auto scene = Scene::create();
  host.runScene(scene);
  bool started = false;
  // The delay counts engine time only. Engine time reaches 1.0 + 1.85 = 2.85 s, short of 2.9, and
  // then 2.95 s; the 5 paused seconds do not count.
  scene->runAction(Sequence::create({DelayTime::create(2.9f), CallFunc::create([&] { started = true; })}));
  host.stepSeconds(1.0);
  Director::shared().pause();
  host.stepSeconds(5.0);
  Director::shared().resume();
  host.stepSeconds(1.85);
  EXPECT_FALSE(started);
  host.stepSeconds(0.1);
  EXPECT_TRUE(started);
}

TEST(DirectorTest, SceneReplacedInsideATimerChangesAtTheNextFrame) {
  std::vector<std::string> log;  // outlives the host, whose end still calls the scenes
  TestHost host;
  auto a = std::make_shared<LoggingScene>("A", &log);
  auto b = std::make_shared<LoggingScene>("B", &log);
  host.runScene(a);
  EXPECT_EQ(host.runningScene(), a);
  // Fires after 0.1 s, which is within the sixth frame.
  a->scheduleOnce("leave", [&](float) {
    Director::shared().replaceScene(b);
    EXPECT_EQ(Director::shared().runningScene(), a);  // never inside the asking call
    log.push_back("asked");
  }, 0.1f);
  host.step(6);
  EXPECT_EQ(host.runningScene(), a);
  EXPECT_EQ(log.back(), "asked");
  // The replacement asked for in the sixth frame takes effect in the seventh.
  host.step(1);
  EXPECT_EQ(host.runningScene(), b);
  // The old scene gets exitStart before exit, and both come before the new scene's enter.
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.enterDone", "asked", "A.exitStart", "A.exit",
                                           "B.enter", "B.enterDone"}));
  EXPECT_FALSE(a->isRunning());
  // The exit also removes the scene's timers.
  EXPECT_FALSE(a->isScheduled("leave"));
}

TEST(DirectorTest, FadeTransitionOrderTimingAndTouchesIgnored) {
  std::vector<std::string> log;  // outlives the host, whose end still calls the scenes
  TestHost host;
  auto a = std::make_shared<LoggingScene>("A", &log);
  auto b = std::make_shared<LoggingScene>("B", &log);
  host.runScene(a);
  log.clear();

  struct Counter : StandardTouchDelegate {
    int began = 0;
    void touchesBegan_withEvent(const TouchSet&, const TouchEvent*) override { ++began; }
  } counter;
  // Registered at priority 0 to count the taps that get through to delegates.
  Director::shared().touchDispatcher().addStandardDelegate(&counter, 0);

  // A 1-s fade, so 60 frames.
  auto fade = TransitionFade::create(1.0f, b);
  Director::shared().replaceScene(fade);
  // In the first frame the fade runs, A has started leaving but still runs, and B has entered
  // hidden.
  host.step(1);
  EXPECT_EQ(host.runningScene(), fade);
  EXPECT_EQ(log, (std::vector<std::string>{"A.exitStart", "B.enter"}));
  EXPECT_TRUE(a->isRunning());
  EXPECT_FALSE(b->visible());
  host.tap(Point(100, 100));
  // Touches go to no delegate while the transition runs.
  EXPECT_EQ(counter.began, 0);

  host.step(29);  // past the middle: the incoming scene shows
  EXPECT_TRUE(b->visible());
  EXPECT_FALSE(a->visible());
  // Frame 60 ends the fade, but the transition stays the running scene for that frame.
  host.step(30);
  EXPECT_EQ(host.runningScene(), fade);  // ended in this frame; the switch comes with the next
  host.step(1);
  EXPECT_EQ(host.runningScene(), b);
  // A's exit and B's enterDone come only with the switch.
  EXPECT_EQ(log, (std::vector<std::string>{"A.exitStart", "B.enter", "A.exit", "B.enterDone"}));
  EXPECT_FALSE(a->isRunning());
  EXPECT_TRUE(b->isRunning());
  host.tap(Point(100, 100));
  EXPECT_EQ(counter.began, 1);
  Director::shared().touchDispatcher().removeDelegate(&counter);
}

// Once the block ends, the director holds the only reference to the first scene.
TEST(DirectorTest, LeavingSceneIsReleasedAfterTheSwitch) {
  TestHost host;
  std::weak_ptr<Scene> weak;
  {
    auto a = Scene::create();
    weak = a;
    host.runScene(a);
  }
  Director::shared().replaceScene(Scene::create());
  // replaceScene keeps the old scene alive until the next frame does the switch.
  EXPECT_FALSE(weak.expired());
  host.step(1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace engine
