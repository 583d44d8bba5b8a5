/*
 * Shows a view controller's view in a bordered panel beside an anchor rect, on the first permitted
 * side with room or else centred, clamped to start kEdge points inside the screen. Presenting
 * converts the anchor rect, adds the panel to the window's presentation layer and registers an
 * outside-touch handler that asks the delegate, dismisses and reports. While visible_ is set,
 * content swaps and size changes lay the panel out again.
 */
#include "platform/ui/popover_controller.h"

#include <algorithm>

#include "platform/ui/overlay.h"

namespace ui {

namespace {
constexpr float kBorder = 8;
constexpr float kEdge = 10;
}  // namespace

std::shared_ptr<PopoverController> PopoverController::create(std::shared_ptr<ViewController> content) {
  return std::make_shared<PopoverController>(std::move(content));
}

PopoverController::PopoverController(std::shared_ptr<ViewController> content)
    : content_(std::move(content)), panel_(View::create()) {
  panel_->setBackgroundColor(Color{30, 36, 48, 245});
  panel_->setClipsToBounds(true);
  if (content_) contentSize_ = content_->contentSizeForViewInPopover();
  // A content size taller than 1000 points falls back to 320 by 480.
  if (contentSize_.height > 1000) contentSize_ = Size(320, 480);
}

PopoverController::~PopoverController() {
  // Still shown: without this the panel would stay on the presentation layer with its
  // outside-touch handler registered.
  if (visible_) {
    Window::shared().setOutsideTouchHandler(panel_.get(), nullptr);
    panel_->removeFromSuperview();
  }
}

void PopoverController::setContentViewController_animated(std::shared_ptr<ViewController> content, bool) {
  if (content == content_) return;
  // Only a loaded view can be in the panel; a visible popover brackets its removal with
  // disappearance calls.
  if (content_ && content_->isViewLoaded()) {
    if (visible_) content_->beginAppearance(false, false);
    content_->view()->removeFromSuperview();
    if (visible_) content_->endAppearance(false, false);
  }
  content_ = std::move(content);
  if (visible_ && content_) {
    content_->beginAppearance(true, false);
    panel_->addSubview(content_->view());
    layoutPanel();
    content_->endAppearance(true, false);
  }
}

void PopoverController::setPopoverContentSize_animated(Size size, bool) {
  contentSize_ = size;
  if (visible_) layoutPanel();
}

void PopoverController::layoutPanel() {
  Size screen = Window::shared().size();
  Size outer(contentSize_.width + 2 * kBorder, contentSize_.height + 2 * kBorder);
  const Rect& a = anchor_;
  // The first side the arrows allow and the screen has room on: below, above, right, left.
  struct Side {
    PopoverArrowDirection arrow;
    bool fits;
    Point origin;
  };
  // An Up arrow puts the panel below the anchor: an anchor ending at y 600 with a 496-high panel
  // on a 1024-high screen needs 1096, past 1014.
  Side sides[] = {
      {PopoverArrow::Up, a.maxY() + outer.height <= screen.height - kEdge,
       Point(a.midX() - outer.width / 2, a.maxY())},
      {PopoverArrow::Down, a.minY() - outer.height >= kEdge, Point(a.midX() - outer.width / 2, a.minY() - outer.height)},
      {PopoverArrow::Left, a.maxX() + outer.width <= screen.width - kEdge,
       Point(a.maxX(), a.midY() - outer.height / 2)},
      {PopoverArrow::Right, a.minX() - outer.width >= kEdge, Point(a.minX() - outer.width, a.midY() - outer.height / 2)},
  };
  const Side* chosen = nullptr;
  // permitted_ is a bit mask; the array's order sets which allowed side wins.
  for (const auto& s : sides)
    if ((permitted_ & s.arrow) && s.fits) {
      chosen = &s;
      break;
    }
  Point o;
  if (chosen) {
    o = chosen->origin;
    arrow_ = chosen->arrow;
  } else {
    // No side has room: the middle of the screen.
    o = Point((screen.width - outer.width) / 2, (screen.height - outer.height) / 2);
    arrow_ = PopoverArrow::Unknown;
  }
  // std::max keeps the bounds ordered, so an oversized panel starts at kEdge; a 336-wide panel at
  // x 700 on a 768-wide screen moves to 422.
  o.x = std::clamp(o.x, kEdge, std::max(kEdge, screen.width - kEdge - outer.width));
  o.y = std::clamp(o.y, kEdge, std::max(kEdge, screen.height - kEdge - outer.height));
  panel_->setFrame(Rect(o, outer));
  if (content_ && content_->isViewLoaded())
    content_->view()->setFrame(Rect(kBorder, kBorder, contentSize_.width, contentSize_.height));
}

void PopoverController::presentPopoverFromRect_inView_permittedArrowDirections_animated(const Rect& rect, View* view,
                                                                                         PopoverArrowDirection arrows,
                                                                                         bool animated) {
  installOverlay();
  Window& w = Window::shared();
  Rect r = rect;
  if (view) {
    r = view->convertRect_toView(rect, nullptr);
    const View* top = view;
    while (top->superview()) top = top->superview();
    if (top == w.rootView().get()) r = w.orientedToWindow().inverted().apply(r);
  }
  anchor_ = r;
  permitted_ = arrows == 0 ? PopoverArrow::Any : arrows;
  // Presenting again while shown only re-anchors and lays out the panel, without appearance calls.
  bool appearing = !visible_;
  if (appearing && content_) content_->beginAppearance(true, animated);
  if (content_ && content_->view()->superview() != panel_.get()) panel_->addSubview(content_->view());
  layoutPanel();
  if (appearing) {
    w.cancelAllTouches();
    w.presentationLayer()->addSubview(panel_);
    // Weak, so the handler never keeps the controller alive; shared_from_this needs a shared_ptr
    // owner, as create gives.
    std::weak_ptr<PopoverController> weak = shared_from_this();
    w.setOutsideTouchHandler(panel_.get(), [weak] {
      auto self = weak.lock();
      return self ? self->touchedOutside() : false;
    });
    visible_ = true;
    if (content_) content_->endAppearance(true, animated);
  }
}

bool PopoverController::touchedOutside() {
  if (!visible_) return false;
  // Keeps the controller alive until the method returns, even if the delegate or the dismissal
  // drops the last other owner.
  auto self = shared_from_this();
  auto d = delegate_.lock();
  // A refusing delegate still has the touch counted as handled, and the popover stays.
  if (d && !d->popoverControllerShouldDismissPopover(*this)) return true;
  dismissPopoverAnimated(false);
  // Only an outside touch tells the delegate; dismissPopoverAnimated on its own does not.
  if (d) d->popoverControllerDidDismissPopover(*this);
  return true;
}

void PopoverController::dismissPopoverAnimated(bool animated) {
  if (!visible_) return;
  auto self = shared_from_this();
  visible_ = false;
  if (content_) content_->beginAppearance(false, animated);
  Window::shared().setOutsideTouchHandler(panel_.get(), nullptr);
  panel_->removeFromSuperview();
  if (content_) content_->endAppearance(false, animated);
}

}  // namespace ui
