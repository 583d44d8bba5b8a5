/*
 * Builds the Friend tab's navigation controller and keeps its root screen in root_. create stores
 * the unowned module pointer, then init makes the controller its own delegate and puts a fresh
 * root screen on the stack as its only screen. Login, logout and close go only to that root
 * screen. The stack's will-show and did-show events go to whichever screen is being shown, when
 * that screen is itself a navigation delegate.
 */
#include "wrapper/lumo/friends/FriendNavigationController.h"

#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/friends/FriendRootViewController.h"

namespace lumo {

std::shared_ptr<FriendNavigationController> FriendNavigationController::create(LumoMain* main) {
  auto nav = std::make_shared<FriendNavigationController>();
  nav->lumoMain_ = main;
  nav->init();
  return nav;
}

void FriendNavigationController::init() {
  // init runs only after make_shared in create, because shared_from_this needs an owning
  // shared_ptr to exist.
  setDelegate(std::static_pointer_cast<FriendNavigationController>(shared_from_this()));
  navigationBar()->setBarStyle(ui::BarStyle::Black);
  root_ = FriendRootViewController::create(lumoMain_);
  setViewControllers({root_});
}

void FriendNavigationController::reInitializeRoot() {
  // The pushed screens are dropped without animation before the new root becomes the only screen,
  // so nothing from the old stack stays above it.
  popToRootViewControllerAnimated(false);
  root_ = FriendRootViewController::create(lumoMain_);
  setViewControllers({root_});
}

void FriendNavigationController::onLogin() {
  if (root_) root_->onLogin();
}

void FriendNavigationController::onLogout() {
  if (root_) root_->onLogout();
}

void FriendNavigationController::closePressed() {
  if (root_) root_->closePressed();
}

void FriendNavigationController::navigationController_willShowViewController_animated(
    ui::NavigationController& navigationController, ui::ViewController& viewController, bool animated) {
  if (auto* listener = dynamic_cast<ui::NavigationControllerDelegate*>(&viewController))
    listener->navigationController_willShowViewController_animated(navigationController, viewController, animated);
}

void FriendNavigationController::navigationController_didShowViewController_animated(
    ui::NavigationController& navigationController, ui::ViewController& viewController, bool animated) {
  if (auto* listener = dynamic_cast<ui::NavigationControllerDelegate*>(&viewController))
    listener->navigationController_didShowViewController_animated(navigationController, viewController, animated);
}

}  // namespace lumo
