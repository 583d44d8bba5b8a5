/*
 * Builds the Home tab's navigation stack around one front page, shows a busy overlay on the main
 * window between the "LogOut_Begin" and "LogOut_Finish" notifications, and fills or refreshes
 * screens as the stack shows them. A logout start arms a one-shot timer. A finish hides the
 * overlay and cancels the timer, and if the timer fires first the controller resets the current
 * user and calls the manager's logout itself. The animated hide chains three animations through
 * completions that hold only weak references, so a released controller ends the chain. The
 * destructor removes the observers, the pending timer and the overlay.
 */
#include "wrapper/lumo/home/HomeNavigationController.h"

#include "platform/foundation/notifications.h"
#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeFrontPageTableController.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

// `lumoMain_` has to be set before `init()`, because `init()` builds the front page with it.
std::shared_ptr<HomeNavigationController> HomeNavigationController::create(LumoMain* main) {
  auto nav = std::make_shared<HomeNavigationController>();
  nav->lumoMain_ = main;
  nav->init();
  return nav;
}

// Must run after `create` has put the object in a shared pointer: `shared_from_this` only works
// once a shared pointer owns the object, so this cannot move into the constructor.
void HomeNavigationController::init() {
  root_ = HomeFrontPageTableController::create(lumoMain_, ui::TableViewStyle::Plain);
  setViewControllers({root_});
  navigationBar()->setBarStyle(ui::BarStyle::Black);
  setDelegate(std::static_pointer_cast<HomeNavigationController>(shared_from_this()));
  // The observers capture a weak pointer so the notification center never keeps the controller
  // alive; `this` is the token that `removeObserversFor` matches in the destructor.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      "LogOut_Begin",
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) static_cast<HomeNavigationController*>(self.get())->LogoutBegin();
      },
      this);
  center.addObserver(
      "LogOut_Finish",
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) static_cast<HomeNavigationController*>(self.get())->LogoutFinish();
      },
      this);
}

HomeNavigationController::~HomeNavigationController() {
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  // A still-pending logout timeout is cancelled so it does not outlive the controller.
  if (logoutTimeout_ != 0) foundation::RunLoop::main().invalidate(logoutTimeout_);
  if (progressView_) {
    // The overlay is hidden only while it is on a view, then taken off its superview.
    if (progressView_->currentView()) progressView_->hide();
    progressView_->removeFromSuperview();
  }
}

void HomeNavigationController::reInitializeRoot() {
  // Popping first leaves only the old root, which `setViewControllers` then replaces with a fresh
  // front page.
  popToRootViewControllerAnimated(false);
  root_ = HomeFrontPageTableController::create(lumoMain_, ui::TableViewStyle::Plain);
  setViewControllers({root_});
}

// ---------------------------------------------------------------- the animated hide

namespace {
// Runs a step of the hide on the controller while it lives.
std::function<void(bool)> then(const std::weak_ptr<ui::ViewController>& weak, void (HomeNavigationController::*step)()) {
  // The animation's finished flag is ignored, so the next step runs even when an animation was cut
  // short.
  return [weak, step](bool) {
    if (auto self = weak.lock()) (static_cast<HomeNavigationController*>(self.get())->*step)();
  };
}
}  // namespace

void HomeNavigationController::hide() {
  // When the front page's view has not loaded there is no table to move, and the hide stops
  // without `postViewHidden`.
  auto table = root_ && root_->isViewLoaded() ? root_->tableView() : nullptr;
  if (!table) return;
  ui::View::animateWithDuration(
      1.0,
      [table] {
        ui::Rect f = table->frame();
        // Only y changes, to -365; x and the size stay as they were.
        table->setFrame(ui::Rect(f.origin.x, -365, f.size.width, f.size.height));
      },
      then(weak_from_this(), &HomeNavigationController::onHideMiddleComplete));
}

void HomeNavigationController::onHideMiddleComplete() {
  auto table = root_ && root_->isViewLoaded() ? root_->tableView() : nullptr;
  if (!table) return;
  ui::View::animateWithDuration(0.5, [table] { table->setAlpha(0); },
                                then(weak_from_this(), &HomeNavigationController::onHideMiddle2Complete));
}

void HomeNavigationController::onHideMiddle2Complete() {
  // This fades the navigation controller's own view, which is the whole tab and not just the
  // table.
  auto tab = view();
  ui::View::animateWithDuration(0.5, [tab] { tab->setAlpha(0); },
                                then(weak_from_this(), &HomeNavigationController::onHideComplete));
}

void HomeNavigationController::onHideComplete() {
  // The tab area is told only when the superview is a `LumoMainMiddleView`; otherwise the hide
  // ends silently.
  if (auto* area = dynamic_cast<LumoMainMiddleView*>(view()->superview())) area->postViewHidden(this);
}

// ---------------------------------------------------------------- the logout overlay

void HomeNavigationController::LogoutBegin() {
  auto window = lumoMain_ ? lumoMain_->mainView() : nullptr;
  // The overlay is made once, on the first logout that finds a main view, and is reused after
  // that.
  if (!progressView_ && window) {
    progressView_ = LumoProgressView::create(ui::Rect(), window);
    if (progressView_) {
      progressView_->setUserInteractionEnabled(true);
      window->addSubview(progressView_);
    }
  }
  if (progressView_ && window) progressView_->show(window);
  // A repeated "LogOut_Begin" restarts the 30-second wait instead of leaving two timers.
  if (logoutTimeout_ != 0) foundation::RunLoop::main().invalidate(logoutTimeout_);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  logoutTimeout_ = foundation::RunLoop::main().performAfter(kLogoutTimeout, [weak] {
    if (auto self = weak.lock()) static_cast<HomeNavigationController*>(self.get())->LogoutTimeout();
  });
}

void HomeNavigationController::LogoutFinish() {
  if (progressView_) progressView_->hide();
  if (logoutTimeout_ != 0) foundation::RunLoop::main().invalidate(logoutTimeout_);
  // Zero means no timer is pending; `isLogoutTimeoutScheduled` and the destructor both rely on it.
  logoutTimeout_ = 0;
}

void HomeNavigationController::LogoutTimeout() {
  if (logoutTimeout_ != 0) foundation::RunLoop::main().invalidate(logoutTimeout_);
  // The fired timer's id is cleared so that a later finish or the destructor does not invalidate
  // it again.
  logoutTimeout_ = 0;
  if (auto me = LumoUserMe::me()) me->reset();
  // The manager's logout ends in the main window's, which posts "LogOut_Finish".
  if (LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr) manager->onLogout();
}

// ---------------------------------------------------------------- the stack's delegate

void HomeNavigationController::navigationController_willShowViewController_animated(ui::NavigationController&,
                                                                                   ui::ViewController& screen, bool) {
  // These are exact type matches: a subclass of either screen falls into neither branch.
  if (typeid(screen) == typeid(HomeFrontPageTableController)) {
    auto& front = static_cast<HomeFrontPageTableController&>(screen);
    auto me = LumoUserMe::me();
    // With no current user, the row is cleared to no avatar, name or comment.
    front.setAvatar(me ? me->privAvatar() : nullptr);
    front.setUsername(me ? me->username() : std::nullopt);
    front.setComment(me ? me->comment() : std::nullopt);
  } else if (typeid(screen) == typeid(GamerInfoTableController)) {
    static_cast<GamerInfoTableController&>(screen).reloadTable();
    if (lumoMain_) lumoMain_->unblockTabChange();
  }
}

void HomeNavigationController::navigationController_didShowViewController_animated(ui::NavigationController&,
                                                                                  ui::ViewController& screen, bool) {
  // Choice screens mark their selection only after the transition has ended, not when it starts.
  if (auto* choice = dynamic_cast<HomeChoiceScreen*>(&screen)) choice->markCurrentChoice();
}

}  // namespace lumo
