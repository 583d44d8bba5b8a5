/*
 * Drives the Twitter token steps and REST calls. Every started call goes through start, which
 * signs the request with the consumer credentials and the token the step needs, files a Call in
 * calls_ under a fresh numeric identifier, and opens the connection. When the transfer ends, the
 * Call hands its identifier back to finished. finished removes the Call and routes a token step to
 * finishOAuth, which updates the tokens and runs the completion at once. A REST call goes to
 * finishRest, which reads the reply through the reply queue and delivers finishRead later. One
 * counter serves started calls and calls that fail before starting, so identifiers do not repeat
 * within an engine.
 */
#include "platform/social/twitter_engine.h"

#include <cinttypes>
#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"

namespace social {

using foundation::Value;

// Ties one transfer to the engine: as the connection's collector it gathers the reply, and either
// end of the transfer calls finished with its identifier. engine is a plain pointer, so the
// engine's destructor cancels every transfer still in calls_.
struct TwitterEngine::Call : foundation::URLReplyCollector {
  TwitterEngine* engine = nullptr;
  std::string identifier;
  Kind kind = Kind::Status;
  Completion done;
  // Kept so that the engine's destructor can cancel the transfer.
  std::shared_ptr<foundation::URLConnection> connection;

  void connectionDidFinishLoading(foundation::URLConnection&) override { engine->finished(identifier, nullptr); }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& error) override {
    engine->finished(identifier, &error);
  }
};

namespace {

// Only a JSON string counts; a number, null or missing field becomes nullopt.
std::optional<std::string> textOf(const Value& v) {
  if (const std::string* s = v.asString()) return *s;
  return std::nullopt;
}

TwitterUser userFrom(const Value& record) {
  TwitterUser user;
  user.id = record["id"].longValue();
  user.name = textOf(record["name"]);
  user.profileImageURL = textOf(record["profile_image_url"]);
  user.screenName = textOf(record["screen_name"]);
  return user;
}

// A list reply: an array of user records, an object holding one under "users", or one record.
std::optional<std::vector<TwitterUser>> usersFrom(const Value& reply) {
  const foundation::Array* list = reply.asArray();
  // An object with its own "id" is read as one user rather than as a wrapper, so "users" is looked
  // up only when there is no id. For example, {"users":[...],"next_cursor":0} yields the array.
  if (!list && reply.isDictionary() && !reply.has("id")) list = reply["users"].asArray();
  std::vector<TwitterUser> users;
  if (!list) {
    // When the reply is neither a list nor a user record, it cannot be read as users.
    if (!reply.isDictionary() || !reply.has("id")) return std::nullopt;
    users.push_back(userFrom(reply));
    return users;
  }
  for (const Value& record : *list) {
    // One entry that is not an object fails the whole list rather than being skipped.
    if (!record.isDictionary()) return std::nullopt;
    users.push_back(userFrom(record));
  }
  return users;
}

// The reply's own explanation of a failure, when it gives one ({"errors":[{"message":...}]}).
std::string replyMessage(const std::string& body) {
  // An unparsable or unexpected body gives "", and the caller then reports the status alone.
  auto reply = foundation::json::parse(body);
  if (!reply) return "";
  // The message of the first entry in "errors" is preferred to a top-level "error" string.
  if (auto m = textOf((*reply)["errors"].at(0)["message"])) return *m;
  if (auto m = textOf((*reply)["error"])) return *m;
  return "";
}

// The first pair with that name wins; a missing name gives "", which callers treat as absent.
std::string valueOf(const oauth::Params& params, const std::string& name) {
  for (const auto& [n, v] : params)
    if (n == name) return v;
  return "";
}

}  // namespace

std::shared_ptr<TwitterEngine> TwitterEngine::create(TwitterEngineDelegate* delegate) {
  // The constructor is private, so make_shared cannot reach it. Every engine lives in a
  // shared_ptr, which shared_from_this in finished and weak_from_this in finishRest and failLater
  // need.
  return std::shared_ptr<TwitterEngine>(new TwitterEngine(delegate));
}

TwitterEngine::~TwitterEngine() {
  // Each transfer still in calls_ is cancelled, since its Call holds the engine only by plain
  // pointer.
  for (auto& [id, call] : calls_)
    if (call->connection) call->connection->cancel();
}

void TwitterEngine::setConsumerKey_secret(const std::string& key, const std::string& secret) {
  consumerKey_ = key;
  consumerSecret_ = secret;
}

std::string TwitterEngine::baseURL() {
  std::string base = foundation::Settings::shared().string("TwitterAPIBaseURL", "https://127.0.0.1");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

bool TwitterEngine::takeAccessData(const std::string& data) {
  oauth::Params params = oauth::parseForm(data);
  Token token{valueOf(params, "oauth_token"), valueOf(params, "oauth_token_secret")};
  // Token and secret are both required; otherwise accessToken_ and username_ stay as they were.
  if (token.token.empty() || token.secret.empty()) return false;
  accessToken_ = token;
  // screen_name may be missing, which leaves username_ empty.
  username_ = valueOf(params, "screen_name");
  return true;
}

bool TwitterEngine::isAuthorized() {
  if (!accessToken_.token.empty()) return true;
  if (!delegate_) return false;
  // The delegate is asked only while no access token is held, and under the current username_. The
  // kept reply is parsed exactly like a fresh one.
  auto cached = delegate_->cachedTwitterOAuthDataForUsername(username_);
  return cached && takeAccessData(*cached);
}

void TwitterEngine::requestRequestToken(Completion done) {
  // Clearing the old token first makes authorizeURL return "" until the new reply has been read.
  requestToken_ = {};
  start(Kind::RequestToken, "POST", "/oauth/request_token", {}, {}, {{"oauth_callback", "oob"}}, {}, std::move(done));
}

std::string TwitterEngine::authorizeURL() const {
  if (requestToken_.token.empty()) return "";
  return baseURL() + "/oauth/authorize?oauth_token=" + oauth::percentEncode(requestToken_.token);
}

void TwitterEngine::requestAccessToken(const std::string& pin, Completion done) {
  // The exchange is signed with the request token and its secret. finishOAuth clears requestToken_
  // only on success, so after a wrong PIN the same token can be tried again.
  start(Kind::AccessToken, "POST", "/oauth/access_token", {}, {}, {{"oauth_verifier", pin}}, requestToken_,
        std::move(done));
}

void TwitterEngine::clearAccessToken() {
  accessToken_ = {};
  requestToken_ = {};
  // username_ is kept, so "" is stored under the name the data was cached under.
  if (delegate_) delegate_->storeCachedTwitterOAuthData_forUsername("", username_);
}

std::string TwitterEngine::getFollowersIncludingStatus(bool includeStatus) {
  // skip_status is the inverse of includeStatus, and count is fixed at 200.
  oauth::Params query = {{"count", "200"}, {"skip_status", includeStatus ? "false" : "true"}};
  if (!isAuthorized()) {
    std::string id = std::to_string(nextId_++);
    // The call is not started, yet it takes an identifier and fails on a later turn, so the caller
    // gets a result the same way as for a started call.
    failLater(id, {TwitterError::UserAuthenticationRequired, "Not logged in to Twitter"});
    return id;
  }
  return start(Kind::Users, "GET", "/1.1/followers/list.json", query, {}, {}, accessToken_);
}

std::string TwitterEngine::getUserInformationFor(const std::string& screenName) {
  if (!isAuthorized()) {
    std::string id = std::to_string(nextId_++);
    failLater(id, {TwitterError::UserAuthenticationRequired, "Not logged in to Twitter"});
    return id;
  }
  return start(Kind::Users, "GET", "/1.1/users/show.json", {{"screen_name", screenName}}, {}, {}, accessToken_);
}

std::string TwitterEngine::sendUpdate(const std::string& text) {
  if (text.empty()) {
    FLOG("twitter: a status update needs a text");
    return "";
  }
  if (!isAuthorized()) {
    FLOG("twitter: a status update needs a login");
    return "";
  }
  return start(Kind::Status, "POST", "/1.1/statuses/update.json", {}, {{"status", text}}, {}, accessToken_);
}

std::string TwitterEngine::start(Kind kind, const std::string& method, const std::string& path,
                                 const oauth::Params& query, const oauth::Params& body, const oauth::Params& extra,
                                 const Token& token, Completion done) {
  std::string url = baseURL() + path;
  // The query goes into url before signing, and signatureBaseString reads it back from there, so
  // the signed query and the sent query are the same.
  if (!query.empty()) url += "?" + oauth::formEncode(query);
  oauth::Credentials credentials{consumerKey_, consumerSecret_, token.token, token.secret};
  char timestamp[32];
  // Whole seconds of wall-clock time, written as a decimal string.
  std::snprintf(timestamp, sizeof timestamp, "%" PRId64, int64_t(std::floor(foundation::Clocks::wall().now())));

  foundation::URLRequest request(url, kTimeout);
  request.method = method;
  // A fresh nonce for each request.
  request.setValue_forHTTPHeaderField(
      oauth::authorizationHeader(method, url, body, credentials, extra, oauth::makeNonce(), timestamp),
      "Authorization");
  // Only a POST sends a form body, encoded by the same formEncode as the signed pairs.
  if (method == "POST") {
    request.setValue_forHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.body = oauth::formEncode(body);
  }
  auto call = std::make_shared<Call>();
  call->engine = this;
  call->identifier = std::to_string(nextId_++);
  call->kind = kind;
  call->done = std::move(done);
  // The Call is filed before the connection opens, so finished can find it whenever the transfer
  // ends.
  calls_[call->identifier] = call;
  call->connection = foundation::URLConnection::create(request, call);
  return call->identifier;
}

void TwitterEngine::finished(const std::string& identifier, const foundation::URLError* error) {
  auto it = calls_.find(identifier);
  // A report for an identifier already removed is ignored, so each call ends once.
  if (it == calls_.end()) return;
  // The delegate may let the engine go while it hears the end; it goes only after this call (its
  // owner detaches itself first, so nothing more is reported).
  std::shared_ptr<TwitterEngine> keep = shared_from_this();
  // The Call is copied out before the erase, which keeps it alive while finishOAuth or finishRest
  // reads it.
  std::shared_ptr<Call> call = it->second;
  calls_.erase(it);
  if (call->kind == Kind::RequestToken || call->kind == Kind::AccessToken) finishOAuth(*call, error);
  else finishRest(*call, error);
}

void TwitterEngine::finishOAuth(Call& call, const foundation::URLError* error) {
  bool ok = false;
  std::string failure;
  // Checks run in this order: a network error first, then a status of 400 or above (with up to 200
  // bytes of the body), then the reply's fields.
  if (error) {
    failure = error->localizedDescription();
  } else if (call.replyStatus() >= 400) {
    failure = "HTTP status " + std::to_string(call.replyStatus());
    if (!call.replyBody().empty()) failure += ": " + call.replyBody().substr(0, 200);
  } else if (call.kind == Kind::RequestToken) {
    oauth::Params params = oauth::parseForm(call.replyBody());
    requestToken_ = {valueOf(params, "oauth_token"), valueOf(params, "oauth_token_secret")};
    // Token and secret are both required; after a partial reply, no request token is held.
    ok = hasRequestToken() && !requestToken_.secret.empty();
    if (!ok) requestToken_ = {};
  } else if (takeAccessData(call.replyBody())) {
    ok = true;
    requestToken_ = {};
  }
  // Covers a successful status whose body lacked the token fields.
  if (!ok && failure.empty()) failure = "The token reply could not be read";
  FLOG("twitter: %s %s", call.kind == Kind::RequestToken ? "request token" : "access token",
       ok ? "received" : "failed");
  // The completion is moved out so it runs once, and it runs after the delegate has heard of the
  // storage or of the failure.
  Completion done = std::move(call.done);
  if (ok && call.kind == Kind::AccessToken && delegate_)
    delegate_->storeCachedTwitterOAuthData_forUsername(call.replyBody(), username_);
  if (!ok && delegate_) delegate_->twitterOAuthConnectionFailedWithData(failure);
  if (done) done(ok);
}

void TwitterEngine::finishRest(Call& call, const foundation::URLError* error) {
  // Every end reaches the delegate on the main thread at a later turn, in the order the replies
  // (and failures) came: a failure waits for the replies before it that are still being read. A
  // reply, a failure's explanation included, is read on a worker (a long one would hold up a
  // frame). The engine is held weakly, as its transfers hold it: its owner (the delegate, held by
  // plain pointer) lets go of it to hear nothing more, and an engine gone hears nothing.
  std::weak_ptr<TwitterEngine> weak = weak_from_this();
  using Users = std::optional<std::vector<TwitterUser>>;
  // report builds the step that runs in its turn. It captures only the weak engine and the
  // identifier, never the Call, which is gone by then.
  auto report = [weak, identifier = call.identifier](std::optional<TwitterError> failure, Users users) {
    return foundation::replies::Apply([weak, identifier, failure = std::move(failure),
                                       users = std::move(users)](foundation::replies::Deadline) {
      if (auto self = weak.lock()) self->finishRead(identifier, failure, users);
      return true;
    });
  };
  if (error) {
    // A network failure already carries its code and description, so nothing is read for it.
    foundation::replies::addRead(report(TwitterError{error->code, error->localizedDescription()}, std::nullopt));
    return;
  }
  // The size budget is taken from the body before takeReplyBody moves the body out of the Call.
  const size_t bytes = foundation::json::treeBytesAtMost(call.replyBody().size());
  foundation::replies::add(
      [body = call.takeReplyBody(), status = call.replyStatus(), kind = call.kind, report]() {
        // Statuses from 200 to 399 pass. For example, 429 with {"errors":[{"message":"Rate
        // limit"}]} reports "The server answered with status 429 (Rate limit)".
        if (status >= 400 || status < 200) {
          std::string message = replyMessage(body);
          return report(TwitterError{status, "The server answered with status " + std::to_string(status) +
                                                 (message.empty() ? std::string() : " (" + message + ")")},
                        std::nullopt);
        }
        auto reply = foundation::json::parse(body);
        Users users;
        if (reply && kind == Kind::Users) users = usersFrom(*reply);
        // A users call needs a user list, and a status update needs a JSON object; every call
        // needs valid JSON.
        const bool readable = reply && (kind != Kind::Users || users) && (kind != Kind::Status || reply->isDictionary());
        if (!readable)
          return report(TwitterError{TwitterError::CannotParseResponse, "The server's reply could not be read"},
                        std::nullopt);
        return report(std::nullopt, std::move(users));
      },
      {}, bytes);
}

void TwitterEngine::finishRead(const std::string& identifier, const std::optional<TwitterError>& failure,
                               const std::optional<std::vector<TwitterUser>>& users) {
  if (failure) {
    FLOG("twitter: call %s failed: %d %s", identifier.c_str(), failure->code, failure->description.c_str());
    if (delegate_) delegate_->requestFailed_withError(identifier, *failure);
    return;
  }
  if (delegate_) delegate_->requestSucceeded(identifier);
  // Only a users call can set users, so only such a call follows requestSucceeded with
  // userInfoReceived.
  if (users && delegate_) delegate_->userInfoReceived_forRequest(*users, identifier);
}

void TwitterEngine::failLater(const std::string& identifier, TwitterError error) {
  std::weak_ptr<TwitterEngine> weak = weak_from_this();
  // Posting instead of calling lets the identifier return before the failure arrives; an engine
  // that has been destroyed or detached drops the failure.
  foundation::RunLoop::main().post([weak, identifier, error] {
    auto self = weak.lock();
    if (!self || !self->delegate_) return;
    FLOG("twitter: call %s failed: %s", identifier.c_str(), error.description.c_str());
    self->delegate_->requestFailed_withError(identifier, error);
  });
}

}  // namespace social
