#pragma once
// The application delegate: launch, life cycle, the comeback notification and the small game-wide
// state that the screens share. One instance lives for the whole process; every screen reaches it
// through GrulkBandAppDelegate::shared().
#include <cstdint>
#include <memory>

#include "platform/foundation/runloop.h"
#include "platform/foundation/value.h"
#include "platform/host/host.h"

namespace device {
struct RemoteNotificationError;
}

namespace game {

class GameScene;

// Stand-ins for the phone's window and the engine's drawing view. The host owns the real window
// and the renderer; these keep what the launch sets on them, so the launch is observable.
struct GLView {
  double width = 0, height = 0;  // points
  const char* pixelFormat = "RGB565";
  int depthFormat = 0;           // no depth buffer
  bool multipleTouchEnabled = false;
};

struct Window {
  double width = 0, height = 0;  // the main screen's bounds, points
  bool keyAndVisible = false;
  std::shared_ptr<GLView> rootView;
};

// The root view controller: its view is the engine's GL view; it allows only the two landscape
// orientations.
class RootViewController {
 public:
  // Interface orientations as the platform numbers them.
  enum Orientation : int32_t {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
  };
  bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const;
  // The GL view's frame on rotation: landscape sizes from the screen's portrait bounds.
  void willRotateToInterfaceOrientation_duration(int32_t orientation, double duration);
  std::shared_ptr<GLView> view;
  bool wantsFullScreenLayout = false;
};

class GrulkBandAppDelegate : public host::AppDelegate {
 public:
  // The shared application's delegate (null until one is made; the last one made wins).
  static GrulkBandAppDelegate* shared();
  GrulkBandAppDelegate();
  ~GrulkBandAppDelegate() override;
  GrulkBandAppDelegate(const GrulkBandAppDelegate&) = delete;
  GrulkBandAppDelegate& operator=(const GrulkBandAppDelegate&) = delete;

  // ---- platform callbacks ----
  // The host's launch: runs application_didFinishLaunchingWithOptions.
  void applicationDidFinishLaunching(const foundation::Dictionary& launchOptions) override;
  bool application_didFinishLaunchingWithOptions(const foundation::Dictionary& launchOptions);
  void applicationDidFinishLaunching();
  void applicationWillResignActive() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationDidBecomeActive() override;
  void applicationDidReceiveMemoryWarning() override;
  void applicationSignificantTimeChange();
  void applicationWillTerminate() override;
  // The push service's answers to startPushNotification.
  void application_didRegisterForRemoteNotificationsWithDeviceToken(const foundation::Data& deviceToken);
  void application_didFailToRegisterForRemoteNotificationsWithError(const device::RemoteNotificationError& error);
  // Notifications that reached the running application; the push module confirms the ones that
  // brought it back from the background.
  void application_didReceiveRemoteNotification(const foundation::Dictionary& userInfo);
  void application_didReceiveLocalNotification(const foundation::Dictionary& userInfo);

  // ---- the game's own ----
  void setLocalNotification();
  void resetLocalNotification();
  void checkIpodPlayer();
  bool isGameCenterAvailable() const;
  // ---- the publisher's modules (ModuleStartup.cpp) ----
  // The end of the launch: starts every module in its fixed order.
  void appInitSubFunction();
  // Asks for remote notifications (badge, sound and alert); the answer comes on a later turn and
  // is dropped when this delegate goes first.
  void startPushNotification();
  // Starts the social-network module with the game's keys: Facebook, then Twitter. false when a
  // provider did not start (the ones after it are then not started either).
  bool initSNSModule();
  // The lobby's like button: likes the publisher's fan page, logging in first when needed.
  void doFBLike();

  // ---- the game-wide state ----
  std::shared_ptr<Window> window;
  RootViewController* viewController = nullptr;  // made at launch, released at termination
  int32_t nowSongNumber = 0;
  int32_t levelFlag = 0;
  bool classicSelectFlag = true;
  bool currentVersion = false;
  bool checkedReviewButton = true;
  GameScene* activeItemStage = nullptr;  // not owned: the play screen clears it when it goes
  int32_t suspended = 0;  // 1 from resigning active until active again

  // Comeback notification contents.
  static constexpr double kComebackDelay = 1296000;  // 15 days
  static constexpr const char* kComebackBody = "Welcome Grulk Zodo!";

 private:
  std::unique_ptr<RootViewController> ownedViewController_;
  foundation::TimerId pushRegistration_ = 0;  // the pending answer of startPushNotification
};

}  // namespace game
