#pragma once
// The single-threaded run loop of the main thread. Each turn: due timers and delayed calls (in
// order of their fire times, then of scheduling), then the polled sources (network transfers),
// then the results of background work that has finished (background_work.h), then a share of the
// replies read on a worker that are being applied (reply_queue.h).
// Timers measure time on Clocks::monotonic().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/value.h"

namespace foundation {

using TimerId = uint64_t;  // 0 is never a valid id

class RunLoop {
 public:
  static RunLoop& main();

  // A timer that fires after `interval` seconds, and again every `interval` while `repeats`.
  // A repeating timer keeps its phase (no drift); fire times missed by more than one interval
  // are skipped. The id passed to `fire` lets the callback invalidate its own timer.
  TimerId scheduleTimer(double interval, bool repeats, std::function<void(TimerId)> fire);
  // The same with a user-info value handed to every fire (the value is kept by the timer).
  TimerId scheduleTimer(double interval, bool repeats, Value userInfo,
                        std::function<void(TimerId, const Value& userInfo)> fire) {
    return scheduleTimer(interval, repeats,
                         [info = std::move(userInfo), fire = std::move(fire)](TimerId id) { fire(id, info); });
  }
  // A call after `delay` seconds (0: on the next turn). Cancel it with invalidate().
  TimerId performAfter(double delay, std::function<void()> call);
  // A call on the next turn, never inside the current call.
  TimerId post(std::function<void()> call) { return performAfter(0, std::move(call)); }
  // Calls in order, each on a turn of its own from the one after `delay` seconds: work ahead of
  // need, spread so that no frame carries more than one piece of it.
  void postInTurns(std::vector<std::function<void()>> calls, double delay = 0);
  // Stops a timer or delayed call; safe for an unknown, fired or already stopped id, and from
  // inside the timer's own callback.
  void invalidate(TimerId id);
  bool isValid(TimerId id) const;

  // A source is polled once every turn, after the timers (used by the network layer). `awaiting`,
  // when given, says that something outside the loop owes the source work that is already on its
  // way (a reply being written by a server); see runUntil.
  using SourceId = uint64_t;
  SourceId addSource(std::function<void()> poll, std::function<bool()> awaiting = {});
  void removeSource(SourceId id);

  // Runs one turn. Returns the number of timers, calls and sources run.
  size_t runOnce();
  // Runs turns until `done()` holds or `seconds` of monotonic time have passed. With a manual
  // monotonic clock, time is advanced by the loop itself (to the next fire time, at most `step`
  // seconds at a time); with the system clock, it sleeps briefly between turns. With the manual
  // clock, virtual time stands still while a source is awaiting (or background work or a reply is
  // pending): on a busy machine the real time a
  // reply needs is unrelated to the virtual time the loop would move on meanwhile, and a time-out
  // must not fire before a reply that is already on its way. (Sources bound how long they await.)
  // Returns whether done() held.
  bool runUntil(const std::function<bool()>& done, double seconds, double step = 1.0 / 60);
  void runFor(double seconds, double step = 1.0 / 60) { runUntil([] { return false; }, seconds, step); }

  // Monotonic time of the next due timer, or a negative value when none is scheduled.
  double nextFireTime() const;
  // Drops every timer, call and source (tests).
  void reset();

 private:
  struct Timer {
    TimerId id;
    double fireAt;
    double interval;
    bool repeats;
    std::function<void(TimerId)> fire;
  };
  std::map<TimerId, Timer> timers_;
  struct Source {
    std::function<void()> poll;
    std::function<bool()> awaiting;
  };
  bool awaiting() const;
  std::map<SourceId, Source> sources_;
  uint64_t nextId_ = 1;
  uint64_t nextSource_ = 1;
};

}  // namespace foundation
