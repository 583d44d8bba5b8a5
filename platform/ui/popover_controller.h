#pragma once
// The tablet's popover: a bordered panel that shows a view controller's view next to an anchor
// rectangle, in the status bar's orientation, above the window's own views. A touch outside it
// asks the delegate whether to close; when it may, the popover closes (without animation) and the
// delegate hears popoverControllerDidDismissPopover. Closing it from the program tells nothing.
#include <memory>

#include "platform/ui/view_controller.h"

namespace ui {

class PopoverController;

class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  virtual bool popoverControllerShouldDismissPopover(PopoverController& popover) { return true; }
  virtual void popoverControllerDidDismissPopover(PopoverController& popover) {}
};

using PopoverArrowDirection = unsigned;
namespace PopoverArrow {
inline constexpr PopoverArrowDirection Up = 1u << 0;
inline constexpr PopoverArrowDirection Down = 1u << 1;
inline constexpr PopoverArrowDirection Left = 1u << 2;
inline constexpr PopoverArrowDirection Right = 1u << 3;
inline constexpr PopoverArrowDirection Any = Up | Down | Left | Right;
inline constexpr PopoverArrowDirection Unknown = 0xFFFFFFFFu;
}  // namespace PopoverArrow

class PopoverController : public std::enable_shared_from_this<PopoverController> {
 public:
  static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> content);
  explicit PopoverController(std::shared_ptr<ViewController> content);
  virtual ~PopoverController();

  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  virtual void setContentViewController_animated(std::shared_ptr<ViewController> content, bool animated);
  Size popoverContentSize() const { return contentSize_; }
  void setPopoverContentSize_animated(Size size, bool animated);
  void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
  // Recorded; the panel keeps its 10-point margin to the screen's edges.
  void setPopoverLayoutMargins(float top, float left, float bottom, float right) { margins_ = {top, left, bottom, right}; }

  // Shows the panel beside `rect` (in `view`'s points) on a side the arrows allow.
  void presentPopoverFromRect_inView_permittedArrowDirections_animated(const Rect& rect, View* view,
                                                                        PopoverArrowDirection arrows, bool animated);
  void dismissPopoverAnimated(bool animated);
  bool isPopoverVisible() const { return visible_; }
  PopoverArrowDirection popoverArrowDirection() const { return arrow_; }
  // The panel (the content view sits in it), in the status-bar-oriented layer.
  const std::shared_ptr<View>& panel() const { return panel_; }

 private:
  void layoutPanel();
  bool touchedOutside();

  std::shared_ptr<ViewController> content_;
  Size contentSize_{320, 480};
  std::weak_ptr<PopoverControllerDelegate> delegate_;
  struct Margins {
    float top = 0, left = 0, bottom = 0, right = 0;
  } margins_;
  std::shared_ptr<View> panel_;
  Rect anchor_;  // layer points
  PopoverArrowDirection permitted_ = PopoverArrow::Any;
  PopoverArrowDirection arrow_ = PopoverArrow::Unknown;
  bool visible_ = false;
};

}  // namespace ui
