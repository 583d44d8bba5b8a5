// Replies read on workers and applied on the main thread in the order they arrived.
#include "platform/foundation/reply_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/background_work.h"
#include "platform/foundation/runloop.h"

namespace {

using namespace foundation;

// The first reply's reading finishes last; its application takes three turns. The second waits
// for it whole, and one that is dropped never applies.
TEST(ReplyQueue, RepliesAreAppliedInTheOrderTheyArrivedWhateverOrderTheyAreReadIn) {
  std::atomic<bool> secondRead{false};
  std::vector<std::string> applied;
  int firstParts = 0;
  const auto mainThread = std::this_thread::get_id();
  replies::add([&] {
    while (!secondRead) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return replies::Apply([&](replies::Deadline) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      applied.push_back("first " + std::to_string(++firstParts));
      return firstParts == 3;
    });
  });
  replies::add([&] {
    secondRead = true;
    return replies::Apply([&](replies::Deadline) {
      applied.push_back("second");
      return true;
    });
  });
  const replies::Id dropped = replies::add([&] {
    return replies::Apply([&](replies::Deadline) {
      applied.push_back("dropped");
      return true;
    });
  });
  EXPECT_EQ(replies::pending(), 3u);
  replies::drop(dropped);
  background::waitFinished();
  EXPECT_TRUE(applied.empty());  // read, not yet applied: that is the main thread's, at a turn
  std::vector<size_t> afterTurn;
  for (int turn = 0; turn < 5; ++turn) {
    RunLoop::main().runOnce();
    afterTurn.push_back(applied.size());
  }
  EXPECT_EQ(applied, (std::vector<std::string>{"first 1", "first 2", "first 3", "second"}));
  EXPECT_EQ(afterTurn[0], 1u);  // an application that is not done goes on at the next turn
  EXPECT_EQ(replies::pending(), 0u);
}

}  // namespace
