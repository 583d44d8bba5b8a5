#pragma once
// The main window's Home tab: a navigation controller whose root screen is the front page. It
// fills the front page's own row before the page shows, refreshes My page when it shows again,
// gives the privacy and gender screens their first selection, and covers the main window with a
// busy overlay while a logout runs ("LogOut_Begin" to "LogOut_Finish"), ending the logout itself
// when no "LogOut_Finish" comes within 30 seconds.
#include <memory>

#include "platform/foundation/runloop.h"
#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/main/LumoTabs.h"

namespace lumo {

class LumoMain;
class LumoProgressView;
class HomeFrontPageTableController;

// A choice screen pushed on the Home tab (the privacy and the gender screens): once it has shown,
// its current choice is selected and marked as a tap on it would (nothing when it has none).
class HomeChoiceScreen {
 public:
  virtual ~HomeChoiceScreen() = default;
  virtual void markCurrentChoice() = 0;
};

class HomeNavigationController : public LumoTabNavigationController, public ui::NavigationControllerDelegate {
 public:
  static constexpr double kLogoutTimeout = 30.0;

  // `initWithLumoMain:`; the module is not owned (it owns the main window that holds this tab).
  static std::shared_ptr<HomeNavigationController> create(LumoMain* main);
  HomeNavigationController() = default;
  ~HomeNavigationController() override;

  LumoMain* lumoMain() const { return lumoMain_; }
  const std::shared_ptr<HomeFrontPageTableController>& rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<HomeFrontPageTableController> root) { root_ = std::move(root); }
  void releaseRoot() override {
    emptyStack();
    root_.reset();
  }
  LumoProgressView* progressView() const { return progressView_.get(); }
  bool isLogoutTimeoutScheduled() const { return logoutTimeout_ != 0; }

  void closePressed() override {}
  // The tab's animated hide, offered to the main window (which closes without it): the front
  // page's table rises to y -365 in 1 s, fades out in 0.5 s, then the tab fades out in 0.5 s and
  // its view's super view is told (`postViewHidden:`), when it is the window's tab area.
  void hide();
  // A new front page as the only screen (the main module re-initialising its views).
  void reInitializeRoot() override;

  // ---- the logout overlay
  void LogoutBegin();
  void LogoutFinish();
  void LogoutTimeout();

  // ---- the stack's delegate
  void navigationController_willShowViewController_animated(ui::NavigationController& navigationController,
                                                            ui::ViewController& viewController, bool animated) override;
  void navigationController_didShowViewController_animated(ui::NavigationController& navigationController,
                                                           ui::ViewController& viewController, bool animated) override;

 private:
  void init();
  void onHideMiddleComplete();
  void onHideMiddle2Complete();
  void onHideComplete();

  LumoMain* lumoMain_ = nullptr;
  std::shared_ptr<HomeFrontPageTableController> root_;
  std::shared_ptr<LumoProgressView> progressView_;
  foundation::TimerId logoutTimeout_ = 0;
};

}  // namespace lumo
