#pragma once
// Controls: views with states (enabled, highlighted, selected) that report touches and value
// changes as events to target-action pairs.
//
// Touch events follow the platform: touch-down when a finger goes down on the control; drag
// inside / outside, enter / exit while it moves (highlighted while it is over the control);
// touch-up-inside or touch-up-outside when it is lifted; touch-cancel when the touch is cancelled.
// A disabled control takes no touches.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class Control;

using ControlEvents = uint32_t;
namespace ControlEvent {
inline constexpr ControlEvents TouchDown = 1u << 0;
inline constexpr ControlEvents TouchDownRepeat = 1u << 1;
inline constexpr ControlEvents TouchDragInside = 1u << 2;
inline constexpr ControlEvents TouchDragOutside = 1u << 3;
inline constexpr ControlEvents TouchDragEnter = 1u << 4;
inline constexpr ControlEvents TouchDragExit = 1u << 5;
inline constexpr ControlEvents TouchUpInside = 1u << 6;
inline constexpr ControlEvents TouchUpOutside = 1u << 7;
inline constexpr ControlEvents TouchCancel = 1u << 8;
inline constexpr ControlEvents ValueChanged = 1u << 12;
inline constexpr ControlEvents EditingDidBegin = 1u << 16;
inline constexpr ControlEvents EditingChanged = 1u << 17;
inline constexpr ControlEvents EditingDidEnd = 1u << 18;
inline constexpr ControlEvents EditingDidEndOnExit = 1u << 19;
inline constexpr ControlEvents AllTouchEvents = 0x00000FFFu;
inline constexpr ControlEvents AllEditingEvents = 0x000F0000u;
inline constexpr ControlEvents AllEvents = 0xFFFFFFFFu;
}  // namespace ControlEvent

using ControlState = uint32_t;
namespace ControlStates {
inline constexpr ControlState Normal = 0;
inline constexpr ControlState Highlighted = 1u << 0;
inline constexpr ControlState Disabled = 1u << 1;
inline constexpr ControlState Selected = 1u << 2;
}  // namespace ControlStates

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// An action: called with the control that sent it.
using ControlAction = std::function<void(Control& sender)>;

class Control : public View {
 public:
  explicit Control(const Rect& frame = Rect());

  // Target-action pairs. The target is only an identity (for removal); it is not held. An action
  // registered for several events runs once for each event sent.
  void addTarget_action_forControlEvents(const void* target, ControlAction action, ControlEvents events);
  // Removes the pairs of `target` (null: of every target) for those events.
  void removeTarget_action_forControlEvents(const void* target, ControlEvents events);
  // Runs the actions registered for any of the events, in the order they were added.
  void sendActionsForControlEvents(ControlEvents events);
  // The events some action is registered for.
  ControlEvents allControlEvents() const;
  size_t numberOfActions() const { return actions_.size(); }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  ControlState state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; layoutSubviews(); }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; layoutSubviews(); }

  View* hitTest(Point local) override;
  void touchBegan(Point local) override;
  void touchMoved(Point local) override;
  void touchEnded(Point local) override;
  void touchCancelled() override;

 protected:
  // Tracking hooks for subclasses (segments, fields); the events are sent around them.
  virtual void beginTracking(Point local) {}
  virtual void continueTracking(Point local) {}
  virtual void endTracking(Point local, bool inside) {}

 private:
  struct Entry {
    const void* target;
    ControlAction action;
    ControlEvents events;
  };
  std::vector<Entry> actions_;
  bool enabled_ = true, highlighted_ = false, selected_ = false;
  bool tracking_ = false, touchInside_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
