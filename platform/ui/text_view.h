#pragma once
// A multi-line text area on a scroll view: word-wrapped text in one font, colour and alignment.
// When editable (the default), a tap makes it first responder, bringing the keyboard up; typed
// text, Return (a line break: the text view never ends editing by itself) and Backspace reach it
// like a text field, and the headless script's "text" and "key" events too. The caret stays at
// the end of the text, and the view keeps it in sight.
//
// The delegate hears of the player's edits only: textViewDidChange follows every accepted edit
// (typing, Backspace, paste); setText() reports nothing. Every operation is optional.
//
// Scrolling is the scroll view's (setScrollEnabled; on by default); the content is as high as the
// text. dataDetectorTypes says which kinds of text a read-only view shows as links; the platform
// detects none while the view is editable, and neither does this one.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

namespace ui {

class TextView;

inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
  virtual void textViewDidBeginEditing(TextView& textView) {}
  virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
  virtual void textViewDidEndEditing(TextView& textView) {}
  virtual bool textView_shouldChangeTextInRange_replacementText(TextView& textView, TextRange range,
                                                                const std::string& replacement) {
    return true;
  }
  virtual void textViewDidChange(TextView& textView) {}
};

// The platform's flags.
using DataDetectorTypes = uint32_t;
namespace DataDetector {
inline constexpr DataDetectorTypes None = 0;
inline constexpr DataDetectorTypes PhoneNumber = 1u << 0;
inline constexpr DataDetectorTypes Link = 1u << 1;
inline constexpr DataDetectorTypes All = 0xFFFFFFFFu;
}  // namespace DataDetector

class TextView : public ScrollView {
 public:
  static constexpr float kInset = 8;  // between the bounds and the text

  static std::shared_ptr<TextView> create(const Rect& frame);
  explicit TextView(const Rect& frame = Rect());

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  // Turning editing off while the view has the focus ends editing.
  void setEditable(bool e);
  DataDetectorTypes dataDetectorTypes() const { return detectors_; }
  void setDataDetectorTypes(DataDetectorTypes t) { detectors_ = t; }

  TextInputTraits& traits() { return traits_; }
  void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
  void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
  void setAutocapitalizationType(AutocapitalizationType t) { traits_.autocapitalizationType = t; }
  void setAutocorrectionType(AutocorrectionType t) { traits_.autocorrectionType = t; }
  void setEnablesReturnKeyAutomatically(bool e) { traits_.enablesReturnKeyAutomatically = e; }

  // Held weakly (it is the scroll view's delegate too); a gone delegate answers yes to everything.
  void setDelegate(std::weak_ptr<TextViewDelegate> d);
  std::shared_ptr<TextViewDelegate> textViewDelegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_ && isFirstResponder(); }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  const TextInputTraits* textInputTraits() const override { return editable_ ? &traits_ : nullptr; }
  bool insertText(const std::string& text) override;
  bool deleteBackward() override;
  bool paste() override;
  std::string visibleText() const override { return text_; }

  void layoutSubviews() override;
  void touchBegan(Point local) override;
  void touchEnded(Point local) override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  bool replace(TextRange range, const std::string& replacement);
  void updateContent();

  std::string text_;
  Font font_{"Helvetica", 12};
  Color textColor_{0, 0, 0, 255};
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true;
  DataDetectorTypes detectors_ = DataDetector::None;
  TextInputTraits traits_;
  std::weak_ptr<TextViewDelegate> delegate_;
  bool editing_ = false;
  Point touchStart_;
};

}  // namespace ui
