#pragma once
// Clocks. Nothing reads the system clock directly: the wall clock (seconds since 1970) and the
// monotonic clock (seconds from an arbitrary start, for timers) are reached through Clocks and can
// be replaced, e.g. by a ManualClock in tests and in the headless host.
#include <memory>

namespace foundation {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;  // seconds
};

class SystemWallClock : public Clock {
 public:
  double now() const override;
};

class SystemMonotonicClock : public Clock {
 public:
  double now() const override;
};

// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 0) : t_(start) {}
  double now() const override { return t_; }
  void set(double t) { t_ = t; }
  void advance(double dt) { t_ += dt; }

 private:
  double t_;
};

struct Clocks {
  static Clock& wall();
  static Clock& monotonic();
  // Replace a clock; null restores the system clock.
  static void setWall(std::shared_ptr<Clock> clock);
  static void setMonotonic(std::shared_ptr<Clock> clock);
  // Makes both clocks one manual pair (wall starts at `wallStart`, monotonic at 0) and returns
  // a handle that advances both together.
  struct ManualPair {
    std::shared_ptr<ManualClock> wall, monotonic;
    void advance(double dt) { wall->advance(dt); monotonic->advance(dt); }
  };
  static ManualPair useManual(double wallStart = 1.7e9);
  static void reset();  // back to the system clocks
};

}  // namespace foundation
