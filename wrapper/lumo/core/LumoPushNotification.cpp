/*
 * Builds the push-token registration request and sends it under "apns.func". registerToken_param
 * refuses a missing or empty token before it makes a request. It then writes the manager's game
 * code into the request and passes it to sendRequest with a 30-second timeout. The request body
 * stays empty unless both the game code and the token are set.
 */
#include "wrapper/lumo/core/LumoPushNotification.h"

#include "platform/device/profile.h"
#include "wrapper/lumo/core/LumoManager.h"

namespace lumo {

std::optional<std::string> LumoPushNotificationRequestRegisterToken::getRequestHeaderString() const {
  return headerFor(type() == LUMO_TYPE_PUSH_REGISTER_TOKEN ? std::optional<std::string>("apns_token_register") : std::nullopt,
                   HeaderForm::WithoutRequestKey);
}

std::string LumoPushNotificationRequestRegisterToken::getRequestString() const {
  if (!gameCode() || !token()) return "";
  return renderDocument(
      {{"udid", device::DeviceProfile::current().identifier()}, {"gameindex", *gameCode()}, {"apnstoken", *token()}});
}

LumoPushNotification::LumoPushNotification() : LumoCallbackImpl(1, 0x4000, 1, 0x3000) {
  setInfo(std::make_shared<LumoInfo>());
}

std::shared_ptr<LumoPushNotification> LumoPushNotification::create(LumoManager* manager) {
  std::shared_ptr<LumoPushNotification> m(new LumoPushNotification());
  m->setManager(manager);
  return m;
}

int32_t LumoPushNotification::registerToken_param(const std::optional<std::string>& token, void* param) {
  if (!token || token->empty()) return -3;
  auto request = std::make_shared<LumoPushNotificationRequestRegisterToken>();
  // Falls back to the shared manager when the module has none; with neither, the game code sent is
  // "0".
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  // The manager's game code, whatever the module's own information holds.
  request->setGameCode(std::to_string(m ? m->gameCode() : 0));
  request->setToken(token);
  return sendRequest(request, "apns.func", "1.0.0", param, 30);
}

}  // namespace lumo
