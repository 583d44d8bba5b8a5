#include "platform/foundation/runloop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "platform/foundation/background_work.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/clock.h"

namespace foundation {

RunLoop& RunLoop::main() {
  // Never destroyed: every object stops its timers and sources as it ends, those that end at exit
  // too (the window's views, the modules' managers, whichever static made them), so the loop must
  // outlive them all, whatever the order in which they were first used.
  static auto* loop = new RunLoop;
  return *loop;
}

TimerId RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(TimerId)> fire) {
  if (interval < 0) interval = 0;
  // a repeating timer with no interval would fire forever within one turn
  if (repeats && interval < 1e-4) interval = 1e-4;
  TimerId id = nextId_++;
  timers_[id] = Timer{id, Clocks::monotonic().now() + interval, interval, repeats, std::move(fire)};
  return id;
}

TimerId RunLoop::performAfter(double delay, std::function<void()> call) {
  return scheduleTimer(delay, false, [call = std::move(call)](TimerId) { call(); });
}

void RunLoop::invalidate(TimerId id) { timers_.erase(id); }

bool RunLoop::isValid(TimerId id) const { return timers_.count(id) > 0; }

RunLoop::SourceId RunLoop::addSource(std::function<void()> poll, std::function<bool()> awaiting) {
  SourceId id = nextSource_++;
  sources_[id] = Source{std::move(poll), std::move(awaiting)};
  return id;
}

bool RunLoop::awaiting() const {
  // a reply being read or applied over several turns is on its way too
  if (background::pending() > 0 || replies::pending() > 0) return true;
  for (const auto& [id, source] : sources_)
    if (source.awaiting && source.awaiting()) return true;
  return false;
}

void RunLoop::removeSource(SourceId id) { sources_.erase(id); }

void RunLoop::postInTurns(std::vector<std::function<void()>> calls, double delay) {
  struct Turns {
    std::vector<std::function<void()>> calls;
    size_t next = 0;
  };
  auto turns = std::make_shared<Turns>(Turns{std::move(calls)});
  auto step = std::make_shared<std::function<void()>>();
  // The step holds itself only through the pending call: when the last call has run (or the loop
  // is reset), nothing holds it any more.
  *step = [this, turns, weak = std::weak_ptr<std::function<void()>>(step)] {
    if (turns->next >= turns->calls.size()) return;
    auto call = std::move(turns->calls[turns->next++]);
    if (turns->next < turns->calls.size())
      if (auto self = weak.lock()) post([self] { (*self)(); });
    if (call) call();
  };
  if (!turns->calls.empty()) performAfter(delay, [step] { (*step)(); });
}

size_t RunLoop::runOnce() {
  size_t ran = 0;
  const double now = Clocks::monotonic().now();
  // Only timers due now and already scheduled when the turn began fire in this turn; a timer
  // scheduled from inside a callback waits for a later turn.
  const TimerId limit = nextId_;
  std::vector<std::pair<double, TimerId>> due;
  for (const auto& [id, t] : timers_)
    if (t.fireAt <= now && id < limit) due.emplace_back(t.fireAt, id);
  std::sort(due.begin(), due.end());
  for (const auto& [at, id] : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // invalidated by an earlier callback
    auto fire = it->second.fire;        // the callback may invalidate (erase) its own timer
    if (it->second.repeats) {
      double next = it->second.fireAt + it->second.interval;
      if (next <= now) next += std::floor((now - next) / it->second.interval + 1) * it->second.interval;
      it->second.fireAt = next;
    } else {
      timers_.erase(it);
    }
    fire(id);
    ++ran;
  }
  std::vector<SourceId> ids;
  for (const auto& s : sources_) ids.push_back(s.first);
  for (SourceId id : ids) {
    auto it = sources_.find(id);
    if (it == sources_.end()) continue;
    auto poll = it->second.poll;
    poll();
    ++ran;
  }
  ran += background::deliverFinished();
  // then the share of a turn that replies read on a worker have (reply_queue.h)
  ran += replies::applyTurn();
  return ran;
}

double RunLoop::nextFireTime() const {
  double next = -1;
  for (const auto& [id, t] : timers_)
    if (next < 0 || t.fireAt < next) next = t.fireAt;
  return next;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double seconds, double step) {
  auto* manual = dynamic_cast<ManualClock*>(&Clocks::monotonic());
  auto* manualWall = dynamic_cast<ManualClock*>(&Clocks::wall());
  const double start = Clocks::monotonic().now();
  const double end = start + seconds;
  // the wall clock follows the monotonic one from where both stood, so that many small steps
  // add no rounding drift between them
  const double wallStart = manualWall ? manualWall->now() : 0;
  if (step <= 0) step = 1.0 / 60;
  while (true) {
    runOnce();
    if (done()) return true;
    double now = Clocks::monotonic().now();
    if (now >= end) return false;
    if (manual && awaiting()) {
      // work on its way from outside: real time passes, virtual time waits for it
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    } else if (manual) {
      double target = std::min(end, now + step);
      double next = nextFireTime();
      if (next > now && next < target) target = next;
      if (!sources_.empty() && target > now + 0.001) {
        // sources (network) make progress in real time: give them a moment
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      double dt = std::max(target - now, 0.0);
      manual->advance(dt);
      if (manualWall && manualWall != manual) manualWall->set(wallStart + (manual->now() - start));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void RunLoop::reset() {
  // A pending call may hold the last reference to an object whose destruction invalidates other
  // timers or sources (a connection stops its time-out): take everything out of the loop before
  // letting it go, and again for whatever that scheduled meanwhile.
  while (!timers_.empty() || !sources_.empty()) {
    auto timers = std::exchange(timers_, {});
    auto sources = std::exchange(sources_, {});
  }
}

}  // namespace foundation
