/*
 * Implements the adapter that relays the platform's text-field delegate calls to a screen's
 * receiver, and the rounded field itself. The field owns its adapter, installs it as its platform
 * delegate and keeps its four extra colours in it, so drawing reads them back through the adapter.
 * Editing start and end flip the field's selected state, which picks the fill in drawRect; the
 * clear button's visibility is kept in clearShown_ and reapplied after every layout.
 */
#include "wrapper/utilities/rounded_rect_text_field.h"

#include "wrapper/utilities/widgets.h"

namespace utilities {

using ui::Color;
using ui::Control;
using ui::Rect;
using ui::Size;

// ---------------------------------------------------------------- the adapter

std::shared_ptr<UITextFieldDelegateImpl> UITextFieldDelegateImpl::initWithReceiver(
    std::weak_ptr<RoundedRectTextFieldDelegate> receiver) {
  auto impl = std::make_shared<UITextFieldDelegateImpl>();
  impl->receiver_ = std::move(receiver);
  return impl;
}

namespace {

// The receiver and the field when both are there; the platform delegate is only ever installed on
// rounded fields, but a call for another field gets the defaults.
template <class F, class R>
R forward(const std::weak_ptr<RoundedRectTextFieldDelegate>& receiver, ui::TextField& textField, R fallback, F call) {
  // A field of another class, or a receiver already released, gets the fallback: yes for each
  // question, and no receiver call at all for the did-events.
  auto* field = dynamic_cast<RoundedRectTextField*>(&textField);
  auto r = receiver.lock();
  if (!field || !r) return fallback;
  return call(*r, *field);
}

}  // namespace

bool UITextFieldDelegateImpl::textFieldShouldBeginEditing(ui::TextField& f) {
  return forward(receiver_, f, true, [](auto& r, auto& field) { return r.roundedRectTextFieldShouldBeginEditing(field); });
}

void UITextFieldDelegateImpl::textFieldDidBeginEditing(ui::TextField& f) {
  // The field is marked selected and redrawn before the receiver hears of it, so the selected fill
  // shows even with no receiver.
  f.setSelected(true);
  f.setNeedsDisplay();
  // The void calls return a dummy 0 because forward must produce a value of the fallback's type.
  forward(receiver_, f, 0, [](auto& r, auto& field) {
    r.roundedRectTextFieldDidBeginEditing(field);
    return 0;
  });
}

bool UITextFieldDelegateImpl::textFieldShouldEndEditing(ui::TextField& f) {
  return forward(receiver_, f, true, [](auto& r, auto& field) { return r.roundedRectTextFieldShouldEndEditing(field); });
}

void UITextFieldDelegateImpl::textFieldDidEndEditing(ui::TextField& f) {
  f.setSelected(false);
  f.setNeedsDisplay();
  forward(receiver_, f, 0, [](auto& r, auto& field) {
    r.roundedRectTextFieldDidEndEditing(field);
    return 0;
  });
}

bool UITextFieldDelegateImpl::textField_shouldChangeCharactersInRange_replacementString(
    ui::TextField& f, ui::TextRange range, const std::string& replacement) {
  return forward(receiver_, f, true, [&](auto& r, auto& field) {
    return r.roundedRectTextField_shouldChangeCharactersInRange_replacementString(field, range, replacement);
  });
}

// Only the platform's own clear action asks this; the field's clear button goes to onClear, which
// does not.
bool UITextFieldDelegateImpl::textFieldShouldClear(ui::TextField& f) {
  return forward(receiver_, f, true, [](auto& r, auto& field) { return r.roundedRectTextFieldShouldClear(field); });
}

bool UITextFieldDelegateImpl::textFieldShouldReturn(ui::TextField& f) {
  return forward(receiver_, f, true, [](auto& r, auto& field) { return r.roundedRectTextFieldShouldReturn(field); });
}

// ---------------------------------------------------------------- the field

RoundedRectTextField::RoundedRectTextField(const Rect& frame)
    : ui::TextField(frame), delegateImpl_(UITextFieldDelegateImpl::initWithReceiver({})) {}

std::shared_ptr<RoundedRectTextField> RoundedRectTextField::create(const Rect& frame,
                                                                   std::weak_ptr<RoundedRectTextFieldDelegate> delegate,
                                                                   float radius, uint32_t textColor,
                                                                   uint32_t placeholderColor, uint32_t borderColor,
                                                                   uint32_t normal, uint32_t selected) {
  auto field = std::make_shared<RoundedRectTextField>(frame);
  field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  field->setBorderStyle(ui::TextBorderStyle::None);
  field->radius_ = radius;
  // A clear view at the left insets the text.
  auto inset = ui::View::create(Rect(0, 0, kTextInset, frame.size.height));
  inset->setBackgroundColor(ui::kClearColor);
  inset->setUserInteractionEnabled(false);
  field->setLeftView(inset);
  field->setLeftViewMode(ui::TextFieldViewMode::Always);
  // The clear button takes its picture's size.
  auto clear = ImageButton::create("", std::nullopt, std::weak_ptr<RoundedRectTextField>(field),
                                   selectorOf(&RoundedRectTextField::onClear), Rect(), Size(-1, -1), std::nullopt,
                                   0xFF000000u, kClearButtonImage, std::nullopt, std::nullopt, true);
  // The button becomes the right view, which clearButton() recovers by a dynamic cast; it stays
  // hidden until there is text.
  field->setRightView(clear);
  field->setRightViewMode(ui::TextFieldViewMode::Always);
  field->showClearButton(false);
  // Replaces the receiver-less adapter made by the constructor; the colour setters below write
  // into the adapter, so they must come after this line or their values would be lost with the old
  // one.
  field->delegateImpl_ = UITextFieldDelegateImpl::initWithReceiver(std::move(delegate));
  RoundedRectTextField* self = field.get();
  // Each editing change calls onTextChanged through a plain pointer to the field itself, keeping
  // the button in step with typed text.
  field->addTarget_action_forControlEvents(self, [self](Control& sender) { self->onTextChanged(sender); },
                                           ui::ControlEvent::EditingChanged);
  field->setTextColor(colorWithPackedWord(textColor));
  field->setPlaceholderColor(colorWithPackedWord(placeholderColor));
  field->setBorderColor(colorWithPackedWord(borderColor));
  field->setNormalBackgroundColor(colorWithPackedWord(normal));
  field->setSelectedBackgroundColor(colorWithPackedWord(selected));
  field->setBackgroundColor(ui::kClearColor);
  field->setDelegate(field->delegateImpl_);
  return field;
}

std::shared_ptr<ImageButton> RoundedRectTextField::clearButton() const {
  return std::dynamic_pointer_cast<ImageButton>(rightView());
}

void RoundedRectTextField::showClearButton(bool shown) {
  clearShown_ = shown;
  // The wanted state is kept even without a right view, so layoutSubviews can reapply it.
  if (const auto& button = rightView()) button->setHidden(!shown);
}

void RoundedRectTextField::setText(const std::string& text) {
  // The base text is set first so the button follows the new text; an empty string hides it.
  ui::TextField::setText(text);
  showClearButton(!text.empty());
}

void RoundedRectTextField::onClear(Control& sender) {
  // Calls the base setter directly, then onTextChanged, which sees the empty text and hides the
  // button.
  ui::TextField::setText("");
  onTextChanged(sender);
}

void RoundedRectTextField::onTextChanged(Control&) { showClearButton(!text().empty()); }

void RoundedRectTextField::layoutSubviews() {
  ui::TextField::layoutSubviews();
  // The platform shows an "always" view on every layout; the clear button follows the text instead.
  showClearButton(clearShown_);
}

void RoundedRectTextField::drawRect(const ui::DrawContext& context, const Rect& rect) const {
  // The rounded shape is drawn first, its fill picked by the selected state, and the base class
  // then draws the text over it.
  drawRoundedShape(context, bounds(), radius_, getBorderColor(),
                   isSelected() ? getSelectedBackgroundColor() : getNormalBackgroundColor());
  ui::TextField::drawRect(context, rect);
}

void RoundedRectTextField::drawPlaceholderInRect(const ui::DrawContext& context, const Rect& rect) const {
  // The placeholder is drawn on one line in the field's font and alignment, with its own colour,
  // truncated at the tail.
  ui::drawTextLine(context, placeholder(), font(), rect, getPlaceholderColor(), textAlignment(),
                   ui::LineBreakMode::TailTruncation);
}

}  // namespace utilities
