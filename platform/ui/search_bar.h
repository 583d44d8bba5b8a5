#pragma once
// A search bar: a rounded text field on a bar, with an optional Cancel button at its right.
// The field inside is an ordinary text input, so a touch, becomeFirstResponder(), the keyboard
// and the headless script's "text" and "key" events reach it; the bar reports through its own
// delegate:
//   - begin/end of editing (should-begin, did-begin, should-end, did-end),
//   - text changes made by the player (typing, Backspace, paste; setText() reports nothing),
//   - the keyboard's Search key (Return), which leaves the focus where it is (the screen decides),
//   - a tap on Cancel.
// The bar is 44 points high (sizeThatFits keeps the width); its text input traits default to the
// Search return key.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace ui {

class Button;
class SearchBar;

// Every operation is optional; the defaults answer yes.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& searchBar) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar& searchBar) {}
  virtual bool searchBarShouldEndEditing(SearchBar& searchBar) { return true; }
  virtual void searchBarTextDidEndEditing(SearchBar& searchBar) {}
  virtual void searchBar_textDidChange(SearchBar& searchBar, const std::string& searchText) {}
  virtual void searchBarSearchButtonClicked(SearchBar& searchBar) {}
  virtual void searchBarCancelButtonClicked(SearchBar& searchBar) {}
};

class SearchBar : public View {
 public:
  static constexpr float kHeight = 44;
  static constexpr float kCancelWidth = 60;
  static constexpr const char* kCancelTitle = "Cancel";

  static std::shared_ptr<SearchBar> create(const Rect& frame = Rect());
  explicit SearchBar(const Rect& frame = Rect());

  const std::string& text() const;
  void setText(const std::string& text);
  const std::string& placeholder() const;
  void setPlaceholder(const std::string& placeholder);
  // Null: the default blue-grey bar.
  std::optional<Color> tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> c) { tint_ = c; }

  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows) { setShowsCancelButton_animated(shows, false); }
  // The field narrows or widens to make room (animated: over 0.3 s).
  void setShowsCancelButton_animated(bool shows, bool animated);

  void setKeyboardType(KeyboardType t) { field_->setKeyboardType(t); }
  void setAutocapitalizationType(AutocapitalizationType t) { field_->setAutocapitalizationType(t); }
  void setAutocorrectionType(AutocorrectionType t) { field_->setAutocorrectionType(t); }
  TextInputTraits& traits() { return field_->traits(); }

  // Held weakly; a gone delegate answers yes to everything.
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  // The focus goes to (or leaves) the field inside.
  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isFirstResponder() const;

  // The parts, for tests and drawing.
  TextField& textField() const { return *field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

  Size sizeThatFits(Size size) const override { return Size(size.width, kHeight); }
  void layoutSubviews() override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  class Relay;
  Rect fieldFrame() const;
  void tell(void (*call)(SearchBarDelegate&, SearchBar&));

  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<Relay> relay_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  std::optional<Color> tint_;
  bool showsCancel_ = false;
};

}  // namespace ui
