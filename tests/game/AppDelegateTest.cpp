/*
 * Drives one GrulkBandAppDelegate through its lifecycle calls against a test engine host and
 * checks what each call leaves behind: launch, saved volumes, Game Center availability, the
 * comeback notification scheduled on resign and cancelled on return, the frame loop across
 * background and foreground, and landscape-only rotation. The fixture builds the temporary data
 * folder, the host, a copy of the current device profile and the delegate in that order, so the
 * profile is captured before any test changes it. Its destructor restores the profile, reloads
 * settings and ends the audio engine.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/play/GameScene.h"
#include "game/side/SideRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/application.h"
#include "platform/device/profile.h"
#include "platform/engine/testing.h"
#include "platform/foundation/settings.h"
#include "platform/host/host.h"

using namespace game;

namespace {

class AppDelegateTest : public ::testing::Test {
 protected:
  // The body runs after the members are built but before any test launches the app, so every
  // launch here meets the silent audio backend.
  AppDelegateTest() { audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent); }
  // The destructor body runs before the members are destroyed, so the delegate is still alive
  // while the profile and settings are restored.
  ~AppDelegateTest() override {
    device::DeviceProfile::setCurrent(savedProfile);
    foundation::Settings::reload();
    audio::AudioEngine::end();
  }

  // Keeps only the scheduled notifications whose userInfo carries the comeback idType; others,
  // like the one the resign test schedules itself, are left out.
  std::vector<device::LocalNotification> comebacks() const {
    std::vector<device::LocalNotification> list;
    for (auto& n : device::Application::shared().scheduledLocalNotifications())
      if (foundation::Value(n.userInfo)["idType"].stringValue() == "ovnCB") list.push_back(n);
    return list;
  }

  gametest::TempDataDir data;
  engine::TestHost host;
  device::DeviceProfile savedProfile = device::DeviceProfile::current();
  GrulkBandAppDelegate app;
};

}  // namespace

TEST_F(AppDelegateTest, LaunchSetsTheGameWideStateAndRunsTheLogoScreen) {
  // The badge is set to 3 first so the checks below can see the launch reset it to 0.
  device::Application::shared().setApplicationIconBadgeNumber(3);
  EXPECT_TRUE(app.application_didFinishLaunchingWithOptions({}));
  EXPECT_EQ(GrulkBandAppDelegate::shared(), &app);
  EXPECT_EQ(device::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(app.nowSongNumber, 0);
  EXPECT_EQ(app.levelFlag, 0);
  EXPECT_TRUE(app.classicSelectFlag);
  EXPECT_TRUE(app.checkedReviewButton);
  EXPECT_TRUE(app.currentVersion);  // the stand-in device runs system 4.3 with the leaderboards
  EXPECT_EQ(app.activeItemStage, nullptr);
  ASSERT_TRUE(app.window && app.viewController);
  EXPECT_TRUE(app.window->keyAndVisible);
  ASSERT_TRUE(app.viewController->view);
  EXPECT_EQ(app.window->rootView, app.viewController->view);
  EXPECT_TRUE(app.viewController->view->multipleTouchEnabled);
  EXPECT_DOUBLE_EQ(host.director().animationInterval(), 1.0 / 60);
  ASSERT_TRUE(host.runningScene());
  EXPECT_EQ(host::screenName(*host.runningScene()), "LogoScene1");

  // Termination is what releases the view controller and the window.
  app.applicationWillTerminate();
  EXPECT_EQ(app.viewController, nullptr);
  EXPECT_FALSE(app.window);
}

// The volumes the player set on the sound screen hold from the launch on, not only once that
// screen is opened again; without a volume file the engine's own volumes stand.
TEST_F(AppDelegateTest, LaunchAppliesTheSavedVolumes) {
  // end() replaces the engine: ask for the current one each time.
  auto sound = []() -> audio::AudioEngine& { return audio::AudioEngine::shared(); };
  ASSERT_TRUE(writeVolumeFile(volumeRecord(KnobPositions{200, 280})));  // a quarter, three quarters
  // The volume file is written before the launch, so these values can only come from the launch
  // reading it.
  ASSERT_TRUE(app.application_didFinishLaunchingWithOptions({}));
  EXPECT_FLOAT_EQ(sound().effectsVolume(), 0.25f);
  EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), 0.75f);
  app.applicationWillTerminate();

  audio::AudioEngine::end();  // volumes back to full
  // With the file gone and the engine replaced, a second delegate's launch must leave the engine's
  // own full volumes in place.
  std::filesystem::remove(data.documents() / kVolumeFile);
  GrulkBandAppDelegate fresh;
  ASSERT_TRUE(fresh.application_didFinishLaunchingWithOptions({}));
  EXPECT_FLOAT_EQ(sound().effectsVolume(), 1.0f);
  EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), 1.0f);
  fresh.applicationWillTerminate();
}

TEST_F(AppDelegateTest, GameCenterNeedsTheFrameworkAndSystem41) {
  struct Case {
    const char* version;
    int available;
    bool expected;
  } cases[] = {{"4.1", 1, true},  {"4.3", 1, true}, {"4.0", 1, false}, {"4.0.2", 1, false},
               {"4.10", 1, true}, {"5", 1, true},   {"3.1.3", 1, false}, {"4.3", 0, false}};
  // The cases show the version is compared by numeric components: 4.10 passes though it sorts
  // below 4.3 as text, 4.0.2 fails, and a flag of 0 fails even on 4.3.
  for (const auto& c : cases) {
    auto profile = savedProfile;
    profile.systemVersion = c.version;
    device::DeviceProfile::setCurrent(profile);
    // The whole settings map is copied and only one key changed, so the override keeps every other
    // setting; the destructor's reload undoes it.
    auto values = foundation::Settings::shared().all();
    values["GameCenterAvailable"] = c.available;
    foundation::Settings::overrideForTests(values);
    EXPECT_EQ(app.isGameCenterAvailable(), c.expected) << c.version << " " << c.available;
  }
}

TEST_F(AppDelegateTest, ComebackNotificationIsScheduledOnResignAndCancelledOnReturn) {
  app.application_didFinishLaunchingWithOptions({});
  // A notification with another idType is scheduled first, so the return can be shown to cancel
  // only the comeback ones.
  device::LocalNotification other;
  other.alertBody = "someone else's";
  other.userInfo = {{"idType", "other"}};
  device::Application::shared().scheduleLocalNotification(other);

  // The wall time is read just before resigning, so the fire date is checked as this reading plus
  // a fixed delay.
  double now = foundation::Clocks::wall().now();
  app.applicationWillResignActive();
  EXPECT_TRUE(host.director().isPaused());
  EXPECT_EQ(app.suspended, 1);
  auto pending = comebacks();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_DOUBLE_EQ(pending[0].fireDate, now + 1296000);
  EXPECT_EQ(pending[0].alertBody, "Welcome Grulk Zodo!");
  EXPECT_EQ(pending[0].alertAction, "");
  EXPECT_EQ(pending[0].soundName, device::LocalNotification::kDefaultSoundName);
  EXPECT_EQ(pending[0].applicationIconBadgeNumber, 1);

  // several resignations without a return schedule several
  app.applicationWillResignActive();
  app.applicationWillResignActive();
  EXPECT_EQ(comebacks().size(), 3u);

  device::Application::shared().setApplicationIconBadgeNumber(1);
  // The return cancels every pending comeback at once, the three left by three resignations, and
  // clears the badge set to 1.
  app.applicationDidBecomeActive();
  EXPECT_FALSE(host.director().isPaused());
  EXPECT_EQ(app.suspended, 0);
  EXPECT_TRUE(comebacks().empty());
  EXPECT_EQ(device::Application::shared().applicationIconBadgeNumber(), 0);
  auto all = device::Application::shared().scheduledLocalNotifications();
  ASSERT_EQ(all.size(), 1u);  // the others stay
  EXPECT_EQ(all[0].alertBody, "someone else's");
}

// The delegate is not launched here; resigning alone, with the setting at 0, must schedule
// nothing.
TEST_F(AppDelegateTest, WithoutLocalNotificationsNothingIsScheduled) {
  auto values = foundation::Settings::shared().all();
  values["LocalNotificationsAvailable"] = 0;
  foundation::Settings::overrideForTests(values);
  app.applicationWillResignActive();
  EXPECT_TRUE(device::Application::shared().scheduledLocalNotifications().empty());
}

TEST_F(AppDelegateTest, BackgroundStopsAndForegroundStartsTheFrameLoop) {
  app.applicationDidEnterBackground();
  EXPECT_FALSE(host.director().isAnimating());
  app.applicationWillEnterForeground();
  EXPECT_TRUE(host.director().isAnimating());
}

TEST_F(AppDelegateTest, OnlyLandscapeIsAllowed) {
  RootViewController controller;
  EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(RootViewController::Portrait));
  EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(RootViewController::PortraitUpsideDown));
  EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(RootViewController::LandscapeRight));
  EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(RootViewController::LandscapeLeft));
  // A view is attached before the rotation call, which then puts the profile's screen width and
  // height onto it swapped for landscape.
  controller.view = std::make_shared<GLView>();
  controller.willRotateToInterfaceOrientation_duration(RootViewController::LandscapeLeft, 0.3);
  EXPECT_DOUBLE_EQ(controller.view->width, device::DeviceProfile::current().screenHeight);
  EXPECT_DOUBLE_EQ(controller.view->height, device::DeviceProfile::current().screenWidth);
}
