#pragma once
// The push module's plain functions. Every request is fire and forget: nothing is reported to the
// caller, the outcome only reaches the log.
#include <cstdint>

#include "platform/foundation/value.h"

extern "C" {

// 0x01010001 (1.1.1).
uint32_t OV_hlpPushGetVersion(void);
// Accepts the registration, confirmation and local-confirmation addresses and ignores them: every
// request goes to the back-office base address.
void OV_hlpPushSetServerURL(const char* registerURL, const char* confirmURL, const char* localConfirmURL);
// Registers the device token (its text, 64 lower-case hex digits) with the back office. A null
// token is logged and sends nothing.
void OV_hlpPushRegisterToken(const char* token);
// Confirms an opened push notification by its message id.
void OV_hlpPushSendConfirm(int32_t messageId);
// Confirms an opened local (comeback) notification.
void OV_hlpPushSendLocalConfirm(void);
// Confirms the notification that launched the application, if any, from the launch options
// (null for none; keys device::kLaunchOptionsRemoteNotificationKey and ...LocalNotificationKey).
// A remote notification wins over a local one.
void OV_hlpPushDefaultActionOnLaunch(const foundation::Dictionary* launchOptions);
}
