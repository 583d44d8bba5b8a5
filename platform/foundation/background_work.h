#pragma once
// Work that would hold up a frame (decoding a downloaded picture) done on a small pool of worker
// threads. A job runs on a worker and returns what is to be done with its result; that runs on the
// main thread, at a run-loop turn (RunLoop::runOnce delivers it), in the order the jobs were handed
// in. Jobs touch nothing the main thread uses: they make a result and hand it over.
#include <cstddef>
#include <functional>

namespace foundation::background {

// What a job hands back: the call the main thread makes with its result (may be empty).
using Delivery = std::function<void()>;

// The workers a job goes to. Replies read for the main thread (reply_queue.h) have a worker of
// their own, so that a reply never waits behind pictures; each lane delivers in its own order.
enum class Lane { General, Replies };

// Hands a job to the workers of its lane (started on first use).
void run(std::function<Delivery()> job, Lane lane = Lane::General);

// Lets go of what `held` holds on a worker of the lane: a value tree or a list of hundreds of
// thousands of entries takes tens of milliseconds to free. `held` is anything copyable that tests
// for emptiness and takes nullptr (a shared pointer, a function).
template <typename Held>
void letGo(Held&& held, Lane lane = Lane::General) {
  if (!held) return;
  run(
      [held = std::forward<Held>(held)]() mutable -> Delivery {
        held = nullptr;
        return {};
      },
      lane);
}

// Jobs handed in whose delivery has not run yet.
size_t pending();

// Blocks until every job handed in so far has finished on its worker (its delivery still waits
// for the main thread).
void waitFinished();

// Runs the deliveries of finished jobs, in the order the jobs were handed in, up to the first job
// still running (in each lane). Main thread only. Returns how many ran.
size_t deliverFinished();

}  // namespace foundation::background
