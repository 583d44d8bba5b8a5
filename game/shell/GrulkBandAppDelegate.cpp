#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/ui/overlay.h"
#include "platform/ui/window.h"

#include <sstream>

#include "game/modules/ModuleStartup.h"
#include "game/records/DocumentFiles.h"
#include "game/play/GameScene.h"
#include "game/shell/Screens.h"
#include "game/side/SoundScene.h"
#include "platform/device/application.h"
#include "platform/device/profile.h"
#include "platform/engine/director.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/services/leaderboard.h"

namespace game {

namespace {

GrulkBandAppDelegate* gShared = nullptr;

constexpr const char* kComebackKey = "idType";
constexpr const char* kComebackValue = "ovnCB";

// Compares dotted version texts numerically, segment by segment ("4.10" > "4.9"; a missing
// segment counts as 0).
int compareVersions(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  while (sa.good() || sb.good()) {
    std::string pa, pb;
    if (sa.good()) std::getline(sa, pa, '.');
    if (sb.good()) std::getline(sb, pb, '.');
    long na = foundation::longValueOf(pa), nb = foundation::longValueOf(pb);
    if (na != nb) return na < nb ? -1 : 1;
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------------------------------ root view controller

bool RootViewController::shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
  if (!modules::allowsRotation(orientation)) return false;
  return orientation == LandscapeRight || orientation == LandscapeLeft;
}

void RootViewController::willRotateToInterfaceOrientation_duration(int32_t orientation, double) {
  if (!view || (orientation != LandscapeRight && orientation != LandscapeLeft)) return;
  const auto& profile = device::DeviceProfile::current();
  double scale = engine::Director::shared().contentScaleFactor();
  view->width = profile.screenHeight;
  view->height = profile.screenWidth;
  if (scale != 1.0) {
    view->width *= scale;
    view->height *= scale;
  }
}

// ------------------------------------------------------------------------------------ delegate

GrulkBandAppDelegate* GrulkBandAppDelegate::shared() { return gShared; }

GrulkBandAppDelegate::GrulkBandAppDelegate() { gShared = this; }

GrulkBandAppDelegate::~GrulkBandAppDelegate() {
  foundation::RunLoop::main().invalidate(pushRegistration_);
  if (gShared == this) gShared = nullptr;
}

void GrulkBandAppDelegate::applicationDidFinishLaunching(const foundation::Dictionary& launchOptions) {
  application_didFinishLaunchingWithOptions(launchOptions);
}

bool GrulkBandAppDelegate::application_didFinishLaunchingWithOptions(const foundation::Dictionary& launchOptions) {
  foundation::log::logf("launchOptions Desc: %s",
                        launchOptions.empty() ? "(null)" : foundation::plist::toXml(launchOptions).c_str());
  device::Application::shared().setApplicationIconBadgeNumber(0);
  modules::handOverLaunchOptions(launchOptions);
  resetLocalNotification();
  applicationDidFinishLaunching();
  return true;
}

void GrulkBandAppDelegate::applicationDidFinishLaunching() {
  // Saving: the data folder put in order (what a kill left, older modes), and the modules'
  // settings store telling the player of a failed save as the game's files do.
  foundation::paths::tidyDataFolder();
  modules::reportSettingsSaveFailures();
  const auto& profile = device::DeviceProfile::current();
  window = std::make_shared<Window>();
  window->width = profile.screenWidth;
  window->height = profile.screenHeight;

  // The host drives the frames from its own loop; the director only needs their interval.
  auto& director = engine::Director::shared();
  ownedViewController_ = std::make_unique<RootViewController>();
  viewController = ownedViewController_.get();
  viewController->wantsFullScreenLayout = true;

  auto glView = std::make_shared<GLView>();
  glView->width = window->width;
  glView->height = window->height;
  director.setAnimationInterval(1.0 / 60);

  viewController->view = glView;
  window->rootView = glView;
  window->keyAndVisible = true;
  glView->multipleTouchEnabled = true;
  // The platform views (alerts, the service's screens, banners) stand above the game's view.
  ui::installOverlay();

  nowSongNumber = 0;
  levelFlag = 0;
  classicSelectFlag = true;
  activeItemStage = nullptr;

  checkIpodPlayer();

  currentVersion = isGameCenterAvailable();
  checkedReviewButton = true;

  // The player's volumes from the first sound on.
  SoundScene::applySavedVolumes();

  director.runWithScene(makeScene(ScreenId::Logo));

  appInitSubFunction();
}

void GrulkBandAppDelegate::checkIpodPlayer() {
  // No other music player shares this machine's sound with the game: nothing to stop.
}

bool GrulkBandAppDelegate::isGameCenterAvailable() const {
  return services::isGameCenterFrameworkAvailable() &&
         compareVersions(device::DeviceProfile::current().systemVersion, "4.1") >= 0;
}

void GrulkBandAppDelegate::setLocalNotification() {
  auto& application = device::Application::shared();
  if (!application.supportsLocalNotifications()) return;
  device::LocalNotification notification;
  notification.fireDate = foundation::Clocks::wall().now() + kComebackDelay;
  notification.alertBody = kComebackBody;
  notification.soundName = device::LocalNotification::kDefaultSoundName;
  notification.applicationIconBadgeNumber = 1;
  notification.userInfo = {{kComebackKey, kComebackValue}};
  application.scheduleLocalNotification(notification);
}

void GrulkBandAppDelegate::resetLocalNotification() {
  auto& application = device::Application::shared();
  if (!application.supportsLocalNotifications()) return;
  application.cancelLocalNotificationsWhere([](const device::LocalNotification& n) {
    return foundation::Value(n.userInfo)[kComebackKey].stringValue() == kComebackValue;
  });
}

void GrulkBandAppDelegate::applicationWillResignActive() {
  engine::Director::shared().pause();
  suspended = 1;
  modules::noticeSuspend();
  setLocalNotification();
}

void GrulkBandAppDelegate::applicationDidEnterBackground() { engine::Director::shared().stopAnimation(); }

void GrulkBandAppDelegate::applicationWillEnterForeground() { engine::Director::shared().startAnimation(); }

void GrulkBandAppDelegate::applicationDidBecomeActive() {
  engine::Director::shared().resume();
  if (activeItemStage) activeItemStage->makeLocalPushMenu();
  if (suspended == 1) {
    device::Application::shared().setApplicationIconBadgeNumber(0);
    resetLocalNotification();
    modules::noticeResume();
  }
  suspended = 0;
}

void GrulkBandAppDelegate::applicationDidReceiveMemoryWarning() { engine::Director::shared().purgeCachedData(); }

void GrulkBandAppDelegate::applicationSignificantTimeChange() {
  engine::Director::shared().setNextDeltaTimeZero(true);
}

void GrulkBandAppDelegate::applicationWillTerminate() {
  modules::noticeFinalize();
  // The window is released with the views it holds (a dialog, the service's windows, banners):
  // their pages, connections and timers end here, while everything they use still stands.
  ui::Window::shared().removeAllViews();
  if (window) window->rootView.reset();
  if (viewController) viewController->view.reset();
  viewController = nullptr;
  ownedViewController_.reset();
  window.reset();
  engine::Director::shared().end();
  // The records and settings the writer still holds go to the disk before the game ends, those
  // saved by the screens and the service on their way out too.
  finishDocumentWrites();
}

}  // namespace game
