// Background work: jobs run off the main thread, and their results come back at run-loop turns in
// the order the jobs were handed in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/foundation/background_work.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"

namespace {

TEST(BackgroundWork, ResultsComeBackOnTheMainThreadInTheOrderJobsWereHandedIn) {
  namespace background = foundation::background;
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> releaseFirst{false};
  std::vector<int> delivered;
  std::vector<std::thread::id> workedOn(3), deliveredOn;
  for (int i = 0; i < 3; ++i) {
    background::run([&, i] {
      workedOn[size_t(i)] = std::this_thread::get_id();
      // the first job finishes last
      while (i == 0 && !releaseFirst) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return [&, i] {
        delivered.push_back(i);
        deliveredOn.push_back(std::this_thread::get_id());
      };
    });
  }
  EXPECT_EQ(background::pending(), 3u);
  // later jobs that finished wait for the first one
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  foundation::RunLoop::main().runOnce();
  EXPECT_TRUE(delivered.empty());
  releaseFirst = true;
  background::waitFinished();
  EXPECT_TRUE(delivered.empty());  // finished, not yet handed back
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(background::pending(), 0u);
  for (const auto& id : workedOn) EXPECT_NE(id, mainThread);
  for (const auto& id : deliveredOn) EXPECT_EQ(id, mainThread);
}

TEST(BackgroundWork, VirtualTimeWaitsForPendingWork) {
  // A loop on a manual clock does not run into a time-out while a job is still on its way.
  auto clocks = foundation::Clocks::useManual(1000);
  bool done = false;
  foundation::background::run([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return [&] { done = true; };
  });
  const double start = foundation::Clocks::monotonic().now();
  EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 0.01));
  EXPECT_LT(foundation::Clocks::monotonic().now() - start, 0.01);
  foundation::Clocks::reset();
}

}  // namespace
