/*
 * Carries out the shell's hand-over to the publisher's modules. startModules starts each module in
 * a fixed sequence and logs a version line before each one. It calls back into the delegate twice,
 * through two functions: once to register for push and once to start the social networks. The
 * delegate's members pass the platform's push events on to the push module. doFBLike either likes
 * the fan page at once or stores a pending action and logs in, so that snsCallback can finish the
 * like. The state they share is the module globals (snsOrientation and the pending action) and the
 * delegate's pushRegistration_ handle, which is cleared as soon as a registration answers.
 */
#include "game/modules/ModuleStartup.h"

#include <array>
#include <cstdio>

#include "game/modules/ModuleCallbacks.h"
#include "game/records/DocumentFiles.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/device/application.h"
#include "platform/device/remote_notifications.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "wrapper/cpcv/FlurryCPCV.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/push/OV_push.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/invitation.h"
#include "wrapper/utilities/launch_report.h"
#include "wrapper/utilities/plain_helpers.h"

namespace game {

namespace {

// The launch report's application type for this game.
constexpr uint32_t kLaunchReportAppType = 1;
// The rewarded-video offer.
constexpr const char* kCpcvCurrency = "Gold";
// The amount and the message text go to OV_adCpcvFlurryInit as separate arguments, so changing one
// does not change the other.
constexpr int32_t kCpcvAmount = 10;
constexpr const char* kCpcvMessage = "10 Free Gold";
// The analytics session of the game.
constexpr int32_t kAnalyticsKind = 1;
// Passed as the first argument of OV_snsLikeFanPage in doFBLike.
constexpr int32_t kFanPageLikeType = 0;

// Platform orientations and the notice module's codes for them.
constexpr int32_t kPlatformLandscapeRight = 3;
// allowsRotation maps these in pairs: platform 4 goes to notice 4 and platform 3 goes to notice 1.
// Any other orientation is not passed to the notice module at all.
constexpr int32_t kPlatformLandscapeLeft = 4;
constexpr int32_t kNoticeLandscapeRight = 1;
constexpr int32_t kNoticeLandscapeLeft = 4;

// A local notification is confirmed to the push module only when its userInfo holds this key with
// exactly this value and the game is suspended.
constexpr const char* kComebackKey = "idType";
constexpr const char* kComebackValue = "ovnCB";

// Callers keep the returned string in a local, so its c_str() stays valid for as long as the
// module call that receives it runs.
std::string setting(const char* key) { return foundation::Settings::shared().string(key); }

void logVersion(const char* name, uint32_t word) { FLOG("%s", modules::versionLine(name, word).c_str()); }

// The analytics session's handle block: made once, kept for the life of the process.
int32_t* analyticsHandle() {
  // Static, so the address handed to OV_utilAnalyticsStart stays fixed for the whole process; the
  // braces zero both words before the first call.
  static std::array<int32_t, 2> handle{};
  return handle.data();
}

// Starts one social-network provider with its key and secret (never logged) from the settings.
bool startSnsProvider(int32_t type, const char* keySetting, const char* secretSetting, int32_t orientation) {
  // Both strings are kept as locals so their c_str() pointers stay valid through OV_snsInitialize.
  const std::string key = setting(keySetting), secret = setting(secretSetting);
  const int32_t result = OV_snsInitialize(type, snsCallback, key.c_str(), secret.c_str());
  if (result != SNS_RESULT_OK) {
    FLOG("social-network provider %d did not start (%d)", type, result);
    return false;
  }
  // The orientation is stored and handed to the provider only after a successful start; after a
  // failure, snsOrientation keeps its earlier value.
  snsOrientation = orientation;
  SetSnsOrientation(type, orientation);
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------ shell hooks

namespace modules {

std::string versionLine(const char* name, uint32_t word) {
  char line[96];
  // The packed word splits into major (top 8 bits), minor (the next 8) and patch (the low 16). For
  // example, 0x01020003 gives "v1.2.3". A line longer than 96 bytes is cut short by snprintf.
  std::snprintf(line, sizeof line, "%s lib v%ld.%ld.%ld", name, static_cast<long>(word >> 24),
                static_cast<long>((word >> 16) & 0xff), static_cast<long>(word & 0xffff));
  return line;
}

void reportSettingsSaveFailures() {
  // The observer receives the name of the file that could not be written; it logs that name and
  // then calls tellThePlayerCannotSave.
  utilities::ApplicationSetting::setSaveFailureObserver([](const std::string& fileName) {
    FLOG("could not write %s; its settings are kept until the game ends", fileName.c_str());
    tellThePlayerCannotSave();
  });
}

// Each byte becomes its high nibble, then its low nibble. For example, the bytes 0x0A, 0xF3 give
// "0af3". An empty token gives an empty string.
std::string deviceTokenText(const foundation::Data& token) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // Two characters per byte, so the string never has to grow inside the loop.
  text.reserve(token.size() * 2);
  for (uint8_t byte : token) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

void handOverLaunchOptions(const foundation::Dictionary& launchOptions) {
  const std::string registerURL = setting("PushRegisterURL"), confirmURL = setting("PushConfirmURL"),
                    localConfirmURL = setting("PushLocalConfirmURL");
  // The three addresses are set before the launch options are handed over, so the push module
  // already knows where to confirm a notification that launched the application.
  OV_hlpPushSetServerURL(registerURL.c_str(), confirmURL.c_str(), localConfirmURL.c_str());
  OV_hlpPushDefaultActionOnLaunch(&launchOptions);
}

void startModules(const char* analyticsKeySetting, const std::function<void()>& startPush,
                  const std::function<void()>& startSocialNetworks) {
  logVersion("DownloadCheck", OV_hlpDownloadCheckGetVersion());
  const std::string gameIndex = setting("GameIndex");
  // A non-zero result is only logged; start-up goes on with the next module.
  if (int32_t result = OV_hlpDownloadCheck(gameIndex.c_str(), kLaunchReportAppType, DownloadCheckCallback);
      result != 0)
    FLOG("OV_hlpDownloadCheck:%ld", static_cast<long>(result));

  // The banners themselves are started by the first screen that shows them.
  logVersion("NoticeModule", OV_hlpNoticeModuleGetVersion());
  OV_hlpNoticeModulePrepare();

  logVersion("Push", OV_hlpPushGetVersion());
  // Push registration runs between the notice module and rewarded video; the game passes
  // startPushNotification here.
  startPush();

  logVersion("CPCV", OV_adCpcvFlurryGetVersion());
  OV_adCpcvFlurryInit(kCpcvCurrency, kCpcvAmount, kCpcvMessage, CpcvCallback);

  const std::string analyticsKey = setting(analyticsKeySetting);
  OV_utilAnalyticsStart(analyticsHandle(), analyticsKey.c_str(), kAnalyticsKind);

  OV_utilInviteFriendInitialize(MailSmsCallback);

  logVersion("Utility", OV_utilGetVersion());
  logVersion("SNS", static_cast<uint32_t>(OV_snsGetVersion()));
  // Runs last. When the delegate's initSNSModule is wrapped as a std::function<void()>, its
  // boolean result is dropped.
  startSocialNetworks();
}

bool startSocialNetworks(int32_t orientation) {
  // Twitter is started only when Facebook is.
  if (!startSnsProvider(SNS_PROVIDER_FACEBOOK, "FacebookAppKey", "FacebookAppSecret", orientation)) return false;
  if (!startSnsProvider(SNS_PROVIDER_TWITTER, "TwitterConsumerKey", "TwitterConsumerSecret", orientation))
    return false;
  // Reached only when both providers started.
  SetSnsState(kSnsActionNone);
  return true;
}

void noticeSuspend() { OV_hlpNoticeModuleSuspend(); }
void noticeResume() { OV_hlpNoticeModuleResume(); }
void noticeFinalize() { OV_hlpNoticeModuleFinalize(); }

bool allowsRotation(int32_t orientation) {
  // The notice module hears the orientation even when the rotation is then refused.
  if (orientation == kPlatformLandscapeLeft)
    OV_hlpNoticeModuleSetOrientation(kNoticeLandscapeLeft);
  else if (orientation == kPlatformLandscapeRight)
    OV_hlpNoticeModuleSetOrientation(kNoticeLandscapeRight);
  // While the service's main window reports 1, every orientation is refused, including the
  // landscape ones just passed to the notice module.
  if (LumoIsMainShown(LumoGetMain()) == 1) {
    FLOG("Show Login------");
    return false;
  }
  return true;
}

}  // namespace modules

// ------------------------------------------------------------------------------------ delegate

void GrulkBandAppDelegate::appInitSubFunction() {
  // Both lambdas capture this; startModules calls them directly, before it returns.
  modules::startModules("AnalyticsAppKey", [this] { startPushNotification(); }, [this] { initSNSModule(); });
}

void GrulkBandAppDelegate::startPushNotification() {
  // Any registration still waiting is invalidated before a new one is asked for. Both answers set
  // the handle to 0, so pushRegistration_ is non-zero only while a registration is pending.
  foundation::RunLoop::main().invalidate(pushRegistration_);
  pushRegistration_ = device::registerForRemoteNotificationTypes(
      device::RemoteNotificationTypeBadge | device::RemoteNotificationTypeSound | device::RemoteNotificationTypeAlert,
      [this](const foundation::Data& token) {
        pushRegistration_ = 0;
        application_didRegisterForRemoteNotificationsWithDeviceToken(token);
      },
      [this](const device::RemoteNotificationError& error) {
        pushRegistration_ = 0;
        application_didFailToRegisterForRemoteNotificationsWithError(error);
      });
}

void GrulkBandAppDelegate::application_didRegisterForRemoteNotificationsWithDeviceToken(
    const foundation::Data& deviceToken) {
  const std::string text = modules::deviceTokenText(deviceToken);
  FLOG("didRegisterForRemoteNotificationsWithDeviceToken: %s", text.c_str());
  // The push module receives the hex text, not the raw bytes.
  OV_hlpPushRegisterToken(text.c_str());
}

void GrulkBandAppDelegate::application_didFailToRegisterForRemoteNotificationsWithError(
    const device::RemoteNotificationError& error) {
  FLOG("registration error: %s", error.localizedDescription().c_str());
}

void GrulkBandAppDelegate::application_didReceiveRemoteNotification(const foundation::Dictionary& userInfo) {
  const foundation::Value payload(userInfo);
  FLOG("userInfo Desc: %s", foundation::json::write(payload).c_str());
  // A notification that arrives while the game is in front is only logged.
  if (suspended != 1) return;
  FLOG("didReceiveRemoteNotification handled applicationIconBadgeNumber reset");
  // The badge is reset before the payload is looked at, so a notification without an "ovn"
  // dictionary still clears it.
  device::Application::shared().setApplicationIconBadgeNumber(0);
  const foundation::Value& ovn = payload["ovn"];
  if (!ovn.isDictionary()) return;
  FLOG("ovn = %s", foundation::json::write(ovn).c_str());
  const int32_t t = ovn["t"].intValue();
  const int32_t messageId = ovn["id"].intValue();
  FLOG("t = %d, id = %d", t, messageId);
  // Only t equal to 0 sends a confirmation with the message id; any other t is only logged.
  if (t == 0) OV_hlpPushSendConfirm(messageId);
}

void GrulkBandAppDelegate::application_didReceiveLocalNotification(const foundation::Dictionary& userInfo) {
  const foundation::Value info(userInfo);
  FLOG("notification: %s", foundation::json::write(info).c_str());
  // Both conditions must hold: the game is suspended and the comeback marker is present.
  if (suspended == 1 && info[kComebackKey].stringValue() == kComebackValue) OV_hlpPushSendLocalConfirm();
}

bool GrulkBandAppDelegate::initSNSModule() { return modules::startSocialNetworks(SNS_ORIENTATION_LANDSCAPE); }

void GrulkBandAppDelegate::doFBLike() {
  if (OV_snsIsConnected(SNS_PROVIDER_FACEBOOK) != 0) {
    // When already connected, the stored orientation is applied again and the like goes out at
    // once.
    SetSnsOrientation(SNS_PROVIDER_FACEBOOK, snsOrientation);
    OV_snsLikeFanPage(kFanPageLikeType, kLikeTitle, likePictureUrl());
    return;
  }
  // Log in first; snsCallback likes the page when the login has finished.
  initSNSModule();
  // The pending action is stored before OV_snsLogin, so it is in place when snsCallback handles
  // the completed login.
  SetSnsState(kSnsActionLikeFanPage);
  SetSnsOrientation(SNS_PROVIDER_FACEBOOK, snsOrientation);
  OV_snsLogin(SNS_PROVIDER_FACEBOOK);
}

}  // namespace game
