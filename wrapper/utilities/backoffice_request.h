#pragma once
// The back-office request form shared by the push, notice and invitation modules: an HTTP POST of
// a JSON text filled from a fixed template, with the body's SHA-1 in "Ovn_DATA_VERIFY",
// "Content-Type" "text/xml" and "Content-Length", and nothing else; 10-second time-out; answered
// on later turns of the main run loop. Every request goes to the base address of the setting
// "BackOfficeURL" followed by its path.
// Replies are never cached: the network layer keeps no URL cache at all, so there is no response
// for a sender to refuse.
//
// A module's sender derives from BackOfficeSender, starts its request with sendRequest() and
// interprets the whole reply in didFinish() (or the failure in didFail()).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/url_connection.h"

namespace backoffice {

// The paths of the requests, under the base address.
inline constexpr const char* kPushRegisterPath = "/common/apns/register.php";
inline constexpr const char* kPushConfirmPath = "/common/apns/confirm.ovn";
inline constexpr const char* kPushLocalConfirmPath = "/common/apns/localconfirm.ovn";
inline constexpr const char* kRecommendRequestPath = "/common/recommend/request.ovn";
inline constexpr const char* kRecommendSendLogPath = "/common/recommend/sendLog.ovn";
inline constexpr const char* kPromotionRequestPath = "/common/promotion/request.ovn";
inline constexpr const char* kPromotionOpenPath = "/common/promotion/open.ovn";
inline constexpr const char* kPromotionActionPath = "/common/promotion/action.ovn";

inline constexpr const char* kDigestHeader = "Ovn_DATA_VERIFY";
inline constexpr double kRequestTimeout = 10;

// The base address (setting "BackOfficeURL"), without a trailing slash.
std::string serverBaseURL();
// "appid": the bundle's "CFBundleIdentifier" (empty when the bundle has none).
std::string applicationIdentifier();
// "udid": the device's stable identifier.
std::string deviceIdentifier();

// One value for a template: text fills "%@", a number fills "%d".
struct FormValue {
  std::string text;
  FormValue(std::string t) : text(std::move(t)) {}
  FormValue(const char* t) : text(t ? t : "") {}
  FormValue(int32_t n) : text(std::to_string(n)) {}
};

// Fills the template's "%@" and "%d" in order with the values ("%%" is a percent sign). The values
// are meant to be plain ASCII identifiers, codes and numbers, which go in unchanged; a quote,
// backslash or control character is escaped so that a value can never change the JSON around it.
// A placeholder without a value is left empty.
std::string fillTemplate(std::string_view bodyTemplate, std::initializer_list<FormValue> values);

// The "Ovn_DATA_VERIFY" value: SHA-1 of exactly the body bytes, 40 lower-case hex digits.
std::string digest(std::string_view body);

// The request for `path` with `body`, in the form above.
foundation::URLRequest makeRequest(const std::string& path, const std::string& body);

// The state and the client callbacks common to the modules' senders.
class BackOfficeSender : public foundation::URLReplyCollector,
                         public std::enable_shared_from_this<BackOfficeSender> {
 public:
  ~BackOfficeSender() override;  // cancels a request still in flight

  static std::string digest(const std::string& body) { return backoffice::digest(body); }

  void connection_didReceiveResponse(foundation::URLConnection& connection,
                                     const foundation::URLResponse& response) final;
  void connectionDidFinishLoading(foundation::URLConnection& connection) final;
  void connection_didFailWithError(foundation::URLConnection& connection, const foundation::URLError& error) final;

  bool isSending() const { return _connection != nullptr; }
  uint8_t responseRet() const { return _responseRet; }
  int32_t statusCode() const { return replyStatus(); }

 protected:
  BackOfficeSender() = default;
  // Starts the request at once (a request in flight is cancelled first). With DelegateHold::Strong
  // the sender lives until its finish or failure step even when nobody else keeps it.
  void sendRequest(const std::string& path, const std::string& body,
                   foundation::URLConnection::DelegateHold hold = foundation::URLConnection::DelegateHold::Weak);

  // Each response's HTTP status, as it arrives (statusCode() already answers it).
  virtual void didReceiveStatus(int32_t status) {}
  // The whole reply as text (empty for an empty reply), once.
  virtual void didFinish(const std::string& text) = 0;
  // The failure (time-out, no server, broken reply), once.
  virtual void didFail(const foundation::URLError& error) = 0;

  std::shared_ptr<foundation::URLConnection> _connection;  // the request in flight
  uint8_t _responseRet = 0;                                // the owner's verdict on the reply

 private:
  // Drops the connection that has just ended, unless the step started another one.
  void releaseConnection(foundation::URLConnection& ended);
};

}  // namespace backoffice
