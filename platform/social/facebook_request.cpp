/*
 * Builds, signs and posts REST calls, then turns each reply into one delegate call. call_params
 * signs the parameters with signedParams, using a call id from nextCallId and a signature over the
 * sorted "name=value" pairs plus a secret. It form-encodes them and opens a connection that holds
 * the request strongly. When that connection finishes or fails, end() lets it go and the outcome
 * is queued in the reply queue under reading_; loaded() then reaches the delegate on the main
 * thread. isLoading() stays true while either the connection or the queued read exists, and
 * cancel() or a new call drops both.
 */
#include "platform/social/facebook_request.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_queue.h"
#include "platform/social/facebook_session.h"

namespace social {

namespace {

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// EVP_Digest sets length itself (16 for MD5), giving 32 lower-case hex characters, high nibble
// first: byte 0x3a becomes "3a".
std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// Call ids only ever grow, also for two calls in one millisecond.
std::string nextCallId() {
  // Shared by every request in the process. Example: at 1000 ms with last 1000 the id is 1001; a
  // second call in that millisecond gives 1002; at 1005 ms it jumps to 1005.
  static int64_t last = 0;
  int64_t now = int64_t(foundation::Clocks::wall().now() * 1000);
  last = now > last ? now : last + 1;
  return std::to_string(last);
}

}  // namespace

std::shared_ptr<FacebookRequest> FacebookRequest::requestWithDelegate_session(
    std::weak_ptr<FacebookRequestDelegate> delegate, std::shared_ptr<FacebookSession> session) {
  if (!session) return nullptr;
  // The address comes from the settings on every call, so a request whose address fails this check
  // is never created.
  if (!isWebAddress(FacebookSession::restURL())) {
    FLOG("facebook: the REST address setting is not an http or https address");
    return nullptr;
  }
  // The constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<FacebookRequest>(new FacebookRequest(std::move(delegate), std::move(session)));
}

std::string FacebookRequest::escaped(const std::string& text) {
  std::string out;
  // Bytes are taken as unsigned so isalnum gets a non-negative value. Each byte of a multi-byte
  // character is encoded on its own: "é" (C3 A9) becomes "%C3%A9".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      char buffer[4];
      // The 4-byte buffer holds "%XX" and its terminator; a space becomes "%20", never "+".
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

std::string FacebookRequest::formEncoded(const FacebookParams& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out += escaped(name) + "=" + escaped(value);
  }
  return out;
}

std::string FacebookRequest::signature(const FacebookParams& params, const std::string& secret) {
  std::string text;
  // Unlike formEncoded, this joins raw names and values with no separator: {a:"1", b:"2"} gives
  // "a=1b=2", and the secret is appended before hashing.
  for (const auto& [name, value] : params) text += name + "=" + value;
  return md5Hex(text + secret);
}

FacebookParams FacebookRequest::signedParams(const FacebookSession& session, const std::string& method,
                                             FacebookParams params, const std::string& callId) {
  // A caller's "sig" is removed so the signature never covers itself; the fixed names below also
  // overwrite caller values of the same name.
  params.erase("sig");
  params["method"] = method;
  params["api_key"] = session.apiKey();
  params["v"] = kAPIVersion;
  params["format"] = "JSON";
  params["call_id"] = callId;
  const std::string* secret = &session.apiSecret();
  // Connected means a non-empty session key: that key is sent and the session secret signs;
  // otherwise the application secret signs.
  if (session.isConnected()) {
    params["session_key"] = session.sessionKey();
    secret = &session.sessionSecret();
  }
  // Set last, so the signature covers every other parameter of the call.
  params["sig"] = signature(params, *secret);
  return params;
}

void FacebookRequest::call_params(const std::string& method, const FacebookParams& params) {
  // A replaced call ends without telling the delegate, unlike cancel().
  if (connection_) {
    connection_->cancel();
    connection_ = nullptr;
  }
  // Any queued read of the earlier call is dropped, and reading_ is zeroed in the same step.
  foundation::replies::drop(std::exchange(reading_, 0));
  method_ = method;
  params_ = params;
  resetReply();
  foundation::URLRequest request(FacebookSession::restURL());
  request.method = "POST";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // params_ keeps the caller's unsigned parameters; only the body carries the signed set with a
  // fresh call id.
  request.body = formEncoded(signedParams(*session_, method, params, nextCallId()));
  // The connection holds this request until its end; the request holds its delegate weakly.
  connection_ = foundation::URLConnection::create(request, shared_from_this(),
                                                  foundation::URLConnection::DelegateHold::Strong);
}

void FacebookRequest::cancel() {
  if (!isLoading()) return;
  // Keeps the request alive in case the delegate drops its last reference.
  auto keep = shared_from_this();
  if (connection_) connection_->cancel();
  connection_ = nullptr;
  foundation::replies::drop(std::exchange(reading_, 0));
  if (auto d = delegate_.lock()) d->requestWasCancelled(*this);
}

bool FacebookRequest::end(foundation::URLConnection& connection) {
  // A connection from a replaced call is ignored, so its outcome never reaches the delegate.
  if (connection_.get() != &connection) return false;
  connection_ = nullptr;
  return true;
}

bool FacebookRequest::collectsFrom(const foundation::URLConnection& connection) const {
  return connection_.get() == &connection;
}

bool FacebookRequest::parseReply(int status, const std::string& body, foundation::Value& result,
                                 FacebookError& error) {
  std::optional<foundation::Value> parsed = foundation::json::parse(body);
  // The error object wins over the status: a 400 reply carrying "error_code" reports the service's
  // code and message, not 400.
  if (parsed && parsed->isDictionary() && !(*parsed)["error_code"].isNull()) {
    error.code = (*parsed)["error_code"].intValue();
    error.description = (*parsed)["error_msg"].stringValue();
    return false;
  }
  if (status >= 400) {
    error.code = status;
    error.description = "The server answered with HTTP status " + std::to_string(status) + ".";
    return false;
  }
  // Reached only with a status below 400 and a body that is not JSON.
  if (!parsed) {
    error.code = foundation::URLError::BadServerResponse;
    error.description = "The server's reply could not be read.";
    return false;
  }
  // Any JSON value is accepted, including an array or a bare number.
  result = std::move(*parsed);
  return true;
}

void FacebookRequest::connectionDidFinishLoading(foundation::URLConnection& connection) {
  if (!end(connection)) return;
  // The reply is read on a worker (a long one would hold up a frame); the delegate hears it on the
  // main thread at a later turn, in the order the replies came. The request stays alive meanwhile.
  struct Read {
    foundation::Value result;
    FacebookError error;
    bool loaded = false;
  };
  std::weak_ptr<FacebookRequest> weak = shared_from_this();
  // The size is taken before the capture below takes the body.
  const size_t bytes = foundation::json::treeBytesAtMost(replyBody().size());
  reading_ = foundation::replies::add(
      [status = replyStatus(), body = takeReplyBody(), weak]() -> foundation::replies::Apply {
        auto read = std::make_shared<Read>();
        read->loaded = parseReply(status, body, read->result, read->error);
        // Runs on the main thread; when the request has gone it does nothing.
        return [read, weak](foundation::replies::Deadline) {
          if (auto self = weak.lock()) self->loaded(read->loaded, read->result, read->error);
          return true;
        };
      },
      shared_from_this(), bytes);
}

void FacebookRequest::loaded(bool loaded, const foundation::Value& result, const FacebookError& error) {
  // Cleared first, so isLoading() is false inside the delegate and a call started from there
  // begins clean.
  reading_ = 0;
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  // Only the method, code and description are logged, never the parameters.
  if (!loaded) FLOG("facebook: %s failed: %d %s", method_.c_str(), error.code, error.description.c_str());
  if (!d) return;
  if (loaded) d->request_didLoad(*this, result);
  else d->request_didFailWithError(*this, error);
}

void FacebookRequest::connection_didFailWithError(foundation::URLConnection& connection,
                                                  const foundation::URLError& error) {
  if (!end(connection)) return;
  // The failure takes its place behind the replies that came before it, still being read.
  std::weak_ptr<FacebookRequest> weak = shared_from_this();
  // The connection's code is passed on unchanged.
  FacebookError failure{error.code, error.localizedDescription()};
  // reading_ is set so isLoading() stays true until the failure is delivered.
  reading_ = foundation::replies::addRead(
      [weak, failure](foundation::replies::Deadline) {
        if (auto self = weak.lock()) self->loaded(false, foundation::Value(), failure);
        return true;
      },
      shared_from_this());
}

}  // namespace social
