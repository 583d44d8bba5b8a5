/*
 * Drives the shared window the way a person would: views are looked up across the window's layers,
 * a view's centre is mapped to frame coordinates, and synthetic touches with fresh ids are fed to
 * the window's touchBegan, touchMoved and touchEnded. Every lookup goes through search, which
 * walks a subtree front-most subview first and skips hidden subtrees; searchLayers either searches
 * one given root or tries each entry of layers() in order. The gestures build on each other:
 * typeInto taps to gain the focus, and answerAlert taps a button of the front modal alert or
 * sheet. dragOverTime also needs both global clocks to be manual, since it advances them itself.
 */
#include "platform/ui/testing.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace ui::testkit {

namespace {
// Touch id counter shared by all gestures; each gesture pre-increments it, so the first id handed
// out is 9001.
int nextTouchId = 9000;

// Post-order walk: subviews are tried from last to first (front-most first) before the root
// itself, so a matching child wins over its parent. With `all` null it stops at the first match;
// with `all` set it never returns early, appends every match and finally returns null.
View* search(View* root, const std::function<bool(View&)>& match, std::vector<View*>* all) {
  if (!root || root->isHidden()) return nullptr;
  const auto& subs = root->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (View* found = search(it->get(), match, all); found && !all) return found;
  if (match(*root)) {
    if (!all) return root;
    all->push_back(root);
  }
  return nullptr;
}

// A given root limits the search to its subtree; otherwise the layers are tried in layers() order
// and the first layer with a match wins.
View* searchLayers(View* root, const std::function<bool(View&)>& match, std::vector<View*>* all) {
  if (root) return search(root, match, all);
  for (View* layer : layers())
    if (View* found = search(layer, match, all); found && !all) return found;
  return nullptr;
}
}  // namespace

// The front modal view is listed only when there is one; the other four entries are always pushed,
// so the vector holds four or five pointers.
std::vector<View*> layers() {
  Window& w = Window::shared();
  std::vector<View*> out;
  if (View* front = w.frontModalView()) out.push_back(front);
  out.push_back(w.keyboard().view().get());
  out.push_back(w.frontLayer().get());
  out.push_back(w.presentationLayer().get());
  out.push_back(w.rootView().get());
  return out;
}

View* findViewWithTag(int tag, View* root) {
  return searchLayers(root, [tag](View& v) { return v.tag() == tag; }, nullptr);
}

View* findViewWithText(const std::string& text, View* root) {
  return searchLayers(root, [&text](View& v) { return v.visibleText() == text; }, nullptr);
}

std::vector<View*> findViewsContainingText(const std::string& text, View* root) {
  std::vector<View*> all;
  // The only caller that passes `all`, so every match in every layer is collected instead of the
  // first.
  searchLayers(root, [&text](View& v) { return v.visibleText().find(text) != std::string::npos; }, &all);
  return all;
}

// Converting to a null view gives window coordinates; the loop then finds the view's top ancestor.
// Only when that ancestor is neither the root view nor the front layer is the orientedToWindow
// transform applied before windowToFrame.
Point framePointOf(const View& view, Point local) {
  Window& w = Window::shared();
  Point top = view.convertPoint_toView(local, nullptr);
  const View* v = &view;
  while (v->superview()) v = v->superview();
  if (v != w.rootView().get() && v != w.frontLayer().get()) top = w.orientedToWindow().apply(top);
  return w.windowToFrame().apply(top);
}

Point frameCenterOf(const View& view) {
  Rect b = view.bounds();
  return framePointOf(view, Point(b.midX(), b.midY()));
}

bool tapAt(Point p) {
  Window& w = Window::shared();
  int id = ++nextTouchId;
  // A refused touch returns at once, so touchEnded is sent only for touches the window took.
  if (!w.touchBegan(id, p)) return false;
  w.touchEnded(id, p);
  return true;
}

bool tap(View* view) {
  if (!view) return false;
  // Keeps the view alive across the touch callbacks; the view must already be owned by a
  // shared_ptr.
  auto keep = view->shared_from_this();
  Window& w = Window::shared();
  Point p = frameCenterOf(*view);
  // Which view the finger lands on is found the same way the window finds it.
  int id = ++nextTouchId;
  if (!w.touchBegan(id, p)) return false;
  // Read between began and ended, while the window still tracks the touch.
  View* got = w.trackedView(id);
  // A part that takes no touches of its own (a control's label or segment) counts as reached when
  // the control that holds it took the touch.
  bool reached = got && (got->isDescendantOfView(view) ||
                         (!view->isUserInteractionEnabled() && view->isDescendantOfView(got)));
  w.touchEnded(id, p);
  return reached;
}

bool drag(Point from, Point to, int steps) {
  Window& w = Window::shared();
  int id = ++nextTouchId;
  if (!w.touchBegan(id, from)) return false;
  // Steps below 1 become 1. With 8 steps from (0,0) to (80,0) the finger moves to x = 10, 20, ...,
  // 80, then lifts; no time passes between moves.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    float k = float(i) / float(steps);
    w.touchMoved(id, Point(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k));
  }
  w.touchEnded(id, to);
  return true;
}

bool dragOverTime(Point from, Point to, double seconds) {
  auto* wall = dynamic_cast<foundation::ManualClock*>(&foundation::Clocks::wall());
  auto* monotonic = dynamic_cast<foundation::ManualClock*>(&foundation::Clocks::monotonic());
  // Only manual clocks can be stepped, so real clocks fail before any touch begins.
  if (!wall || !monotonic) return false;
  constexpr double kFrame = 1.0 / 60;
  auto frame = [&] {
    wall->advance(kFrame);
    monotonic->advance(kFrame);
    foundation::RunLoop::main().runOnce();
  };
  Window& w = Window::shared();
  int id = ++nextTouchId;
  if (!w.touchBegan(id, from)) return false;
  // For 0.25 seconds, 0.25 × 60 = 15 frames; zero or a very short time still gives one frame. The
  // last move lands exactly on `to` and the touch ends right after it, with no pause.
  const long steps = std::max(1L, std::lround(seconds / kFrame));
  for (long i = 1; i <= steps; ++i) {
    frame();
    const float k = float(i) / float(steps);
    const Point at = i == steps ? to : Point(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k);
    w.touchMoved(id, at);
    if (i == steps) w.touchEnded(id, to);
  }
  return true;
}

bool typeInto(View* view, const std::string& text) {
  if (!view) return false;
  if (!view->isFirstResponder()) tap(view);
  // The second check catches a tap that missed or a view that refused the focus.
  if (!view->isFirstResponder()) return false;
  Window::shared().keyboard().type(text);
  return true;
}

namespace {
// Only an AlertView or ActionSheet as front modal view counts; any other front view, or none,
// gives null.
Button* alertButton(int index) {
  View* front = Window::shared().frontModalView();
  if (auto* alert = dynamic_cast<AlertView*>(front)) return alert->buttonAtIndex(index).get();
  if (auto* sheet = dynamic_cast<ActionSheet*>(front)) return sheet->buttonAtIndex(index).get();
  return nullptr;
}
}  // namespace

bool answerAlert(int buttonIndex) {
  Button* b = alertButton(buttonIndex);
  return b && tap(b);
}

bool answerAlert(const std::string& title) {
  // The first button with a matching title is tapped; the loop runs while alertButton gives a
  // button.
  for (int i = 0; Button* b = alertButton(i); ++i)
    if (b->title() == title) return tap(b);
  return false;
}

// Copies the current profile and changes only the model and screen size, so every other setting is
// kept; passing the returned profile to setCurrent puts the old one back.
device::DeviceProfile useTabletProfile() {
  const device::DeviceProfile saved = device::DeviceProfile::current();
  device::DeviceProfile tablet = saved;
  tablet.model = "iPad";
  tablet.screenWidth = 768;
  tablet.screenHeight = 1024;
  device::DeviceProfile::setCurrent(tablet);
  return saved;
}

}  // namespace ui::testkit
