#pragma once
// A REST call of the Facebook client: a method name ("facebook.fql.query", "facebook.auth.getSession",
// ...) and its parameters, signed and posted to the REST address of the settings; the JSON reply
// is handed to the delegate parsed into the value tree (a JSON null stays the null value, the
// client's null marker). An FQL query is the method "facebook.fql.query" with the parameter "query".
//
// The delegate is held weakly: a reply for a delegate that has gone is dropped. Each call ends in
// exactly one of request_didLoad, request_didFailWithError and requestWasCancelled, on a later turn
// of the main run loop (a cancellation: inside cancel()).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/url_connection.h"
#include "platform/foundation/value.h"

namespace social {

class FacebookSession;
class FacebookRequest;

struct FacebookError {
  int code = 0;
  std::string description;
  std::string localizedDescription() const { return description; }
};

class FacebookRequestDelegate {
 public:
  virtual ~FacebookRequestDelegate() = default;
  virtual void request_didLoad(FacebookRequest& request, const foundation::Value& result) {}
  virtual void request_didFailWithError(FacebookRequest& request, const FacebookError& error) {}
  virtual void requestWasCancelled(FacebookRequest& request) {}
};

using FacebookParams = std::map<std::string, std::string>;

class FacebookRequest : public foundation::URLReplyCollector,
                        public std::enable_shared_from_this<FacebookRequest> {
 public:
  static constexpr const char* kFQLMethod = "facebook.fql.query";
  static constexpr const char* kAPIVersion = "1.0";

  // Null when there is no session or the REST address is not an http or https address.
  static std::shared_ptr<FacebookRequest> requestWithDelegate_session(std::weak_ptr<FacebookRequestDelegate> delegate,
                                                                      std::shared_ptr<FacebookSession> session);
  // Starts the call: the session's key (when connected) and the application's key go with it, and
  // the signature over every parameter with the session secret (the application secret when not
  // connected). A request runs one call at a time; a new call replaces a running one silently.
  void call_params(const std::string& method, const FacebookParams& params);
  // FQL: "facebook.fql.query" with the parameter "query".
  void fql(const std::string& query) { call_params(kFQLMethod, {{"query", query}}); }
  // Stops a running call; the delegate hears requestWasCancelled.
  void cancel();

  const std::string& method() const { return method_; }
  const FacebookParams& params() const { return params_; }
  bool isLoading() const { return connection_ != nullptr || reading_ != 0; }

  // The parameters of a call as sent, "sig" included.
  static FacebookParams signedParams(const FacebookSession& session, const std::string& method, FacebookParams params,
                                     const std::string& callId);
  // MD5 (lower-case hex) of "name=value" of every parameter in name order, followed by the secret.
  static std::string signature(const FacebookParams& params, const std::string& secret);
  // application/x-www-form-urlencoded text of the parameters, in name order.
  static std::string formEncoded(const FacebookParams& params);
  // Percent-encoding of everything but letters, digits and "-._~".
  static std::string escaped(const std::string& text);
  // Reads a reply: the parsed value, or the error it carries (an "error_code" object, a failed
  // HTTP status or unreadable text).
  static bool parseReply(int status, const std::string& body, foundation::Value& result, FacebookError& error);

  // URLConnectionDelegate (the reply is gathered by URLReplyCollector)
  void connectionDidFinishLoading(foundation::URLConnection& connection) override;
  void connection_didFailWithError(foundation::URLConnection& connection, const foundation::URLError& error) override;

 private:
  FacebookRequest(std::weak_ptr<FacebookRequestDelegate> delegate, std::shared_ptr<FacebookSession> session)
      : delegate_(std::move(delegate)), session_(std::move(session)) {}
  // Only the running call's reply is gathered.
  bool collectsFrom(const foundation::URLConnection& connection) const override;
  // Ends the running call (the connection is let go) and answers whether `connection` was it.
  bool end(foundation::URLConnection& connection);
  // The end of a call whose reply has been read (on a worker).
  void loaded(bool loaded, const foundation::Value& result, const FacebookError& error);

  std::weak_ptr<FacebookRequestDelegate> delegate_;
  std::shared_ptr<FacebookSession> session_;
  std::string method_;
  FacebookParams params_;
  std::shared_ptr<foundation::URLConnection> connection_;
  uint64_t reading_ = 0;  // the reply being read (foundation/reply_queue.h); 0 for none
};

}  // namespace social
