#pragma once
// Helpers for tests and tools that drive the view toolkit the way a person would: find a view,
// tap it (through the window's hit testing, so a covered or disabled view is not reached), type
// into it, answer the front alert or sheet.
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "platform/ui/view.h"

namespace ui::testkit {

// Searches the window's layers front to back (modal views, the keyboard, the front layer, presented
// screens, the window's own views), or the subtree of `root`, depth first with front-most subviews
// first.
// Hidden views and their subtrees are skipped.
View* findViewWithTag(int tag, View* root = nullptr);
// A view whose visibleText() equals `text` (labels, buttons, fields, alerts).
View* findViewWithText(const std::string& text, View* root = nullptr);
// Every visible view whose visibleText() contains `text`.
std::vector<View*> findViewsContainingText(const std::string& text, View* root = nullptr);
// Finds a view of type T (front-most first).
template <class T>
T* findView(View* root = nullptr);

// Where a point of a view shows on the game frame (view points, origin top left).
Point framePointOf(const View& view, Point local);
Point frameCenterOf(const View& view);

// A touch at a frame point, down and up (ids from a private counter). Answers whether the toolkit
// took it.
bool tapAt(Point framePoint);
// A touch at the view's centre. Answers whether the view (or one of its subviews) got the touch,
// i.e. whether it was what the finger hit; for a view that takes no touches (a label, a segment),
// whether the control holding it did.
bool tap(View* view);
// A finger going down at `from`, moving in `steps` steps and lifted at `to` (frame points). No
// time passes: the finger rests before it lifts (nothing is flicked).
bool drag(Point from, Point to, int steps = 8);
// A drag as the headless host's script makes it: one step a frame (1/60 second) over `seconds`,
// the manual clocks moved on and the run loop turned each frame, the finger lifted at the last
// step while still moving (so a quick one flicks). Answers false when the clocks are not manual or
// the toolkit did not take the touch.
bool dragOverTime(Point from, Point to, double seconds);
// Taps a text input to make it first responder, then types (a "\n" presses Return). Answers
// whether it became first responder.
bool typeInto(View* view, const std::string& text);
// Taps the button of the front alert or action sheet with that index or title. Answers whether
// there was such a button.
bool answerAlert(int buttonIndex);
bool answerAlert(const std::string& buttonTitle);

// All layers' top views, front first.
std::vector<View*> layers();

// Puts the tablet profile (768 x 1024 points) in place; answers the profile to put back.
device::DeviceProfile useTabletProfile();

template <class T>
T* findView(View* root) {
  std::vector<View*> stack;
  if (root) stack.push_back(root);
  else {
    auto all = layers();
    stack.assign(all.rbegin(), all.rend());
  }
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    if (v->isHidden()) continue;
    if (auto* t = dynamic_cast<T*>(v)) return t;
    for (const auto& s : v->subviews()) stack.push_back(s.get());
  }
  return nullptr;
}

}  // namespace ui::testkit
