/*
 * Builds the three back-office push requests from JSON templates and reports their outcome only to
 * the log. Each send fills its template with the application and device identifiers plus its own
 * fields. It then passes the body and a request path to sendRequest, asking for the delegate to be
 * held strongly. didFinish and didFail are the overridden outcome steps. deviceName maps the
 * hardware machine identifier to a readable model name for the registration body.
 */
#include "wrapper/push/TokenSenderDelegate.h"

#include <cstddef>
#include <utility>

#include "platform/device/remote_notifications.h"
#include "platform/foundation/log.h"

namespace push {

namespace {

struct DeviceEntry {
  const char* machine;
  const char* name;
};

// Looked up in this order, by exact comparison.
constexpr DeviceEntry kDeviceTable[] = {
    {"iPhone1,1", "iPhone"},        {"iPhone1,2", "iPhone 3G"},    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},      {"iPhone4,1", "iPhone 4S"},    {"iPod1,1", "iPod Touch"},
    {"iPod2,1", "iPod Touch 2G"},   {"iPod3,1", "iPod Touch 3G"},  {"iPod4,1", "iPod Touch 4G"},
    {"iPad1,1", "iPad"},            {"iPad2,1", "iPad 2 (Wifi)"},  {"iPad2,2", "iPad 2 (GSM)"},
    {"iPad2,3", "iPad 2 (CDMA)"},   {"i386", "iPhone Simulator"},
};
constexpr const char* kUnknownDevice = "iOS(Unknown)";
constexpr size_t kDeviceNameField = 60;  // bytes, with the terminating zero

}  // namespace

std::shared_ptr<TokenSenderDelegate> TokenSenderDelegate::create() {
  return std::shared_ptr<TokenSenderDelegate>(new TokenSenderDelegate);
}

std::string TokenSenderDelegate::deviceName(const std::string& machineIdentifier) {
  // The length check runs before the table lookup. A 59-byte identifier gives 60 >= 60 and is
  // reported as unknown even if it would match. A 58-byte identifier gives 59 and is looked up.
  if (machineIdentifier.size() + 1 >= kDeviceNameField) return kUnknownDevice;
  for (const auto& entry : kDeviceTable)
    if (machineIdentifier == entry.machine) return entry.name;
  return kUnknownDevice;
}

void TokenSenderDelegate::send_(const std::string& token, int32_t) {
  const std::string body =
      backoffice::fillTemplate(kRegisterTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier(),
                                                   deviceName(device::machineIdentifier()), token});
  // The four register placeholders take, in order, the application id, device id, device name and
  // token.
  sendRequest(backoffice::kPushRegisterPath, body, foundation::URLConnection::DelegateHold::Strong);
}

void TokenSenderDelegate::sendConfirm(int32_t messageId) {
  const std::string body = backoffice::fillTemplate(
      kConfirmTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier(), messageId});
  sendRequest(backoffice::kPushConfirmPath, body, foundation::URLConnection::DelegateHold::Strong);
}

void TokenSenderDelegate::sendLocalConfirm() {
  const std::string body = backoffice::fillTemplate(
      kLocalConfirmTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier()});
  sendRequest(backoffice::kPushLocalConfirmPath, body, foundation::URLConnection::DelegateHold::Strong);
}

void TokenSenderDelegate::didFinish(const std::string& text) {
  // The HTTP status is not looked at: an empty reply is the server's success.
  if (text.empty()) {
    FLOG("TokenSender: success");
    // _responseRet is 1 for an empty reply; any reply text, whatever it says, gives 0.
    _responseRet = 1;
  } else {
    FLOG("TokenSender response from server: %s", text.c_str());
    _responseRet = 0;
  }
}

void TokenSenderDelegate::didFail(const foundation::URLError& error) {
  // A failure only logs the error code and description; no retry is made and _responseRet is left
  // as it was.
  FLOG("connection didFailWithError: [%d] %s\n", error.code, error.localizedDescription().c_str());
}

}  // namespace push
