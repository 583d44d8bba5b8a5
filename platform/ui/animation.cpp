// View animation blocks, on the run loop's timers and the monotonic clock.
#include <algorithm>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/animation_internal.h"

namespace ui {

// State of one beginAnimations/commitAnimations pair. The open-block stack, every Track it created
// and the run-loop callbacks posted at commit all share it, so it lives until the last of them
// lets go.
struct AnimationBlock {
  std::string id;
  double duration = 0.2;  // the platform's default
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  bool fromCurrentState = false;
  std::function<void(const std::string&)> willStart;
  std::function<void(const std::string&, bool)> didStop;
  double start = 0;  // monotonic time the movement starts (after the delay)
  bool committed = false;
  // Stays true unless a later change takes over one of the block's tracks, because willChange sets
  // it to false; didStop receives this flag.
  bool finished = true;
  // The tracks this block started, with their views (which may go away first).
  std::vector<std::pair<std::weak_ptr<View>, std::weak_ptr<View::Track>>> tracks;
};

namespace {

// Global animator state: the stack of open blocks, so nested begins record into the innermost one,
// and the switch that setAnimationsEnabled and performWithoutAnimation toggle.
struct State {
  std::vector<std::shared_ptr<AnimationBlock>> open;  // begun, not yet committed (innermost last)
  bool enabled = true;
};
State& state() {
  static State s;
  return s;
}

// Maps linear progress p in 0..1 to eased progress. For p = 0.25: EaseIn gives 0.0625, EaseOut
// gives 0.4375, and EaseInOut (3p² - 2p³) gives 0.15625.
float ease(AnimationCurve curve, float p) {
  switch (curve) {
    case AnimationCurve::Linear: return p;
    case AnimationCurve::EaseIn: return p * p;
    case AnimationCurve::EaseOut: return 1 - (1 - p) * (1 - p);
    case AnimationCurve::EaseInOut: return p * p * (3 - 2 * p);
  }
  return p;
}

float lerp(float a, float b, float p) { return a + (b - a) * p; }

std::shared_ptr<View::Track> trackFor(const View& view, AnimatedProperty property) {
  // A view holds at most one track per property, because willChange removes the old track before
  // it adds a new one.
  for (auto& t : view.tracks_)
    if (t->property == property) return t;
  return nullptr;
}

// Runs when a block's time is up. It removes each of the block's tracks that is still on a live
// view, so that view's presentation values fall back to its model values, then calls didStop once.
void endBlock(const std::shared_ptr<AnimationBlock>& block) {
  for (auto& [weakView, weakTrack] : block->tracks) {
    auto view = weakView.lock();
    auto track = weakTrack.lock();
    if (!view || !track) continue;
    auto& list = view->tracks_;
    list.erase(std::remove(list.begin(), list.end(), track), list.end());
  }
  block->tracks.clear();
  if (block->didStop) block->didStop(block->id, block->finished);
}

}  // namespace

void Animator::willChange(View& view, AnimatedProperty property) {
  auto& s = state();
  auto existing = trackFor(view, property);
  // When no block is open or animations are off, the running track for this property is dropped
  // and its block is marked not finished, so that block's didStop later reports false.
  if (s.open.empty() || !s.enabled) {
    // A change outside an animation shows at once.
    if (existing) {
      existing->block->finished = false;
      auto& list = view.tracks_;
      list.erase(std::remove(list.begin(), list.end(), existing), list.end());
    }
    return;
  }
  const auto& block = s.open.back();
  if (existing && existing->block == block) return;  // changed twice in one block: first start holds
  auto track = std::make_shared<View::Track>();
  track->property = property;
  track->block = block;
  // Where the movement starts: what shows now, or the value before this change.
  bool current = block->fromCurrentState;
  // Without fromCurrentState these getters still answer the value from before the change, since
  // willChange is called before the view stores the new one; with it, a value that is moving
  // starts from where it currently shows.
  track->bounds = current ? view.presentationBounds() : view.bounds();
  track->center = current ? view.presentationCenter() : view.center();
  track->alpha = current ? view.presentationAlpha() : view.alpha();
  track->transform = current ? view.presentationTransform() : view.transform();
  // The new track replaces one from another block, and that block's didStop will report not
  // finished.
  if (existing) {
    existing->block->finished = false;
    auto& list = view.tracks_;
    list.erase(std::remove(list.begin(), list.end(), existing), list.end());
  }
  view.tracks_.push_back(track);
  // The block keeps only weak references, so a view destroyed mid-animation simply drops out of
  // endBlock.
  block->tracks.emplace_back(view.weak_from_this(), track);
}

float Animator::progress(const View::Track& track) {
  const auto& b = *track.block;
  if (!b.committed) return 0;
  double now = foundation::Clocks::monotonic().now();
  // Before commit a track shows its start value, and a duration of zero or less jumps straight to
  // the end. Through the delay, now < start clamps p to 0. Example: with duration 0.5, 0.2 s after
  // start gives p = 0.4, eased by EaseInOut to 0.352.
  if (b.duration <= 0) return 1;
  float p = float(std::clamp((now - b.start) / b.duration, 0.0, 1.0));
  return ease(b.curve, p);
}

void Animator::reset() {
  // Clears the open-block stack and turns animations back on.
  state().open.clear();
  state().enabled = true;
}

// ---------------------------------------------------------------- View's animation interface

void View::beginAnimations(const std::string& animationID) {
  // Each begin pushes a fresh block with the default settings; changes made before its commit are
  // recorded into it.
  auto block = std::make_shared<AnimationBlock>();
  block->id = animationID;
  state().open.push_back(block);
}

namespace {
// The setters below change only the innermost open block and do nothing when no block is open.
AnimationBlock* openBlock() { return state().open.empty() ? nullptr : state().open.back().get(); }
}  // namespace

void View::setAnimationDuration(double seconds) {
  if (auto* b = openBlock()) b->duration = seconds;
}
void View::setAnimationDelay(double seconds) {
  // Negative delays are clamped to 0.
  if (auto* b = openBlock()) b->delay = std::max(0.0, seconds);
}
void View::setAnimationCurve(AnimationCurve curve) {
  if (auto* b = openBlock()) b->curve = curve;
}
void View::setAnimationBeginsFromCurrentState(bool fromCurrent) {
  if (auto* b = openBlock()) b->fromCurrentState = fromCurrent;
}
void View::setAnimationWillStart(std::function<void(const std::string&)> willStart) {
  if (auto* b = openBlock()) b->willStart = std::move(willStart);
}
void View::setAnimationDidStop(std::function<void(const std::string&, bool)> didStop) {
  if (auto* b = openBlock()) b->didStop = std::move(didStop);
}

void View::commitAnimations() {
  auto& s = state();
  // Only the innermost block is committed, and a commit with no open block is ignored. start is
  // now plus the delay, so progress stays at 0 through the delay.
  if (s.open.empty()) return;
  auto block = s.open.back();
  s.open.pop_back();
  auto& loop = foundation::RunLoop::main();
  block->committed = true;
  block->start = foundation::Clocks::monotonic().now() + block->delay;
  // A block counts as moving only if it recorded at least one track and has a positive duration.
  bool moves = !block->tracks.empty() && block->duration > 0;
  if (!moves) {
    // Nothing to show moving: the values are already in place; the end still comes on a later turn.
    for (auto& [weakView, weakTrack] : block->tracks) {
      auto view = weakView.lock();
      auto track = weakTrack.lock();
      if (view && track) view->tracks_.erase(std::remove(view->tracks_.begin(), view->tracks_.end(), track),
                                             view->tracks_.end());
    }
    block->tracks.clear();
    if (block->willStart) block->willStart(block->id);
    // endBlock is posted rather than called, so didStop never runs inside commitAnimations.
    loop.post([block] { endBlock(block); });
    return;
  }
  if (block->willStart) {
    // willStart runs after the delay, or at once when there is none; endBlock runs after the delay
    // plus the duration, e.g. 0.4 s for a delay of 0.1 and a duration of 0.3.
    if (block->delay > 0) loop.performAfter(block->delay, [block] { block->willStart(block->id); });
    else block->willStart(block->id);
  }
  loop.performAfter(block->delay + block->duration, [block] { endBlock(block); });
}

void View::animateWithDuration(double seconds, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  animateWithDuration(seconds, 0, AnimationCurve::EaseInOut, animations, std::move(completion));
}

void View::animateWithDuration(double seconds, double delay, AnimationCurve curve,
                               const std::function<void()>& animations, std::function<void(bool)> completion) {
  // Builds one block from the arguments; the completion is adapted to didStop and receives the
  // finished flag.
  beginAnimations();
  setAnimationDuration(seconds);
  setAnimationDelay(delay);
  setAnimationCurve(curve);
  if (completion)
    setAnimationDidStop([completion = std::move(completion)](const std::string&, bool finished) { completion(finished); });
  if (animations) animations();
  commitAnimations();
}

void View::setAnimationsEnabled(bool enabled) { state().enabled = enabled; }
bool View::areAnimationsEnabled() { return state().enabled; }

void View::performWithoutAnimation(const std::function<void()>& changes) {
  // The previous setting is saved and restored, so a call made while animations are already off
  // leaves them off.
  bool enabled = state().enabled;
  state().enabled = false;
  changes();
  state().enabled = enabled;
}

// True from the recorded change until the block's end removes the view's last track.
bool View::isAnimating() const { return !tracks_.empty(); }

Rect View::presentationBounds() const {
  auto t = trackFor(*this, AnimatedProperty::Bounds);
  // Each presentation getter interpolates from the track's start value to the current model value
  // by eased progress; without a track the model value itself is returned.
  if (!t) return bounds_;
  float p = Animator::progress(*t);
  return Rect(lerp(t->bounds.minX(), bounds_.minX(), p), lerp(t->bounds.minY(), bounds_.minY(), p),
              lerp(t->bounds.size.width, bounds_.size.width, p), lerp(t->bounds.size.height, bounds_.size.height, p));
}

Point View::presentationCenter() const {
  auto t = trackFor(*this, AnimatedProperty::Center);
  if (!t) return center_;
  float p = Animator::progress(*t);
  return Point(lerp(t->center.x, center_.x, p), lerp(t->center.y, center_.y, p));
}

float View::presentationAlpha() const {
  auto t = trackFor(*this, AnimatedProperty::Alpha);
  if (!t) return alpha_;
  return lerp(t->alpha, alpha_, Animator::progress(*t));
}

AffineTransform View::presentationTransform() const {
  auto t = trackFor(*this, AnimatedProperty::Transform);
  if (!t) return transform_;
  float p = Animator::progress(*t);
  const AffineTransform& a = t->transform;
  const AffineTransform& b = transform_;
  // Each of the six matrix entries is blended linearly on its own.
  return AffineTransform{lerp(a.a, b.a, p), lerp(a.b, b.b, p), lerp(a.c, b.c, p),
                         lerp(a.d, b.d, p), lerp(a.tx, b.tx, p), lerp(a.ty, b.ty, p)};
}

}  // namespace ui
