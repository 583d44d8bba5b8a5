#include "game/samples/SamplesAppDelegate.h"

#include "game/samples/SampleScreens.h"
#include "platform/ui/view.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/ui/overlay.h"
#include "platform/ui/window.h"

namespace game::samples {

void ViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color{255, 255, 255, 255});
  view()->addSubview(SampleView::make<InitView>());
}

void SamplesAppDelegate::applicationDidFinishLaunching(const foundation::Dictionary&) {
  auto& window = ui::Window::shared();
  window.setDeviceOrientation(ui::InterfaceOrientation::Portrait);
  window.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
  ui::installOverlay();
  // The engine shows nothing; the samples are platform views.
  auto& director = engine::Director::shared();
  director.setAnimationInterval(1.0 / 60);
  director.runWithScene(engine::Scene::create());
  viewController_ = std::make_shared<ViewController>();
  window.rootView()->addSubview(viewController_->view());
}

void SamplesAppDelegate::applicationWillTerminate() {
  // The window lets go of the screens and of whatever stands over them (a dialog, a banner).
  ui::Window::shared().removeAllViews();
  viewController_.reset();
  SampleView::keptScreens().clear();
  engine::Director::shared().end();
}

}  // namespace game::samples
