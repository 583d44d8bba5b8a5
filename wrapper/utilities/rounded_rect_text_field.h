#pragma once
// The text field of the service's forms: no platform border, drawn as a rounded rectangle whose fill
// shows whether it is being edited, a placeholder in a colour of its own, the text inset 9 points,
// and a clear button of its own shown exactly while the field holds text.
//
// Its screens get the field's events through RoundedRectTextFieldDelegate; the adapter
// UITextFieldDelegateImpl takes the platform's text-field delegate calls, forwards them and holds
// the field's colours.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/text_field.h"

namespace utilities {

class ImageButton;
class RoundedRectTextField;

// Every operation is optional; an operation left out answers yes.
class RoundedRectTextFieldDelegate {
 public:
  virtual ~RoundedRectTextFieldDelegate() = default;
  virtual bool roundedRectTextFieldShouldBeginEditing(RoundedRectTextField& field) { return true; }
  virtual void roundedRectTextFieldDidBeginEditing(RoundedRectTextField& field) {}
  virtual bool roundedRectTextFieldShouldEndEditing(RoundedRectTextField& field) { return true; }
  virtual void roundedRectTextFieldDidEndEditing(RoundedRectTextField& field) {}
  virtual bool roundedRectTextField_shouldChangeCharactersInRange_replacementString(RoundedRectTextField& field,
                                                                                   ui::TextRange range,
                                                                                   const std::string& replacement) {
    return true;
  }
  virtual bool roundedRectTextFieldShouldClear(RoundedRectTextField& field) { return true; }
  virtual bool roundedRectTextFieldShouldReturn(RoundedRectTextField& field) { return true; }
};

class UITextFieldDelegateImpl : public ui::TextFieldDelegate {
 public:
  // `initWithReceiver:`; the receiver is held weakly (none: every question is answered yes).
  static std::shared_ptr<UITextFieldDelegateImpl> initWithReceiver(std::weak_ptr<RoundedRectTextFieldDelegate> receiver);

  ui::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(ui::Color c) { placeholderColor_ = c; }
  ui::Color borderColor() const { return borderColor_; }
  void setBorderColor(ui::Color c) { borderColor_ = c; }
  ui::Color normalBackgroundColor() const { return normalBackgroundColor_; }
  void setNormalBackgroundColor(ui::Color c) { normalBackgroundColor_ = c; }
  ui::Color selectedBackgroundColor() const { return selectedBackgroundColor_; }
  void setSelectedBackgroundColor(ui::Color c) { selectedBackgroundColor_ = c; }

  bool textFieldShouldBeginEditing(ui::TextField& textField) override;
  void textFieldDidBeginEditing(ui::TextField& textField) override;
  bool textFieldShouldEndEditing(ui::TextField& textField) override;
  void textFieldDidEndEditing(ui::TextField& textField) override;
  bool textField_shouldChangeCharactersInRange_replacementString(ui::TextField& textField, ui::TextRange range,
                                                                 const std::string& replacement) override;
  bool textFieldShouldClear(ui::TextField& textField) override;
  bool textFieldShouldReturn(ui::TextField& textField) override;

 private:
  std::weak_ptr<RoundedRectTextFieldDelegate> receiver_;
  ui::Color placeholderColor_ = ui::kClearColor;
  ui::Color borderColor_ = ui::kClearColor;
  ui::Color normalBackgroundColor_ = ui::kClearColor;
  ui::Color selectedBackgroundColor_ = ui::kClearColor;
};

class RoundedRectTextField : public ui::TextField {
 public:
  static constexpr float kTextInset = 9;
  static constexpr const char* kClearButtonImage = "clear_button.png";

  // `initWithFrame:delegate:radius:textColor:placeholderColor:borderColor:normalBackgroundColor:
  // selectedBackgroundColor:` (packed colour words).
  static std::shared_ptr<RoundedRectTextField> create(const ui::Rect& frame,
                                                      std::weak_ptr<RoundedRectTextFieldDelegate> delegate,
                                                      float radius, uint32_t textColor, uint32_t placeholderColor,
                                                      uint32_t borderColor, uint32_t normalBackgroundColor,
                                                      uint32_t selectedBackgroundColor);
  explicit RoundedRectTextField(const ui::Rect& frame);

  // Sets the text and shows the clear button exactly when there is text.
  void setText(const std::string& text);
  // The clear button's action: empties the field (without asking the delegate) and hides it.
  void onClear(ui::Control& sender);
  // Editing-changed: the clear button shows while there is text.
  void onTextChanged(ui::Control& sender);

  ui::Color getPlaceholderColor() const { return delegateImpl_->placeholderColor(); }
  void setPlaceholderColor(ui::Color c) { delegateImpl_->setPlaceholderColor(c); }
  ui::Color getBorderColor() const { return delegateImpl_->borderColor(); }
  void setBorderColor(ui::Color c) { delegateImpl_->setBorderColor(c); }
  ui::Color getNormalBackgroundColor() const { return delegateImpl_->normalBackgroundColor(); }
  void setNormalBackgroundColor(ui::Color c) { delegateImpl_->setNormalBackgroundColor(c); }
  ui::Color getSelectedBackgroundColor() const { return delegateImpl_->selectedBackgroundColor(); }
  void setSelectedBackgroundColor(ui::Color c) { delegateImpl_->setSelectedBackgroundColor(c); }
  // Drawing reduces a radius larger than half the width, then half the height, and keeps it.
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; }
  const std::shared_ptr<UITextFieldDelegateImpl>& delegateImpl() const { return delegateImpl_; }
  // The field's own clear button (the right view).
  std::shared_ptr<ImageButton> clearButton() const;

  void layoutSubviews() override;
  void drawRect(const ui::DrawContext& context, const ui::Rect& rect) const override;
  void drawPlaceholderInRect(const ui::DrawContext& context, const ui::Rect& rect) const override;

 private:
  void showClearButton(bool shown);

  mutable float radius_ = 0;
  std::shared_ptr<UITextFieldDelegateImpl> delegateImpl_;
  bool clearShown_ = false;
};

}  // namespace utilities
