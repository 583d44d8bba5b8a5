/*
 * Builds, lays out, shows and dismisses a modal alert box centred in the shared window. create
 * sets up two word-wrapping labels and adds buttons through addButton. Each button's action holds
 * only a weak pointer to the alert and calls clickButtonAtIndex with the index the button had when
 * it was added. layout stacks the labels and buttons from the top of a 284-point-wide box and
 * centres the box in the window, and show runs it again before presenting. A tap,
 * dismissWithClickedButtonIndex and cancel all end in dismiss, which wraps the window's
 * dismissModal between the delegate's will-dismiss and did-dismiss calls.
 */
#include "platform/ui/alert_view.h"

#include <algorithm>

#include "platform/ui/overlay.h"

namespace ui {

namespace {
// Box width and inner padding in points; the labels get kWidth - 2 * kPadding = 252 points of
// width.
constexpr float kWidth = 284;
constexpr float kPadding = 16;
constexpr float kButtonHeight = 40;
constexpr Color kBoxColor{238, 238, 240, 250};
constexpr Color kTextColor{20, 20, 20, 255};
constexpr Color kButtonText{0, 110, 230, 255};
constexpr Color kLineColor{200, 200, 205, 255};
}  // namespace

std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
  // The alert must be owned by a shared_ptr before addButton runs, because addButton calls
  // shared_from_this to give each button a weak back-pointer.
  auto alert = std::make_shared<AlertView>();
  alert->delegate_ = std::move(delegate);
  alert->titleLabel_ = Label::create(Rect());
  alert->titleLabel_->setFont(kBoldSystemFont, 17);
  alert->messageLabel_ = Label::create(Rect());
  alert->messageLabel_->setFont(kSystemFont, 15);
  for (auto* label : {alert->titleLabel_.get(), alert->messageLabel_.get()}) {
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(kTextColor);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
  }
  alert->addSubview(alert->titleLabel_);
  alert->addSubview(alert->messageLabel_);
  alert->setTitle(title);
  alert->setMessage(message);
  // cancelIndex_ is set to 0 before the cancel button is added, so that button is buttons_[0] and
  // the other titles follow at 1, 2, and so on; an empty cancel title leaves cancelIndex_ at -1
  // and the others start at 0.
  if (!cancelButtonTitle.empty()) {
    alert->cancelIndex_ = 0;
    alert->addButton(cancelButtonTitle, true);
  }
  for (const auto& t : otherButtonTitles) alert->addButton(t, false);
  alert->layout();
  return alert;
}

AlertView::AlertView() { setBackgroundColor(kBoxColor); }

void AlertView::setTitle(const std::string& title) {
  title_ = title;
  if (titleLabel_) titleLabel_->setText(title);
}

void AlertView::setMessage(const std::string& message) {
  message_ = message;
  if (messageLabel_) messageLabel_->setText(message);
}

void AlertView::addButton(const std::string& title, bool bold) {
  auto button = Button::create(Rect(), title);
  button->setTitleColor_forState(kButtonText, ControlStates::Normal);
  button->titleLabel()->setFont(bold ? kBoldSystemFont : kSystemFont, 17);
  // The index is read before push_back, so it equals the button's position in buttons_; the action
  // captures it by value.
  int index = numberOfButtons();
  // The capture is weak so the button, which the alert owns, does not keep the alert alive through
  // its own action; once the alert is gone a tap does nothing.
  std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(shared_from_this());
  button->setAction([weak, index] {
    if (auto self = weak.lock()) self->clickButtonAtIndex(index);
  });
  buttons_.push_back(button);
  addSubview(button);
}

int AlertView::addButtonWithTitle(const std::string& title) {
  addButton(title, false);
  layout();
  return numberOfButtons() - 1;
}

int AlertView::firstOtherButtonIndex() const {
  // With a cancel button at 0 this answers 1, and without one it answers 0; it answers -1 when the
  // only button is the cancel button or there are no buttons.
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_) return i;
  return -1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  auto button = buttonAtIndex(index);
  return button ? button->title() : std::string();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return nullptr;
  return buttons_[index];
}

void AlertView::layout() {
  const Size window = Window::shared().size();
  const float inner = kWidth - 2 * kPadding;
  float y = kPadding;
  for (auto* label : {titleLabel_.get(), messageLabel_.get()}) {
    // An empty label gets zero height and adds no gap, and each shown label adds its height plus 8
    // points. Example: a 20-point title and a 40-point message end at y = 16 + 28 + 48 = 92, then
    // 100 after the extra 8 below.
    float h = label->text().empty() ? 0 : label->heightForWidth(inner);
    label->setFrame(Rect(kPadding, y, inner, h));
    if (h > 0) y += h + 8;
  }
  y += 8;
  // Two buttons stand side by side, any other number one above the other.
  bool sideBySide = buttons_.size() == 2;
  // With two buttons they share one row at x 0 and 142 and y advances once after the loop; with
  // any other count each button takes a full-width row of its own.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (sideBySide) {
      buttons_[i]->setFrame(Rect(float(i) * kWidth / 2, y, kWidth / 2, kButtonHeight));
    } else {
      buttons_[i]->setFrame(Rect(0, y, kWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  if (sideBySide) y += kButtonHeight;
  // The box is never taller than the window, and it is centred on both axes.
  float height = std::min(y, window.height);
  setFrame(Rect((window.width - kWidth) / 2, (window.height - height) / 2, kWidth, height));
}

void AlertView::show() {
  if (isVisible()) return;
  installOverlay();
  layout();  // the screen may have turned since the alert was made
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = delegate_.lock()) d->willPresentAlertView(*this);
  Window::shared().presentModal(self);
  if (auto d = delegate_.lock()) d->didPresentAlertView(*this);
}

bool AlertView::isVisible() const { return Window::shared().isShowing(this); }

void AlertView::dismiss(int buttonIndex) {
  // keep holds the alert alive while the window drops its reference and the delegate runs; the
  // delegate is locked once so both notifications go to the same object.
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (d) d->alertView_willDismissWithButtonIndex(*this, buttonIndex);
  Window::shared().dismissModal(this);
  if (d) d->alertView_didDismissWithButtonIndex(*this, buttonIndex);
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
  if (isVisible()) dismiss(buttonIndex);
}

void AlertView::cancel() {
  // The delegate hears alertViewCancel first, then the usual will/did-dismiss pair with
  // cancelIndex_, which is -1 when there is no cancel button.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->alertViewCancel(*this);
  dismiss(cancelIndex_);
}

bool AlertView::cancelFromKeyboard() {
  // Answers true even when there is no cancel button, in which case nothing else happens.
  if (cancelIndex_ >= 0) clickButtonAtIndex(cancelIndex_);
  return true;
}

void AlertView::clickButtonAtIndex(int index) {
  // Indexes out of range are ignored. The visibility check after the delegate call means a
  // delegate that has already dismissed the alert does not get a second dismissal.
  if (index < 0 || index >= numberOfButtons()) return;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->alertView_clickedButtonAtIndex(*this, index);
  if (isVisible()) dismiss(index);
}

void AlertView::drawRect(const DrawContext& c, const Rect& rect) const {
  // A 1-point separator across the box at the top of the first button, between the text and the
  // buttons.
  if (!buttons_.empty()) c.fillRect(Rect(0, buttons_.front()->frame().minY(), rect.size.width, 1), kLineColor);
}

}  // namespace ui
