#pragma once
// The stand-in for the phone's push service. There is no push service on this platform: a
// registration answers with a token derived from the device identifier, the same on every run, or
// with a failure when the setting "RemoteNotificationsAvailable" is 0. The answer comes on a
// later turn of the main run loop, never inside the call that asked.
//
// Launch options (the dictionary handed to the application delegate at launch) name the
// notification that opened the application under these keys: a remote notification as its payload
// dictionary, a local notification as LocalNotification::toDictionary().
#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/runloop.h"
#include "platform/foundation/value.h"

namespace device {

inline constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";
inline constexpr const char* kLaunchOptionsLocalNotificationKey = "localNotification";

// Remote notification types, combined as bits.
enum RemoteNotificationType : int32_t {
  RemoteNotificationTypeNone = 0,
  RemoteNotificationTypeBadge = 1 << 0,
  RemoteNotificationTypeSound = 1 << 1,
  RemoteNotificationTypeAlert = 1 << 2,
};

struct RemoteNotificationError {
  static constexpr int kNotSupported = 3010;
  int code = kNotSupported;
  std::string description;
  std::string localizedDescription() const { return description; }
};

using DeviceTokenHandler = std::function<void(const foundation::Data& token)>;
using RegistrationFailureHandler = std::function<void(const RemoteNotificationError& error)>;

// Asks for remote notifications of `types`. On a later turn exactly one handler runs: `onToken`
// with the device token, or `onFailure`. The id cancels a pending answer (RunLoop::invalidate),
// so an owner that goes away first hears nothing.
foundation::TimerId registerForRemoteNotificationTypes(int32_t types, DeviceTokenHandler onToken,
                                                       RegistrationFailureHandler onFailure);

// The token a registration gives on this device: 32 bytes, a SHA-256 of the device identifier.
foundation::Data remoteNotificationDeviceToken();

// The hardware's machine identifier (the system's "hw.machine"): GRULKBAND_MACHINE when set,
// otherwise "iPad2,1" for the tablet profile and "iPhone3,1" for the phone.
std::string machineIdentifier();

}  // namespace device
