/*
 * Implements the push module's C entry points. Each request creates a new TokenSenderDelegate and
 * makes one call on it, so calls share no state. The launch handler finds the notification in the
 * launch options and sends either the push confirm or the local confirm. confirmPayload turns an
 * "ovn" payload into a push confirm.
 */
#include "wrapper/push/OV_push.h"

#include "platform/device/application.h"
#include "platform/device/remote_notifications.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "wrapper/push/TokenSenderDelegate.h"

namespace push {

namespace {

constexpr uint32_t kPushVersion = 0x01010001;

// Reads "t" and "id" of the payload's "ovn" dictionary and confirms when t is 0.
void confirmPayload(const foundation::Value& ovn) {
  const int32_t t = ovn["t"].intValue();
  const int32_t messageId = ovn["id"].intValue();
  FLOG("t = %d, id = %d", t, messageId);
  // Only a t of 0 sends a confirm. A payload with t 3 and id 42 is logged as "t = 3, id = 42" and
  // sends nothing.
  if (t == 0) OV_hlpPushSendConfirm(messageId);
}


}  // namespace

extern "C" {

uint32_t OV_hlpPushGetVersion(void) { return kPushVersion; }

void OV_hlpPushSetServerURL(const char*, const char*, const char*) {
  // Every request goes to the back-office base address of the settings.
}

void OV_hlpPushRegisterToken(const char* token) {
  if (!token) {
    FLOG("no device token to register");
    return;
  }
  TokenSenderDelegate::create()->send_(token, 0);
}

void OV_hlpPushSendConfirm(int32_t messageId) { TokenSenderDelegate::create()->sendConfirm(messageId); }

void OV_hlpPushSendLocalConfirm(void) { TokenSenderDelegate::create()->sendLocalConfirm(); }

void OV_hlpPushDefaultActionOnLaunch(const foundation::Dictionary* launchOptions) {
  if (!launchOptions) return;
  const foundation::Value options(*launchOptions);
  const foundation::Value& remote = options[device::kLaunchOptionsRemoteNotificationKey];
  const bool hasRemote = remote.isDictionary();

  // Only this branch reads the local key. Without local-notification support, a local entry is
  // ignored even if present.
  if (device::Application::shared().supportsLocalNotifications()) {
    const foundation::Value& local = options[device::kLaunchOptionsLocalNotificationKey];
    const bool hasLocal = local.isDictionary();
    if (!hasRemote && !hasLocal) return;
    if (!hasRemote) {
      // A local notification is confirmed only when its userInfo idType equals "ovnCB". Any other
      // local notification is left unconfirmed.
      if (local["userInfo"]["idType"].stringValue() == "ovnCB") OV_hlpPushSendLocalConfirm();
      return;
    }
    const foundation::Value& ovn = remote["ovn"];
    // A remote notification without an "ovn" dictionary is skipped.
    if (!ovn.isDictionary()) return;
    confirmPayload(ovn);
    return;
  }

  if (!hasRemote) return;
  const foundation::Value& ovn = remote["ovn"];
  if (!ovn.isDictionary()) return;
  // The payload is logged as JSON only on this path, not in the branch above.
  foundation::log::logf("ovn = %s", foundation::json::write(ovn).c_str());
  confirmPayload(ovn);
}

}  // extern "C"

}  // namespace push
