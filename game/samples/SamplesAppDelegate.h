#pragma once
// The module samples' application: a plain white view controller that shows the start-up screen,
// upright, in the platform's window above an empty game view.
#include <memory>

#include "platform/host/host.h"
#include "platform/ui/view_controller.h"

namespace game::samples {

class ViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
};

class SamplesAppDelegate : public host::AppDelegate {
 public:
  void applicationDidFinishLaunching(const foundation::Dictionary& options) override;
  // The screens go before the host takes the renderer and the fonts down; the start-up screen
  // takes the social networks down with it.
  void applicationWillTerminate() override;
  const std::shared_ptr<ViewController>& viewController() const { return viewController_; }

 private:
  std::shared_ptr<ViewController> viewController_;
};

}  // namespace game::samples
