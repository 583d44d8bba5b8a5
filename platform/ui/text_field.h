#pragma once
// A one-line text input. Touching it (finger lifted inside) makes it first responder, which brings
// the keyboard up; typed text, Return and Backspace reach it through the keyboard (Keyboard::type,
// the desktop host's keys, or tests). The caret stays at the end of the text, unless the whole
// text is selected (selectAll).
//
// Order of events, as on the platform: should-begin-editing, did-begin-editing and the
// editing-did-begin action, then the keyboard's will-show; on leaving: should-end-editing,
// did-end-editing and editing-did-end, then the keyboard's will-hide (when no other text input
// takes the focus). Every accepted change of the text by typing sends editing-changed and posts
// UITextFieldTextDidChangeNotification; setText() sends nothing. Return asks
// textFieldShouldReturn and sends editing-did-end-on-exit; when that event has an action, the
// field also gives up the focus.
#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"

namespace ui {

class TextField;

inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

// A range of characters (code points) of the text.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
};

// Every operation is optional; the defaults answer yes.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
  virtual void textFieldDidBeginEditing(TextField& textField) {}
  virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
  virtual void textFieldDidEndEditing(TextField& textField) {}
  virtual bool textField_shouldChangeCharactersInRange_replacementString(TextField& textField, TextRange range,
                                                                         const std::string& replacement) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& textField) { return true; }
  virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// Characters (code points) of a UTF-8 text, and the byte where character `index` starts (the
// text's size past the end): text inputs count ranges in characters.
size_t characterCount(const std::string& text);
size_t byteOffset(const std::string& text, size_t index);

class TextField : public Control {
 public:
  static std::shared_ptr<TextField> create(const Rect& frame);
  explicit TextField(const Rect& frame = Rect());

  const std::string& text() const { return text_; }
  void setText(const std::string& text) {
    text_ = text;
    allSelected_ = false;
  }
  // Selects the whole text while the field is editing: the next typed text or paste replaces it
  // and Backspace deletes it, as with text selected on the platform. Moving the focus away or
  // setting the text ends the selection.
  void selectAll();
  bool isAllSelected() const { return allSelected_ && isEditing(); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p) { placeholder_ = p; }
  const Font& font() const { return font_; }
  void setFont(const Font& f) { font_ = f; }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color c) { placeholderColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  TextBorderStyle borderStyle() const { return border_; }
  void setBorderStyle(TextBorderStyle s) { border_ = s; }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
  // The field's own clear button (a small cross at the right while there is text).
  TextFieldViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; }
  // Views at the left and right ends, shown as their modes say; they take their own touches.
  const std::shared_ptr<View>& leftView() const { return left_; }
  void setLeftView(std::shared_ptr<View> v);
  TextFieldViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; layoutSubviews(); }
  const std::shared_ptr<View>& rightView() const { return right_; }
  void setRightView(std::shared_ptr<View> v);
  TextFieldViewMode rightViewMode() const { return rightMode_; }
  void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; layoutSubviews(); }

  TextInputTraits& traits() { return traits_; }
  void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
  void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
  void setSecureTextEntry(bool s) { traits_.secureTextEntry = s; }
  bool isSecureTextEntry() const { return traits_.secureTextEntry; }
  void setAutocapitalizationType(AutocapitalizationType t) { traits_.autocapitalizationType = t; }
  void setAutocorrectionType(AutocorrectionType t) { traits_.autocorrectionType = t; }
  void setEnablesReturnKeyAutomatically(bool e) { traits_.enablesReturnKeyAutomatically = e; }

  // Held weakly; a gone delegate answers yes to everything.
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_ && isFirstResponder(); }

  // Geometry of the parts (bounds coordinates).
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
  Rect clearButtonRectForBounds(const Rect& bounds) const;
  bool isClearButtonShown() const;

  // First responder.
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  const TextInputTraits* textInputTraits() const override { return &traits_; }
  bool insertText(const std::string& text) override;
  bool deleteBackward() override;
  bool paste() override;
  void touchCancelled() override;
  ~TextField() override;

  // The text as drawn (bullets for secure entry).
  std::string displayedText() const;
  std::string visibleText() const override { return text_.empty() ? placeholder_ : text_; }
  void layoutSubviews() override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;
  // The text and the placeholder are drawn by these (subclasses draw their own).
  virtual void drawTextInRect(const DrawContext& context, const Rect& rect) const;
  virtual void drawPlaceholderInRect(const DrawContext& context, const Rect& rect) const;

 protected:
  // A finger that stays down for MenuController::kLongPressSeconds brings up the edit menu.
  void beginTracking(Point local) override;
  void endTracking(Point local, bool inside) override;

 private:
  bool replace(TextRange range, const std::string& replacement);
  // Where typed text goes: over the selected text, else after the text.
  TextRange insertionRange() const;
  void pressReturn();
  bool shown(TextFieldViewMode mode) const;

  std::string text_, placeholder_;
  Font font_{"Helvetica", 12};
  Color textColor_{0, 0, 0, 255};
  Color placeholderColor_{179, 179, 179, 255};
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle border_ = TextBorderStyle::None;
  bool clearsOnBegin_ = false;
  TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
  std::shared_ptr<View> left_, right_;
  TextFieldViewMode leftMode_ = TextFieldViewMode::Never, rightMode_ = TextFieldViewMode::Never;
  TextInputTraits traits_;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  bool allSelected_ = false;
  uint64_t longPress_ = 0;  // the pending long press's delayed call
};

}  // namespace ui
