// The game's wiring to the publisher's modules: the start-up order and what each module is given,
// the push and comeback notifications handed to the push module, the rotation rule of the
// service's main window and the fan-page like flow. The modules are the real ones; the social
// networks and the service's main window are fakes behind the modules' own factories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/FakeSnsNetwork.h"
#include "game/modules/ModuleCallbacks.h"
#include "game/modules/ModuleStartup.h"
#include "game/records/DocumentFiles.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/device/application.h"
#include "platform/device/remote_notifications.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "platform/services/analytics.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "wrapper/cpcv/FlurryCPCV.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/sns/FBmodule.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/SnsProvider.h"
#include "wrapper/sns/TWmodule.h"
#include "wrapper/utilities/application_setting.h"

using foundation::Dictionary;
using foundation::RunLoop;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;
using namespace notice;
using namespace sns;

namespace game {
namespace {

// Settings handed to the modules at start-up. The first test checks that the analytics key and
// both secrets never appear in any log line.
constexpr const char* kAnalyticsKey = "ANALYTICSKEY01234567";
constexpr const char* kFacebookKey = "123456789012345";
constexpr const char* kFacebookSecret = "0123456789abcdef0123456789abcdef";
constexpr const char* kTwitterKey = "TwitterConsumerKey20";
constexpr const char* kTwitterSecret = "TwitterConsumerSecretTwitterConsumerSec40";
// Expected word for word in the like call the network receives.
constexpr const char* kLikePicture = "https://127.0.0.1/files/GrulkBand/facebook-grulk%20band.png";

// Written into the test bundle before any start-up code reads it.
constexpr const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>org.example.grulkband</string>
<key>CFBundleVersion</key><string>1.0</string>
</dict></plist>)";

// Keeps each alert as "title: message", in the order the alerts arrive.
struct AlertHost : SnsHost {
  void noticeBtnShow() override {}
  void alertPopup_char_message(const char* title, const char* message) override {
    alerts.push_back(std::string(title) + ": " + message);
  }
  std::vector<std::string> alerts;
};

// The service's main window, shown or not.
struct FakeMain : lumo::LumoMainModule {
  // hidden() is the negation of shown, which the rotation test flips directly.
  bool hasMainView() const override { return true; }
  bool initializeView() override { return true; }
  void changeTab(int32_t) override {}
  void show() override { shown = true; }
  void close() override { shown = false; }
  bool hidden() const override { return !shown; }
  bool shown = false;
};

class ModuleStartupTest : public ::testing::Test {
 protected:
  ModuleStartupTest() {
    dirs_.writeBundle("Info.plist", kInfoPlist);
    // Only the launch report's path gets "1"; every other request gets an empty reply.
    // StatisticsURL and BackOfficeURL both point at this one server.
    server_.route("/app/boot/", ScriptedReply::text("1"));
    server_.setDefault(ScriptedReply::text(""));
    foundation::Settings::overrideForTests({{"StatisticsURL", server_.url("")},
                                            {"BackOfficeURL", server_.url("")},
                                            {"GameIndex", "1203"},
                                            {"AnalyticsAppKey", kAnalyticsKey},
                                            {"FacebookAppKey", kFacebookKey},
                                            {"FacebookAppSecret", kFacebookSecret},
                                            {"TwitterConsumerKey", kTwitterKey},
                                            {"TwitterConsumerSecret", kTwitterSecret},
                                            {"LikePictureURL", kLikePicture}});
    resetModules();
    useNetworks(true, true);
  }
  ~ModuleStartupTest() override {
    // Waits up to 20 for every transfer to end, so no reply lands in a module after resetModules
    // has cleared it.
    RunLoop::main().runUntil([] { return foundation::URLConnection::activeCount() == 0; }, 20);
    resetModules();
    // Back to the module's own providers.
    FBmodule::registerProvider();
    TWmodule::registerProvider();
    foundation::Settings::reload();
  }

  // Clears every global the start-up touches: the social-network manager, video offers, notices,
  // analytics, the shared service manager and its main maker, the settings store, the SNS host,
  // properties, orientation and pending action, and the recorded network calls.
  static void resetModules() {
    OV_snsUninitialize(SNS_PROVIDER_FACEBOOK);  // gives the whole global manager up
    cpcv::resetForTests();
    NoticeModule::shared().resetForTests();
    services::AnalyticsClient::shared().reset();
    lumo::LumoManager::setShared(nullptr);
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    snsHost = nullptr;
    snsProperty = _SnsProperty{};
    snsOrientation = 0;
    snsPendingAction = 0;
    gSnsCalls.clear();
  }

  // Which networks start when the module sets them up; the latest fakes are kept in facebook_ and
  // twitter_.
  void useNetworks(bool facebookStarts, bool twitterStarts) {
    // The factories capture this and keep only weak pointers to the fakes, so a test must lock a
    // pointer and check it before use.
    SNSManager::setProviderFactory(SNS_PROVIDER_FACEBOOK, [this, facebookStarts](SNSManager& m) {
      auto p = std::make_shared<FakeNetwork>(&m, "facebook", facebookStarts);
      facebook_ = p;
      return p;
    });
    SNSManager::setProviderFactory(SNS_PROVIDER_TWITTER, [this, twitterStarts](SNSManager& m) {
      auto p = std::make_shared<FakeNetwork>(&m, "twitter", twitterStarts);
      twitter_ = p;
      return p;
    });
  }

  // Waits until the server has seen `count` requests after the first `since` (and every transfer
  // has ended); those requests.
  std::vector<testing_support::RecordedRequest> requestsAfterSettling(size_t count, size_t since = 0) {
    // Also waits for active transfers to reach zero, so a request still on its way is not missed.
    // The limit is 20.
    RunLoop::main().runUntil(
        [&] {
          return server_.requests().size() >= since + count && foundation::URLConnection::activeCount() == 0;
        },
        20);
    auto all = server_.requests();
    // since is clamped to the list's size. The result holds every request after since, which can
    // be more than count.
    return {all.begin() + long(std::min(since, all.size())), all.end()};
  }
  // The position of the first log line containing `fragment` (lines().size() when none).
  size_t logIndex(const std::string& fragment) const {
    // For example, with no matching line the result equals lines().size(), which the order check
    // treats as missing.
    const auto& lines = log_.lines();
    return size_t(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(fragment) != std::string::npos; }) -
                  lines.begin());
  }

  testing_support::TempDataDir dirs_{/*withBundle=*/true};
  LoopbackServer server_;
  // Members are built before the constructor body runs, so the capture records every line from
  // resetModules onward.
  foundation::log::Capture log_;
  std::weak_ptr<FakeNetwork> facebook_, twitter_;
};

TEST_F(ModuleStartupTest, StartUpRunsEveryModuleInItsOrderWithTheGamesArguments) {
  {
    // Scoped so the delegate is destroyed before the secret check below, which then also covers
    // any lines logged during its teardown.
    GrulkBandAppDelegate app;
    app.appInitSubFunction();

    // The version lines in the start-up's order, the social networks last.
    const std::vector<std::string> order = {"DownloadCheck lib v2.0.0", "NoticeModule lib v1.4.3", "Push lib v1.1.1",
                                            "CPCV lib v1.1.1",          "Init OK",                 "Utility lib v1.0.0",
                                            "SNS lib v2.2.1",           "SNS State:1"};
    // Each version line must be present and must come after the one listed before it.
    for (size_t i = 0; i < order.size(); ++i) {
      ASSERT_LT(logIndex(order[i]), log_.lines().size()) << order[i];
      if (i > 0) {
        EXPECT_LT(logIndex(order[i - 1]), logIndex(order[i])) << order[i];
      }
    }

    // Rewarded video and analytics.
    auto offer = cpcv::singleOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->rewardCurrency(), "Gold");
    EXPECT_EQ(offer->rewardAmount(), "10");
    EXPECT_EQ(offer->rewardMessage(), "10 Free Gold");
    EXPECT_EQ(cpcv::currentCallback(), &CpcvCallback);
    // Exactly one analytics session is started, under the configured key.
    EXPECT_EQ(services::AnalyticsClient::shared().sessionsStarted(), 1);
    EXPECT_EQ(services::AnalyticsClient::shared().applicationKey(), kAnalyticsKey);

    // Both networks with their keys, in landscape, nothing pending.
    EXPECT_EQ(gSnsCalls, (std::vector<std::string>{
                             std::string("facebook start ") + kFacebookKey + " " + kFacebookSecret + " GAME",
                             std::string("twitter start ") + kTwitterKey + " " + kTwitterSecret + " GAME"}));
    EXPECT_EQ(snsOrientation, SNS_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(snsProperty.orientation, SNS_ORIENTATION_LANDSCAPE);
    // A successful start leaves the pending action at 1.
    EXPECT_EQ(snsPendingAction, 1);

    // On later turns: the launch report with the game's index and type, and the device token. They
    // travel on connections of their own, so the order they reach the server in is the network's.
    auto seen = requestsAfterSettling(2);
    ASSERT_EQ(seen.size(), 2u);
    // Sorting by path fixes the order: "/app/boot/" comes before "/common/..." because 'a' sorts
    // before 'c'.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    EXPECT_EQ(seen[0].path(), "/app/boot/");
    EXPECT_NE(seen[0].body.find("gameindex=1203"), std::string::npos) << seen[0].body;
    EXPECT_NE(seen[0].body.find("apptype=1"), std::string::npos) << seen[0].body;
    EXPECT_EQ(seen[1].path(), "/common/apns/register.php");
    // The body and the log must both carry the hex text of the device's own token.
    const std::string token = modules::deviceTokenText(device::remoteNotificationDeviceToken());
    EXPECT_NE(seen[1].body.find("\"token\":\"" + token + "\""), std::string::npos) << seen[1].body;
    EXPECT_TRUE(log_.contains("didRegisterForRemoteNotificationsWithDeviceToken: " + token));
    EXPECT_TRUE(log_.contains("DownloadCheckCallback:1"));
  }
  // The keys and secrets never reach the log.
  for (const char* secret : {kAnalyticsKey, kFacebookSecret, kTwitterSecret})
    for (const auto& line : log_.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(ModuleStartupTest, LaunchReportFailureIsOnlyLogged) {
  auto values = foundation::Settings::shared().all();
  // An empty game index makes the download check fail with -3. The start-up only logs this and
  // still reaches the SNS step.
  values["GameIndex"] = "";
  foundation::Settings::overrideForTests(values);
  GrulkBandAppDelegate app;
  app.appInitSubFunction();
  EXPECT_TRUE(log_.contains("OV_hlpDownloadCheck:-3"));
  EXPECT_EQ(snsPendingAction, 1);  // the start-up went on to the end
}

TEST_F(ModuleStartupTest, SocialNetworkStartStopsAtTheFirstProviderThatFails) {
  const struct {
    bool facebook, twitter;
    bool started;
    std::vector<std::string> tried;
    int32_t orientation, pending;
  } cases[] = {
      {true, true, true, {"facebook", "twitter"}, SNS_ORIENTATION_LANDSCAPE, 1},
      {true, false, false, {"facebook", "twitter"}, SNS_ORIENTATION_LANDSCAPE, 14},
      {false, true, false, {"facebook"}, 0, 14},
  };
  // If Facebook fails, Twitter is never tried, the orientation stays 0 and the pending 14 is kept.
  // If only Twitter fails, both are tried and landscape is set, yet initSNSModule returns false
  // and 14 is still kept.
  for (const auto& c : cases) {
    resetModules();
    useNetworks(c.facebook, c.twitter);
    snsPendingAction = 14;
    GrulkBandAppDelegate app;
    EXPECT_EQ(app.initSNSModule(), c.started);
    std::vector<std::string> tried;
    for (const auto& call : gSnsCalls) tried.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(tried, c.tried) << c.facebook << c.twitter;
    EXPECT_EQ(snsOrientation, c.orientation) << c.facebook << c.twitter;
    EXPECT_EQ(snsPendingAction, c.pending) << c.facebook << c.twitter;
  }
}

TEST_F(ModuleStartupTest, WithoutAnyNetworkTheStartUpStillEnds) {
  // Without factories, provider 0 fails with -17. The orientation and pending action stay 0, and
  // Facebook reports not connected.
  SNSManager::setProviderFactory(SNS_PROVIDER_FACEBOOK, nullptr);
  SNSManager::setProviderFactory(SNS_PROVIDER_TWITTER, nullptr);
  GrulkBandAppDelegate app;
  app.appInitSubFunction();
  EXPECT_TRUE(log_.contains("social-network provider 0 did not start (-17)"));
  EXPECT_EQ(snsOrientation, 0);
  EXPECT_EQ(snsPendingAction, 0);
  EXPECT_EQ(OV_snsIsConnected(SNS_PROVIDER_FACEBOOK), 0);
}

// The modules' settings store that cannot be saved (here a folder stands where app.conf goes: the
// tests run as root, whom permissions do not stop) tells the player as the game's files do: the
// "Cannot save" alert, once a run, shared with them.
TEST_F(ModuleStartupTest, ASettingsStoreThatCannotBeSavedSaysCannotSaveOnce) {
  ui::Window::shared().reset();
  resetUnsavedDocuments();
  // Installs the observer that turns a failed settings save into the shared "Cannot save" alert.
  modules::reportSettingsSaveFailures();
  auto store = utilities::ApplicationSetting::create();
  ASSERT_FALSE(store->filePath().empty());
  // A folder at the store's file path makes every later save fail.
  std::filesystem::create_directories(store->filePath());
  EXPECT_FALSE(store->setAttribute_value(std::string("volume"), std::string("7")));
  auto* alert = dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), kCannotSaveTitle);
  EXPECT_EQ(alert->message(), kCannotSaveMessage);
  alert->dismissWithClickedButtonIndex(0, false);
  // Lets the dismissal finish before the second failure, which must show no new alert.
  RunLoop::main().runFor(0.5);
  EXPECT_FALSE(store->setAttribute_value(std::string("volume"), std::string("8")));
  EXPECT_FALSE(ui::Window::shared().frontModalView());  // once a run
  utilities::ApplicationSetting::setSaveFailureObserver(nullptr);
  resetUnsavedDocuments();
  ui::Window::shared().reset();
}

TEST_F(ModuleStartupTest, DeviceTokenIsItsBytesInOrderAsLowerCaseHex) {
  foundation::Data token32(32);
  // Byte i is i * 8 + 1, so the bytes begin 1, 9, 17, which read as "01", "09", "11".
  for (size_t i = 0; i < token32.size(); ++i) token32[i] = uint8_t(i * 8 + 1);
  const struct {
    foundation::Data token;
    std::string text;
  } cases[] = {
      {token32, "0109111921293139414951596169717981899199a1a9b1b9c1c9d1d9e1e9f1f9"},
      {{0x00, 0xab, 0xff}, "00abff"},
      {{}, ""},
  };
  // {0x00, 0xab, 0xff} becomes "00abff": two lower-case digits per byte, zeros kept. An empty
  // token gives "".
  for (const auto& c : cases) EXPECT_EQ(modules::deviceTokenText(c.token), c.text);
}

TEST_F(ModuleStartupTest, FailedOrAbandonedPushRegistrationSendsNothing) {
  auto values = foundation::Settings::shared().all();
  values["RemoteNotificationsAvailable"] = 0;
  foundation::Settings::overrideForTests(values);
  {
    GrulkBandAppDelegate app;
    app.startPushNotification();
    // With notifications unavailable, the error is logged on the next turn of the loop.
    RunLoop::main().runOnce();
    EXPECT_TRUE(log_.contains("registration error: remote notifications are not supported on this device"));
  }
  values["RemoteNotificationsAvailable"] = 1;
  foundation::Settings::overrideForTests(values);
  {
    // The delegate goes before the answer comes: the answer is dropped.
    GrulkBandAppDelegate app;
    app.startPushNotification();
  }
  // The answer's turn comes after the delegate is gone: nothing is logged and no token is sent.
  RunLoop::main().runOnce();
  EXPECT_FALSE(log_.contains("didRegisterForRemoteNotificationsWithDeviceToken"));
  // A count of 0 only waits for transfers to end, so any unexpected request would still show up
  // here.
  EXPECT_TRUE(requestsAfterSettling(0).empty());
}

TEST_F(ModuleStartupTest, RemoteNotificationIsConfirmedOnlyOnTheWayBackFromTheBackground) {
  const struct {
    int32_t suspended;
    Dictionary payload;
    int32_t badge;           // afterwards (3 before)
    const char* confirmed;   // the "id" sent, or null
  } cases[] = {
      {1, {{"ovn", Dictionary{{"t", "0"}, {"id", "42"}}}}, 0, "42"},
      {1, {{"ovn", Dictionary{{"t", 0}, {"id", 7}}}}, 0, "7"},
      {1, {{"ovn", Dictionary{{"t", "1"}, {"id", "42"}}}}, 0, nullptr},
      {1, {{"aps", Dictionary{{"alert", "hi"}}}}, 0, nullptr},
      {0, {{"ovn", Dictionary{{"t", "0"}, {"id", "42"}}}}, 3, nullptr},
  };
  GrulkBandAppDelegate app;
  // A suspended delegate clears the badge whatever the payload. Only an "ovn" entry whose t is "0"
  // or 0 is confirmed, and the id can be text or a number. A running delegate keeps the badge at 3
  // and sends nothing.
  for (const auto& c : cases) {
    const size_t since = server_.requests().size();
    device::Application::shared().setApplicationIconBadgeNumber(3);
    app.suspended = c.suspended;
    app.application_didReceiveRemoteNotification(c.payload);
    EXPECT_EQ(device::Application::shared().applicationIconBadgeNumber(), c.badge);
    auto seen = requestsAfterSettling(c.confirmed ? 1 : 0, since);
    if (!c.confirmed) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path(), "/common/apns/confirm.ovn");
    EXPECT_NE(seen[0].body.find(std::string("\"id\":\"") + c.confirmed + "\""), std::string::npos) << seen[0].body;
  }
  EXPECT_TRUE(log_.contains("t = 0, id = 42"));
}

TEST_F(ModuleStartupTest, ComebackNotificationIsConfirmedOnlyOnTheWayBackFromTheBackground) {
  const struct {
    int32_t suspended;
    const char* idType;
    bool confirmed;
  } cases[] = {{1, "ovnCB", true}, {1, "other", false}, {0, "ovnCB", false}};
  GrulkBandAppDelegate app;
  // Only a suspended delegate given idType "ovnCB" confirms, to the local-confirm path.
  for (const auto& c : cases) {
    const size_t since = server_.requests().size();
    app.suspended = c.suspended;
    app.application_didReceiveLocalNotification({{"idType", c.idType}});
    auto seen = requestsAfterSettling(c.confirmed ? 1 : 0, since);
    ASSERT_EQ(seen.size(), c.confirmed ? 1u : 0u) << c.idType << c.suspended;
    if (c.confirmed) {
      EXPECT_EQ(seen[0].path(), "/common/apns/localconfirm.ovn");
    }
  }
}

TEST_F(ModuleStartupTest, NotificationThatStartedTheGameIsConfirmedThroughTheLaunchOptions) {
  device::LocalNotification comeback;
  comeback.userInfo = {{"idType", "ovnCB"}};
  const struct {
    Dictionary options;
    const char* path;  // null: nothing sent
  } cases[] = {
      {{{device::kLaunchOptionsLocalNotificationKey, comeback.toDictionary()}}, "/common/apns/localconfirm.ovn"},
      {{{device::kLaunchOptionsRemoteNotificationKey, Dictionary{{"ovn", Dictionary{{"t", "0"}, {"id", "5"}}}}}},
       "/common/apns/confirm.ovn"},
      {{}, nullptr},
  };
  // The launch options go straight to the modules, with no delegate and no suspended flag. A local
  // comeback goes to the local-confirm path, a remote "ovn" to the confirm path, and empty options
  // send nothing.
  for (const auto& c : cases) {
    const size_t since = server_.requests().size();
    modules::handOverLaunchOptions(c.options);
    auto seen = requestsAfterSettling(c.path ? 1 : 0, since);
    ASSERT_EQ(seen.size(), c.path ? 1u : 0u);
    if (c.path) {
      EXPECT_EQ(seen[0].path(), c.path);
    }
  }
}

TEST_F(ModuleStartupTest, RotationIsRefusedWhileTheServicesMainWindowShowsYetTheNoticeModuleHearsIt) {
  std::shared_ptr<FakeMain> main;
  // The maker keeps the module it builds, so the test can set shown on the very window the
  // rotation rule reads.
  lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [&main](lumo::LumoManager&, int32_t) {
    main = std::make_shared<FakeMain>();
    return main;
  });
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  ASSERT_TRUE(lumo::LumoManager::shared()->initializeMain(1));
  ASSERT_TRUE(main);

  const struct {
    int32_t orientation;
    int32_t noticeCode;  // what the notice module holds afterwards
  } cases[] = {{RootViewController::LandscapeLeft, 4},
               {RootViewController::LandscapeRight, 1},
               {RootViewController::Portrait, 1},
               {RootViewController::PortraitUpsideDown, 1}};
  RootViewController controller;
  // Rotation is allowed only for the two landscape orientations, and only while the main window is
  // hidden. The notice module still receives a code either way: 4 for LandscapeLeft, 1 for the
  // others.
  for (bool shown : {false, true}) {
    main->shown = shown;
    NoticeModule::shared().orientationCode = -1;
    for (const auto& c : cases) {
      const bool landscape = c.orientation == RootViewController::LandscapeLeft ||
                             c.orientation == RootViewController::LandscapeRight;
      EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(c.orientation), landscape && !shown)
          << c.orientation << " shown " << shown;
      EXPECT_EQ(NoticeModule::shared().orientationCode, c.noticeCode) << c.orientation << " shown " << shown;
    }
  }
  EXPECT_TRUE(log_.contains("Show Login------"));
}

TEST_F(ModuleStartupTest, LikeLogsInFirstThenLikesAndShowsTheOutcome) {
  AlertHost host;
  snsHost = &host;
  GrulkBandAppDelegate app;
  app.initSNSModule();
  // Drops the start calls made by initSNSModule, so the checks below see only what doFBLike does.
  gSnsCalls.clear();

  // Not connected: the module is started again, the like waits for the login.
  snsOrientation = SNS_ORIENTATION_LANDSCAPE_OTHER;
  // While Facebook is not connected, the like restarts both networks, asks Facebook for a login
  // and leaves 14 pending.
  app.doFBLike();
  EXPECT_EQ(snsPendingAction, 14);
  EXPECT_EQ(snsOrientation, SNS_ORIENTATION_LANDSCAPE);  // set again by the new start
  ASSERT_EQ(gSnsCalls.size(), 3u);
  EXPECT_EQ(gSnsCalls[0].substr(0, 15), "facebook start ");
  EXPECT_EQ(gSnsCalls[1].substr(0, 14), "twitter start ");
  EXPECT_EQ(gSnsCalls[2], "facebook login");
  EXPECT_TRUE(log_.contains("SNS State:14"));

  // The login ends: the like follows, then the outcome is shown and nothing stays pending.
  auto facebook = facebook_.lock();
  ASSERT_TRUE(facebook);
  // Connected is set before the login event, so the pending like is sent at once. It carries the
  // orientation the restart set, and pending goes back to 1.
  facebook->connected = true;
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_LOGIN, 0, "");
  ASSERT_EQ(gSnsCalls.size(), 4u);
  EXPECT_EQ(gSnsCalls[3], std::string("facebook like 0 Like Grulk Zodo ") + kLikePicture + " orientation 2");
  EXPECT_EQ(snsPendingAction, 1);
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_LIKE, 0, "");
  // Both like results reach the host as alerts, in order.
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE, 0, "");
  EXPECT_EQ(host.alerts,
            (std::vector<std::string>{"Like: Wow! you like this. Enjoy.", "Like: You already like this. Enjoy."}));

  // Connected: each press asks for the like at once, in the current orientation.
  gSnsCalls.clear();
  snsOrientation = SNS_ORIENTATION_LANDSCAPE_OTHER;
  // While connected, each press sends the like at once with the orientation set just before it,
  // and nothing stays pending.
  app.doFBLike();
  app.doFBLike();
  const std::string like = std::string("facebook like 0 Like Grulk Zodo ") + kLikePicture + " orientation 3";
  EXPECT_EQ(gSnsCalls, (std::vector<std::string>{like, like}));
  EXPECT_EQ(snsPendingAction, 1);
  // The host is a local that is about to go out of scope, so the global must stop pointing at it.
  snsHost = nullptr;
}

}  // namespace
}  // namespace game
