#pragma once
// The main window's Friend tab: a navigation controller, its own delegate, whose root screen is
// FriendRootViewController. It passes the window's login, logout and close on to the root screen,
// and the stack's will-show / did-show to the screen being shown when that screen listens (the
// root screen refreshes its segment, the search screens focus their fields).
#include <memory>

#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/main/LumoTabs.h"

namespace lumo {

class LumoMain;
class FriendRootViewController;

class FriendNavigationController : public LumoTabNavigationController, public ui::NavigationControllerDelegate {
 public:
  // `initWithLumoMain:`; the module is not owned (it owns the main window that holds this tab).
  static std::shared_ptr<FriendNavigationController> create(LumoMain* main);
  FriendNavigationController() = default;

  LumoMain* lumoMain() const { return lumoMain_; }
  const std::shared_ptr<FriendRootViewController>& rootViewController() const { return root_; }
  void releaseRoot() override {
    emptyStack();
    root_.reset();
  }

  void onLogin() override;
  void onLogout() override;
  void closePressed() override;
  // A new root screen as the only screen (the main module re-initialising its views); it takes
  // over the login state as its first load finds it.
  void reInitializeRoot() override;

  void navigationController_willShowViewController_animated(ui::NavigationController& navigationController,
                                                            ui::ViewController& viewController, bool animated) override;
  void navigationController_didShowViewController_animated(ui::NavigationController& navigationController,
                                                           ui::ViewController& viewController, bool animated) override;

 private:
  void init();

  LumoMain* lumoMain_ = nullptr;
  std::shared_ptr<FriendRootViewController> root_;
};

}  // namespace lumo
