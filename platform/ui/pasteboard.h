#pragma once
// The general pasteboard: one text, shared by the whole program. A change is announced with
// UIPasteboardChangedNotification (the pasteboard as sender). The desktop host copies the
// machine's clipboard into it when Ctrl+V is pressed over a text input.
#include <string>

namespace ui {

inline constexpr const char* UIPasteboardChangedNotification = "UIPasteboardChangedNotification";

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();
  const std::string& string() const { return text_; }
  void setString(const std::string& text);
  // Increases with every change.
  long changeCount() const { return changes_; }

 private:
  std::string text_;
  long changes_ = 0;
};

}  // namespace ui
