/*
 * Builds back-office POST requests and runs each sender's request over one connection at a time. A
 * body is a template filled with escaped values, and it is signed by its SHA-1 in a header and
 * addressed to the configured base plus a path. BackOfficeSender starts the connection, lets its
 * collector base gather the reply, then passes the whole text or the failure to the subclass and
 * drops the connection afterwards.
 */
#include "wrapper/utilities/backoffice_request.h"

#include <cstdio>

#include "platform/device/profile.h"
#include "platform/foundation/json.h"
#include "platform/foundation/settings.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/plain_helpers.h"

namespace backoffice {

std::string serverBaseURL() {
  std::string base = foundation::Settings::shared().string("BackOfficeURL");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string applicationIdentifier() { return utilities::bundleInfoString("CFBundleIdentifier").value_or(""); }

std::string deviceIdentifier() { return device::DeviceProfile::current().identifier(); }

std::string fillTemplate(std::string_view bodyTemplate, std::initializer_list<FormValue> values) {
  std::string out;
  out.reserve(bodyTemplate.size() + 64);
  auto next = values.begin();
  for (size_t i = 0; i < bodyTemplate.size(); ++i) {
    const char c = bodyTemplate[i];
    // A lone '%' at the end, or one followed by any other character, is copied as an ordinary
    // character.
    if (c == '%' && i + 1 < bodyTemplate.size()) {
      const char kind = bodyTemplate[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (kind == '@' || kind == 'd') {
        // Numbers are escaped like text. Surplus values are ignored, and once none are left a
        // placeholder adds nothing. For example "{\"n\":%d}" with 5 gives {"n":5}.
        if (next != values.end()) out += foundation::json::escaped((next++)->text);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string digest(std::string_view body) { return utilities::getSHA1(body); }

foundation::URLRequest makeRequest(const std::string& path, const std::string& body) {
  foundation::URLRequest request(serverBaseURL() + path, kRequestTimeout);
  request.method = "POST";
  request.body = body;
  request.headers = {{kDigestHeader, digest(body)},
                     {"Content-Type", "text/xml"},
                     {"Content-Length", std::to_string(body.size())}};
  return request;
}

BackOfficeSender::~BackOfficeSender() {
  if (_connection) _connection->cancel();
}

void BackOfficeSender::sendRequest(const std::string& path, const std::string& body,
                                   foundation::URLConnection::DelegateHold hold) {
  // Cancelling the old request and emptying the buffer first keeps stale bytes out of the new
  // reply. shared_from_this() requires the sender to be owned by a shared_ptr already.
  if (_connection) _connection->cancel();
  takeReplyBody();
  _connection = foundation::URLConnection::create(makeRequest(path, body), shared_from_this(), hold);
}

void BackOfficeSender::connection_didReceiveResponse(foundation::URLConnection& connection,
                                                     const foundation::URLResponse& response) {
  URLReplyCollector::connection_didReceiveResponse(connection, response);
  // The base call runs first, so replyStatus() already holds this response's status.
  didReceiveStatus(replyStatus());
}

void BackOfficeSender::connectionDidFinishLoading(foundation::URLConnection& connection) {
  // The buffer is taken first, so that a step that sends again starts from nothing.
  const std::string reply = takeReplyBody();
  auto keep = shared_from_this();  // the step may drop the last other reference
  didFinish(reply);
  releaseConnection(connection);
}

void BackOfficeSender::connection_didFailWithError(foundation::URLConnection& connection,
                                                   const foundation::URLError& error) {
  takeReplyBody();
  auto keep = shared_from_this();
  didFail(error);
  releaseConnection(connection);
}

void BackOfficeSender::releaseConnection(foundation::URLConnection& ended) {
  // This compares identity. If didFinish or didFail called sendRequest, _connection is the new
  // request and is left running.
  if (_connection.get() != &ended) return;
  _connection->cancel();
  _connection.reset();
}

}  // namespace backoffice
