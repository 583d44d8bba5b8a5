/*
 * Small views and a popover for the service's screens. The popover keeps its own stack of screens
 * and shows the top one as its content. The spinner and the decorated box each block the touches
 * of a covered view on show and give them back on hide. The message box is a decorated box with a
 * message label, and a run-loop timer hides it after kCloseSeconds. The loading box chains scale
 * animations, one step starting when the last ends.
 */
#include "wrapper/lumo/core/LumoWidgets.h"

#include <cmath>

#include "platform/ui/window.h"

namespace lumo {

void focusToFirstView(ui::View* view) {
  // A null view, or one that is not a FocusToFirstView, gives a null cast, so nothing happens.
  if (auto* focusing = dynamic_cast<FocusToFirstView*>(view)) focusing->focusToFirstView();
}

// ---------------------------------------------------------------- LumoPopoverController

std::shared_ptr<LumoPopoverController> LumoPopoverController::create(std::shared_ptr<ui::ViewController> root) {
  return std::make_shared<LumoPopoverController>(std::move(root));
}

LumoPopoverController::LumoPopoverController(std::shared_ptr<ui::ViewController> root) : ui::PopoverController(root) {
  // A null root is not pushed, so the stack stays empty and every pop does nothing.
  if (root) stack_.push_back(std::move(root));
}

LumoPopoverController::~LumoPopoverController() { stack_.clear(); }

void LumoPopoverController::pushViewController_animated(std::shared_ptr<ui::ViewController> controller,
                                                        bool animated) {
  if (!controller) return;
  stack_.push_back(controller);
  setContentViewController_animated(std::move(controller), animated);
}

void LumoPopoverController::popViewControllerAnimated(bool animated) {
  // The new top becomes the content: a stack [A, B, C] becomes [A, B] and B is shown.
  if (stack_.size() < 2) return;
  stack_.pop_back();
  setContentViewController_animated(stack_.back(), animated);
}

void LumoPopoverController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return;
  // Keeps only the root and shows it, however many screens were above it.
  stack_.resize(1);
  setContentViewController_animated(stack_.front(), animated);
}

// ---------------------------------------------------------------- LumoProgressView

std::shared_ptr<LumoProgressView> LumoProgressView::create(const ui::Rect&, const std::shared_ptr<ui::View>& superView,
                                                           ui::ActivityIndicatorViewStyle style) {
  if (!superView) return nullptr;
  auto spinner = std::make_shared<LumoProgressView>(style);
  spinner->superView_ = superView;
  const ui::Size own = sizeForStyle(style);
  const ui::Size outer = superView->frame().size;
  // Centred by halves of the size difference: a 40 x 40 spinner in a 320 x 480 super view starts
  // at (140, 220).
  spinner->setFrame(ui::Rect((outer.width - own.width) / 2, (outer.height - own.height) / 2, own.width, own.height));
  // Screens make it before their view takes its size (a controller's view is sized to the screen
  // first, then to the popover on a tablet): it stays centred as the super view changes size.
  spinner->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                               ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
  spinner->setBackgroundColor(ui::kClearColor);
  return spinner;
}

void LumoProgressView::show(const std::shared_ptr<ui::View>& view) {
  currentView_ = view;
  // The covered view stays untouchable until hide gives its touches back.
  if (view) view->setUserInteractionEnabled(false);
  if (superview()) superview()->bringSubviewToFront(this);
  startAnimating();
  setHidden(false);
}

void LumoProgressView::hide() {
  setHidden(true);
  stopAnimating();
  if (superview()) superview()->sendSubviewToBack(this);
  // If the covered view is already gone the lock is null and nothing is restored; the reset makes
  // a second hide restore nothing.
  if (auto covered = currentView_.lock()) covered->setUserInteractionEnabled(true);
  currentView_.reset();
}

// ---------------------------------------------------------------- LumoDecoratedView

namespace {
const ui::Color kBoxFill{80, 80, 80, 204};  // alpha 0.8
const ui::Color kBandFill{208, 16, 16, 255};
const ui::Color kBandLine{104, 16, 16, 255};
const ui::Color kContentLine{80, 80, 80, 255};
}  // namespace

std::shared_ptr<LumoDecoratedView> LumoDecoratedView::create(const ui::Rect& frame) {
  auto box = std::make_shared<LumoDecoratedView>(frame);
  box->build();
  return box;
}

LumoDecoratedView::LumoDecoratedView(const ui::Rect& frame) : ui::View(frame) {}

void LumoDecoratedView::build() {
  // The title starts as a single space with no width; its height is one line of its font plus 6,
  // and show sets its width.
  title_ = ui::Label::create(ui::Rect(), " ");
  title_->setTextAlignment(ui::TextAlignment::Left);
  title_->setFont("Helvetica", 12);
  title_->setTextColor(ui::Color{255, 255, 255, 255});
  title_->setBackgroundColor(ui::kClearColor);
  title_->setAutoresizingMask(ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleBottomMargin);
  const float textHeight = ui::sizeWithFont(" ", title_->font()).height;
  title_->setFrame(ui::Rect(0, 0, 0, textHeight + 6));
  addSubview(title_);

  // shared_from_this needs the view already owned by a shared pointer, which is why create calls
  // build after make_shared and the constructor does not.
  std::shared_ptr<void> target = std::static_pointer_cast<LumoDecoratedView>(shared_from_this());
  close_ = utilities::ImageButton::create("", std::nullopt, target, utilities::selectorOf(&LumoDecoratedView::onClose),
                                          ui::Rect(), ui::Size(0, 0), std::nullopt, 0xFF000000u,
                                          std::string("close_normal.png"), std::nullopt, std::nullopt, true);
  close_->setShowsTouchWhenHighlighted(true);
  addSubview(close_);
}

void LumoDecoratedView::show(ui::View* view) {
  // Held as a raw pointer and used again in hide, so the covered view must outlive the box's hide.
  currentView_ = view;
  if (view) view->setUserInteractionEnabled(false);
  float angle = 0;
  switch (ui::Window::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::LandscapeLeft: angle = float(-M_PI / 2); break;
    case ui::InterfaceOrientation::LandscapeRight: angle = float(M_PI / 2); break;
    case ui::InterfaceOrientation::PortraitUpsideDown: angle = float(-M_PI); break;
    default: break;
  }
  setTransform(ui::makeRotation(angle));
  // A quarter turn swaps the frame's sides, so the box's own width is the frame's height: a 300 x
  // 120 box turned a quarter has a 120 x 300 frame, and width is 300.
  const bool quarter = angle != 0 && std::fabs(std::fabs(angle) - float(M_PI / 2)) < 1e-3f;
  const float width = quarter ? frame().size.height : frame().size.width;

  close_->sizeToFit();
  // An empty title is measured as one space, so the band keeps one line's height.
  const float titleHeight = ui::sizeWithFont(title_->text().empty() ? " " : title_->text(), title_->font()).height;
  const float r = radius_;
  const ui::Size closeSize = close_->frame().size;
  // The title leaves room for the close button plus 3 points: with radius 4, width 300 and a
  // 30-point button, it is 257 wide at x 12, and the button starts at 269, centred in the title's
  // height.
  ui::Rect t(r + 8, r - 1, width - 2 * (r + 1) - (closeSize.width + 3), titleHeight + 6);
  title_->setFrame(t);
  close_->setFrame(ui::Rect(t.origin.x + t.size.width, r - 1 + (t.size.height - closeSize.height) / 2,
                            closeSize.width, closeSize.height));
  setHidden(false);
}

void LumoDecoratedView::hide() {
  setHidden(true);
  // Gives the covered view its touches and its first field back; clearing the pointer makes a
  // later hide touch nothing.
  if (currentView_) {
    currentView_->setUserInteractionEnabled(true);
    focusToFirstView(currentView_);
  }
  currentView_ = nullptr;
}

void LumoDecoratedView::drawRect_fill_radius(const ui::DrawContext& c, const ui::Rect& rect, ui::Color fill,
                                             float radius) {
  if (radius == 0) c.fillRect(rect, fill);
  // The rounded path lies half a point inside the rectangle.
  else c.fillRoundedRect(ui::Rect(rect.minX() + 0.5f, rect.minY() + 0.5f, rect.size.width - 1, rect.size.height - 1),
                         radius, fill);
}

void LumoDecoratedView::strokeLines_stroke(const ui::DrawContext& c, const ui::Rect& r, ui::Color stroke) {
  const float x = r.minX(), y = r.minY(), w = r.size.width, h = r.size.height;
  // The top edge lies one point above the rectangle; the other three lie inside it.
  c.fillRect(ui::Rect(x, y - 1, w, 1), stroke);          // top
  c.fillRect(ui::Rect(x, y + h - 1, w, 1), stroke);      // bottom
  c.fillRect(ui::Rect(x + w - 1, y, 1, h), stroke);      // right
  c.fillRect(ui::Rect(x, y, 1, h), stroke);              // left
}

void LumoDecoratedView::drawRect(const ui::DrawContext& c, const ui::Rect& rect) const {
  const float r = radius_;
  // With the half point the fill moves back in, the rounded path starts at the view's own origin
  // and is one point smaller on each side.
  drawRect_fill_radius(c, ui::Rect(rect.minX() - 0.5f, rect.minY() - 0.5f, rect.size.width, rect.size.height),
                       kBoxFill, r);
  const float titleHeight = title_ ? title_->frame().size.height : 0;
  // The band starts a radius in from the corner, rounded up to whole points, and is as tall as the
  // title label; the content outline lies below it, down to a radius from the bottom.
  ui::Rect band(std::ceil(rect.minX() + r), std::ceil(rect.minY() + r), rect.size.width - 2 * r, titleHeight);
  c.fillRect(band, kBandFill);
  strokeLines_stroke(c, band, kBandLine);
  ui::Rect content(band.minX(), band.minY() + titleHeight, band.size.width, rect.size.height - 2 * r - titleHeight);
  strokeLines_stroke(c, content, kContentLine);
}

// ---------------------------------------------------------------- LumoMessageView

std::shared_ptr<LumoMessageView> LumoMessageView::create(const ui::Rect& frame, ui::View* superView) {
  auto box = std::make_shared<LumoMessageView>(frame);
  box->build();
  box->superView_ = superView;
  // Radius 4 matches the r used below to place the message label.
  box->setRadius(4);
  box->setBackgroundColor(ui::kClearColor);
  // The label sits 10 points inside the rounded edge and below the title: a 280 x 160 box with a
  // 20-point title gives (14, 34, 252, 112).
  const float r = 4, W = frame.size.width, H = frame.size.height;
  const float titleHeight = box->title_->frame().size.height;
  box->message_ = ui::Label::create(
      ui::Rect(r + 10, r + titleHeight + 10, W - (2 * r + 20), H - (2 * r + titleHeight + 20)));
  box->message_->setLineBreakMode(ui::LineBreakMode::WordWrap);
  box->message_->setNumberOfLines(4);
  box->message_->setTextAlignment(ui::TextAlignment::Left);
  box->message_->setFont("HelveticaNeue", 12);
  box->message_->setTextColor(ui::Color{0, 0, 0, 255});
  box->message_->setBackgroundColor(ui::kClearColor);
  box->addSubview(box->message_);
  return box;
}

LumoMessageView::~LumoMessageView() { stopTimer(); }

void LumoMessageView::stopTimer() {
  // Timer id 0 stands for no timer.
  if (timer_) foundation::RunLoop::main().invalidate(timer_);
  timer_ = 0;
}

void LumoMessageView::show_message(ui::View* view, const std::string& message) {
  show(view);
  message_->setText(message);
  if (superview()) superview()->bringSubviewToFront(this);
  // An earlier message's timer is stopped, so it cannot close the new message early.
  stopTimer();
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = foundation::RunLoop::main().scheduleTimer(kCloseSeconds, false, [weak](foundation::TimerId) {
    if (auto self = std::static_pointer_cast<LumoMessageView>(weak.lock())) {
      // Zeroed before hide, so hide's stopTimer does not invalidate the timer that is firing; the
      // weak lock makes a timer outliving the box do nothing.
      self->timer_ = 0;
      self->hide();
    }
  });
}

void LumoMessageView::hide() {
  // The close button also comes here through the virtual hide, so a closed box leaves no timer
  // pending.
  stopTimer();
  if (superview()) superview()->sendSubviewToBack(this);
  LumoDecoratedView::hide();
}

void LumoMessageView::drawRect(const ui::DrawContext& c, const ui::Rect& rect) const {
  LumoDecoratedView::drawRect(c, rect);
  ui::Rect m = message_->frame();
  // A light grey panel 9 points left of and 10 above the label, 18 wider and 19 taller.
  c.fillRect(ui::Rect(m.minX() - 9, m.minY() - 10, m.size.width + 18, m.size.height + 19),
             ui::Color{211, 211, 211, 255});
}

// ---------------------------------------------------------------- LumoLoadingView

std::shared_ptr<LumoLoadingView> LumoLoadingView::create(const ui::Rect& frame,
                                                         const std::shared_ptr<ui::View>& parentView) {
  auto view = std::make_shared<LumoLoadingView>(frame);
  view->parentView_ = parentView;
  view->setBackgroundColor(ui::kClearColor);
  const float W = frame.size.width, H = frame.size.height;
  // The 150 x 150 box is centred: in a 320 x 480 view it starts at (85, 165).
  view->box_ = ui::View::create(ui::Rect(W / 2 - 75, H / 2 - 75, 150, 150));
  view->box_->setBackgroundColor(ui::Color{85, 85, 85, 255});
  view->box_->setCornerRadius(20);
  view->box_->setOpaque(false);
  view->box_->setAlpha(0.8f);
  view->addSubview(view->box_);
  view->indicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
  // (150 - 40) / 2 = 55 centres the 40-point spinner in the box.
  view->indicator_->setFrame(ui::Rect(55, 55, 40, 40));
  view->indicator_->setHidesWhenStopped(true);
  view->box_->addSubview(view->indicator_);
  view->label_ = ui::Label::create(ui::Rect(15, 110, 120, 30), "");
  view->label_->setNumberOfLines(2);
  view->label_->setFont("Helvetica-Bold", 12);
  view->label_->setTextColor(ui::Color{255, 255, 255, 255});
  view->label_->setBackgroundColor(ui::kClearColor);
  view->label_->setTextAlignment(ui::TextAlignment::Center);
  view->box_->addSubview(view->label_);
  view->setHidden(true);
  return view;
}

void LumoLoadingView::bounce(float scale, double seconds, std::function<void()> next) {
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::View::animateWithDuration(seconds, [this, scale] { setTransform(ui::makeScale(scale, scale)); },
                                [weak, next = std::move(next)](bool) {
                                  // The next step runs only if the view still exists when this one
                                  // ends, so the steps run one after another.
                                  if (weak.lock() && next) next();
                                });
}

void LumoLoadingView::show() {
  indicator_->startAnimating();
  if (auto parent = parentView_.lock()) parent->bringSubviewToFront(this);
  setHidden(false);
  // Starts almost invisible, then swells to 1.1, shrinks to 0.9 and settles at 1.0, half a second
  // in all.
  setTransform(ui::makeScale(0.001f, 0.001f));
  // bounce1ShowAnimationStopped, then bounce2ShowAnimationStopped.
  bounce(1.1f, 0.2, [this] { bounce(0.9f, 0.15, [this] { bounce(1.0f, 0.15, nullptr); }); });
}

void LumoLoadingView::hide() {
  bounce(1.1f, 0.2, [this] {
    bounce(0.9f, 0.15, [this] {
      bounce(0.001f, 0.15, [this] {
        // Only after the shrink to 0.001 is the view hidden, so isShow stays true for the whole
        // half second of the hide.
        setHidden(true);
        indicator_->stopAnimating();
      });
    });
  });
}

}  // namespace lumo
