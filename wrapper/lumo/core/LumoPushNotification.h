#pragma once
// The push-token module: registers the device's push token with the service, so the service can
// address notifications to this game's players. One request type (0x4000), one event slot (0x3000,
// never raised).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/core/LumoCallbackImpl.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace lumo {

class LumoManager;

class LumoPushNotificationRequestRegisterToken : public LumoRequest {
 public:
  LumoPushNotificationRequestRegisterToken() : LumoRequest(LUMO_TYPE_PUSH_REGISTER_TOKEN) {}
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, token, setToken)
  // "apns_token_register" with type, ver and lang only (no request key).
  std::optional<std::string> getRequestHeaderString() const override;
  // udid, gameindex, apnstoken; nothing when the game code or the token is missing.
  std::string getRequestString() const override;
};

class LumoPushNotification : public LumoCallbackImpl {
 public:
  static std::shared_ptr<LumoPushNotification> create(LumoManager* manager);
  // 0 sent; -3 no token or an empty one; -1 not sent.
  int32_t registerToken_param(const std::optional<std::string>& token, void* param);

 private:
  LumoPushNotification();
};

}  // namespace lumo
