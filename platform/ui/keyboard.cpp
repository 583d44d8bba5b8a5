/*
 * Keeps a window's keyboard state, up or down, and moves its hidden view between a frame just past
 * the bottom of the screen and one at the bottom. It posts will and did show and hide
 * notifications whose frames come from orientedFrame() mapped into window coordinates. It also
 * passes typed text and Backspace to the first responder. show() and hide() set visible_ before
 * posting, so observers of the will-notifications already see the new isVisible().
 */
#include "platform/ui/keyboard.h"

#include <cstdio>

#include "platform/foundation/notifications.h"
#include "platform/ui/window.h"

namespace ui {

std::string stringFromRect(const Rect& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width, r.size.height);
  return buf;
}

std::string stringFromPoint(Point p) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "{%g, %g}", p.x, p.y);
  return buf;
}

Rect rectFromString(const std::string& s) {
  float x = 0, y = 0, w = 0, h = 0;
  // Spaces in the format accept any whitespace; unless all four numbers parse, the result is a
  // zero rectangle.
  if (std::sscanf(s.c_str(), " {{%f , %f }, {%f , %f }}", &x, &y, &w, &h) != 4) return Rect();
  return Rect(x, y, w, h);
}

Point pointFromString(const std::string& s) {
  float x = 0, y = 0;
  if (std::sscanf(s.c_str(), " {%f , %f }", &x, &y) != 2) return Point();
  return Point(x, y);
}

Keyboard::Keyboard(Window& window) : window_(window), view_(View::create(Rect())) {
  // Every host types from a physical keyboard (the desktop's keys, the headless script's text and
  // keys, tests), so the keyboard takes its room and announces it but shows nothing there: keys
  // drawn on the screen would take taps and type nothing.
  view_->setHidden(true);
  // Puts the hidden view in its down frame at once, without animation.
  layout();
}

Rect Keyboard::orientedFrame(bool up) const {
  Size s = window_.size();
  bool tablet = window_.screenSize().width >= 768;
  bool landscape = isLandscape(window_.statusBarOrientation());
  // Example: a 320×480 phone window in portrait gives h 216, so up is y 264 and down is y 480,
  // just past the bottom edge.
  float h = tablet ? (landscape ? 352 : 264) : (landscape ? 162 : 216);
  return Rect(0, up ? s.height - h : s.height, s.width, h);
}

// Always the up frame, so it answers where the keyboard stands even while it is down.
Rect Keyboard::frame() const { return window_.orientedToWindow().apply(orientedFrame(true)); }

const TextInputTraits* Keyboard::traits() const {
  View* fr = visible_ ? window_.firstResponder() : nullptr;
  return fr ? fr->textInputTraits() : nullptr;
}

void Keyboard::layout() {
  View::performWithoutAnimation([this] { view_->setFrame(orientedFrame(visible_)); });
}

void Keyboard::post(const char* name, bool up) const {
  AffineTransform toWindow = window_.orientedToWindow();
  // The begin frame is the state being left and the end frame the state reached.
  Rect begin = toWindow.apply(orientedFrame(!up)), end = toWindow.apply(orientedFrame(up));
  foundation::Dictionary info;
  info[UIKeyboardFrameBeginUserInfoKey] = stringFromRect(begin);
  info[UIKeyboardFrameEndUserInfoKey] = stringFromRect(end);
  info[UIKeyboardCenterBeginUserInfoKey] = stringFromPoint(Point(begin.midX(), begin.midY()));
  info[UIKeyboardCenterEndUserInfoKey] = stringFromPoint(Point(end.midX(), end.midY()));
  info[UIKeyboardBoundsUserInfoKey] = stringFromRect(Rect(Point(), end.size));
  info[UIKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
  info[UIKeyboardAnimationCurveUserInfoKey] = int(AnimationCurve::EaseInOut);
  foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

void Keyboard::show() {
  visible_ = true;
  post(UIKeyboardWillShowNotification, true);
  View::beginAnimations("UIKeyboardShow");
  View::setAnimationDuration(kAnimationDuration);
  // The weak pointer expires with the keyboard, so a late animation end does nothing; it also
  // posts only if the keyboard is still up at that moment.
  View::setAnimationDidStop([this, alive = std::weak_ptr<int>(alive_)](const std::string&, bool) {
    if (alive.lock() && visible_) post(UIKeyboardDidShowNotification, true);
  });
  view_->setFrame(orientedFrame(true));
  View::commitAnimations();
}

void Keyboard::hide() {
  visible_ = false;
  post(UIKeyboardWillHideNotification, false);
  View::beginAnimations("UIKeyboardHide");
  View::setAnimationDuration(kAnimationDuration);
  View::setAnimationDidStop([this, alive = std::weak_ptr<int>(alive_)](const std::string&, bool) {
    if (alive.lock() && !visible_) post(UIKeyboardDidHideNotification, false);
  });
  view_->setFrame(orientedFrame(false));
  View::commitAnimations();
}

void Keyboard::setPrimaryLanguage(const std::string& language) {
  // Setting the same language posts nothing.
  if (language == language_) return;
  language_ = language;
  foundation::NotificationCenter::defaultCenter().post(UITextInputCurrentInputModeDidChangeNotification, this);
}

bool Keyboard::type(const std::string& text) {
  View* fr = window_.firstResponder();
  if (!fr || !fr->textInputTraits()) return false;
  // Holds the responder so it outlives insertText even if the text removes it from its window.
  auto keep = fr->shared_from_this();
  keep->insertText(text);
  return true;
}

bool Keyboard::pressBackspace() {
  View* fr = window_.firstResponder();
  if (!fr || !fr->textInputTraits()) return false;
  auto keep = fr->shared_from_this();
  keep->deleteBackward();
  return true;
}

}  // namespace ui
