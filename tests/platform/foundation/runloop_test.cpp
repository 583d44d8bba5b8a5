#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"

using namespace foundation;

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clocks_ = Clocks::useManual(1000.0);
    loop().reset();
  }
  void TearDown() override {
    loop().reset();
    Clocks::reset();
  }
  static RunLoop& loop() { return RunLoop::main(); }
  Clocks::ManualPair clocks_;
  std::vector<std::string> log_;
};

TEST_F(RunLoopTest, FiresInOrderOfTimeThenOfScheduling) {
  loop().performAfter(0.3, [&] { log_.push_back("c"); });
  loop().performAfter(0.1, [&] { log_.push_back("a"); });
  loop().scheduleTimer(0.2, false, Value(Dictionary{{"name", "b"}}),
                       [&](TimerId, const Value& info) { log_.push_back(info["name"].stringValue()); });
  loop().performAfter(0.1, [&] { log_.push_back("a2"); });
  loop().runFor(1.0);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "a2", "b", "c"}));
  EXPECT_DOUBLE_EQ(Clocks::monotonic().now(), 1.0);
  EXPECT_DOUBLE_EQ(Clocks::wall().now(), 1001.0);  // both clocks move together
}

TEST_F(RunLoopTest, CancelledCallsNeverRun) {
  TimerId before = loop().performAfter(0.5, [&] { log_.push_back("cancelled early"); });
  loop().invalidate(before);
  EXPECT_FALSE(loop().isValid(before));
  // two calls due in the same turn: the first cancels the second
  TimerId second = 0;
  loop().performAfter(0.2, [&] {
    log_.push_back("first");
    loop().invalidate(second);
  });
  second = loop().performAfter(0.2, [&] { log_.push_back("second"); });
  loop().invalidate(12345);  // unknown ids are harmless
  loop().runFor(1.0);
  EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsPhaseAndCanStopItselfMidFire) {
  std::vector<double> times;
  TimerId id = loop().scheduleTimer(0.25, true, [&](TimerId self) {
    times.push_back(Clocks::monotonic().now());
    if (times.size() == 3) loop().invalidate(self);
    log_.push_back("after invalidate");  // the rest of the callback still runs
  });
  loop().runFor(2.0);
  EXPECT_EQ(times, (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(log_.size(), 3u);
  EXPECT_FALSE(loop().isValid(id));
}

TEST_F(RunLoopTest, ACallPostedFromACallbackRunsOnALaterTurn) {
  loop().post([&] {
    log_.push_back("outer");
    loop().post([&] { log_.push_back("inner"); });
  });
  loop().runOnce();
  EXPECT_EQ(log_, (std::vector<std::string>{"outer"}));
  loop().runOnce();
  EXPECT_EQ(log_, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(RunLoopTest, RunUntilStopsWhenTheConditionHoldsOrTimeIsUp) {
  bool done = false;
  loop().performAfter(2.0, [&] { done = true; });
  EXPECT_TRUE(loop().runUntil([&] { return done; }, 10.0));
  EXPECT_DOUBLE_EQ(Clocks::monotonic().now(), 2.0);  // the loop jumps to the fire time
  EXPECT_FALSE(loop().runUntil([] { return false; }, 0.5));
  EXPECT_DOUBLE_EQ(Clocks::monotonic().now(), 2.5);
}

// Dropping a pending call may let go of an object that invalidates other timers on its way (a
// connection held by a posted call stops its own time-out); the loop is being emptied meanwhile.
TEST_F(RunLoopTest, ResetSurvivesCallsWhoseHoldingsInvalidateOtherTimers) {
  struct StopsTimer {
    TimerId other = 0;
    ~StopsTimer() {
      if (other) RunLoop::main().invalidate(other);
    }
  };
  std::vector<TimerId> ids;
  for (int i = 0; i < 16; ++i) {
    auto holding = std::make_shared<StopsTimer>();
    if (!ids.empty()) holding->other = ids[size_t(i) / 2];
    ids.push_back(loop().performAfter(1.0 + i, [holding] {}));
  }
  // A holding that schedules anew on its way out is let go too.
  struct Reschedules {
    ~Reschedules() { RunLoop::main().performAfter(1.0, [] {}); }
  };
  loop().performAfter(2.0, [holding = std::make_shared<Reschedules>()] {});
  loop().reset();
  for (TimerId id : ids) EXPECT_FALSE(loop().isValid(id));
  EXPECT_LT(loop().nextFireTime(), 0);
}

TEST_F(RunLoopTest, CallsInTurnsRunOneATurnInOrderFromTheirDelay) {
  std::vector<std::pair<int, std::string>> seen;  // (turn, call)
  int turn = 0;
  auto note = [&](std::string name) { return [&, name] { seen.emplace_back(turn, name); }; };
  loop().postInTurns({note("a"), nullptr, note("c")}, 0.5);
  loop().postInTurns({note("x")});
  loop().postInTurns({});
  for (turn = 1; turn <= 3; ++turn) loop().runOnce();
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "x"}}));  // the others wait for their delay
  clocks_.monotonic->advance(0.5);
  for (; turn <= 8; ++turn) loop().runOnce();
  // an empty call takes its turn too; nothing is left behind once the last has run
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "x"}, {4, "a"}, {6, "c"}}));
  EXPECT_LT(loop().nextFireTime(), 0);
}

TEST(NotificationCenter, DeliversInOrderAndToleratesRemovalDuringDelivery) {
  NotificationCenter center;
  std::vector<std::string> seen;
  int owner = 0;
  const int sender = 0;
  NotificationCenter::ObserverId second = 0;
  NotificationCenter::ObserverId first = center.addObserver("ping", [&](const Notification& n) {
    seen.push_back("first " + n.userInfo.at("n").stringValue());
    EXPECT_EQ(n.sender, &sender);
    center.removeObserver(second);  // a later observer removed during delivery is skipped
  });
  second = center.addObserver("ping", [&](const Notification&) { seen.push_back("second"); });
  center.addObserver("ping", [&](const Notification&) { seen.push_back("owned"); }, &owner);
  center.addObserver("other", [&](const Notification&) { seen.push_back("other"); });

  center.post("ping", &sender, {{"n", 1}});
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "owned"}));

  seen.clear();
  center.removeObserver(first);
  center.removeObserversFor(&owner);
  center.post("ping", &sender, {{"n", 2}});
  EXPECT_TRUE(seen.empty());
}
