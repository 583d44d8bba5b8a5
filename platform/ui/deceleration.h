#pragma once
// The motion a list or a picker wheel makes after the finger lets go: how fast the finger was
// going when it lifted, and a coast that carries the content on and slows it to a stop, the way a
// wheel spun by hand runs down. Times are on Clocks::monotonic(); the coast moves on the run
// loop's timers, so that the content is where the clock says at every frame however late a frame
// comes.
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/ui/view.h"

namespace ui {

// The finger's recent positions (points in a frame that does not move with the content).
class VelocityTracker {
 public:
  // The finger went down (or the content was caught) at `p`.
  void begin(Point p);
  void add(Point p);
  // Points a second over the last tenth of a second; zero when the finger rested before it lifted
  // or moved in no time at all.
  Point velocity() const;

 private:
  std::deque<std::pair<double, Point>> samples_;
};

class Coast {
 public:
  Coast() = default;
  Coast(const Coast&) = delete;
  Coast& operator=(const Coast&) = delete;
  // Slower than this at the lift, the content only settles (a picker on its nearest row); faster,
  // it was flicked and coasts.
  static constexpr float kFlickSpeed = 250;
  // How quickly the speed dies away: after this many seconds a little over a third is left.
  static constexpr double kTimeConstant = 0.325;

  ~Coast() { stop(); }
  // How far a flick at `velocity` carries the content (nothing below the flick speed).
  static Point distanceFor(Point velocity);
  // How long a motion over `distance` takes to run down (at least a short settle).
  static double durationFor(Point distance);

  // Moves from `from` to `to`, fast at first and slowing to a stop: `step` hears each position
  // (the last one exactly `to`), `done` follows the last. A coast under way is dropped first.
  void start(Point from, Point to, std::function<void(Point)> step, std::function<void()> done = {});
  // Leaves the content where it is now; `done` is not called.
  void stop();
  bool isRunning() const { return timer_ != 0; }
  // Where the motion is now (its end once it has stopped).
  Point position() const;

 private:
  void tick();

  uint64_t timer_ = 0;
  Point from_, to_;
  double start_ = 0, duration_ = 0;
  std::function<void(Point)> step_;
  std::function<void()> done_;
};

}  // namespace ui
