#include "platform/ui/alert_view.h"

#include <algorithm>

#include "platform/engine/renderer.h"
#include "platform/ui/overlay.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
constexpr float kWidth = 284;
constexpr float kPadding = 16;
constexpr float kButtonHeight = 40;
constexpr Color kBoxColor{238, 238, 240, 250};
constexpr Color kTextColor{20, 20, 20, 255};
constexpr Color kButtonText{0, 110, 230, 255};
}  // namespace

std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
  auto alert = std::make_shared<AlertView>();
  alert->title_ = title;
  alert->message_ = message;
  alert->delegate_ = std::move(delegate);
  std::vector<std::string> titles;
  if (!cancelButtonTitle.empty()) {
    alert->cancelIndex_ = 0;
    titles.push_back(cancelButtonTitle);
  }
  titles.insert(titles.end(), otherButtonTitles.begin(), otherButtonTitles.end());

  alert->titleLabel_ = Label::create(Rect(), title);
  alert->titleLabel_->setFont(kBoldSystemFont, 17);
  alert->messageLabel_ = Label::create(Rect(), message);
  alert->messageLabel_->setFont(kSystemFont, 15);
  for (auto* label : {alert->titleLabel_.get(), alert->messageLabel_.get()}) {
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(kTextColor);
  }
  alert->addSubview(alert->titleLabel_);
  alert->addSubview(alert->messageLabel_);
  std::weak_ptr<AlertView> weak = alert;
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = Button::create(Rect(), titles[i]);
    button->titleLabel()->setTextColor(kButtonText);
    button->titleLabel()->setFont(static_cast<int>(i) == alert->cancelIndex_ ? kBoldSystemFont : kSystemFont, 17);
    int index = static_cast<int>(i);
    button->setAction([weak, index] {
      if (auto self = weak.lock()) self->clickButtonAtIndex(index);
    });
    alert->buttons_.push_back(button);
    alert->addSubview(button);
  }
  alert->layout();
  return alert;
}

AlertView::AlertView() { setBackgroundColor(kBoxColor); }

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
    float h = label->text().empty() ? 0 : label->heightForWidth(inner);
    label->setFrame(Rect(kPadding, y, inner, h));
    if (h > 0) y += h + 8;
  }
  y += 8;
  // Two buttons stand side by side, any other number one above the other.
  bool sideBySide = buttons_.size() == 2;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (sideBySide) {
      buttons_[i]->setFrame(Rect(i * kWidth / 2, y, kWidth / 2, kButtonHeight));
    } else {
      buttons_[i]->setFrame(Rect(0, y, kWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  if (sideBySide) y += kButtonHeight;
  float height = std::min(y, window.height);
  setFrame(Rect((window.width - kWidth) / 2, (window.height - height) / 2, kWidth, height));
}

void AlertView::show() {
  installOverlay();
  layout();  // the window may have changed size since the alert was made
  Window::shared().presentModal(std::static_pointer_cast<AlertView>(shared_from_this()));
}

bool AlertView::isVisible() const { return Window::shared().isShowing(this); }

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated) { Window::shared().dismissModal(this); }

void AlertView::cancel() {
  auto keep = shared_from_this();
  Window::shared().dismissModal(this);
  if (auto delegate = delegate_.lock()) delegate->alertViewCancel(*this);
}

void AlertView::clickButtonAtIndex(int index) {
  if (index < 0 || index >= numberOfButtons()) return;
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->alertView_clickedButtonAtIndex(*this, index);
  Window::shared().dismissModal(this);
}

}  // namespace ui
