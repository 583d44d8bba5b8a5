#include "platform/ui/deceleration.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"

namespace ui {

namespace {
constexpr double kVelocityWindow = 0.1;  // seconds of the finger's path that tell its speed
constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kStopSpeed = 20;  // points a second at which the eye sees the content stand
constexpr double kShortestSettle = 0.2;
constexpr double kLongestCoast = 2.5;

double now() { return foundation::Clocks::monotonic().now(); }
}  // namespace

// ---------------------------------------------------------------- VelocityTracker

void VelocityTracker::begin(Point p) {
  samples_.clear();
  samples_.emplace_back(now(), p);
}

void VelocityTracker::add(Point p) {
  const double t = now();
  samples_.emplace_back(t, p);
  while (samples_.size() > 2 && samples_.front().first < t - kVelocityWindow) samples_.pop_front();
}

Point VelocityTracker::velocity() const {
  if (samples_.size() < 2) return Point();
  const double t = now();
  const auto& last = samples_.back();
  if (last.first < t - kVelocityWindow) return Point();  // the finger rested before it lifted
  // The oldest sample in the window, or the one just before it when the finger moves slowly.
  auto first = samples_.begin();
  while (std::next(first) != samples_.end() && first->first < last.first - kVelocityWindow) ++first;
  const double dt = last.first - first->first;
  if (dt <= 0) return Point();
  return Point(float((last.second.x - first->second.x) / dt), float((last.second.y - first->second.y) / dt));
}

// ---------------------------------------------------------------- Coast

Point Coast::distanceFor(Point v) {
  if (std::hypot(v.x, v.y) < kFlickSpeed) return Point();
  return Point(float(v.x * kTimeConstant), float(v.y * kTimeConstant));
}

double Coast::durationFor(Point d) {
  // The speed at the start of a coast over d is d / kTimeConstant and falls by e every
  // kTimeConstant; the content stands once it is slower than kStopSpeed.
  const double startSpeed = std::hypot(d.x, d.y) / kTimeConstant;
  if (startSpeed <= kStopSpeed) return kShortestSettle;
  return std::clamp(kTimeConstant * std::log(startSpeed / kStopSpeed), kShortestSettle, kLongestCoast);
}

void Coast::start(Point from, Point to, std::function<void(Point)> step, std::function<void()> done) {
  stop();
  from_ = from;
  to_ = to;
  start_ = now();
  duration_ = durationFor(Point(to.x - from.x, to.y - from.y));
  step_ = std::move(step);
  done_ = std::move(done);
  timer_ = foundation::RunLoop::main().scheduleTimer(kFrameSeconds, true, [this](foundation::TimerId) { tick(); });
}

void Coast::stop() {
  if (timer_ != 0) foundation::RunLoop::main().invalidate(timer_);
  timer_ = 0;
}

Point Coast::position() const {
  if (!isRunning()) return to_;
  const double t = std::clamp((now() - start_) / duration_, 0.0, 1.0);
  // The exponential run-down, scaled to end exactly on `to` at the end of the duration.
  const double k = duration_ / kTimeConstant;
  const double f = t >= 1 ? 1 : (1 - std::exp(-t * k)) / (1 - std::exp(-k));
  return Point(float(from_.x + (to_.x - from_.x) * f), float(from_.y + (to_.y - from_.y) * f));
}

void Coast::tick() {
  const bool ends = now() - start_ >= duration_;
  const Point p = position();
  if (ends) stop();
  // The callbacks may start another coast or stop this one: they run from copies.
  auto step = step_;
  auto done = ends ? done_ : std::function<void()>();
  if (step) step(p);
  if (done) done();
}

}  // namespace ui
