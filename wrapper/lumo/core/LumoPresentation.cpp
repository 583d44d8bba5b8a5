// How the service's windows come up over the game: the host view controller, the main window on
// a phone (upright in the first window, the status bar turned to portrait) or in the tablet's
// popover, the popover's dismissal, a change of orientation, and opening the main window at a tab.
#include <cmath>

#include "platform/device/profile.h"
#include "platform/foundation/notifications.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

// A host view that is not loaded, or is hidden, refuses every orientation. A showing host allows
// only portrait.
bool LumoViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) {
  if (!isViewLoaded() || view()->isHidden()) return false;
  return o == ui::InterfaceOrientation::Portrait;
}

// The host starts hidden. showMain and showUnifiedId_type unhide it, and removeHostView hides it
// again.
void LumoViewController::loadView() {
  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  host->setHidden(true);
  setView(host);
}

namespace {

// The popover holds its delegate weakly; the manager keeps this one alive.
class PopoverDismissal : public ui::PopoverControllerDelegate {
 public:
  // Not owned. The manager keeps this object in popoverDelegate_ and outlives it.
  explicit PopoverDismissal(LumoManager* manager) : manager_(manager) {}
  void popoverControllerDidDismissPopover(ui::PopoverController& popover) override {
    manager_->popoverControllerDidDismissPopover(popover);
  }

 private:
  LumoManager* manager_;
};

// True for system version 5.0 and above. It decides the zeroed popover margins and the
// landscape-right account anchor.
bool isNewSystem() {
  return utilities::compareSystemVersions(device::DeviceProfile::current().systemVersion, "5.0") >= 0;
}

}  // namespace

// Codes 0 to 2 map directly. Any other code, 3, 4 or negative, gives LandscapeLeft.
ui::InterfaceOrientation LumoManager::statusBarOrientationOf(int32_t code) {
  switch (code) {
    case 0: return ui::InterfaceOrientation::Portrait;
    case 1: return ui::InterfaceOrientation::LandscapeRight;
    case 2: return ui::InterfaceOrientation::PortraitUpsideDown;
    default: return ui::InterfaceOrientation::LandscapeLeft;
  }
}

// Returns a 10×10 anchor. Example: for w 768 and h 1024, code 2 gives (379, 1014), the bottom
// middle. Code 4 gives (0, 507), the left middle. Code 1 gives the centre on newer systems and the
// right edge otherwise. Every other code gives the top middle.
ui::Rect LumoManager::accountPopoverAnchor(int32_t code, bool newSystem, float w, float h) {
  switch (code) {
    case 4: return ui::Rect(0, h / 2 - 5, 10, 10);
    case 2: return ui::Rect(w / 2 - 5, h - 10, 10, 10);
    case 1: return newSystem ? ui::Rect(w / 2 - 5, h / 2 - 5, 10, 10) : ui::Rect(w, h / 2 - 5, 10, 10);
    default: return ui::Rect(w / 2 - 5, 0, 10, 10);
  }
}

bool LumoManager::isiPad() const { return device::DeviceProfile::current().isPad(); }

// Made once and kept. Calling view() here forces loadView, so the hidden host exists before any
// caller uses it.
const std::shared_ptr<LumoViewController>& LumoManager::lumoViewController() {
  if (!lumoViewController_) {
    lumoViewController_ = std::make_shared<LumoViewController>(orientation_, this);
    lumoViewController_->view();
  }
  return lumoViewController_;
}

const std::shared_ptr<LumoPopoverController>& LumoManager::lumoPopoverController() {
  if (!lumoPopoverController_) {
    lumoPopoverController_ = LumoPopoverController::create(lumoViewController());
    // The popover holds this delegate weakly. Storing it in popoverDelegate_ keeps it alive;
    // without that, dismissals would never reach the manager.
    auto delegate = std::make_shared<lumo::PopoverDismissal>(this);
    lumoPopoverController_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(delegate));
    popoverDelegate_ = delegate;
  }
  return lumoPopoverController_;
}

// Returns -6 when there is no module or the window can't be built, and 0 otherwise. A window built
// just now already reflects the current language and tabs, so only an older window is
// reinitialised. Both flags are cleared in either case.
int32_t LumoManager::checkMainValidity() {
  LumoMainModule* m = main();
  if (!m) return -6;
  bool built = false;
  if (!m->hasMainView()) {
    if (!m->initializeView()) return -6;
    built = true;
  }
  if (mainLanguageChanged_ || mainTabsReleased_) {
    mainLanguageChanged_ = mainTabsReleased_ = false;
    if (!built) m->reInitializeView();
  }
  return 0;
}

// Checks run in order: -5 with no module, then -6 when building fails. A false flag closes the
// window and leaves the host and the flags untouched.
int32_t LumoManager::showMain(bool flag) {
  LumoMainModule* m = main();
  if (!m) return -5;
  bool built = false;
  if (!m->hasMainView()) {
    if (!m->initializeView()) return -6;
    built = true;
  }
  if (!flag) {
    m->close();
    return 0;
  }
  if (mainLanguageChanged_ || mainTabsReleased_) {
    mainLanguageChanged_ = mainTabsReleased_ = false;
    if (!built) m->reInitializeView();
  }
  ui::Window& window = ui::Window::shared();
  const std::shared_ptr<ui::View>& host = lumoViewController()->view();
  // On a phone the host joins the first window's root view with the status bar turned to portrait.
  // On a tablet the status bar follows orientation_, because the popover carries the host instead.
  if (!isiPad()) {
    window.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    if (window.rootView()) window.rootView()->addSubview(host);
  } else {
    window.setStatusBarOrientation(statusBarOrientationOf(orientation_));
  }
  std::shared_ptr<ui::View> mainView = m->mainView();
  if (mainView) {
    const ui::Rect f = mainView->frame();
    // The host takes the main window's x, width and height but sits at y 0.
    host->setFrame(ui::Rect(f.origin.x, 0, f.size.width, f.size.height));
    host->addSubview(mainView);
    host->bringSubviewToFront(mainView.get());
  }
  host->setHidden(false);
  m->show();
  if (isiPad()) {
    // On a tablet the host then takes the main window's full frame. The popover is 320×480 and
    // points from the icon's frame, or from an empty rect when there is no icon.
    if (mainView) host->setFrame(mainView->frame());
    utilities::ImageButton* icon = getLumoIcon();
    const auto& popover = lumoPopoverController();
    popover->setPopoverContentSize_animated(ui::Size(320, 480), false);
    if (lumo::isNewSystem()) popover->setPopoverLayoutMargins(0, 0, 0, 0);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        icon ? icon->frame() : ui::Rect(), window.rootView().get(), ui::PopoverArrow::Any, true);
  }
  return 0;
}

bool LumoManager::isShowMain() const {
  const LumoMainModule* m = main();
  return m && !m->hidden();
}

int32_t LumoManager::showUnifiedId_type(bool flag, int32_t type) {
  auto* account = dynamic_cast<LumoAccountModule*>(unifiedId());
  if (!account) return -5;
  // A type above 1 is rejected before any window is built.
  if (type > 1) return -3;
  bool built = false;
  if (!account->hasView()) {
    if (!account->initializeView()) return -6;
    built = true;
  }
  // Hiding also marks the module hidden, so isShowLogin reports false.
  if (!flag) {
    account->hideWindow();
    account->setHidden(true);
    return 0;
  }
  if (loginLanguageChanged_) {
    loginLanguageChanged_ = false;
    if (!built) account->reInitializeView();
  }
  // A window that is no view (a host's own) is only told to show.
  std::shared_ptr<ui::View> window = account->windowView();
  ui::Window& first = ui::Window::shared();
  const std::shared_ptr<ui::View>& host = lumoViewController()->view();
  LumoMainModule* m = main();
  const auto mainView = m ? m->mainView() : nullptr;
  // While the main window is up, the account window joins the same host. No second popover is
  // presented, and the host keeps its frame.
  const bool mainUp = mainView && !mainView->isHidden();
  if (!isiPad()) {
    first.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    if (first.rootView()) first.rootView()->addSubview(host);
  } else {
    if (!mainUp && window) host->setFrame(window->frame());
    first.setStatusBarOrientation(statusBarOrientationOf(orientation_));
  }
  if (window) host->addSubview(window);
  const ui::Rect f = host->frame();
  host->setFrame(ui::Rect(f.origin.x, 0, f.size.width, f.size.height));
  account->show(type);
  if (isiPad() && !mainUp) {
    const ui::Rect bounds = first.rootView() ? first.rootView()->bounds() : ui::Rect();
    const ui::Rect anchor =
        accountPopoverAnchor(orientation_, lumo::isNewSystem(), bounds.size.width, bounds.size.height);
    const auto& popover = lumoPopoverController();
    // The popover height follows the account window, or is 158 when it has no view.
    popover->setPopoverContentSize_animated(ui::Size(320, window ? window->frame().size.height : 158), false);
    if (lumo::isNewSystem()) popover->setPopoverLayoutMargins(0, 0, 0, 0);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, first.rootView().get(),
                                                                             ui::PopoverArrow::Any, true);
  }
  account->setHidden(false);
  return 0;
}

bool LumoManager::isShowLogin() const {
  const auto* account = dynamic_cast<const LumoAccountModule*>(unifiedId());
  return account && !account->hidden();
}

void LumoManager::popoverControllerDidDismissPopover(ui::PopoverController&) {
  // The popover is reset first, then the main and account modules are told. Only after that is the
  // host emptied and detached.
  if (lumoPopoverController_) lumoPopoverController_->popToRootViewControllerAnimated(false);
  if (LumoMainModule* m = main()) m->popoverDismissed();
  // The account window closes its join page when it (or that page) was on screen in the popover.
  if (auto* account = dynamic_cast<LumoAccountModule*>(unifiedId())) account->popoverDismissed();
  if (lumoViewController_) {
    const std::shared_ptr<ui::View>& host = lumoViewController_->view();
    const auto subviews = host->subviews();
    for (const auto& v : subviews) v->removeFromSuperview();
    // "openLoginButton" is posted whether or not a host controller exists.
    foundation::NotificationCenter::defaultCenter().post("openLoginButton");
    host->removeFromSuperview();
  } else {
    foundation::NotificationCenter::defaultCenter().post("openLoginButton");
  }
}

void LumoManager::removeHostView() {
  // Hides and detaches the host but keeps its subviews and the controller.
  if (!lumoViewController_) return;
  const std::shared_ptr<ui::View>& host = lumoViewController_->view();
  host->setHidden(true);
  host->removeFromSuperview();
}

void LumoManager::changeOrientation(int32_t code) {
  // An unchanged code returns early, so repeated calls never dismiss the popover.
  if (code == orientation_) return;
  orientation_ = code;
  if (lumoViewController_) lumoViewController_->changeOrientation(code);
  placeIcons();
  // A tablet popover showing an attached host is closed on rotation. The dismissal handling then
  // runs directly, so the host is emptied as it is when the player dismisses it.
  if (isiPad() && lumoViewController_ && !lumoViewController_->view()->isHidden() &&
      lumoViewController_->view()->superview()) {
    const auto& popover = lumoPopoverController();
    popover->popToRootViewControllerAnimated(true);
    popover->dismissPopoverAnimated(true);
    popoverControllerDidDismissPopover(*popover);
    ui::Window::shared().setStatusBarOrientation(statusBarOrientationOf(code));
  }
}

int32_t LumoManager::showPrivateProfile() {
  // The validity result is ignored. Without a main module nothing changes, yet 0 is still
  // returned.
  checkMainValidity();
  if (LumoMainModule* m = main()) {
    m->changeTab(1);
    m->showGamerInfo();
  }
  return 0;
}

int32_t LumoManager::showPrivateProfileAndChangePublicAvatar() {
  showPrivateProfile();
  // The flag is set only after the profile has been shown.
  willShowChangePublicAvatarActionSheet_ = true;
  return 0;
}

int32_t LumoManager::showPrivateProfileAndChangePrivateAvatar() {
  showPrivateProfile();
  willShowChangePrivateAvatarActionSheet_ = true;
  return 0;
}

int32_t LumoManager::releaseTabResources() {
  // A second call does nothing. The flag makes the next checkMainValidity or showMain rebuild the
  // tabs.
  if (mainTabsReleased_) return 0;
  mainTabsReleased_ = true;
  if (LumoMainModule* m = main()) m->releaseViewControllers();
  return 0;
}

void LumoManager::setReleaseGameTabWhenMainClosed() {
  // Does nothing when there is no main module.
  if (LumoMainModule* m = main()) m->setWillReleaseGameTab(true);
}

int32_t LumoManager::showMoreGames() {
  checkMainValidity();
  // Tab 3 is the one opened for more games. Like showPrivateProfile, this always returns 0.
  if (LumoMainModule* m = main()) m->changeTab(3);
  return 0;
}

}  // namespace lumo
