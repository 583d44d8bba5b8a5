#include "platform/ui/overlay.h"

#include <SDL2/SDL.h>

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
  void draw(engine::Renderer& renderer) override { Window::shared().draw(renderer); }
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
