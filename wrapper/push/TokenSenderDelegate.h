#pragma once
// One push request to the back office: the token registration, a push confirm or a local
// confirm. A sender started by the module's plain functions keeps itself alive until its finish or
// failure step and then goes; several may be in flight at once and share nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "wrapper/utilities/backoffice_request.h"

namespace push {

class TokenSenderDelegate final : public backoffice::BackOfficeSender {
 public:
  static std::shared_ptr<TokenSenderDelegate> create();

  // The token registration (the message id is not used by it).
  void send_(const std::string& token, int32_t messageId);
  void sendConfirm(int32_t messageId);
  void sendLocalConfirm();

  // The "device" text for a machine identifier: its name from the device table, or
  // "iOS(Unknown)" for an identifier not in it or too long for the 60-byte name field.
  static std::string deviceName(const std::string& machineIdentifier);

  static constexpr const char* kRegisterTemplate = R"({"appid":"%@","udid":"%@","device":"%@","token":"%@"})";
  static constexpr const char* kConfirmTemplate = R"({"appid":"%@","udid":"%@","id":"%d"})";
  static constexpr const char* kLocalConfirmTemplate = R"({"appid":"%@","udid":"%@"})";

 private:
  TokenSenderDelegate() = default;
  void didFinish(const std::string& text) override;
  void didFail(const foundation::URLError& error) override;
};

}  // namespace push
