/*
 * Implements every action kind. Instant actions act once in update. Interval actions read their
 * start values from the node in startWithTarget and interpolate in update(t). Composite actions
 * hold shared inner actions, start each on their own target, stop each when it finishes or when
 * the composite is stopped, and after finishing an inner action check that target_ is unchanged,
 * because that action may have stopped the composite. clone() rebuilds each action through its
 * create() with cloned inner actions and copies the tag.
 */
#include "platform/engine/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/engine/node.h"

namespace engine {

namespace {
// Boundaries inside composite actions are met within this much time (seconds), so that float
// progress values do not push a boundary into the next frame.
constexpr double kBoundaryTolerance = 1e-6;

// Rounds to the nearest integer, then clamps into 0..255, so 255.6 gives 255 and -0.4 gives 0.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Gives the fresh copy the source's tag and returns it as a plain Action pointer, as clone()
// requires.
template <typename T>
std::shared_ptr<Action> cloneWithTag(std::shared_ptr<T> copy, int tag) {
  copy->setTag(tag);
  return copy;
}
}  // namespace

// ---------------------------------------------------------------- instant

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
  auto a = std::shared_ptr<CallFunc>(new CallFunc());
  a->fn_ = std::move(fn);
  return a;
}
void CallFunc::update(float) {
  if (fn_) fn_();
}
// The copy holds a copy of the same function object, so both actions call the same code.
std::shared_ptr<Action> CallFunc::clone() const { return cloneWithTag(create(fn_), tag_); }

std::shared_ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
  auto a = std::shared_ptr<CallFuncN>(new CallFuncN());
  a->fn_ = std::move(fn);
  return a;
}
void CallFuncN::update(float) {
  // Does nothing without a target, as after stop().
  if (fn_ && target_) fn_(target_);
}
std::shared_ptr<Action> CallFuncN::clone() const { return cloneWithTag(create(fn_), tag_); }

std::shared_ptr<Show> Show::create() { return std::shared_ptr<Show>(new Show()); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
std::shared_ptr<Action> Show::clone() const { return cloneWithTag(create(), tag_); }

std::shared_ptr<Hide> Hide::create() { return std::shared_ptr<Hide>(new Hide()); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
std::shared_ptr<Action> Hide::clone() const { return cloneWithTag(create(), tag_); }

std::shared_ptr<Place> Place::create(Point p) {
  auto a = std::shared_ptr<Place>(new Place());
  a->p_ = p;
  return a;
}
void Place::update(float) {
  if (target_) target_->setPosition(p_);
}
std::shared_ptr<Action> Place::clone() const { return cloneWithTag(create(p_), tag_); }

std::shared_ptr<RemoveSelf> RemoveSelf::create(bool cleanup) {
  auto a = std::shared_ptr<RemoveSelf>(new RemoveSelf());
  a->cleanup_ = cleanup;
  return a;
}
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParent(cleanup_);
}
std::shared_ptr<Action> RemoveSelf::clone() const { return cloneWithTag(create(cleanup_), tag_); }

// ---------------------------------------------------------------- interval

std::shared_ptr<DelayTime> DelayTime::create(float d) { return std::shared_ptr<DelayTime>(new DelayTime(d)); }
std::shared_ptr<Action> DelayTime::clone() const { return cloneWithTag(create(duration_), tag_); }

std::shared_ptr<MoveTo> MoveTo::create(float d, Point to) { return std::shared_ptr<MoveTo>(new MoveTo(d, to)); }
void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Start and delta are read from the node at start, so a clone started later moves from wherever
  // its node then is.
  start_ = target->position();
  delta_ = end_ - start_;
}
void MoveTo::update(float t) {
  if (!target_) return;
  // At t >= 1 the stored end is set rather than start + delta, so float error cannot leave the
  // node short of it.
  target_->setPosition(t >= 1 ? end_ : start_ + delta_ * t);
}
std::shared_ptr<Action> MoveTo::clone() const { return cloneWithTag(create(duration_, end_), tag_); }

std::shared_ptr<MoveBy> MoveBy::create(float d, Point by) { return std::shared_ptr<MoveBy>(new MoveBy(d, by)); }
void MoveBy::startWithTarget(Node* target) {
  // end_ must be set before MoveTo::startWithTarget, which computes delta_ from it; delta_ is then
  // overwritten with by_ so the distance is exactly the given one.
  end_ = target->position() + by_;
  MoveTo::startWithTarget(target);
  delta_ = by_;
}
std::shared_ptr<Action> MoveBy::clone() const { return cloneWithTag(create(duration_, by_), tag_); }

std::shared_ptr<JumpBy> JumpBy::create(float d, Point by, float height, int jumps) {
  // A jump count below 1 becomes 1.
  return std::shared_ptr<JumpBy>(new JumpBy(d, by, height, std::max(1, jumps)));
}
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->position();
}
void JumpBy::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setPosition(start_ + delta_);
    return;
  }
  // phase runs from 0 to 1 within each jump, and lift is the parabola 4·h·p·(1−p): 0 at both ends
  // of a jump and h at its middle. With 2 jumps and t 0.25, phase is 0.5 and lift equals the
  // height.
  float phase = std::fmod(t * jumps_, 1.0f);
  float lift = height_ * 4 * phase * (1 - phase);
  target_->setPosition(start_ + Point(delta_.x * t, delta_.y * t + lift));
}
std::shared_ptr<Action> JumpBy::clone() const {
  return cloneWithTag(create(duration_, delta_, height_, jumps_), tag_);
}

std::shared_ptr<JumpTo> JumpTo::create(float d, Point to, float height, int jumps) {
  return std::shared_ptr<JumpTo>(new JumpTo(d, to, height, std::max(1, jumps)));
}
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  // JumpBy's start has recorded start_, so the distance becomes target minus that position,
  // replacing the empty distance given to the base constructor.
  delta_ = to_ - start_;
}
std::shared_ptr<Action> JumpTo::clone() const {
  return cloneWithTag(create(duration_, to_, height_, jumps_), tag_);
}

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float s) { return std::shared_ptr<ScaleTo>(new ScaleTo(d, s, s)); }
std::shared_ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
  return std::shared_ptr<ScaleTo>(new ScaleTo(d, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->scaleX();
  startY_ = target->scaleY();
}
void ScaleTo::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setScaleX(endX_);
    target_->setScaleY(endY_);
    return;
  }
  target_->setScaleX(startX_ + (endX_ - startX_) * t);
  target_->setScaleY(startY_ + (endY_ - startY_) * t);
}
std::shared_ptr<Action> ScaleTo::clone() const {
  return cloneWithTag(create(duration_, endX_, endY_), tag_);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float s) { return std::shared_ptr<ScaleBy>(new ScaleBy(d, s, s)); }
std::shared_ptr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
  return std::shared_ptr<ScaleBy>(new ScaleBy(d, sx, sy));
}
void ScaleBy::startWithTarget(Node* target) {
  // ScaleTo's start reads the node's scales into startX_ and startY_ first; the end is their
  // product with the factors, so scale 2 with factor 1.5 ends at 3.
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}
std::shared_ptr<Action> ScaleBy::clone() const {
  return cloneWithTag(create(duration_, byX_, byY_), tag_);
}

std::shared_ptr<RotateTo> RotateTo::create(float d, float degrees) {
  return std::shared_ptr<RotateTo>(new RotateTo(d, degrees));
}
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The start is reduced with fmod, which keeps its sign, and the difference is folded into
  // −180..180. Example: rotation 350 towards 10 gives diff −340, folded to 20, so the node turns
  // from 350 to 370 and the last frame sets 10.
  start_ = std::fmod(target->rotation(), 360.0f);
  diff_ = angle_ - start_;
  if (diff_ > 180) diff_ -= 360;
  if (diff_ < -180) diff_ += 360;
  end_ = angle_;
}
void RotateTo::update(float t) {
  if (!target_) return;
  target_->setRotation(t >= 1 ? end_ : start_ + diff_ * t);
}
std::shared_ptr<Action> RotateTo::clone() const {
  return cloneWithTag(create(duration_, angle_), tag_);
}

std::shared_ptr<RotateBy> RotateBy::create(float d, float degrees) {
  return std::shared_ptr<RotateBy>(new RotateBy(d, degrees));
}
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No folding here: diff is the whole angle, so 720 turns twice, and the end is start plus the
  // angle.
  start_ = target->rotation();
  diff_ = angle_;
  end_ = start_ + angle_;
}
std::shared_ptr<Action> RotateBy::clone() const {
  return cloneWithTag(create(duration_, angle_), tag_);
}

std::shared_ptr<FadeTo> FadeTo::create(float d, uint8_t to) { return std::shared_ptr<FadeTo>(new FadeTo(d, to)); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->opacity();
}
void FadeTo::update(float t) {
  if (!target_) return;
  // Interpolates in double, then rounds: from 255 to 0 at t 0.5 gives 127.5, which becomes 128.
  target_->setOpacity(t >= 1 ? to_ : clampByte(from_ + (double(to_) - from_) * t));
}
std::shared_ptr<Action> FadeTo::clone() const { return cloneWithTag(create(duration_, to_), tag_); }

std::shared_ptr<FadeIn> FadeIn::create(float d) { return std::shared_ptr<FadeIn>(new FadeIn(d)); }
void FadeIn::startWithTarget(Node* target) {
  FadeTo::startWithTarget(target);
  // After the base has read the node's opacity, the start is overridden with 0, so the fade begins
  // fully transparent whatever the node showed.
  from_ = 0;
}
std::shared_ptr<Action> FadeIn::clone() const { return cloneWithTag(create(duration_), tag_); }

std::shared_ptr<FadeOut> FadeOut::create(float d) { return std::shared_ptr<FadeOut>(new FadeOut(d)); }
void FadeOut::startWithTarget(Node* target) {
  FadeTo::startWithTarget(target);
  // Likewise the start is forced to 255, so the fade begins fully opaque.
  from_ = 255;
}
std::shared_ptr<Action> FadeOut::clone() const { return cloneWithTag(create(duration_), tag_); }

std::shared_ptr<TintTo> TintTo::create(float d, Color3B to) { return std::shared_ptr<TintTo>(new TintTo(d, to)); }
void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->color();
}
void TintTo::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setColor(to_);
    return;
  }
  // Each channel is interpolated and rounded on its own.
  target_->setColor(Color3B{clampByte(from_.r + (double(to_.r) - from_.r) * t),
                            clampByte(from_.g + (double(to_.g) - from_.g) * t),
                            clampByte(from_.b + (double(to_.b) - from_.b) * t)});
}
std::shared_ptr<Action> TintTo::clone() const { return cloneWithTag(create(duration_, to_), tag_); }

std::shared_ptr<TintBy> TintBy::create(float d, int dr, int dg, int db) {
  return std::shared_ptr<TintBy>(new TintBy(d, dr, dg, db));
}
void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->color();
}
void TintBy::update(float t) {
  if (!target_) return;
  // t is capped at 1, and there is no separate end branch: the end is the clamped sum, so red 200
  // plus 100 ends at 255.
  double k = std::min(1.0f, t);
  target_->setColor(Color3B{clampByte(from_.r + dr_ * k), clampByte(from_.g + dg_ * k),
                            clampByte(from_.b + db_ * k)});
}
std::shared_ptr<Action> TintBy::clone() const {
  return cloneWithTag(create(duration_, dr_, dg_, db_), tag_);
}

std::shared_ptr<Blink> Blink::create(float d, int times) {
  // A count below 1 becomes 1, which also keeps the slice width finite.
  return std::shared_ptr<Blink>(new Blink(d, std::max(1, times)));
}
void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Remembered so that both the last frame and stop() can restore it.
  originalVisible_ = target->visible();
}
void Blink::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setVisible(originalVisible_);
    return;
  }
  // Each blink owns a slice of 1/times of the progress. With 2 blinks the slice is 0.5: t 0.1 is
  // hidden, t 0.3 shown, t 0.6 hidden again.
  float slice = 1.0f / times_;
  float m = std::fmod(t, slice);
  target_->setVisible(m > slice / 2);
}
void Blink::stop() {
  // target_ is set only while running, so a Blink stopped midway restores visibility, and a second
  // stop() does nothing.
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}
std::shared_ptr<Action> Blink::clone() const { return cloneWithTag(create(duration_, times_), tag_); }

// ---------------------------------------------------------------- Sequence

namespace {
FiniteActions withoutNulls(FiniteActions actions) {
  // Null entries are dropped, so a list with gaps still builds a composite.
  std::erase(actions, nullptr);
  return actions;
}
float totalDuration(const FiniteActions& actions) {
  double total = 0;
  // Summed in double and returned as float.
  for (const auto& a : actions) total += a->duration();
  return static_cast<float>(total);
}
FiniteActions cloneAll(const FiniteActions& actions) {
  FiniteActions copies;
  for (const auto& a : actions) {
    // clone() returns an Action pointer; each clone shown here is of the same kind as its source,
    // so the cast back is to a finite action.
    copies.push_back(std::static_pointer_cast<FiniteTimeAction>(a->clone()));
  }
  return copies;
}
}  // namespace

Sequence::Sequence(FiniteActions actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {
  // starts_ holds each action's start offset in seconds: durations 1, 0 and 2 give starts 0, 1 and
  // 1.
  double at = 0;
  for (const auto& a : actions_) {
    starts_.push_back(at);
    at += a->duration();
  }
}

std::shared_ptr<Sequence> Sequence::create(FiniteActions actions) {
  actions = withoutNulls(std::move(actions));
  float d = totalDuration(actions);
  return std::shared_ptr<Sequence>(new Sequence(std::move(actions), d));
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Actions start lazily in update once their offset is reached, so each reads its start values
  // from the node as it is then.
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::update(float t) {
  Node* target = target_;
  if (!target) return;
  // At t >= 1 now is infinite, so every remaining action is finished in this frame.
  const double now = t >= 1 ? std::numeric_limits<double>::infinity() : double(t) * duration_;
  while (current_ < actions_.size()) {
    const std::shared_ptr<FiniteTimeAction> action = actions_[current_];
    const double start = starts_[current_];
    const double d = action->duration();
    // The current action is not due yet; the tolerance counts a boundary within a microsecond as
    // reached.
    if (now + kBoundaryTolerance < start) return;
    if (!currentStarted_) {
      currentStarted_ = true;
      action->startWithTarget(target);
    }
    // Example with durations 1, 0, 2 at now 1.5: the first ends with update(1), the zero-length
    // one fires, and the third gets update(0.25). A zero duration always takes this branch, so the
    // division below never sees zero.
    if (now + kBoundaryTolerance >= start + d) {
      action->update(1);
      if (target_ != target) return;  // the call stopped this sequence
      action->stop();
      ++current_;
      currentStarted_ = false;
      continue;
    }
    action->update(static_cast<float>(std::clamp((now - start) / d, 0.0, 1.0)));
    return;
  }
}

void Sequence::stop() {
  // Only the current, started action needs stopping: earlier ones were stopped when they ended,
  // later ones never started.
  if (current_ < actions_.size() && currentStarted_) {
    currentStarted_ = false;
    actions_[current_]->stop();
  }
  ActionInterval::stop();
}

std::shared_ptr<Action> Sequence::clone() const {
  // Inner actions are cloned as well, so the copy shares no running state.
  return cloneWithTag(create(cloneAll(actions_)), tag_);
}

// ---------------------------------------------------------------- Spawn

std::shared_ptr<Spawn> Spawn::create(FiniteActions actions) {
  actions = withoutNulls(std::move(actions));
  float longest = 0;
  // A Spawn lasts as long as its longest child.
  for (const auto& a : actions) longest = std::max(longest, a->duration());
  return std::shared_ptr<Spawn>(new Spawn(std::move(actions), longest));
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // finished_ is reset on every start, and all children start together in list order.
  finished_.assign(actions_.size(), false);
  for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::update(float t) {
  Node* target = target_;
  if (!target) return;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    const auto action = actions_[i];
    float d = action->duration();
    // Each child's progress is elapsed time over its own duration, capped at 1: with durations 2
    // and 1 and t 0.25, elapsed is 0.5, giving 0.25 and 0.5. Zero-length children finish on the
    // first update.
    float local = (t >= 1 || d <= 0) ? 1.0f : std::min(1.0f, t * duration_ / d);
    action->update(local);
    if (target_ != target) return;
    if (local >= 1) {
      // finished_ keeps a child from being updated or stopped again.
      finished_[i] = true;
      action->stop();
    }
  }
}

void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    // The size check covers a Spawn stopped before startWithTarget has filled finished_.
    if (i < finished_.size() && !finished_[i]) {
      finished_[i] = true;
      actions_[i]->stop();
    }
  }
  ActionInterval::stop();
}

std::shared_ptr<Action> Spawn::clone() const { return cloneWithTag(create(cloneAll(actions_)), tag_); }

// ---------------------------------------------------------------- Repeat

Repeat::Repeat(std::shared_ptr<FiniteTimeAction> a, unsigned times)
    : ActionInterval(a->duration() * times), inner_(std::move(a)), times_(times) {}

std::shared_ptr<Repeat> Repeat::create(std::shared_ptr<FiniteTimeAction> action, unsigned times) {
  // A null action or zero times gives null rather than an action.
  if (!action || times == 0) return nullptr;
  return std::shared_ptr<Repeat>(new Repeat(std::move(action), times));
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  // The inner action starts at once, unlike in Sequence.
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void Repeat::update(float t) {
  Node* target = target_;
  if (!target) return;
  // rounds is progress counted in whole runs of the inner action.
  const double rounds = t >= 1 ? double(times_) : double(t) * times_;
  const float innerDuration = inner_->duration();
  while (completed_ < times_) {
    bool roundOver = t >= 1 || innerDuration <= 0 ||
                     rounds + kBoundaryTolerance / innerDuration >= completed_ + 1;
    if (!roundOver) {
      // Example: 3 times at t 0.5 gives rounds 1.5; round one finishes and restarts, then the
      // inner action gets update(0.5).
      inner_->update(static_cast<float>(std::clamp(rounds - completed_, 0.0, 1.0)));
      return;
    }
    inner_->update(1);
    if (target_ != target) return;
    inner_->stop();
    innerRunning_ = false;
    ++completed_;
    // The inner action is restarted only while rounds remain, so after the last one innerRunning_
    // stays false and stop() leaves it alone.
    if (completed_ < times_) {
      inner_->startWithTarget(target);
      innerRunning_ = true;
    }
  }
}

void Repeat::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

std::shared_ptr<Action> Repeat::clone() const {
  return cloneWithTag(create(std::static_pointer_cast<FiniteTimeAction>(inner_->clone()), times_), tag_);
}

// ---------------------------------------------------------------- RepeatForever

std::shared_ptr<RepeatForever> RepeatForever::create(std::shared_ptr<ActionInterval> action) {
  if (!action) return nullptr;
  return std::shared_ptr<RepeatForever>(new RepeatForever(std::move(action)));
}

void RepeatForever::startWithTarget(Node* target) {
  // The base Action start is used: RepeatForever has no duration or elapsed time of its own.
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  Node* target = target_;
  if (!target) return;
  // The inner action is driven by step, so it keeps its own elapsed time and done flag.
  inner_->step(dt);
  if (target_ != target) return;
  if (inner_->isDone()) {
    // Carry the time past the end of this round into the next one (at most one new round per
    // frame, so a zero-length action cannot spin).
    double over = inner_->elapsed() - inner_->duration();
    inner_->stop();
    inner_->startWithTarget(target);
    // Example: a 1 s inner action stepped to 1.25 restarts and is stepped by 0.25.
    inner_->step(static_cast<float>(std::max(0.0, over)));
  }
}

void RepeatForever::stop() {
  // target_ is set only between start and stop, so the inner action is stopped only while it runs.
  if (target_) inner_->stop();
  Action::stop();
}

std::shared_ptr<Action> RepeatForever::clone() const {
  return cloneWithTag(create(std::static_pointer_cast<ActionInterval>(inner_->clone())), tag_);
}

// ---------------------------------------------------------------- easing

EaseAction::EaseAction(std::shared_ptr<ActionInterval> a, Easing kind, float rate)
    : ActionInterval(a->duration()), inner_(std::move(a)), kind_(kind), rate_(rate) {}

std::shared_ptr<EaseAction> EaseAction::create(std::shared_ptr<ActionInterval> action, Easing kind,
                                               float rate) {
  if (!action) return nullptr;
  return std::shared_ptr<EaseAction>(new EaseAction(std::move(action), kind, rate));
}

float EaseAction::ease(Easing kind, float rate, float t) {
  // Progress at or past the ends is pinned to 0 and 1, whatever the kind.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float pi = std::numbers::pi_v<float>;
  switch (kind) {
    case Easing::In:
      return std::pow(t, rate);
    case Easing::Out:
      // Out uses the reciprocal power: rate 2 gives the square root, rising fast and then slowing.
      return std::pow(t, 1 / rate);
    case Easing::InOut:
      t *= 2;
      // Each half is scaled into its own half of the range. With rate 2, t 0.25 gives 0.125 and t
      // 0.75 gives 0.875.
      return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
    case Easing::SineIn:
      return 1 - std::cos(t * pi / 2);
    case Easing::SineOut:
      return std::sin(t * pi / 2);
    case Easing::SineInOut:
      return -0.5f * (std::cos(pi * t) - 1);
  }
  // A value outside the listed kinds leaves the progress unchanged.
  return t;
}

void EaseAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

// The inner action gets the eased progress through update, not step, so its own elapsed time is
// not used.
void EaseAction::update(float t) { inner_->update(ease(kind_, rate_, t)); }

void EaseAction::stop() {
  // Stops the inner action only while running, as target_ is cleared by the base stop.
  if (target_) inner_->stop();
  ActionInterval::stop();
}

std::shared_ptr<Action> EaseAction::clone() const {
  return cloneWithTag(create(std::static_pointer_cast<ActionInterval>(inner_->clone()), kind_, rate_), tag_);
}

}  // namespace engine
