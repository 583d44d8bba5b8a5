#pragma once
// Holds every background worker on a job of its own until release() (or until it goes), so that
// a test can see what the main thread does before a picture handed to the workers is decoded.
//
//   testing_support::BusyWorkers busy;
//   ASSERT_TRUE(busy.started);
//   ... the picture's bytes arrive; nothing is decoded yet ...
//   busy.release();
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/background_work.h"

namespace testing_support {

class BusyWorkers {
 public:
  // The pool's size (foundation/background_work.cpp).
  static constexpr int kWorkers = 2;

  BusyWorkers() {
    for (int i = 0; i < kWorkers; ++i)
      foundation::background::run([this] {
        std::unique_lock<std::mutex> hold(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(hold, [this] { return released_; });
        return foundation::background::Delivery{};
      });
    std::unique_lock<std::mutex> hold(mutex_);
    started = changed_.wait_for(hold, std::chrono::seconds(10), [this] { return started_ == kWorkers; });
  }
  ~BusyWorkers() {
    release();
    // The jobs hold this object: they have to be done before it goes.
    foundation::background::waitFinished();
  }
  BusyWorkers(const BusyWorkers&) = delete;
  BusyWorkers& operator=(const BusyWorkers&) = delete;

  void release() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  bool started = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool released_ = false;
};

}  // namespace testing_support
