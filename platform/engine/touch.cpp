/*
 * Keeps two priority-sorted lists of touch handlers, targeted and standard, and delivers each
 * phase of a touch set through them. Each touch goes down the targeted list, and what no
 * swallowing claimer took then goes as one set to every standard handler. A counter of running
 * deliveries defers list changes: adds wait in pending lists and removals only set a flag.
 * applyPending erases flagged entries and merges the pending ones once no delivery runs.
 */
#include "platform/engine/touch.h"

#include <algorithm>

#include "platform/engine/director.h"

namespace engine {

Point Touch::location() const { return Director::shared().convertToGL(view_); }
Point Touch::previousLocation() const { return Director::shared().convertToGL(previous_); }

TargetedTouchDelegate::~TargetedTouchDelegate() { TouchDispatcher::shared().removeDelegate(this); }
StandardTouchDelegate::~StandardTouchDelegate() { TouchDispatcher::shared().removeDelegate(this); }

TouchDispatcher& TouchDispatcher::shared() {
  // Never destroyed: delegates may unregister from their destructors at any time, also at exit.
  static TouchDispatcher* instance = new TouchDispatcher;
  return *instance;
}

namespace {
// Before every handler of the same priority: the newest is offered a touch first.
template <typename List, typename Entry>
void insertByPriority(List& list, Entry entry) {
  // lower_bound finds the first entry whose priority is not less than the new one. With priorities
  // 0, 1, 1, 2, a new 1 lands at index 1, ahead of both existing 1s.
  auto at = std::lower_bound(list.begin(), list.end(), entry.priority,
                             [](const auto& e, int p) { return e.priority < p; });
  list.insert(at, std::move(entry));
}

template <typename List, typename Delegate>
bool listed(const List& list, const Delegate* delegate) {
  // Entries flagged removed count as absent, so a handler removed during a delivery can be added
  // again before the flag is cleared.
  return std::any_of(list.begin(), list.end(),
                     [&](const auto& e) { return e.delegate == delegate && !e.removed; });
}
}  // namespace

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
  // A second add of a listed delegate, even with another priority or swallow setting, changes
  // nothing.
  if (!delegate || hasDelegate(delegate)) return;
  Targeted entry{delegate, priority, swallowsTouches, nextOrder_++, {}, false};
  if (dispatching_ > 0) {
    pendingTargeted_.push_back(std::move(entry));
  } else {
    insertByPriority(targeted_, std::move(entry));
  }
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
  if (!delegate || hasDelegate(delegate)) return;
  Standard entry{delegate, priority, nextOrder_++, false};
  if (dispatching_ > 0) {
    pendingStandard_.push_back(entry);
  } else {
    insertByPriority(standard_, entry);
  }
}

bool TouchDispatcher::hasDelegate(const TargetedTouchDelegate* delegate) const {
  return listed(targeted_, delegate) || listed(pendingTargeted_, delegate);
}

bool TouchDispatcher::hasDelegate(const StandardTouchDelegate* delegate) const {
  return listed(standard_, delegate) || listed(pendingStandard_, delegate);
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* delegate) {
  for (auto& e : targeted_) {
    if (e.delegate == delegate) e.removed = true;
  }
  for (auto& e : pendingTargeted_) {
    if (e.delegate == delegate) e.removed = true;
  }
  // Outside a delivery the flagged entries are erased at once. Inside one they stay in place and
  // are skipped by dispatch, so the running loop's indices stay valid.
  if (dispatching_ == 0) applyPending();
}

void TouchDispatcher::removeDelegate(StandardTouchDelegate* delegate) {
  for (auto& e : standard_) {
    if (e.delegate == delegate) e.removed = true;
  }
  for (auto& e : pendingStandard_) {
    if (e.delegate == delegate) e.removed = true;
  }
  if (dispatching_ == 0) applyPending();
}

void TouchDispatcher::removeAllDelegates() {
  for (auto& e : targeted_) e.removed = true;
  for (auto& e : standard_) e.removed = true;
  for (auto& e : pendingTargeted_) e.removed = true;
  for (auto& e : pendingStandard_) e.removed = true;
  if (dispatching_ == 0) applyPending();
}

void TouchDispatcher::applyPending() {
  std::erase_if(targeted_, [](const Targeted& e) { return e.removed; });
  std::erase_if(standard_, [](const Standard& e) { return e.removed; });
  std::vector<Targeted> addTargeted;
  // Swapped out first, so the pending list ends empty. Entries go in one by one in the order
  // added, each ahead of earlier ones of its priority.
  addTargeted.swap(pendingTargeted_);
  for (auto& e : addTargeted) {
    if (!e.removed) insertByPriority(targeted_, std::move(e));
  }
  std::vector<Standard> addStandard;
  addStandard.swap(pendingStandard_);
  for (auto& e : addStandard) {
    if (!e.removed) insertByPriority(standard_, e);
  }
}

void TouchDispatcher::dispatch(TouchPhase phase, const TouchSet& touches, const TouchEvent* event) {
  if (!dispatchEvents_ || touches.empty()) return;
  // A counter rather than a flag because a handler may call dispatch again. Only the outermost
  // call applies the pending changes.
  ++dispatching_;
  TouchSet remaining = touches;
  // The list does not grow or shrink during a delivery (changes wait), so indices stay valid.
  for (const auto& touch : touches) {
    if (!touch) continue;
    const int id = touch->id();
    for (std::size_t i = 0; i < targeted_.size(); ++i) {
      if (targeted_[i].removed) continue;
      TargetedTouchDelegate* delegate = targeted_[i].delegate;
      bool handled = false;
      if (phase == TouchPhase::Began) {
        if (delegate->touchBegan(*touch, event)) {
          handled = true;
          // A handler that removed itself inside touchBegan keeps no claim, so it gets no later
          // phase of that touch.
          if (!targeted_[i].removed) targeted_[i].claimed.push_back(id);
        }
      } else {
        auto& claimed = targeted_[i].claimed;
        auto it = std::find(claimed.begin(), claimed.end(), id);
        if (it != claimed.end()) {
          handled = true;
          // Ended and Cancelled end the claim, while Moved keeps it. A touch nobody claimed in
          // Began reaches no targeted handler in later phases.
          if (phase != TouchPhase::Moved) claimed.erase(it);
          if (phase == TouchPhase::Moved) delegate->touchMoved(*touch, event);
          if (phase == TouchPhase::Ended) delegate->touchEnded(*touch, event);
          if (phase == TouchPhase::Cancelled) delegate->touchCancelled(*touch, event);
        }
      }
      // Example: A (priority 0, swallows) claims touch 3, so B (priority 1) is never offered it
      // and the standard handlers get the set without it. A claimer that does not swallow lets the
      // touch go on down the list.
      if (handled && targeted_[i].swallows) {
        std::erase(remaining, touch);
        break;
      }
    }
  }
  // If every touch was swallowed, no standard handler is called at all.
  if (!remaining.empty()) {
    for (std::size_t i = 0; i < standard_.size(); ++i) {
      if (standard_[i].removed) continue;
      StandardTouchDelegate* delegate = standard_[i].delegate;
      switch (phase) {
        case TouchPhase::Began: delegate->touchesBegan_withEvent(remaining, event); break;
        case TouchPhase::Moved: delegate->touchesMoved_withEvent(remaining, event); break;
        case TouchPhase::Ended: delegate->touchesEnded_withEvent(remaining, event); break;
        case TouchPhase::Cancelled: delegate->touchesCancelled_withEvent(remaining, event); break;
      }
    }
  }
  if (--dispatching_ == 0) applyPending();
}

}  // namespace engine
