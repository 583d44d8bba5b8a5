/*
 * Shows a modal sheet of stacked buttons under an optional wrapping title. create orders the
 * titles as the destructive one first, then the others, then cancel last, and records where the
 * destructive and cancel buttons sit. rebuild recreates every button from titles_ and places the
 * sheet at the bottom centre of the window, so any change to titles_ must be followed by it. A tap
 * reaches clickButtonAtIndex, which tells the delegate and then dismisses with that index. The
 * delegate is held weakly, and the sheet holds itself while it calls the delegate.
 */
#include "platform/ui/action_sheet.h"

#include "platform/ui/overlay.h"

namespace ui {

namespace {
constexpr float kPadding = 10;
constexpr float kButtonHeight = 44;
constexpr float kGap = 8;
}  // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 const std::string& cancelButtonTitle,
                                                 const std::string& destructiveButtonTitle,
                                                 const std::vector<std::string>& otherButtonTitles) {
  auto sheet = std::make_shared<ActionSheet>();
  sheet->title_ = title;
  sheet->delegate_ = std::move(delegate);
  if (!destructiveButtonTitle.empty()) {
    sheet->destructiveIndex_ = 0;
    sheet->titles_.push_back(destructiveButtonTitle);
  }
  for (const auto& t : otherButtonTitles) sheet->titles_.push_back(t);
  if (!cancelButtonTitle.empty()) {
    // Cancel goes last, so its index is the number of titles before it: a destructive button and
    // two others put cancel at 3.
    sheet->cancelIndex_ = int(sheet->titles_.size());
    sheet->titles_.push_back(cancelButtonTitle);
  }
  sheet->rebuild();
  return sheet;
}

ActionSheet::ActionSheet() : titleLabel_(Label::create(Rect())) {
  setBackgroundColor(Color{40, 44, 52, 235});
  titleLabel_->setTextColor(Color{220, 220, 220, 255});
  titleLabel_->setFont(Font::systemFontOfSize(13));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  // Zero lines with word wrapping lets the title take as many lines as it needs.
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  addSubview(titleLabel_);
}

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  return -1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < int(titles_.size()) ? titles_[index] : std::string();
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[index] : nullptr;
}

int ActionSheet::addButtonWithTitle(const std::string& title) {
  // New titles go just before cancel so that cancel stays last, and cancelIndex_ then moves up by
  // one. destructiveIndex_ is 0 or -1, never after the insertion point, so it needs no shift.
  int index = cancelIndex_ >= 0 ? cancelIndex_ : int(titles_.size());
  titles_.insert(titles_.begin() + index, title);
  if (cancelIndex_ >= 0) ++cancelIndex_;
  rebuild();
  return index;
}

void ActionSheet::rebuild() {
  // Every button is recreated, so no action keeps an index from an earlier set of titles.
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  const Size screen = Window::shared().size();
  // The content is at most 300 points wide (320 minus 10 of padding on each side); a narrower
  // screen shrinks it.
  const float width = std::min(screen.width, 320.0f) - 2 * kPadding;
  float y = kPadding;
  titleLabel_->setText(title_);
  if (!title_.empty()) {
    float h = titleLabel_->heightForWidth(width);
    titleLabel_->setFrame(Rect(kPadding, y, width, h));
    y += h + kGap;
  }
  // shared_from_this needs the sheet already held by a shared_ptr, which create provides. The
  // buttons capture the sheet weakly, so they do not keep it alive.
  std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(shared_from_this());
  for (int i = 0; i < int(titles_.size()); ++i) {
    // An extra gap sets the cancel button apart, except when it is the first button.
    if (i == cancelIndex_ && i > 0) y += kGap;
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setTitle(titles_[i]);
    if (i == destructiveIndex_) {
      button->setBackgroundColor(Color{200, 40, 40, 255});
      button->setTitleColor_forState(Color{255, 255, 255, 255}, ControlStates::Normal);
    } else if (i == cancelIndex_) {
      button->setBackgroundColor(Color{90, 94, 102, 255});
      button->setTitleColor_forState(Color{255, 255, 255, 255}, ControlStates::Normal);
    }
    button->setFrame(Rect(kPadding, y, width, kButtonHeight));
    button->setAction([weak, i] {
      if (auto self = weak.lock()) self->clickButtonAtIndex(i);
    });
    buttons_.push_back(button);
    addSubview(button);
    y += kButtonHeight + kGap;
  }
  // The loop added one gap too many, so it is taken back. With no title and two plain buttons, y
  // reaches 114, and the height is 114 - 8 + 10 = 116.
  float height = y - kGap + kPadding;
  setFrame(Rect((screen.width - (width + 2 * kPadding)) / 2, screen.height - height, width + 2 * kPadding, height));
}

void ActionSheet::showInView(View*) {
  // Showing a sheet that is already visible does nothing.
  if (isVisible()) return;
  installOverlay();
  // Rebuilding again fits the sheet to the window's current size.
  rebuild();
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate_.lock()) d->willPresentActionSheet(*this);
  Window::shared().presentModal(self);
  // It rises from the bottom edge.
  Rect end = frame();
  // The sheet jumps below the window's bottom without animation, then slides back to its laid-out
  // frame over 0.3 seconds.
  View::performWithoutAnimation(
      [&] { setFrame(Rect(end.minX(), Window::shared().size().height, end.size.width, end.size.height)); });
  View::animateWithDuration(0.3, [this, end] { setFrame(end); });
  if (auto d = delegate_.lock()) d->didPresentActionSheet(*this);
}

bool ActionSheet::isVisible() const { return Window::shared().isShowing(this); }

void ActionSheet::dismiss(int index) {
  // Keeps the sheet alive through the delegate calls and dismissModal.
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (d) d->actionSheet_willDismissWithButtonIndex(*this, index);
  Window::shared().dismissModal(this);
  if (d) d->actionSheet_didDismissWithButtonIndex(*this, index);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
  // Only a visible sheet is dismissed, and the delegate hears of no click.
  if (isVisible()) dismiss(index);
}

void ActionSheet::clickButtonAtIndex(int index) {
  if (index < 0 || index >= numberOfButtons()) return;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->actionSheet_clickedButtonAtIndex(*this, index);
  // The delegate may already have dismissed the sheet, so it is dismissed only while still
  // showing, and the dismissal calls come once.
  if (isVisible()) dismiss(index);
}

bool ActionSheet::cancelFromKeyboard() {
  // Returns true even when there is no cancel button to click.
  if (cancelIndex_ >= 0) clickButtonAtIndex(cancelIndex_);
  return true;
}

}  // namespace ui
