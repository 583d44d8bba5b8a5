/*
 * Keeps each node's children sorted by z and then by arrival, caches the local and world
 * transforms, and holds per-node lists of actions and timers that the shared scheduler steps once
 * a frame. A node's world transform is rebuilt only when it is dirty or when its parent's world
 * generation has moved on since it was last read. Actions and timers may be added, stopped or
 * replaced from inside the calls a tick makes. While a list is being walked, removal only nulls or
 * marks an entry, and the list is compacted once its walk counter is back to zero. A node joins
 * the scheduler the first time it gets an action or timer, which needs it to be owned by a
 * shared_ptr.
 */
#include "platform/engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/action.h"
#include "platform/engine/scheduler.h"
#include "platform/foundation/log.h"

namespace engine {

namespace {
// Each rebuild of any node's world transform takes the next value. It is incremented before use,
// so no rebuilt node ever has generation 0, and a root can use 0 as the generation it has seen.
uint64_t g_worldGeneration = 0;
// For example, ten 0.01f steps add up to slightly less than 0.1 in floating point; without this
// margin a 0.1 s timer would fire a frame late.
constexpr double kTimerTolerance = 1e-6;  // seconds; absorbs float steps summing to an interval
}  // namespace

// ---------------------------------------------------------------------------- types

float Point::distance(Point o) const { return std::hypot(x - o.x, y - o.y); }

// The result maps a point through this transform first and then through `o` (x' = a·x + c·y + tx,
// y' = b·x + d·y + ty).
AffineTransform AffineTransform::then(const AffineTransform& o) const {
  AffineTransform r;
  r.a = o.a * a + o.c * b;
  r.b = o.b * a + o.d * b;
  r.c = o.a * c + o.c * d;
  r.d = o.b * c + o.d * d;
  r.tx = o.a * tx + o.c * ty + o.tx;
  r.ty = o.b * tx + o.d * ty + o.ty;
  return r;
}

// Example: a uniform scale of 2 with tx 10 gives det 4 and inv 0.25, so r.a = 0.5 and r.tx = (0 −
// 2·10)·0.25 = −5, which undoes x' = 2x + 10.
AffineTransform AffineTransform::inverted() const {
  float det = a * d - b * c;
  if (det == 0) return *this;  // degenerate (scale 0): nothing sensible to invert
  float inv = 1.0f / det;
  AffineTransform r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = (c * ty - d * tx) * inv;
  r.ty = (b * tx - a * ty) * inv;
  return r;
}

// All four corners are mapped because a rotation can carry any of them to an extreme; a 10×10
// square turned 45° gets a box about 14.14 wide.
Rect AffineTransform::apply(const Rect& rect) const {
  Point p[4] = {apply(Point(rect.minX(), rect.minY())), apply(Point(rect.maxX(), rect.minY())),
                apply(Point(rect.minX(), rect.maxY())), apply(Point(rect.maxX(), rect.maxY()))};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Point& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---------------------------------------------------------------------------- node: tree

std::shared_ptr<Node> Node::create() { return std::make_shared<Node>(); }

Node::Node() = default;

// Children that are still owned elsewhere must not keep a pointer to this node once it is gone,
// and actions aimed at it are stopped.
Node::~Node() {
  for (auto& child : children_) child->parent_ = nullptr;
  for (auto& action : actions_) {
    if (action && action->target() == this) action->stop();
  }
}

void Node::addChild(const Ptr& child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(const Ptr& child, int z) {
  if (!child) return;
  // Only the direct self-reference is refused; a deeper cycle, such as adding an ancestor, is not
  // checked here.
  if (child->parent_ || child.get() == this) {
    FLOG("child already has a parent; not added again");
    return;
  }
  insertChild(child, z);
  child->parent_ = this;
  child->worldDirty_ = true;
  // A child added to a running tree enters it at once and gets its transition-finished call
  // straight away, because no transition is under way for it.
  if (running_) {
    child->enterTree();
    child->onEnterTransitionDidFinish();
  }
}

// The tag is set before addChild decides whether to accept the child.
void Node::addChild(const Ptr& child, int z, int tag) {
  if (!child) return;
  child->tag_ = tag;
  addChild(child, z);
}

// upper_bound places the child after every child with the same z, so equal z keeps order of
// arrival. For example, inserting at z 0 into [0, 0, 2] gives index 2.
void Node::insertChild(const Ptr& child, int z) {
  child->z_ = z;
  child->arrival_ = nextArrival_++;
  auto at = std::upper_bound(children_.begin(), children_.end(), z,
                             [](int zz, const Ptr& c) { return zz < c->z_; });
  children_.insert(at, child);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  // `children_` may be the child's only owner; this keeps the child alive through the exit
  // callbacks and the erase below.
  Ptr keep = child->shared_from_this();
  if (child->running_) {
    child->onExitTransitionDidStart();
    child->exitTree();
  }
  if (cleanup) child->cleanup();
  // The exit callbacks may have changed our children: look the child up again.
  auto it = std::find(children_.begin(), children_.end(), keep);
  if (it != children_.end()) children_.erase(it);
  // The child loses its parent's space, so its world transform has to be rebuilt wherever it goes
  // next.
  child->parent_ = nullptr;
  child->worldDirty_ = true;
}

void Node::removeChildByTag(int tag, bool cleanup) {
  Ptr child = getChildByTag(tag);
  if (child) removeChild(child.get(), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  // The list is copied because each removeChild erases from children_.
  std::vector<Ptr> all = children_;
  for (auto& child : all) removeChild(child.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

Node::Ptr Node::getChildByTag(int tag) const {
  for (const auto& child : children_) {
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

void Node::reorderChild(Node* child, int z) {
  if (!child || child->parent_ != this) return;
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const Ptr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // `keep` holds the child across the erase. Reinserting gives it a new arrival number, so it goes
  // after the children already at that z.
  Ptr keep = *it;
  children_.erase(it);
  insertChild(keep, z);
}

// ---------------------------------------------------------------------------- node: geometry

void Node::markTransformDirty() {
  localDirty_ = true;
  worldDirty_ = true;
}

void Node::setPosition(Point p) {
  position_ = p;
  markTransformDirty();
}

void Node::setAnchorPoint(Point anchor) {
  anchor_ = anchor;
  markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  markTransformDirty();
}

void Node::setContentSize(Size size) {
  size_ = size;
  markTransformDirty();
}

void Node::setScale(float s) {
  scaleX_ = scaleY_ = s;
  markTransformDirty();
}

void Node::setScaleX(float s) {
  scaleX_ = s;
  markTransformDirty();
}

void Node::setScaleY(float s) {
  scaleY_ = s;
  markTransformDirty();
}

void Node::setRotation(float degrees) {
  rotation_ = degrees;
  markTransformDirty();
}

const AffineTransform& Node::nodeToParentTransform() const {
  // The cached transform is valid until markTransformDirty is called.
  if (!localDirty_) return localTransform_;
  Point ap = anchorPointInPoints();
  float cosR = 1, sinR = 0;
  if (rotation_ != 0) {
    // Example: at 90°, cos is 0 and sin is 1, so the x axis (1, 0) maps to (0, −scaleX), which is
    // a clockwise turn with y up.
    double radians = rotation_ * std::numbers::pi / 180.0;
    cosR = static_cast<float>(std::cos(radians));
    sinR = static_cast<float>(std::sin(radians));
  }
  AffineTransform t;
  // Clockwise rotation in a y-up space, applied after the scale.
  t.a = cosR * scaleX_;
  t.b = -sinR * scaleX_;
  t.c = sinR * scaleY_;
  t.d = cosR * scaleY_;
  // Example: with an anchor of (50, 50) points and a position of (0, 0), the origin becomes (50,
  // 50) and tx = −50 + 50 = 0, so the bottom-left corner lands on the position.
  Point origin = ignoreAnchor_ ? position_ + ap : position_;
  t.tx = -(t.a * ap.x + t.c * ap.y) + origin.x;
  t.ty = -(t.b * ap.x + t.d * ap.y) + origin.y;
  localTransform_ = t;
  localDirty_ = false;
  return localTransform_;
}

// The parent's world transform is brought up to date first, recursively, so its generation is
// current before it is compared.
const AffineTransform& Node::nodeToWorldTransform() const {
  if (parent_) {
    const AffineTransform& parentWorld = parent_->nodeToWorldTransform();
    if (worldDirty_ || parentGenerationSeen_ != parent_->worldGeneration_) {
      worldTransform_ = nodeToParentTransform().then(parentWorld);
      parentGenerationSeen_ = parent_->worldGeneration_;
      worldDirty_ = false;
      worldGeneration_ = ++g_worldGeneration;
    }
  } else if (worldDirty_ || parentGenerationSeen_ != 0) {
    worldTransform_ = nodeToParentTransform();
    parentGenerationSeen_ = 0;
    worldDirty_ = false;
    worldGeneration_ = ++g_worldGeneration;
  }
  return worldTransform_;
}

// Only the local transform is used, so the box is in the parent's space and ignores any ancestors.
Rect Node::boundingBox() const {
  return nodeToParentTransform().apply(Rect(Point(), size_));
}

Point Node::convertToNodeSpace(Point world) const { return worldToNodeTransform().apply(world); }

Point Node::convertToWorldSpace(Point local) const { return nodeToWorldTransform().apply(local); }

// Subtracting the anchor in points turns a bottom-left-relative point into one relative to the
// anchor; the world variant adds it back before mapping.
Point Node::convertToNodeSpaceAR(Point world) const {
  return convertToNodeSpace(world) - anchorPointInPoints();
}

Point Node::convertToWorldSpaceAR(Point local) const {
  return convertToWorldSpace(local + anchorPointInPoints());
}

// ---------------------------------------------------------------------------- node: life cycle

void Node::enterTree() { onEnter(); }

void Node::exitTree() { onExit(); }

// Children enter before this node resumes, and on exit this node pauses before its children leave.
// The list is copied because callbacks may change the tree.
void Node::onEnter() {
  std::vector<Ptr> kids = children_;
  for (auto& child : kids) child->onEnter();
  resumeSchedulerAndActions();
  running_ = true;
}

void Node::onExit() {
  pauseSchedulerAndActions();
  running_ = false;
  std::vector<Ptr> kids = children_;
  for (auto& child : kids) child->onExit();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<Ptr> kids = children_;
  for (auto& child : kids) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<Ptr> kids = children_;
  for (auto& child : kids) child->onExitTransitionDidStart();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllTimers();
  std::vector<Ptr> kids = children_;
  for (auto& child : kids) child->cleanup();
}

void Node::pauseSchedulerAndActions() { paused_ = true; }

void Node::resumeSchedulerAndActions() { paused_ = false; }

// weak_from_this cannot be locked for a node that is not owned by a shared_ptr. `registered_` then
// stays false, so a later call tries again.
void Node::registerWithScheduler() {
  if (registered_) return;
  Ptr self = weak_from_this().lock();
  if (!self) return;
  Scheduler::shared().addTarget(self);
  registered_ = true;
}

// ---------------------------------------------------------------------------- node: actions

std::shared_ptr<Action> Node::runAction(const std::shared_ptr<Action>& given) {
  if (!given) return nullptr;
  if (weak_from_this().expired()) {
    FLOG("runAction on a node that is not held by a shared_ptr; ignored");
    return nullptr;
  }
  std::shared_ptr<Action> action = given;
  // An action can have only one target, so an action already bound to another node is cloned. One
  // already running here is stopped and restarted.
  if (action->target() && action->target() != this) {
    // Already running elsewhere: run an independent copy here.
    action = action->clone();
  } else if (action->target() == this) {
    stopAction(action);  // restart
  }
  Scheduler& scheduler = Scheduler::shared();
  // tickActions skips an action that was started during this frame's tick, so it does not get a dt
  // that covers time before it started.
  action->startedDuringTick = scheduler.ticking();
  action->startFrame = scheduler.frame();
  actions_.push_back(action);
  action->startWithTarget(this);
  registerWithScheduler();
  return action;
}

void Node::stopAllActions() {
  // The list is swapped out before the stop calls, so any action that a stop call starts goes into
  // the fresh list.
  std::vector<std::shared_ptr<Action>> all;
  all.swap(actions_);
  if (tickingActions_ > 0) actions_.assign(all.size(), nullptr);  // keep indices valid mid-walk
  for (auto& action : all) {
    if (action && action->target() == this) action->stop();
  }
}

void Node::stopAction(const std::shared_ptr<Action>& action) {
  if (!action) return;
  auto it = std::find(actions_.begin(), actions_.end(), action);
  if (it == actions_.end()) return;
  std::shared_ptr<Action> keep = *it;
  // During a walk, erasing would shift later entries under the walking index, so the slot is
  // nulled and compactActions removes it after the walk.
  if (tickingActions_ > 0) {
    *it = nullptr;
  } else {
    actions_.erase(it);
  }
  if (keep->target() == this) keep->stop();
}

void Node::stopActionByTag(int tag) {
  if (tag == Action::kInvalidTag) return;
  for (auto& action : actions_) {
    if (action && action->tag() == tag) {
      // The reference is copied because stopAction may erase the very element it points to.
      stopAction(std::shared_ptr<Action>(action));
      return;
    }
  }
}

void Node::stopAllActionsByTag(int tag) {
  if (tag == Action::kInvalidTag) return;
  // Matching actions are collected first because stopAction erases from actions_ while it runs.
  std::vector<std::shared_ptr<Action>> matching;
  for (auto& action : actions_) {
    if (action && action->tag() == tag) matching.push_back(action);
  }
  for (auto& action : matching) stopAction(action);
}

std::shared_ptr<Action> Node::getActionByTag(int tag) const {
  for (const auto& action : actions_) {
    if (action && action->tag() == tag) return action;
  }
  return nullptr;
}

// Null slots left during a walk are not counted.
std::size_t Node::numberOfRunningActions() const {
  return static_cast<std::size_t>(
      std::count_if(actions_.begin(), actions_.end(), [](const auto& a) { return a != nullptr; }));
}

void Node::tickActions(float dt) {
  const uint64_t frame = Scheduler::shared().frame();
  ++tickingActions_;
  // Actions added during the walk lie past `n` and wait for the next frame; the size check covers
  // a list that shrinks during the walk.
  const std::size_t n = actions_.size();
  for (std::size_t i = 0; i < n && i < actions_.size(); ++i) {
    std::shared_ptr<Action> action = actions_[i];
    if (!action) continue;
    if (action->startedDuringTick && action->startFrame == frame) continue;
    action->step(dt);
    // step may already have stopped the action or put another in its slot. The slot is checked so
    // that stop is called only once, and only on this action.
    if (action->isDone() && i < actions_.size() && actions_[i] == action) {
      actions_[i] = nullptr;
      action->stop();
    }
  }
  --tickingActions_;
  // When this walk is nested inside another, compaction returns early and the outer walk compacts
  // the list.
  compactActions();
}

void Node::compactActions() {
  if (tickingActions_ > 0) return;
  std::erase(actions_, nullptr);
}

// ---------------------------------------------------------------------------- node: timers

Node::Timer* Node::findTimer(const std::string& key) {
  for (auto& timer : timers_) {
    if (timer.key == key) return &timer;
  }
  return nullptr;
}

const Node::Timer* Node::findTimer(const std::string& key) const {
  for (const auto& timer : timers_) {
    if (timer.key == key) return &timer;
  }
  return nullptr;
}

void Node::schedule(const std::string& key, TimerFunction fn, float interval, int repeat,
                    float delay) {
  if (!fn) return;
  // Rescheduling a live key keeps `elapsed`, the pending delay and the repeats left; only the
  // function and the interval change.
  if (Timer* existing = findTimer(key); existing && !existing->removed) {
    // Same timer: only its interval (and function) change; its progress is kept.
    existing->fn = std::move(fn);
    existing->interval = std::max(0.0f, interval);
    return;
  }
  Timer timer;
  timer.key = key;
  timer.fn = std::move(fn);
  timer.interval = std::max(0.0f, interval);
  timer.delay = std::max(0.0f, delay);
  timer.useDelay = delay > 0;
  // Example: repeat 2 fires with repeatsLeft going 2→1, then 1→0, then 0 marks the timer removed,
  // so there are three calls in all.
  timer.repeatsLeft = repeat < 0 ? -1 : repeat;
  Scheduler& scheduler = Scheduler::shared();
  timer.startedDuringTick = scheduler.ticking();
  timer.startFrame = scheduler.frame();
  // A removed entry is still in the list only while a walk defers compaction; reusing its slot
  // keeps the key unique.
  if (Timer* removed = findTimer(key)) {
    *removed = std::move(timer);  // a timer unscheduled earlier in this frame comes back
  } else {
    timers_.push_back(std::move(timer));
  }
  registerWithScheduler();
}

void Node::scheduleOnce(const std::string& key, TimerFunction fn, float delay) {
  schedule(key, std::move(fn), 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
  Timer* timer = findTimer(key);
  if (!timer) return;
  // The timer is only marked, because a walk may be holding its index. compactTimers erases it at
  // once unless a walk is under way.
  timer->removed = true;
  compactTimers();
}

void Node::unscheduleAllTimers() {
  for (auto& timer : timers_) timer.removed = true;
  compactTimers();
}

bool Node::isScheduled(const std::string& key) const {
  const Timer* timer = findTimer(key);
  return timer && !timer->removed;
}

void Node::scheduleUpdate() {
  // The lambda captures `this`, and it is stored only in this node's own timer list.
  schedule("update", [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { unschedule("update"); }

void Node::tickTimers(float dt) {
  const uint64_t frame = Scheduler::shared().frame();
  ++tickingTimers_;
  const std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n && i < timers_.size(); ++i) {
    Timer& timer = timers_[i];
    if (timer.removed) continue;
    if (timer.startedDuringTick && timer.startFrame == frame) continue;
    timer.elapsed += dt;
    // The delay is due before the first call and the interval after that. A due time of 0 fires
    // every frame.
    double due = timer.useDelay ? timer.delay : timer.interval;
    if (due > 0 && timer.elapsed + kTimerTolerance < due) continue;
    // Overshoot is not carried forward. Example: with a 0.5 s interval and 0.3 s steps, the second
    // step reaches 0.6, the call gets 0.6, and `elapsed` restarts at 0.
    float passed = static_cast<float>(timer.elapsed);
    timer.elapsed = 0;
    timer.useDelay = false;
    if (timer.repeatsLeft == 0) {
      timer.removed = true;  // the last call; marked first so that the call may schedule it anew
    } else if (timer.repeatsLeft > 0) {
      --timer.repeatsLeft;
    }
    // A copy: the call may replace or remove this timer (and grow timers_).
    TimerFunction fn = timer.fn;
    fn(passed);
  }
  --tickingTimers_;
  compactTimers();
}

// Erasing during a walk would move timers under the walking index and under the `Timer&` it holds.
void Node::compactTimers() {
  if (tickingTimers_ > 0) return;
  std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

}  // namespace engine
