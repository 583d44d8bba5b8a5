#pragma once
// The window of the view toolkit and the device's screen around it.
//
// Coordinates, as on the phone: the window has the device's portrait coordinates (320 x 480 on
// the phone, 768 x 1024 on the tablet, origin top left); views that the program adds to
// rootView() are laid out in them and carry their own rotation when they should stand upright in
// landscape. The device is held in deviceOrientation() (the game's landscape right by default);
// the screen as the user sees it then is size() points, and it is shown on the game's 480 x 320
// frame (fitted and centred when its size differs, as on the tablet). Touches and drawing go
// through the same chain of transforms: window -> screen -> frame.
//
// Portrait on a landscape screen: the frame cannot turn, so while the status bar stands in a
// portrait orientation and the device is held in landscape (a service window asked for portrait),
// the screen is shown upright instead: the whole portrait screen fitted into the frame (on the
// phone 320 x 480 scaled 2/3 and centred), the game dimmed around and behind it. Views keep their
// window coordinates (nothing is resized) and touches come back through the same transform;
// touches outside the screen, and on its bare parts, stay away from the dimmed game. Turning the
// status bar back to landscape ends it. The tablet shows its portrait-sized windows in a popover
// (PopoverController) on the landscape screen instead, so this never happens there unless asked.
//
// Layers, back to front, all above the game: the window's own views (rootView()), presented view
// controllers and popovers, the window's views that stand over them (frontLayer()), the keyboard,
// and modal views (alerts, action sheets). The presented screens, the keyboard and the modal views
// stand in the status bar's orientation, like the platform's. While a modal view shows, the front
// one receives every new touch (touches outside it are swallowed), the game is dimmed behind it,
// and when it appears the touches in progress, the game's and the views', are cancelled.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace engine {
class Renderer;
}

namespace ui {

class Keyboard;

// A modal view that the Escape key can answer (alerts and sheets: their cancel button).
class Cancellable {
 public:
  virtual ~Cancellable() = default;
  // Answers whether the key was taken.
  virtual bool cancelFromKeyboard() = 0;
};

// The platform's interface orientations (also the status bar's values).
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

class Window {
 public:
  static Window& shared();
  ~Window();

  // ---- the device's screen ----
  // Portrait points of the screen (from the device profile; tests may change it).
  Size screenSize() const { return screen_; }
  void setScreenSize(Size portrait);
  // How the device is held: the frame shows the screen this way up.
  InterfaceOrientation deviceOrientation() const { return device_; }
  void setDeviceOrientation(InterfaceOrientation o);
  // The status bar: its orientation and visibility are recorded; alerts, sheets, the keyboard and
  // presented screens stand in its orientation; the application frame leaves room for it.
  InterfaceOrientation statusBarOrientation() const { return statusBar_; }
  void setStatusBarOrientation(InterfaceOrientation o, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false) { statusBarHidden_ = hidden; }
  static constexpr float kStatusBarHeight = 20;
  // The screen less the status bar, in window (portrait) coordinates.
  Rect applicationFrame() const;
  // The screen in the status bar's orientation (the size alerts are laid out in): 480 x 320 on
  // the phone in landscape.
  Size size() const;
  // Sets the screen from its size in the status bar's orientation.
  void setSize(Size oriented);

  // ---- transforms ----
  // Portrait window points -> the points of a screen turned to `o` (origin top left).
  static AffineTransform orientationTransform(InterfaceOrientation o, Size portrait);
  // Window points -> the game frame's view points (480 x 320, origin top left).
  AffineTransform windowToFrame() const;
  // Whether the portrait screen is shown upright on the landscape frame (see above).
  bool showsPortraitUpright() const;
  // Where the screen shows on the frame (view points).
  Rect screenRectInFrame() const;
  // Points of the status-bar-oriented layers -> window points.
  AffineTransform orientedToWindow() const;
  Size frameSize() const { return frame_; }

  // ---- layers ----
  // The window's own views (window coordinates). The bare window lets touches through to the game.
  const std::shared_ptr<View>& rootView() const { return root_; }
  // Presented view controllers and popovers (status-bar-oriented coordinates).
  const std::shared_ptr<View>& presentationLayer() const { return presentation_; }
  // Views added to the window over whatever is presented (window coordinates, as rootView()): on
  // the device a popover lives in the window, and a view added to the window while it shows comes
  // over it. Its bare parts let touches through to the layers behind.
  const std::shared_ptr<View>& frontLayer() const { return front_; }

  // Modal views (alerts, sheets), front last. Presenting one that already shows changes nothing.
  void presentModal(const std::shared_ptr<View>& view);
  void dismissModal(const View* view);
  bool hasModalView() const { return !modal_.empty(); }
  View* frontModalView() const { return modal_.empty() ? nullptr : modal_.back().get(); }
  const std::vector<std::shared_ptr<View>>& modalViews() const { return modal_; }
  bool isShowing(const View* view) const;
  // The layer modal views sit in (status-bar-oriented coordinates).
  const std::shared_ptr<View>& modalLayer() const { return modalLayer_; }

  // The front window over the game: the front-most shown view of the front layer, else of the
  // presented layer, else of the window's own views (alerts, sheets and the keyboard are not
  // windows). A plain holder view (a host controller's view) stands for the front-most window it
  // shows, and is none while it shows nothing. Null when none shows.
  View* frontWindow() const;

  // ---- drawing ----
  // Draws every layer over the frame the game drew.
  void draw(engine::Renderer& renderer) const;

  // ---- touches, in the frame's view points (origin top left, as the host reports them) ----
  // Each answers whether the toolkit took the touch; moves and ends of a touch it did not take
  // answer false.
  bool touchBegan(int id, Point viewPoint);
  bool touchMoved(int id, Point viewPoint);
  bool touchEnded(int id, Point viewPoint);
  bool touchCancelled(int id);
  // The mouse wheel turned by `notches` (positive y: away from the player, positive x: to the
  // right) with the pointer at a frame point: the list, page or picker under the pointer (the
  // innermost that can still move that way) scrolls. While an alert or sheet shows, only what is
  // in it. Answers whether a view took it.
  bool scrollWheel(Point viewPoint, Point notches);
  // The view that follows a touch the toolkit took (null: swallowed or unknown).
  View* trackedView(int id) const;
  // Cancels the toolkit's touches in progress and (through the hook) the game's.
  void cancelAllTouches();
  // Called when a modal view appears, to cancel the game's touches in progress (the host or the
  // engine installs it).
  void setCancelGameTouches(std::function<void()> cancel) { cancelGameTouches_ = std::move(cancel); }
  bool hasCancelGameTouches() const { return bool(cancelGameTouches_); }
  // Called when a popover or sheet is touched outside: answers whether the touch was taken.
  void setOutsideTouchHandler(const View* owner, std::function<bool()> handler);

  // ---- keyboard focus ----
  View* firstResponder() const;
  Keyboard& keyboard() { return *keyboard_; }
  const Keyboard& keyboard() const { return *keyboard_; }
  // Keys from the host: SDL key codes. Escape answers the front alert or sheet with its cancel
  // button; otherwise the keys are for the text input with the focus: Return (its return key),
  // Backspace, Tab (the focus moves to the next text input of its layer, round to the first),
  // Escape (it gives up the focus, the keyboard goes down) and Ctrl+V. A first responder that
  // takes no text is offered the key press (View::keyPressed) while no alert or sheet is up.
  bool handleKey(int sdlKeyCode, bool down, bool ctrl = false);
  // Typed text goes to the first responder; answers whether one took it.
  bool handleText(const std::string& text);

  // Lets go of every view the window holds (its layers' views, the modal views, the focus, the
  // touches it follows and the outside-touch handlers); the screen and orientations stay. The
  // application's end: what those views hold (pages, connections, timers) ends then, while
  // everything it uses still stands, not at exit in whatever order the statics go.
  void removeAllViews();

  // Empties the window and restores the device's defaults (tests).
  void reset();

 private:
  friend class View;
  Window();
  void cancelTrackedTouches();
  View* hitAt(Point viewPoint, bool& taken);
  // The view under a frame point as hitAt finds it, without deciding anything (outside handlers).
  View* viewUnder(Point viewPoint) const;
  // A frame point in the coordinates of the layer `view` is in.
  Point toLayerPoint(const View& view, Point framePoint) const;
  // A view of the front layer holds the keys (View::holdsKeys): they reach nothing under it.
  bool frontHoldsKeys() const;
  // Whether a layer's top view lays its views out in window coordinates.
  bool inWindowCoordinates(const View* top) const { return top == root_.get() || top == front_.get(); }
  // Responder changes (View's first-responder operations).
  bool makeFirstResponder(View& view);
  void clearFirstResponder(View& view);
  void viewWillLeave(View& view);
  void updateKeyboard();
  void applyScreen();
  void coverBesideScreen(engine::Renderer& renderer, const AffineTransform& toRenderer) const;
  void focusNextTextInput(View& from);

  Size screen_{320, 480};
  Size frame_{480, 320};
  InterfaceOrientation device_ = InterfaceOrientation::LandscapeRight;
  InterfaceOrientation statusBar_ = InterfaceOrientation::LandscapeRight;
  bool statusBarHidden_ = true;
  std::shared_ptr<View> root_, presentation_, front_, modalLayer_;
  std::vector<std::shared_ptr<View>> modal_;
  std::unique_ptr<Keyboard> keyboard_;
  std::weak_ptr<View> firstResponder_;
  int responderChange_ = 0;  // nesting of responder changes; the keyboard follows at the end
  // The touches the toolkit took, with the view that follows each (none: swallowed).
  std::map<int, std::weak_ptr<View>> tracked_;
  std::map<int, Point> touchStarts_;  // frame points where the toolkit's touches went down
  std::function<void()> cancelGameTouches_;
  std::vector<std::pair<std::weak_ptr<View>, std::function<bool()>>> outside_;

 public:
  // Holds keyboard updates back until the outermost responder change is done, so that a field's
  // did-begin-editing comes before the keyboard's will-show.
  struct ResponderChange {
    Window& w;
    explicit ResponderChange(Window& window) : w(window) { ++w.responderChange_; }
    ~ResponderChange() {
      if (--w.responderChange_ == 0) w.updateKeyboard();
    }
  };
};

}  // namespace ui
