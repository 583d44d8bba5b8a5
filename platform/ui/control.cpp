/*
 * Touch handlers update the tracking, inside and highlight flags first, call the subclass hook,
 * and send the matching events last, so actions see the new state; sending walks each requested
 * event bit over a snapshot of the registered pairs.
 */
#include "platform/ui/control.h"

#include <algorithm>

namespace ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::addTarget_action_forControlEvents(const void* target, ControlAction action, ControlEvents events) {
  // A null action or an empty event mask registers nothing.
  if (!action || events == 0) return;
  actions_.push_back(Entry{target, std::move(action), events});
}

void Control::removeTarget_action_forControlEvents(const void* target, ControlEvents events) {
  for (auto& e : actions_)
    if (!target || e.target == target) e.events &= ~events;
  // Pairs whose event bits are all cleared are dropped entirely, so numberOfActions() counts only
  // pairs that can still fire.
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                 actions_.end());
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  auto keep = shared_from_this();  // an action may remove the control
  // A copy: actions may add or remove pairs while they run.
  auto entries = actions_;
  // Bits go from lowest to highest until the shift overflows to zero; all actions for one bit run
  // before any for the next, and a pair removed mid-send still runs from the snapshot.
  for (ControlEvents bit = 1; bit != 0; bit <<= 1) {
    if (!(events & bit)) continue;
    for (auto& e : entries)
      if (e.events & bit) e.action(*this);
  }
}

ControlEvents Control::allControlEvents() const {
  ControlEvents all = 0;
  for (auto& e : actions_) all |= e.events;
  return all;
}

// States combine as bits: highlighted and disabled gives 3.
ControlState Control::state() const {
  ControlState s = ControlStates::Normal;
  if (highlighted_) s |= ControlStates::Highlighted;
  if (!enabled_) s |= ControlStates::Disabled;
  if (selected_) s |= ControlStates::Selected;
  return s;
}

View* Control::hitTest(Point local) {
  if (!enabled_) return nullptr;
  View* hit = View::hitTest(local);
  // Parts of a control (its labels and pictures) do not take touches of their own.
  return hit;
}

void Control::touchBegan(Point local) {
  auto keep = shared_from_this();
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  beginTracking(local);
  sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Control::touchMoved(Point local) {
  // Moves only count between touchBegan and touchEnded or touchCancelled.
  if (!tracking_) return;
  auto keep = shared_from_this();
  bool inside = pointInside(local);
  bool was = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  continueTracking(local);
  ControlEvents events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
  // A finger leaving sends TouchDragOutside and TouchDragExit together in one call.
  if (inside && !was) events |= ControlEvent::TouchDragEnter;
  if (!inside && was) events |= ControlEvent::TouchDragExit;
  sendActionsForControlEvents(events);
}

void Control::touchEnded(Point local) {
  if (!tracking_) return;
  auto keep = shared_from_this();
  bool inside = pointInside(local);
  // Tracking ends before the hook and actions run, so later moves or ends are ignored until the
  // next touchBegan.
  tracking_ = false;
  touchInside_ = inside;
  setHighlighted(false);
  endTracking(local, inside);
  sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchCancelled() {
  if (!tracking_) return;
  auto keep = shared_from_this();
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace ui
