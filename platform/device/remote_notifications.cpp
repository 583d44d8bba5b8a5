#include "platform/device/remote_notifications.h"

#include <openssl/sha.h>

#include <cstdlib>

#include "platform/device/profile.h"
#include "platform/foundation/settings.h"

namespace device {

foundation::Data remoteNotificationDeviceToken() {
  // A fixed prefix keeps the token unrelated to other digests of the identifier.
  const std::string seed = "remote-notification-token:" + DeviceProfile::current().identifier();
  foundation::Data token(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), token.data());
  return token;
}

foundation::TimerId registerForRemoteNotificationTypes(int32_t types, DeviceTokenHandler onToken,
                                                       RegistrationFailureHandler onFailure) {
  const bool available = foundation::Settings::shared().integer("RemoteNotificationsAvailable", 1) != 0;
  // The types only matter to a real push service: the stand-in's answer is the same for all.
  (void)types;
  return foundation::RunLoop::main().post([available, onToken = std::move(onToken),
                                           onFailure = std::move(onFailure)] {
    if (!available) {
      RemoteNotificationError error;
      error.description = "remote notifications are not supported on this device";
      if (onFailure) onFailure(error);
      return;
    }
    if (onToken) onToken(remoteNotificationDeviceToken());
  });
}

std::string machineIdentifier() {
  if (const char* pinned = std::getenv("GRULKBAND_MACHINE"); pinned && *pinned) return pinned;
  return DeviceProfile::current().isPad() ? "iPad2,1" : "iPhone3,1";
}

}  // namespace device
