#pragma once
// The service's own small widgets: the popover with a stack of screens (tablet), the busy spinner
// that blocks one view's touches while a request runs, the dark decorated box with its red title
// band and close button, the message box that closes itself after 10 seconds, and the loading box
// that pops in and out with a bounce. No screen of this application makes the last three; they are
// part of what the service client offers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/label.h"
#include "platform/ui/popover_controller.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

// Views that have a field to focus when a box over them closes (the account screens).
class FocusToFirstView {
 public:
  virtual ~FocusToFirstView() = default;
  virtual void focusToFirstView() = 0;
};
// `focusToFirstView` of any view: nothing unless the view is one of those above.
void focusToFirstView(ui::View* view);

class LumoPopoverController : public ui::PopoverController {
 public:
  static std::shared_ptr<LumoPopoverController> create(std::shared_ptr<ui::ViewController> root);
  explicit LumoPopoverController(std::shared_ptr<ui::ViewController> root);
  ~LumoPopoverController() override;

  void pushViewController_animated(std::shared_ptr<ui::ViewController> controller, bool animated);
  // Nothing with one screen or none on the stack: the root stays.
  void popViewControllerAnimated(bool animated);
  void popToRootViewControllerAnimated(bool animated);
  const std::vector<std::shared_ptr<ui::ViewController>>& stack() const { return stack_; }

 private:
  std::vector<std::shared_ptr<ui::ViewController>> stack_;
};

class LumoProgressView : public ui::ActivityIndicatorView {
 public:
  // Null without a super view. The spinner is centred in it (the frame is not used) but not added:
  // the caller adds it.
  static std::shared_ptr<LumoProgressView> create(const ui::Rect& frame, const std::shared_ptr<ui::View>& superView,
                                                  ui::ActivityIndicatorViewStyle style);
  static std::shared_ptr<LumoProgressView> create(const ui::Rect& frame, const std::shared_ptr<ui::View>& superView) {
    return create(frame, superView, ui::ActivityIndicatorViewStyle::WhiteLarge);
  }
  explicit LumoProgressView(ui::ActivityIndicatorViewStyle style) : ui::ActivityIndicatorView(style) {}

  // Blocks the view's touches and shows the spinner in front; `hide` undoes both.
  void show(const std::shared_ptr<ui::View>& view);
  void hide();
  ui::View* currentView() const { return currentView_.lock().get(); }

 private:
  // The spinner sits in this view, which holds it: a weak reference, or neither would go. The
  // covered view is often that same view, so it is held weakly too.
  std::weak_ptr<ui::View> superView_;
  std::weak_ptr<ui::View> currentView_;
};

class LumoDecoratedView : public ui::View {
 public:
  static std::shared_ptr<LumoDecoratedView> create(const ui::Rect& frame);
  explicit LumoDecoratedView(const ui::Rect& frame);

  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; }
  // Blocks the view's touches, turns the box to the status bar's orientation and lays out its
  // title and close button along its width.
  void show(ui::View* view);
  virtual void hide();
  // `onClose:`, the close button's action.
  void onClose(ui::Control& sender) { hide(); }

  ui::Label* titleLabel() const { return title_.get(); }
  utilities::ImageButton* closeButton() const { return close_.get(); }
  void drawRect(const ui::DrawContext& context, const ui::Rect& rect) const override;

 protected:
  void build();
  // A rounded rectangle (radius 0: square) of the box's drawing.
  static void drawRect_fill_radius(const ui::DrawContext& c, const ui::Rect& rect, ui::Color fill, float radius);
  // Four 1-point edges.
  static void strokeLines_stroke(const ui::DrawContext& c, const ui::Rect& rect, ui::Color stroke);

  ui::View* currentView_ = nullptr;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<utilities::ImageButton> close_;
  float radius_ = 0;
};

class LumoMessageView : public LumoDecoratedView {
 public:
  static constexpr double kCloseSeconds = 10;

  static std::shared_ptr<LumoMessageView> create(const ui::Rect& frame, ui::View* superView);
  explicit LumoMessageView(const ui::Rect& frame) : LumoDecoratedView(frame) {}
  ~LumoMessageView() override;

  void show_message(ui::View* view, const std::string& message);
  void hide() override;
  bool isTimerRunning() const { return timer_ != 0; }
  ui::Label* messageLabel() const { return message_.get(); }
  void drawRect(const ui::DrawContext& context, const ui::Rect& rect) const override;

 private:
  void stopTimer();
  ui::View* superView_ = nullptr;
  foundation::TimerId timer_ = 0;
  std::shared_ptr<ui::Label> message_;
};

class LumoLoadingView : public ui::View {
 public:
  static std::shared_ptr<LumoLoadingView> create(const ui::Rect& frame, const std::shared_ptr<ui::View>& parentView);
  explicit LumoLoadingView(const ui::Rect& frame) : ui::View(frame) {}

  void setText(const std::string& text) { label_->setText(text); }
  bool isShow() const { return !isHidden(); }
  void show();
  void hide();
  ui::ActivityIndicatorView* indicatorView() const { return indicator_.get(); }
  ui::View* box() const { return box_.get(); }

 private:
  // One step of a bounce: the scale, animated over the time, then the next step.
  void bounce(float scale, double seconds, std::function<void()> next);

  std::weak_ptr<ui::View> parentView_;  // it holds this view
  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};

}  // namespace lumo
