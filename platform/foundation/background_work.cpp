#include "platform/foundation/background_work.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace foundation::background {

namespace {

// Two workers: the work is short and comes in bursts (a list of avatars), and the main thread
// keeps a core of its own. Replies have two of their own, so that a short reply is not read only
// after a long one (their results still come back in order).
constexpr int kWorkers = 2;
constexpr int kReplyWorkers = 2;

struct Job {
  std::function<Delivery()> work;
  Delivery delivery;
  bool finished = false;
};

class Pool {
 public:
  explicit Pool(int workers) : workers_(workers) {}

  void run(std::function<Delivery()> work) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (threads_.empty())
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { workLoop(); });
      auto job = std::make_shared<Job>();
      job->work = std::move(work);
      order_.push_back(job);
      queue_.push_back(job);
    }
    wake_.notify_one();
  }

  size_t pending() {
    std::lock_guard<std::mutex> hold(mutex_);
    return order_.size();
  }

  void waitFinished() {
    std::unique_lock<std::mutex> hold(mutex_);
    finished_.wait(hold, [this] {
      for (const auto& job : order_)
        if (!job->finished) return false;
      return true;
    });
  }

  size_t deliverFinished() {
    size_t ran = 0;
    while (true) {
      Delivery delivery;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        if (order_.empty() || !order_.front()->finished) break;
        delivery = std::move(order_.front()->delivery);
        order_.pop_front();
      }
      // outside the lock: a delivery may hand in another job
      if (delivery) delivery();
      ++ran;
    }
    return ran;
  }

 private:
  void workLoop() {
    while (true) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return !queue_.empty(); });
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      Delivery delivery = job->work();
      {
        std::lock_guard<std::mutex> hold(mutex_);
        job->work = nullptr;
        job->delivery = std::move(delivery);
        job->finished = true;
      }
      finished_.notify_all();
    }
  }

  const int workers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::shared_ptr<Job>> queue_;  // waiting for a worker
  std::deque<std::shared_ptr<Job>> order_;  // handed in, not yet delivered, in order
  std::vector<std::thread> threads_;
};

Pool& pool(Lane lane) {
  // Never taken down: the workers wait for work until the process ends, and a process forked from
  // this one (which has none of the workers) never waits for them at its exit.
  static Pool* general = new Pool(kWorkers);
  static Pool* replies = new Pool(kReplyWorkers);
  return lane == Lane::Replies ? *replies : *general;
}

}  // namespace

void run(std::function<Delivery()> job, Lane lane) {
  if (job) pool(lane).run(std::move(job));
}

size_t pending() { return pool(Lane::General).pending() + pool(Lane::Replies).pending(); }

void waitFinished() {
  pool(Lane::General).waitFinished();
  pool(Lane::Replies).waitFinished();
}

size_t deliverFinished() { return pool(Lane::General).deliverFinished() + pool(Lane::Replies).deliverFinished(); }

}  // namespace foundation::background
