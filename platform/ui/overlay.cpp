#include "platform/ui/overlay.h"

#include <SDL2/SDL.h>

#include <string>
#include <typeinfo>

#include "platform/host/host.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// The window as the host's layer above the game: touches, keys and typed text go to it first.
class WindowOverlay : public host::Overlay {
 public:
  bool handleTouch(engine::TouchPhase phase, int touchId, engine::Point viewPoint) override {
    Window& window = Window::shared();
    switch (phase) {
      case engine::TouchPhase::Began: return window.touchBegan(touchId, viewPoint);
      case engine::TouchPhase::Moved: return window.touchMoved(touchId, viewPoint);
      case engine::TouchPhase::Ended: return window.touchEnded(touchId, viewPoint);
      case engine::TouchPhase::Cancelled: return window.touchCancelled(touchId);
    }
    return false;
  }
  bool handleKey(int keyCode, bool down) override {
    bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    return Window::shared().handleKey(keyCode, down, ctrl);
  }
  bool handleText(const std::string& text) override { return Window::shared().handleText(text); }
  bool handleWheel(engine::Point viewPoint, engine::Point notches) override {
    return Window::shared().scrollWheel(viewPoint, notches);
  }
  void draw(engine::Renderer& renderer) override { Window::shared().draw(renderer); }

  FrontWindow frontWindow() override {
    View* front = Window::shared().frontWindow();
    std::string name;
    if (front) {
      const std::type_info* named = front->windowType();
      name = host::className(named ? *named : typeid(*front));
    }
    // A new front window, or the same window showing another screen.
    const bool changed = front ? front != last_.lock().get() || name != lastName_ : hadFront_;
    if (changed) {
      ++serial_;
      last_ = front ? front->weak_from_this() : std::weak_ptr<View>();
      hadFront_ = front != nullptr;
      lastName_ = name;
    }
    if (!front) return FrontWindow{serial_, "", true};
    return FrontWindow{serial_, name, !isMoving(*front)};
  }

 private:
  // Whether the view or anything in it is being animated.
  static bool isMoving(const View& view) {
    if (view.isAnimating()) return true;
    for (const auto& s : view.subviews())
      if (isMoving(*s)) return true;
    return false;
  }

  std::weak_ptr<View> last_;
  std::string lastName_;
  bool hadFront_ = false;
  uint64_t serial_ = 0;
};

}  // namespace

void installOverlay() {
  static WindowOverlay overlay;
  if (host::overlay() != &overlay) host::setOverlay(&overlay);
  // An alert or sheet that appears takes the touches the game still holds (unless someone else
  // already decides what that means).
  if (!Window::shared().hasCancelGameTouches()) Window::shared().setCancelGameTouches([] { host::cancelGameTouches(); });
}

}  // namespace ui
