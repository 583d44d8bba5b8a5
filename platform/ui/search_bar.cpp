/*
 * Builds the bar from a rounded text field and a Cancel button, both subviews, and passes the
 * field's delegate questions and events through the nested Relay to the bar's own weakly held
 * delegate. The field's EditingChanged action becomes searchBar_textDidChange and the button's
 * TouchUpInside becomes searchBarCancelButtonClicked. layoutSubviews derives both frames and the
 * button's alpha from showsCancel_, so showing the button unhides it before the layout, and hiding
 * it waits until that layout has run or finished animating.
 */
#include "platform/ui/search_bar.h"

#include "platform/ui/button.h"

namespace ui {
namespace {

constexpr Color kDefaultBar{110, 132, 162, 255};  // the navigation bar's
constexpr float kMargin = 6;     // around the field
constexpr float kFieldHeight = 31;
constexpr double kSlideSeconds = 0.3;

}  // namespace

// The field's delegate: turns its events into the bar's.
class SearchBar::Relay : public TextFieldDelegate {
 public:
  explicit Relay(SearchBar& bar) : bar_(bar) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar_.delegate();
    // With no delegate, or one that has gone, editing may begin; otherwise the delegate's answer
    // decides.
    return !d || d->searchBarShouldBeginEditing(bar_);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarTextDidBeginEditing(bar_);
  }
  bool textFieldShouldEndEditing(TextField&) override {
    auto d = bar_.delegate();
    return !d || d->searchBarShouldEndEditing(bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarTextDidEndEditing(bar_);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarSearchButtonClicked(bar_);
    return false;  // the focus stays; the screen resigns it when it wants to
  }

 private:
  SearchBar& bar_;
};

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame) { return std::make_shared<SearchBar>(frame); }

SearchBar::SearchBar(const Rect& frame) : View(frame) {
  // The relay exists before the field is made, so it can become the field's delegate at once.
  relay_ = std::make_shared<Relay>(*this);
  field_ = TextField::create(Rect());
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setBackgroundColor(Color{255, 255, 255, 255});
  field_->setFont(Font{"Helvetica", 14});
  field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setDelegate(relay_);
  field_->addTarget_action_forControlEvents(
      this,
      [this](Control&) {
        // Reads the field's text when the event fires, so the delegate gets the text as it now
        // stands.
        if (auto d = delegate()) d->searchBar_textDidChange(*this, field_->text());
      },
      ControlEvent::EditingChanged);
  cancel_ = Button::buttonWithType(ButtonType::RoundedRect);
  cancel_->setTitle_forState(kCancelTitle, ControlStates::Normal);
  cancel_->addTarget_action_forControlEvents(
      this,
      [this](Control&) {
        if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
      },
      ControlEvent::TouchUpInside);
  // Starts hidden to match showsCancel_ being false; layoutSubviews also gives it alpha 0.
  cancel_->setHidden(true);
  addSubview(field_);
  addSubview(cancel_);
  // The field was made with an empty frame; this places both parts for the constructor's frame.
  layoutSubviews();
}

const std::string& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

Rect SearchBar::fieldFrame() const {
  const Rect b = bounds();
  // A 320-point bar without Cancel gives a field 320 - 12 = 308 wide; with Cancel, 308 - 66 = 242.
  // The width stops at 0 on narrow bars, and a 44-point bar puts the field at y 6.5.
  float width = b.size.width - 2 * kMargin - (showsCancel_ ? kCancelWidth + kMargin : 0);
  return Rect(kMargin, (b.size.height - kFieldHeight) / 2, std::max(0.0f, width), kFieldHeight);
}

void SearchBar::layoutSubviews() {
  const Rect b = bounds();
  field_->setFrame(fieldFrame());
  // The button is always placed at the right, 30 points high and centred, whether or not it shows.
  cancel_->setFrame(Rect(b.size.width - kMargin - kCancelWidth, (b.size.height - 30) / 2, kCancelWidth, 30));
  // Alpha, not the hidden flag, is what the slide can fade.
  cancel_->setAlpha(showsCancel_ ? 1 : 0);
}

void SearchBar::setShowsCancelButton_animated(bool shows, bool animated) {
  // An unchanged value returns before any layout or completion runs.
  if (shows == showsCancel_) return;
  showsCancel_ = shows;
  // Unhidden before the layout, so a fade-in can be seen.
  if (shows) cancel_->setHidden(false);
  auto change = [this] { layoutSubviews(); };
  if (!animated) {
    performWithoutAnimation(change);
    cancel_->setHidden(!showsCancel_);
    return;
  }
  // The slide ends after the screen may have let the bar go: the end holds it weakly.
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(kSlideSeconds, change, [weak](bool) {
    // Reads showsCancel_ when the slide ends, so a button shown again during a hiding slide stays
    // visible.
    if (auto bar = std::static_pointer_cast<SearchBar>(weak.lock())) bar->cancel_->setHidden(!bar->showsCancel_);
  });
}

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool SearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

void SearchBar::drawRect(const DrawContext& c, const Rect& rect) const {
  c.fillRect(rect, tint_ ? *tint_ : kDefaultBar);
  // A lighter upper half and a dark bottom line, like the other bars.
  c.fillRect(Rect(rect.minX(), rect.minY(), rect.size.width, rect.size.height / 2), Color{255, 255, 255, 28});
  c.fillRect(Rect(rect.minX(), rect.maxY() - 1, rect.size.width, 1), Color{0, 0, 0, 160});
}

}  // namespace ui
