#include "platform/ui/overlay.h"

#include "platform/host/host.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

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
  void draw(engine::Renderer& renderer) override { Window::shared().draw(renderer); }
};

}  // namespace

void installOverlay() {
  static WindowOverlay overlay;
  if (host::overlay() != &overlay) host::setOverlay(&overlay);
}

}  // namespace ui
