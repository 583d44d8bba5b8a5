/*
 * Implements a button whose title, title colour, image and background image are kept per control
 * state and picked by a fallback lookup. Each setter for those values, and each change to the
 * enabled, highlighted or selected flag, calls refresh. refresh copies the values for the current
 * state into the title label and image view and lays them out again. setAction wraps one
 * replaceable callback in a single TouchUpInside target, and drawRect paints the background image,
 * highlight fill, rounded border and touch glow.
 */
#include "platform/ui/button.h"

#include <algorithm>

namespace ui {

namespace {
constexpr Color kRoundedTitle{50, 79, 133, 255};
constexpr Color kRoundedBorder{140, 140, 140, 255};
}  // namespace

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect(), type); }

// A Custom button with a black normal title and a faint dark fill while highlighted.
std::shared_ptr<Button> Button::create(const Rect& frame, const std::string& title) {
  auto button = std::make_shared<Button>(frame, ButtonType::Custom);
  button->setTitleColor_forState(Color{0, 0, 0, 255}, ControlStates::Normal);
  button->setHighlightedBackgroundColor(Color{0, 0, 0, 40});
  button->setTitle(title);
  return button;
}

Button::Button(const Rect& frame, ButtonType type)
    : Control(frame), type_(type), titleLabel_(Label::create(Rect())), imageView_(ImageView::create(Rect())) {
  titleLabel_->setFont(Font::boldSystemFontOfSize(15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
  // Custom buttons default to a white title; the other types get a blue-grey title, white while
  // highlighted, on a white box that turns blue while highlighted.
  titleColors_[ControlStates::Normal] = type == ButtonType::Custom ? Color{255, 255, 255, 255} : kRoundedTitle;
  if (type != ButtonType::Custom) {
    titleColors_[ControlStates::Highlighted] = Color{255, 255, 255, 255};
    setBackgroundColor(Color{255, 255, 255, 255});
    setHighlightedBackgroundColor(Color{22, 108, 232, 255});
  }
  View::addSubview(imageView_);
  View::addSubview(titleLabel_);
  // These four small types always get a 22 x 22 frame, whatever frame was passed in.
  if (type == ButtonType::InfoLight || type == ButtonType::InfoDark || type == ButtonType::DetailDisclosure ||
      type == ButtonType::ContactAdd)
    setFrame(Rect(0, 0, 22, 22));
  // Fills the label from the maps so that a new button shows its normal title and colour at once.
  refresh();
}

template <class T>
T Button::lookup(const std::map<ControlState, T>& values, ControlState state, T fallback) {
  // Tries the exact state, then the state's highlighted, disabled and selected bits each taken
  // alone, then Normal, and answers the fallback when none of them is set.
  for (ControlState s : {state, state & ControlStates::Highlighted, state & ControlStates::Disabled,
                         state & ControlStates::Selected, ControlStates::Normal}) {
    auto it = values.find(s);
    if (it != values.end()) return it->second;
  }
  return fallback;
}

void Button::setTitle_forState(const std::string& title, ControlState state) {
  titles_[state] = title;
  refresh();
}
std::string Button::titleForState(ControlState state) const { return lookup(titles_, state, std::string()); }
void Button::setTitleColor_forState(Color color, ControlState state) {
  titleColors_[state] = color;
  refresh();
}
Color Button::titleColorForState(ControlState state) const {
  return lookup(titleColors_, state, Color{255, 255, 255, 255});
}
void Button::setImage_forState(std::shared_ptr<Image> image, ControlState state) {
  images_[state] = std::move(image);
  refresh();
}
std::shared_ptr<Image> Button::imageForState(ControlState state) const {
  return lookup(images_, state, std::shared_ptr<Image>());
}
void Button::setBackgroundImage_forState(std::shared_ptr<Image> image, ControlState state) {
  backgrounds_[state] = std::move(image);
  refresh();
}
std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
  return lookup(backgrounds_, state, std::shared_ptr<Image>());
}

void Button::setAction(std::function<void()> action) {
  action_ = std::move(action);
  // Only the first call registers the target; later calls just swap action_, so one tap runs the
  // action once.
  if (!actionRegistered_) {
    actionRegistered_ = true;
    addTarget_action_forControlEvents(this, [this](Control&) {
      if (action_) {
        auto run = action_;  // the action may replace itself or remove the button
        run();
      }
    }, ControlEvent::TouchUpInside);
  }
}

void Button::setEnabled(bool e) {
  Control::setEnabled(e);
  refresh();
}
void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}
void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}

void Button::refresh() {
  ControlState s = state();
  titleLabel_->setText(titleForState(s));
  titleLabel_->setTextColor(titleColorForState(s));
  auto image = imageForState(s);
  imageView_->setImage(image);
  // The image is greyed while highlighted or disabled only if the matching adjust flag is on and
  // no image was set for that exact state.
  bool dim = (isHighlighted() && adjustsImage_ && !images_.count(ControlStates::Highlighted)) ||
             (!isEnabled() && adjustsImageDisabled_ && !images_.count(ControlStates::Disabled));
  imageView_->setTint(dim ? Color{160, 160, 160, 255} : Color{255, 255, 255, 255});
  // The title or image size may have changed, so the subviews are placed again.
  layoutSubviews();
}

Size Button::sizeThatFits(Size) const {
  Size t = titleLabel_->sizeThatFits(Size());
  Size i = imageView_->image() ? imageView_->image()->size() : Size();
  Size b = currentBackgroundImage() ? currentBackgroundImage()->size() : Size();
  // The title and image sit side by side; the background image only sets a minimum width and
  // height.
  return Size(std::max(t.width + i.width, b.width), std::max({t.height, i.height, b.height}));
}

void Button::layoutSubviews() {
  Rect b = bounds();
  Size t = titleLabel_->text().empty() ? Size() : titleLabel_->sizeThatFits(Size());
  // The title is narrowed to the width left beside the image, never below zero: bounds 100 wide,
  // an image 30 wide and a title that wants 90 give a title 70 wide.
  t.width = std::min(t.width, std::max(0.0f, b.size.width - (imageView_->image() ? imageView_->image()->size().width : 0)));
  Size i = imageView_->image() ? imageView_->image()->size() : Size();
  float contentW = t.width + i.width;
  // Centred by default: with bounds 100 wide and content 70 wide the content starts at x 15; Left
  // and Right pin it to an edge.
  float x = b.minX() + (b.size.width - contentW) / 2;
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) x = b.minX();
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right) x = b.maxX() - contentW;
  auto yFor = [&](float h) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top: return b.minY();
      case ContentVerticalAlignment::Bottom: return b.maxY() - h;
      default: return b.minY() + (b.size.height - h) / 2;
    }
  };
  // Fill stretches the title across the full width only when there is no image; with an image,
  // Fill keeps the centred x computed above.
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill && !imageView_->image()) {
    titleLabel_->setFrame(Rect(b.minX(), yFor(t.height), b.size.width, t.height));
  } else {
    imageView_->setFrame(Rect(x, yFor(i.height), i.width, i.height));
    titleLabel_->setFrame(Rect(x + i.width, yFor(t.height), t.width, t.height));
  }
}

void Button::drawRect(const DrawContext& c, const Rect& rect) const {
  if (auto bg = currentBackgroundImage()) {
    // Uses the same dimming rule as refresh: the background image dims only when no background
    // image was set for the highlighted state.
    bool dim = isHighlighted() && adjustsImage_ && !backgrounds_.count(ControlStates::Highlighted);
    c.drawImage(*bg, rect, dim ? Color{160, 160, 160, 255} : Color{255, 255, 255, 255});
  }
  // A highlight colour with alpha 0 means no fill.
  if (isHighlighted() && highlightedBackground_.a != 0) c.fillRect(rect, highlightedBackground_);
  if (type_ == ButtonType::RoundedRect) c.strokeRect(rect, kRoundedBorder);
  if (isHighlighted() && showsTouch_) {
    // The touch glow is a centred square whose side is half the shorter side of the button, e.g.
    // 40 points for an 80 x 160 button.
    float r = std::min(rect.size.width, rect.size.height) / 2;
    c.fillRect(Rect(rect.midX() - r / 2, rect.midY() - r / 2, r, r), Color{255, 255, 255, 110});
  }
}

}  // namespace ui
