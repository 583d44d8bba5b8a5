#pragma once
// The on-screen keyboard: it comes up when a text input becomes first responder and goes down when
// none is left, announcing both through the default notification centre with the platform's
// names and user-info keys. Frames in the notifications are window (portrait) coordinates written
// as the platform writes rectangles, "{{x, y}, {width, height}}"; read them with rectFromString().
// The keyboard stands at the bottom of the screen in the status bar's orientation: 216 points high
// in portrait and 162 in landscape on the phone (264 and 352 on the tablet). Nothing is drawn
// there: typing comes from the desktop keyboard, the headless script or tests.
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace ui {

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
inline constexpr const char* UIKeyboardCenterBeginUserInfoKey = "UIKeyboardCenterBeginUserInfoKey";
inline constexpr const char* UIKeyboardCenterEndUserInfoKey = "UIKeyboardCenterEndUserInfoKey";
inline constexpr const char* UIKeyboardBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";
inline constexpr const char* UITextInputCurrentInputModeDidChangeNotification =
    "UITextInputCurrentInputModeDidChangeNotification";

// "{{x, y}, {w, h}}" and "{x, y}", the platform's text forms, and back (zero for bad text).
std::string stringFromRect(const Rect& r);
std::string stringFromPoint(Point p);
Rect rectFromString(const std::string& s);
Point pointFromString(const std::string& s);

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class AutocorrectionType { Default, No, Yes };

// What a text input asks of the keyboard.
struct TextInputTraits {
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
  AutocorrectionType autocorrectionType = AutocorrectionType::Default;
  bool enablesReturnKeyAutomatically = false;
  bool secureTextEntry = false;
};

class Keyboard {
 public:
  static constexpr double kAnimationDuration = 0.3;

  bool isVisible() const { return visible_; }
  // The keyboard's frame in window coordinates while it is up (where it would be otherwise).
  Rect frame() const;
  // The traits of the text input it serves, or null while it is down.
  const TextInputTraits* traits() const;
  // The input language the keyboard reports ("en-US" unless a test changes it); a change is
  // announced with UITextInputCurrentInputModeDidChangeNotification.
  const std::string& primaryLanguage() const { return language_; }
  void setPrimaryLanguage(const std::string& language);

  // Typing, as a person at the keyboard: the first responder takes the text; "\n" is the return
  // key. Each answers whether a first responder took it.
  bool type(const std::string& text);
  bool pressReturn() { return type("\n"); }
  bool pressBackspace();

  // The keyboard's place on the screen (in the status bar's orientation); hidden, it draws nothing
  // and takes no touch.
  const std::shared_ptr<View>& view() const { return view_; }

 private:
  friend class Window;
  explicit Keyboard(Window& window);
  void show();
  void hide();
  void layout();
  Rect orientedFrame(bool up) const;
  void post(const char* name, bool up) const;

  Window& window_;
  bool visible_ = false;
  std::string language_ = "en-US";
  std::shared_ptr<View> view_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // late animation ends check it
};

}  // namespace ui
