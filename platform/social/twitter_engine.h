#pragma once
// The Twitter client: the OAuth engine (request token, authorisation page, PIN exchange, access
// token, signed calls) and the REST calls built on it (followers, user information, status
// update), over the network layer on the main run loop.
//
// The API's base address is the setting "TwitterAPIBaseURL". The consumer key and secret are
// given by the caller and never logged; neither is the access data.
//
// Every call reports on a later turn, exactly once: a REST call with requestSucceeded (then, for
// user lists, userInfoReceived) or requestFailed, in the order the replies (or failures) arrived;
// an OAuth step with its completion, after twitterOAuthConnectionFailedWithData when it failed. An
// HTTP status of 400 or above, a network failure or time-out, and a reply that does not read as
// the expected JSON are failures. The engine's destruction cancels what is pending: nothing
// reaches the delegate afterwards.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/url_connection.h"
#include "platform/social/oauth.h"

namespace social {

struct TwitterError {
  // An HTTP status (400 and above), a network error code (foundation::URLError), or one below.
  enum Code : int {
    CannotParseResponse = -1017,          // the reply is not the JSON expected
    UserAuthenticationRequired = -1013,   // a call that needs the access token, without one
  };
  int code = 0;
  std::string description;
  const std::string& localizedDescription() const { return description; }
};

// One user record of a reply. A text the reply does not give (missing or null) is nullopt: the
// client's null marker.
struct TwitterUser {
  int64_t id = 0;
  std::optional<std::string> name, profileImageURL, screenName;
};

class TwitterEngineDelegate {
 public:
  virtual ~TwitterEngineDelegate() = default;
  virtual void requestSucceeded(const std::string& identifier) {}
  virtual void requestFailed_withError(const std::string& identifier, const TwitterError& error) {}
  virtual void userInfoReceived_forRequest(const std::vector<TwitterUser>& users, const std::string& identifier) {}
  // The access data to keep (the access-token reply as it came), or "" when the engine forgot it.
  virtual void storeCachedTwitterOAuthData_forUsername(const std::string& data, const std::string& username) {}
  // The access data kept earlier, if any.
  virtual std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) {
    return std::nullopt;
  }
  // A token exchange failed; `data` describes the reply (or the network failure).
  virtual void twitterOAuthConnectionFailedWithData(const std::string& data) {}
};

class TwitterEngine : public std::enable_shared_from_this<TwitterEngine> {
 public:
  // `delegate` is not owned; its owner keeps the engine no longer than itself.
  static std::shared_ptr<TwitterEngine> create(TwitterEngineDelegate* delegate);
  ~TwitterEngine();
  TwitterEngine(const TwitterEngine&) = delete;
  TwitterEngine& operator=(const TwitterEngine&) = delete;

  // The owner detaches itself before it goes; a detached engine reports nothing.
  void setDelegate(TwitterEngineDelegate* delegate) { delegate_ = delegate; }
  void setConsumerKey_secret(const std::string& key, const std::string& secret);
  // The API base address (setting "TwitterAPIBaseURL", without a trailing "/"; without it
  // "https://127.0.0.1").
  static std::string baseURL();

  // OAuth. isAuthorized() also takes up access data the delegate kept from an earlier login.
  bool isAuthorized();
  const std::string& username() const { return username_; }
  bool hasRequestToken() const { return !requestToken_.token.empty(); }
  using Completion = std::function<void(bool ok)>;
  void requestRequestToken(Completion done);
  // The page where the user signs in and obtains the PIN ("" without a request token).
  std::string authorizeURL() const;
  // Exchanges the PIN; on success the access data goes to the delegate to keep.
  void requestAccessToken(const std::string& pin, Completion done);
  // Forgets the access token and hands "" to the delegate to keep.
  void clearAccessToken();

  // REST calls: the request's identifier. Followers and user information always start (a failure
  // arrives later); a status update without a login or with an empty text is not started: "".
  std::string getFollowersIncludingStatus(bool includeStatus);
  std::string getUserInformationFor(const std::string& screenName);
  std::string sendUpdate(const std::string& text);

  // Seconds without progress before a call fails as timed out.
  static constexpr double kTimeout = 30;

 private:
  struct Token {
    std::string token, secret;
  };
  enum class Kind { RequestToken, AccessToken, Users, Status };
  struct Call;
  explicit TwitterEngine(TwitterEngineDelegate* delegate) : delegate_(delegate) {}
  std::string start(Kind kind, const std::string& method, const std::string& path, const oauth::Params& query,
                    const oauth::Params& body, const oauth::Params& extra, const Token& token, Completion done = {});
  void finished(const std::string& identifier, const foundation::URLError* error);
  void finishOAuth(Call& call, const foundation::URLError* error);
  void finishRest(Call& call, const foundation::URLError* error);
  // The end of a REST call, in its turn: its failure, or the users its reply held (a list reply).
  void finishRead(const std::string& identifier, const std::optional<TwitterError>& failure,
                  const std::optional<std::vector<TwitterUser>>& users);
  void failLater(const std::string& identifier, TwitterError error);
  bool takeAccessData(const std::string& data);

  TwitterEngineDelegate* delegate_;
  std::string consumerKey_, consumerSecret_;
  Token requestToken_, accessToken_;
  std::string username_;
  uint64_t nextId_ = 1;
  std::map<std::string, std::shared_ptr<Call>> calls_;
};

}  // namespace social
