// Replies read on workers and applied on the main thread in the order they arrived.
#include "platform/foundation/reply_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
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

// A reply with nothing to read (a failure) takes its place behind a reply still being read.
TEST(ReplyQueue, AReplyWithNothingToReadWaitsForTheRepliesBeforeIt) {
  std::atomic<bool> release{false};
  std::vector<std::string> applied;
  replies::add([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return replies::Apply([&](replies::Deadline) {
      applied.push_back("read");
      return true;
    });
  });
  replies::addRead([&](replies::Deadline) {
    applied.push_back("failure");
    return true;
  });
  for (int turn = 0; turn < 3; ++turn) RunLoop::main().runOnce();
  EXPECT_TRUE(applied.empty());
  release = true;
  background::waitFinished();
  for (int turn = 0; turn < 3; ++turn) RunLoop::main().runOnce();
  EXPECT_EQ(applied, (std::vector<std::string>{"read", "failure"}));
  EXPECT_EQ(replies::pending(), 0u);
}

// The workers read ahead of the main thread by at most the bound (here 10 bytes of replies): the
// reply the main thread is at is always read, one beyond it when nothing else is ahead (so a reply
// heavier than the whole bound is read too), another only when it fits in what is left. Readings
// start, and replies are applied, in the order they were added.
TEST(ReplyQueue, TheWorkersReadAheadOfTheMainThreadByAtMostTheBound) {
  replies::setSliceSeconds(0);  // one application a turn
  replies::setReadAheadBytes(10);
  std::mutex lock;
  std::string read, applied;
  auto reply = [&](char name, size_t bytes) {
    replies::add(
        [&, name] {
          std::lock_guard<std::mutex> hold(lock);
          read += name;
          return replies::Apply([&, name](replies::Deadline) {
            applied += name;
            return true;
          });
        },
        {}, bytes);
  };
  reply('A', 100);
  reply('B', 6);
  reply('C', 6);
  reply('D', 100);
  reply('E', 1);
  struct Step {
    const char* read;  // the readings started once the workers are done
    size_t ahead;      // their weight beyond the reply the main thread is at
    const char* applied;
  } steps[] = {
      {"AB", 6, ""},        // C would bring the read-ahead to 12
      {"ABC", 6, "A"},      // D, alone heavier than the bound, waits for C
      {"ABCD", 100, "AB"},  // ahead of the main thread by itself
      {"ABCDE", 1, "ABC"},
      {"ABCDE", 0, "ABCD"},
      {"ABCDE", 0, "ABCDE"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (i > 0) RunLoop::main().runOnce();
    background::waitFinished();
    {
      std::lock_guard<std::mutex> hold(lock);
      EXPECT_EQ(read, steps[i].read);
    }
    EXPECT_EQ(replies::readAheadBytes(), steps[i].ahead);
    EXPECT_EQ(applied, steps[i].applied);
  }
  EXPECT_EQ(replies::pending(), 0u);
  replies::setReadAheadBytes(replies::kReadAheadBytes);
  replies::setSliceSeconds(replies::kSliceSeconds);
}

// What a reply's application holds (its value tree) is let go on a worker once it is done, or
// dropped, or was read for a reply dropped meanwhile; what it keeps alive for the main thread is
// let go there.
TEST(ReplyQueue, ApplicationsAreLetGoOnAWorkerAndWhatTheyKeepOnTheMainThread) {
  struct Freed {
    std::mutex* lock;
    std::vector<std::thread::id>* on;
    Freed(std::mutex* l, std::vector<std::thread::id>* o) : lock(l), on(o) {}
    ~Freed() {
      std::lock_guard<std::mutex> hold(*lock);
      on->push_back(std::this_thread::get_id());
    }
  };
  std::mutex lock;
  std::vector<std::thread::id> trees, kept;
  auto tree = [&] { return std::make_shared<Freed>(&lock, &trees); };
  std::atomic<bool> release{false};
  auto reply = [&](bool waits, bool done) {
    return replies::add(
        [&, waits, done] {
          while (waits && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return replies::Apply([held = tree(), done](replies::Deadline) { return done; });
        },
        std::make_shared<Freed>(&lock, &kept));
  };
  reply(false, true);                              // applied
  const replies::Id unfinished = reply(false, false);  // dropped while it goes on
  const replies::Id early = reply(true, true);     // dropped while it is read
  replies::drop(early);
  release = true;
  for (int turn = 0; turn < 3; ++turn) {
    background::waitFinished();
    RunLoop::main().runOnce();
  }
  replies::drop(unfinished);
  background::waitFinished();
  background::deliverFinished();
  const auto mainThread = std::this_thread::get_id();
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(trees.size(), 3u);
  for (auto on : trees) EXPECT_NE(on, mainThread);
  ASSERT_EQ(kept.size(), 3u);
  for (auto on : kept) EXPECT_EQ(on, mainThread);
  EXPECT_EQ(replies::pending(), 0u);
}

}  // namespace
