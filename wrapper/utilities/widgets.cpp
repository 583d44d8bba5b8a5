/*
 * Builds the service's buttons, segmented control and slide animation on the platform's UI
 * controls. Each factory makes the control with make_shared, sets its look, then registers
 * closures that call back into the control on its touch or value events. These closures capture a
 * raw pointer rather than the shared_ptr, so the control holds no strong reference to itself
 * through its own handlers. Button actions all end in performButtonAction, which opens the URL or
 * sends the selector to the weakly held target. FlatButton's initFlat stores the two background
 * colours its handlers switch between, and RoundedRectImageTextButton reuses it while overriding
 * those handlers to toggle its selected state and redraw instead.
 */
#include "wrapper/utilities/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/device/profile.h"
#include "platform/device/url_opener.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/utilities/plain_helpers.h"

namespace utilities {

using ui::Color;
using ui::Control;
using ui::ControlState;
using ui::Point;
using ui::Rect;
using ui::Size;
namespace ControlEvent = ui::ControlEvent;
namespace ControlStates = ui::ControlStates;

// Byte 0 is red and byte 3 alpha, so 0x80FF0000 gives red 0, green 0, blue 255 and alpha 128.
Color colorWithPackedWord(uint32_t word) {
  return Color{uint8_t(word & 0xFF), uint8_t((word >> 8) & 0xFF), uint8_t((word >> 16) & 0xFF),
               uint8_t((word >> 24) & 0xFF)};
}

std::shared_ptr<ui::Image> widgetImageNamed(const std::string& name, bool asFilePath) {
  // An empty name returns null at once, without trying any lookup.
  if (name.empty()) return nullptr;
  if (auto image = lumo::LumoImage::imageNamed(name)) return image;
  // When the bundle gives a path but the image fails to load from it, the search goes on to the
  // file-path step instead of returning null.
  if (auto path = OV_utilResolvePathIfExists(name, kOVPathBundle)) {
    if (auto image = ui::Image::imageWithContentsOfFile(*path)) return image;
  }
  if (asFilePath) {
    // The error_code overload keeps a failing status check from throwing; an error reads as not a
    // regular file, and the result is null.
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) return ui::Image::imageWithContentsOfFile(name);
  }
  return nullptr;
}

namespace {

// Sends the selector to the target while it lives.
void sendToTarget(const ActionTarget& target, const ActionSelector& selector, Control& sender) {
  // An empty selector sends nothing even to a live target; lock gives null once the target's last
  // shared_ptr is gone, so an expired target is skipped silently.
  if (!selector) return;
  if (auto receiver = target.lock()) selector(receiver.get(), sender);
}

// The action shared by the buttons: the URL first, then the target and its selector.
void performButtonAction(const std::optional<std::string>& url, const ActionTarget& target,
                         const ActionSelector& selector, Control& sender) {
  // A URL that is set but empty counts as no URL, so the target still gets the action; a non-empty
  // URL wins and the selector is then never sent.
  if (url && !url->empty()) {
    device::openURL(*url);
    return;
  }
  sendToTarget(target, selector, sender);
}

}  // namespace

// ---------------------------------------------------------------- ImageButton

ImageButton::ImageButton(const Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {}

std::shared_ptr<ImageButton> ImageButton::create(const std::string& title, const std::optional<std::string>& url,
                                                 ActionTarget target, ActionSelector selector, const Rect& frame,
                                                 Size stretchableSize, const std::optional<ui::Font>& font,
                                                 uint32_t color, const std::optional<std::string>& imageNormal,
                                                 const std::optional<std::string>& imagePressed,
                                                 const std::optional<std::string>& imageDisabled, bool enabled) {
  auto button = std::make_shared<ImageButton>(frame);
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
  button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  button->setTitle_forState(title, ControlStates::Normal);
  if (font) button->titleLabel()->setFont(*font);
  button->setTextColor(color);
  // The pictures must be set before the frame check below, which reads the normal state's
  // background image to fill a zero dimension.
  button->setNormalImage_stretchableSize(imageNormal, stretchableSize);
  button->setPressedImage_stretchableSize(imagePressed, stretchableSize);
  button->setDisabledImage_stretchableSize(imageDisabled, stretchableSize);
  button->target_ = std::move(target);
  button->selector_ = std::move(selector);
  ImageButton* self = button.get();
  // Only touch-up-inside is registered, so a release outside the button sends nothing.
  button->addTarget_action_forControlEvents(self, [self](Control& sender) { self->onReleased(sender); },
                                            ControlEvent::TouchUpInside);
  button->setEnabled(enabled);
  button->setUrl(url);
  button->setBackgroundColor(ui::kClearColor);
  // A zero dimension takes the normal picture's.
  Rect f = button->frame();
  // Example: a 0x44 frame with a 120x40 normal picture becomes 120x44. Without a normal picture
  // the frame is set back unchanged and keeps its zero dimension.
  if (f.size.width == 0 || f.size.height == 0) {
    if (auto image = button->backgroundImageForState(ControlStates::Normal)) {
      Size s = image->size();
      if (f.size.width == 0) f.size.width = s.width;
      if (f.size.height == 0) f.size.height = s.height;
    }
    button->setFrame(f);
  }
  return button;
}

void ImageButton::setTextColor(uint32_t color) { setTitleColor_forState(colorWithPackedWord(color), ControlStates::Normal); }

void ImageButton::setNormalImage_stretchableSize(const std::optional<std::string>& name, Size size) {
  setImage_state_stretchableSize(name, ControlStates::Normal, size);
}
void ImageButton::setPressedImage_stretchableSize(const std::optional<std::string>& name, Size size) {
  setImage_state_stretchableSize(name, ControlStates::Highlighted, size);
}
void ImageButton::setDisabledImage_stretchableSize(const std::optional<std::string>& name, Size size) {
  setImage_state_stretchableSize(name, ControlStates::Disabled, size);
}

void ImageButton::setImage_state_stretchableSize(const std::optional<std::string>& name, ControlState state,
                                                 Size size) {
  if (!name) return;
  // asFilePath is true here, so a plain file path is accepted as the last resort, unlike the
  // rounded button's picture.
  auto image = widgetImageNamed(*name, /*asFilePath=*/true);
  if (!image) return;  // the state keeps its picture
  // Only the exact pair (-1, -1) skips stretching; any other pair, including (0, 0), becomes whole
  // caps, so (12.7, 8.2) gives caps 12 and 8.
  if (!(size.width == -1 && size.height == -1))
    image = image->stretchableImageWithLeftCapWidth_topCapHeight(int(size.width), int(size.height));
  setBackgroundImage_forState(image, state);
}

void ImageButton::onReleased(Control& sender) { performButtonAction(url_, target_, selector_, sender); }

// ---------------------------------------------------------------- FlatButton

FlatButton::FlatButton(const Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) {}

std::shared_ptr<FlatButton> FlatButton::create(const Rect& frame, const std::optional<std::string>& url,
                                               ActionTarget target, ActionSelector selector, uint32_t normal,
                                               uint32_t selected) {
  auto button = std::make_shared<FlatButton>(frame);
  button->initFlat(url, std::move(target), std::move(selector), normal, selected);
  return button;
}

std::shared_ptr<FlatButton> FlatButton::create(const Rect& frame, const std::optional<std::string>& url,
                                               ActionTarget target, ActionSelector selector,
                                               const std::optional<ui::Font>& font, const std::string& title,
                                               uint32_t titleColor, uint32_t normal, uint32_t selected) {
  // The plain flat button is built first, so handlers and colours are in place before the title is
  // added.
  auto button = create(frame, url, std::move(target), std::move(selector), normal, selected);
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
  button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  if (font) button->titleLabel()->setFont(*font);
  button->setTitle_forState(title, ControlStates::Normal);
  // Only the normal state's title colour is set here.
  button->setTitleColor_forState(colorWithPackedWord(titleColor), ControlStates::Normal);
  return button;
}

void FlatButton::initFlat(const std::optional<std::string>& url, ActionTarget target, ActionSelector selector,
                          uint32_t normal, uint32_t selected) {
  touchTarget_ = std::move(target);
  touchSelector_ = std::move(selector);
  // The handlers are virtual: the rounded button's own ones take these events.
  addTarget_action_forControlEvents(this, [this](Control& s) { onPressed(s); }, ControlEvent::TouchDown);
  addTarget_action_forControlEvents(this, [this](Control& s) { onReleased(s); }, ControlEvent::TouchUpInside);
  addTarget_action_forControlEvents(this, [this](Control& s) { onReleasedOutside(s); }, ControlEvent::TouchUpOutside);
  setUrl(url);
  setNormalBackgroundColor(colorWithPackedWord(normal));
  setSelectedBackgroundColor(colorWithPackedWord(selected));
  // This must follow the two setters above, since it reads the stored normal colour; afterwards
  // the handlers switch the background between the two stored colours.
  setBackgroundColor(normalBackgroundColor_);
}

void FlatButton::setNormalBackgroundColor(Color c) {
  normalBackgroundColor_ = c;
  // The redraw request matters to the rounded subclass, whose drawRect reads these colours; the
  // plain flat button's current background stays as it is until the next touch handler sets it.
  setNeedsDisplay();
}

void FlatButton::setSelectedBackgroundColor(Color c) {
  selectedBackgroundColor_ = c;
  setNeedsDisplay();
}

void FlatButton::onPressed(Control&) { setBackgroundColor(selectedBackgroundColor_); }

void FlatButton::onReleased(Control&) {
  // The colour is restored before the action, so a URL opening or a selector that inspects the
  // button finds it in its normal colour.
  setBackgroundColor(normalBackgroundColor_);
  performAction();
}

// A release outside only restores the colour; no action is sent.
void FlatButton::onReleasedOutside(Control&) { setBackgroundColor(normalBackgroundColor_); }

// The button itself is passed as the sender to the selector.
void FlatButton::performAction() { performButtonAction(url_, touchTarget_, touchSelector_, *this); }

// ---------------------------------------------------------------- RoundedRectImageTextButton

RoundedRectImageTextButton::RoundedRectImageTextButton(const Rect& frame) : FlatButton(frame) {}

// Detaches both subviews from this button on destruction; either may be null when create made
// none.
RoundedRectImageTextButton::~RoundedRectImageTextButton() {
  if (image_) image_->removeFromSuperview();
  if (caption_) caption_->removeFromSuperview();
}

// Uses only the bounds' size, so the centre is in the button's own coordinate space; bounds of
// 200x50 give the centre (100, 25).
void RoundedRectImageTextButton::centreInButton(ui::View& view) const {
  Rect b = bounds();
  view.setCenter(Point(b.size.width / 2, b.size.height / 2));
}

std::shared_ptr<RoundedRectImageTextButton> RoundedRectImageTextButton::create(
    const Rect& frame, const std::optional<std::string>& url, ActionTarget target, ActionSelector selector,
    float radius, const std::optional<std::string>& image, const Rect& imageFrame,
    const std::optional<ui::Font>& font, const std::optional<std::string>& caption, const Rect& captionFrame,
    uint32_t captionColor, uint32_t borderColor, uint32_t normal, uint32_t selected) {
  auto button = std::make_shared<RoundedRectImageTextButton>(frame);
  button->initFlat(url, std::move(target), std::move(selector), normal, selected);
  // The shape is drawn rounded: no square fill behind its corners.
  button->setBackgroundColor(ui::kClearColor);
  // The radius is stored as given; drawRoundedShape reduces it on the first draw if it is too
  // large.
  button->radius_ = radius;
  button->setBorderColor(colorWithPackedWord(borderColor));

  if (image) {
    // asFilePath is false, so only the service lookup and the bundle are tried; when neither finds
    // the name, no image view is made and the image accessors do nothing.
    if (auto picture = widgetImageNamed(*image, /*asFilePath=*/false)) {
      auto view = ui::ImageView::create(picture);
      button->centreInButton(*view);
      Rect f = view->frame();
      // The centred origin is replaced per axis: in a 200x50 button a 20x20 picture centres at
      // origin (90, 15), and an imageFrame origin of (8, -1) gives (8, 15).
      if (imageFrame.origin.x != -1) f.origin.x = imageFrame.origin.x;
      if (imageFrame.origin.y != -1) f.origin.y = imageFrame.origin.y;
      view->setFrame(f);
      button->image_ = view;
      button->addSubview(view);
    }
  }

  if (caption && !caption->empty()) {
    auto label = ui::Label::create(captionFrame, *caption);
    if (font) label->setFont(*font);
    label->setBackgroundColor(ui::kClearColor);
    label->setTextColor(colorWithPackedWord(captionColor));
    button->centreInButton(*label);
    Rect f = label->frame();
    if (captionFrame.origin.x != -1) f.origin.x = captionFrame.origin.x;
    if (captionFrame.origin.y != -1) f.origin.y = captionFrame.origin.y;
    label->setFrame(f);
    button->caption_ = label;
    // Runs after the explicit x and y are applied: it fills a zero width or height of captionFrame
    // from the measured text and re-centres only the axes still centred, so an explicit x or y
    // survives.
    button->calculateCaptionRect_font(*caption, label->font());
    button->addSubview(label);
  }
  return button;
}

// A zero width is replaced by the text's measured width and a zero height by the font's line
// height. Afterwards an axis whose centre sat on the button's centre is centred again, and other
// axes keep the old origin. Example: button 200x50, label 0x0 at (100, 25), text 80 wide, line
// height 20: size 80x20, both axes centred, origin (60, 15).
void RoundedRectImageTextButton::calculateCaptionRect_font(const std::string& text, const ui::Font& font) {
  if (!caption_) return;
  Size measured(ui::textWidth(text, font), font.lineHeight());
  Rect old = caption_->frame();
  Size size(old.size.width != 0 ? old.size.width : measured.width,
            old.size.height != 0 ? old.size.height : measured.height);
  Rect b = bounds();
  Point c = caption_->center();
  // An exact comparison, so a centre off by any fraction counts as placed and keeps its origin.
  bool centredX = c.x == b.size.width / 2, centredY = c.y == b.size.height / 2;
  // The new size must be in place before centreInButton, which centres the view's current frame.
  caption_->setFrame(Rect(old.origin, size));
  centreInButton(*caption_);
  Rect centred = caption_->frame();
  Point origin(centredX ? centred.origin.x : old.origin.x, centredY ? centred.origin.y : old.origin.y);
  caption_->setFrame(Rect(origin, size));
}

void RoundedRectImageTextButton::setCaption(const std::string& caption) {
  if (!caption_) return;
  caption_->setText(caption);
  // With a zero size the centre equals the kept origin, which is normally not the button's centre,
  // so the next call keeps the top-left corner and only fills in the measured size.
  caption_->setFrame(Rect(caption_->frame().origin, Size()));
  calculateCaptionRect_font(caption, caption_->font());
}

std::optional<std::string> RoundedRectImageTextButton::getCaption() const {
  // nullopt tells a button without a label apart from one whose caption text is empty.
  if (!caption_) return std::nullopt;
  return caption_->text();
}

// Null both when no image view was made and when the view holds no image.
std::shared_ptr<ui::Image> RoundedRectImageTextButton::getImage() const { return image_ ? image_->image() : nullptr; }

void RoundedRectImageTextButton::setImage(std::shared_ptr<ui::Image> image) {
  // Without an image view the picture is dropped; no view is made here.
  if (image_) image_->setImage(std::move(image));
}

// Without an image view the result is an empty Rect.
Rect RoundedRectImageTextButton::getImageFrame() const { return image_ ? image_->frame() : Rect(); }

void RoundedRectImageTextButton::setImageFrame(const Rect& frame) {
  if (image_) image_->setFrame(frame);
}

Rect RoundedRectImageTextButton::getCaptionFrame() const { return caption_ ? caption_->frame() : Rect(); }

void RoundedRectImageTextButton::setCaptionFrame(const Rect& frame) {
  if (caption_) caption_->setFrame(frame);
}

std::optional<Color> RoundedRectImageTextButton::getCaptionColor() const {
  if (!caption_) return std::nullopt;
  return caption_->textColor();
}

void RoundedRectImageTextButton::setCaptionColor(Color color) {
  if (caption_) caption_->setTextColor(color);
}

// Unlike the flat button, these handlers leave the background clear and flip the selected state;
// drawRect picks the fill by isSelected, so setNeedsDisplay is what shows the change.
void RoundedRectImageTextButton::onPressed(Control&) {
  setSelected(true);
  setNeedsDisplay();
}

void RoundedRectImageTextButton::onReleased(Control&) {
  setSelected(false);
  setNeedsDisplay();
  // Selection is cleared and a redraw requested before the action, as in the flat button.
  performAction();
}

void RoundedRectImageTextButton::onReleasedOutside(Control&) {
  setSelected(false);
  setNeedsDisplay();
}

void drawRoundedShape(const ui::DrawContext& context, const Rect& bounds, float& radius, Color border, Color fill) {
  // Width is checked before height: bounds of 40x20 with radius 30 give 20, then 10, and the
  // reduced value is written back through the reference.
  if (radius > bounds.size.width / 2) radius = bounds.size.width / 2;
  if (radius > bounds.size.height / 2) radius = bounds.size.height / 2;
  // The fill comes first so the one-point border is stroked on top of it.
  context.fillRoundedRect(bounds, radius, fill);
  context.strokeRoundedRect(bounds, radius, border, 1);
}

void RoundedRectImageTextButton::drawRect(const ui::DrawContext& context, const Rect&) const {
  // radius_ is mutable so this const draw can store the reduced radius; a later setRadius with a
  // larger value is reduced again on the next draw.
  drawRoundedShape(context, bounds(), radius_, borderColor_,
                   isSelected() ? selectedBackgroundColor() : normalBackgroundColor());
}

// ---------------------------------------------------------------- CustomSegmentedControl

int compareSystemVersions(const std::string& a, const std::string& b) {
  // Compares one dot-separated part of each text at a time; a text that runs out reads as 0 for
  // the remaining parts, so "5" equals "5.0.0". Non-digits inside a part are skipped. Example:
  // "4.3" against "5.0" stops at the first parts, 4 and 5, and gives -1; "10" against "5.0" gives
  // 1.
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    auto part = [](const std::string& s, size_t& k) {
      unsigned long value = 0;
      while (k < s.size() && s[k] != '.') {
        // Each part's value is clamped at 1000000000 as its digits accumulate.
        if (s[k] >= '0' && s[k] <= '9') value = std::min(value * 10 + unsigned(s[k] - '0'), 1000000000ul);
        ++k;
      }
      // Steps over the dot so the next call starts on the following part; a trailing dot just ends
      // that text.
      if (k < s.size()) ++k;  // the dot
      return value;
    };
    unsigned long x = part(a, i), y = part(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

namespace {
// Reads the device profile anew on each call, both at creation and on each selection.
bool beforeSystem5() { return compareSystemVersions(device::DeviceProfile::current().systemVersion, "5.0") < 0; }
}  // namespace

CustomSegmentedControl::CustomSegmentedControl(const std::vector<std::string>& items) : ui::SegmentedControl(items) {}

std::shared_ptr<CustomSegmentedControl> CustomSegmentedControl::create(const Rect& frame, ActionTarget target,
                                                                       ActionSelector selector, const ui::Font& font,
                                                                       uint32_t fontColor, uint32_t normal,
                                                                       uint32_t selected,
                                                                       const std::vector<std::string>& items) {
  auto control = std::make_shared<CustomSegmentedControl>(items);
  control->target_ = std::move(target);
  control->selector_ = std::move(selector);
  CustomSegmentedControl* self = control.get();
  // The raw pointer again keeps the control from holding a strong reference to itself through its
  // own handler.
  control->addTarget_action_forControlEvents(self, [self](Control& sender) { self->onItemSelected(sender); },
                                             ControlEvent::ValueChanged);
  control->setFrame(frame);
  control->setBackgroundColor(ui::kClearColor);
  control->setSegmentedControlStyle(beforeSystem5() ? ui::SegmentedControlStyle::Bar
                                                    : ui::SegmentedControlStyle::Bezeled);
  control->font_ = font;
  control->fontColor_ = colorWithPackedWord(fontColor);
  control->normalBackgroundColor_ = colorWithPackedWord(normal);
  control->selectedBackgroundColor_ = colorWithPackedWord(selected);
  for (int i = 0; i < control->numberOfSegments(); ++i)
    if (auto segment = control->segmentViewAtIndex(i)) segment->setTintColor(control->normalBackgroundColor_);
  // The titles in the owner's font (the owner sizes the control by it; their colour stays the
  // control's own until changeFont), and the selected segment in the selected tint on every
  // system, so that the choice shows on the dark bars.
  control->setTitleFont(font);
  control->setSelectedTintColor(control->selectedBackgroundColor_);
  return control;
}

void CustomSegmentedControl::onItemSelected(Control&) {
  // Before system 5.0 the tints are repainted by hand on every value change, before the target
  // hears of it; from 5.0 the selected tint set at creation is used instead.
  if (beforeSystem5()) changeBackgroundColor();
  sendToTarget(target_, selector_, *this);
}

void CustomSegmentedControl::changeBackgroundColor() {
  // Segment views are held in reverse order: the view of segment i is subview count - 1 - i.
  const auto& views = subviews();
  for (const auto& view : views)
    if (auto segment = std::dynamic_pointer_cast<ui::SegmentView>(view)) segment->setTintColor(normalBackgroundColor_);
  int index = selectedSegmentIndex();
  int count = int(views.size());
  // No selection (index -1) or an index past the subview count leaves every segment in the normal
  // tint.
  if (index < 0 || index >= count) return;
  // Example with three subviews: segment 0 is views[2] and segment 2 is views[0]. The count
  // includes every subview, so the mapping holds only while the subviews are all segment views.
  if (auto segment = std::dynamic_pointer_cast<ui::SegmentView>(views[size_t(count - 1 - index)]))
    segment->setTintColor(selectedBackgroundColor_);
}

void CustomSegmentedControl::changeFont() {
  // The platform's segments draw their own titles; labels found inside them get the same.
  for (const auto& view : subviews()) {
    if (auto segment = std::dynamic_pointer_cast<ui::SegmentView>(view)) {
      segment->setFont(font_);
      segment->setTextColor(fontColor_);
    }
    // Labels are searched one level below every subview, segment or not, and each is resized to
    // its text with sizeToFit after its font changes.
    for (const auto& sub : view->subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
        label->setFont(font_);
        label->setTextColor(fontColor_);
        label->sizeToFit();
      }
    }
  }
}

// ---------------------------------------------------------------- slide animation

void slideStart_end_duration_target_startSelector_endSelector(ui::View& view, const Rect& start, const Rect& end,
                                                              double duration, ActionTarget delegate,
                                                              AnimationStartSelector startSelector,
                                                              AnimationStopSelector endSelector) {
  // The start frame is set before beginAnimations, so only the change made inside the block, to
  // end, is animated.
  view.setFrame(start);
  ui::View::beginAnimations();
  ui::View::setAnimationDuration(duration);
  // A delegate already gone registers no callbacks; a live one is captured weakly, so it can still
  // vanish before the callbacks fire, and they then do nothing.
  if (!delegate.expired()) {
    if (startSelector)
      ui::View::setAnimationWillStart([delegate, startSelector](const std::string& id) {
        if (auto receiver = delegate.lock()) startSelector(receiver.get(), id);
      });
    if (endSelector)
      ui::View::setAnimationDidStop([delegate, endSelector](const std::string& id, bool finished) {
        if (auto receiver = delegate.lock()) endSelector(receiver.get(), id, finished);
      });
  }
  // This is the only frame change inside the block, and commitAnimations runs it over the given
  // duration.
  view.setFrame(end);
  ui::View::commitAnimations();
}

}  // namespace utilities
