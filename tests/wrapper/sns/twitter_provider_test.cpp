// The Twitter provider through the module's plain functions, against a loopback server that plays
// the Twitter API (OAuth steps, authorisation pages and REST calls).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/credential_store.h"
#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/social/oauth.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/loopback_server.h"
#include "sns_event_log.h"
#include "support/temp_dir.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/sns/SNSImage.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/TWmodule.h"
#include "wrapper/sns/TwitterLoginController.h"

using namespace sns;

namespace {

using foundation::RunLoop;
using testing_support::LoopbackServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;

using namespace sns_test_support;

// The parameters of a request's Authorization header.
social::oauth::Params authorizationOf(const RecordedRequest& request) {
  // Parses an `OAuth k1="v1", k2="v2"` header into pairs in header order, percent-decoding each
  // value. A header without the `OAuth ` prefix gives an empty list, and parsing stops at the
  // first pair lacking `="` or a closing quote. For example, `OAuth oauth_token="a%20b",
  // oauth_nonce="x"` gives (oauth_token, "a b") then (oauth_nonce, "x").
  social::oauth::Params out;
  std::string header = request.header("Authorization").value_or("");
  if (header.rfind("OAuth ", 0) != 0) return out;
  // Skips the six characters of `OAuth `.
  size_t pos = 6;
  while (pos < header.size()) {
    // For each key, `eq` is where its value opens and `end` is the quote that closes that value,
    // so the key is the text between `pos` and `eq`.
    size_t eq = header.find("=\"", pos), end = header.find('"', eq + 2);
    if (eq == std::string::npos || end == std::string::npos) break;
    out.emplace_back(header.substr(pos, eq - pos), social::oauth::percentDecode(header.substr(eq + 2, end - eq - 2)));
    // Moves past the closing quote and any commas or spaces, so the next key starts on its first
    // letter.
    pos = end + 1;
    while (pos < header.size() && (header[pos] == ',' || header[pos] == ' ')) ++pos;
  }
  return out;
}

// Returns the first value with this name, so repeated names yield the earliest one.
std::string param(const social::oauth::Params& params, const std::string& name) {
  for (const auto& [n, v] : params)
    if (n == name) return v;
  // A marker that can be told apart from a present but empty value, such as an empty oauth_token.
  return "<none>";
}

// Replies shared with the loopback Twitter: the stored access data and the followers list it
// serves.
constexpr const char* kAccessReply = testing_support::LoopbackTwitter::kAccessReply;
constexpr const char* kFollowers = testing_support::LoopbackTwitter::kFollowers;

class TwitterProviderTest : public ::testing::Test {
 protected:
  // Each test starts with no recorded events, a manual wall clock, settings aimed at the loopback
  // server, an empty window and a fresh manager.
  void SetUp() override {
    gEvents.clear();
    // The wall clock stands at 1.7e9 seconds, which the login test reads back as oauth_timestamp
    // 1700000000.
    clocks_ = foundation::Clocks::useManual(1.7e9);
    foundation::Clocks::setMonotonic(nullptr);  // the network runs in real time
    foundation::Settings::overrideForTests({});
    twitter_.pointSettingsHere();
    ui::Window::shared().reset();
    // Registers the Twitter provider again before the manager is created, so the manager gets this
    // module.
    TWmodule::registerProvider();  // another test of this program may have replaced it
    manager_ = SNSManager::create();
  }
  void TearDown() override {
    // Uninitialises through the manager first, then the global entry point, so both the test's
    // manager and any global one are torn down.
    if (manager_) OV_snsUninitializeWithManager(1, manager_.get());
    manager_ = nullptr;
    OV_snsUninitialize(1);
    ui::Window::shared().reset();
    // Waits up to ten seconds for open connections to end, so that a late reply cannot add events
    // to the next test.
    RunLoop::main().runUntil([] { return foundation::URLConnection::activeCount() == 0; }, 10);
    foundation::Settings::reload();
    foundation::Clocks::reset();
  }

  // Uses the manager entry point with provider 1. The global `OV_snsInitialize` in
  // CachedAccessDataPerModuleName is a separate path that reads a different cache key.
  int32_t initialise() { return OV_snsInitializeWithManager(1, record, "consumer-key", "consumer-secret", manager_.get()); }
  bool waitFor(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 10); }
  bool waitForEvents(size_t count) {
    // Counts events rather than matching codes; callers check the codes afterwards.
    return waitFor([&] { return gEvents.size() >= count; });
  }
  // Casts without a check, so this relies on the registered provider's view controller being a
  // TWmodule.
  std::shared_ptr<TWmodule> module() { return std::static_pointer_cast<TWmodule>(manager_->TWmoduleViewController()); }
  void setOrientation(int32_t orientation) {
    _SnsProperty r;
    // Zeroes the whole property so that only the orientation carries a value.
    std::memset(&r, 0, sizeof r);
    r.orientation = orientation;
    OV_snsSetPropertyWithManager(1, SNS_SET_ORIENTATION, r, manager_.get());
  }
  void loggedIn(const std::string& moduleName = "LUMO") {
    // Stores the access reply under the credential key for this module name, as a previous login
    // would have done. The default name LUMO is the one the test's manager reads.
    ASSERT_TRUE(device::CredentialStore::set(TWmodule::kCredentialService, TWmodule::cacheKey(moduleName), kAccessReply));
  }
  // Shows the login screen and waits for the authorisation page.
  std::shared_ptr<TwitterLoginController> showLogin() {
    // Login returns 0 at once; the screen's pages load later on the run loop.
    EXPECT_EQ(OV_snsLoginWithManager(1, manager_.get()), 0);
    auto screen = module()->controller();
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    // Waits until the authorisation page has finished loading and not merely started, so its links
    // and PIN can be used.
    EXPECT_TRUE(waitFor([&] { return screen->webView()->pageTitle() == "Authorize" && !screen->webView()->isLoading(); }));
    // The popup flag is checked separately because it may be set after the page is ready.
    EXPECT_TRUE(waitFor([&] { return manager_->isSNSPopup(); }));
    return screen;
  }
  std::vector<RecordedRequest> requestsTo(const std::string& path) {
    std::vector<RecordedRequest> out;
    // Keeps matching requests in arrival order, so index 0 is the first call to that path.
    for (auto& r : server_.requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }

  // Test storage for the credential store and preferences, which the tests write into and break on
  // purpose.
  testing_support::TempDataDir data_;
  testing_support::LoopbackTwitter twitter_;
  // A reference into `twitter_`, which is valid because `twitter_` is declared, and so
  // constructed, before it.
  LoopbackServer& server_ = twitter_.server;
  // Holds the manual clocks for the test's lifetime; TearDown resets the clocks.
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<SNSManager> manager_;
};

// Follows a whole PIN login: the request token, the authorisation page, the access token exchange,
// the stored login and no secrets in the logs.
TEST_F(TwitterProviderTest, PinLoginFromTheAuthorisationPage) {
  ASSERT_EQ(initialise(), 0);
  EXPECT_EQ(OV_snsIsConnectedWithManager(1, manager_.get()), 0);
  // The stored orientation decides the screen's layout, checked below.
  setOrientation(SNS_ORIENTATION_LANDSCAPE_OTHER);
  // Records log lines from here on, so the secrets check at the end covers the whole login.
  foundation::log::Capture capture;
  auto screen = showLogin();
  ASSERT_TRUE(screen);
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_TWITTER_DIALOG_APPEAR});
  // The phone's landscape layout.
  EXPECT_EQ(screen->view()->frame().size.width, 480);
  EXPECT_EQ(screen->view()->frame().size.height, 320);
  // The web view starts below the bar, so its top edge equals the bar height.
  EXPECT_EQ(screen->webView()->frame().origin.y, 32);

  auto token = requestsTo("/oauth/request_token");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0].method, "POST");
  auto oauth = authorizationOf(token[0]);
  EXPECT_EQ(param(oauth, "oauth_consumer_key"), "consumer-key");
  // "oob" asks for a PIN on the page instead of a redirect.
  EXPECT_EQ(param(oauth, "oauth_callback"), "oob");
  EXPECT_EQ(param(oauth, "oauth_signature_method"), "HMAC-SHA1");
  // Taken from the manual wall clock set in SetUp, not from the monotonic clock.
  EXPECT_EQ(param(oauth, "oauth_timestamp"), "1700000000");  // the wall clock's
  // The first page the web view asked for is the authorise URL carrying the scripted request
  // token.
  EXPECT_EQ(screen->webView()->requestedURLs().at(0), server_.url("/oauth/authorize?oauth_token=req-token"));

  // The user signs in; the next page shows the PIN, which is exchanged at once.
  ASSERT_TRUE(screen->webView()->clickLinkWithText("Authorize app"));
  // Three events: appear, success and disappear.
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_TWITTER_DIALOG_APPEAR, POST_SNS_TWITTER_SUCCESS_LOGIN,
                                           POST_SNS_TWITTER_DIALOG_DISAPPEAR}));
  auto access = requestsTo("/oauth/access_token");
  ASSERT_EQ(access.size(), 1u);
  oauth = authorizationOf(access[0]);
  EXPECT_EQ(param(oauth, "oauth_verifier"), "1234567");
  // The exchange is signed with the request token, not an access token.
  EXPECT_EQ(param(oauth, "oauth_token"), "req-token");
  // The signature checks out with the consumer and request-token secrets.
  social::oauth::Params signedParams;
  for (const auto& p : oauth)
    if (p.first != "oauth_signature") signedParams.push_back(p);
  EXPECT_EQ(param(oauth, "oauth_signature"),
            social::oauth::hmacSha1Signature(
                social::oauth::signatureBaseString("POST", server_.url("/oauth/access_token"), signedParams),
                "consumer-secret", "req-secret"));

  // After the exchange the screen is no longer a popup, and the manager reports a login.
  EXPECT_FALSE(manager_->isSNSPopup());
  EXPECT_EQ(OV_snsIsConnectedWithManager(1, manager_.get()), 1);
  // The access reply is kept under the LUMO key only; nothing appears under GAME.
  EXPECT_EQ(device::CredentialStore::get("sns", "authDataLUMO"), kAccessReply);
  EXPECT_FALSE(device::CredentialStore::get("sns", "authDataGAME"));
  // The module releases the controller once the login ends.
  EXPECT_FALSE(module()->controller());
  EXPECT_EQ(module()->view()->superview(), nullptr);  // out of the window again
  // No captured log line may contain the consumer secret or the access-token secret.
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find("consumer-secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("acc-secret"), std::string::npos) << line;
  }
  // Logged in: a second login shows nothing.
  EXPECT_EQ(OV_snsLoginWithManager(1, manager_.get()), 0);
  // An existing login makes the login call return 0 without creating a controller.
  EXPECT_FALSE(module()->controller());
}

// A PIN can reach the exchange from the pasteboard or from the PIN field.
TEST_F(TwitterProviderTest, PinFromThePasteboardOrTheField) {
  ASSERT_EQ(initialise(), 0);
  auto screen = showLogin();
  ASSERT_TRUE(screen);
  // Only the second pasteboard string is expected to be used as the verifier; this one must be
  // passed over.
  ui::Pasteboard::generalPasteboard().setString("call 555-1234 now");  // not a PIN
  ui::Pasteboard::generalPasteboard().setString("7654321");
  ASSERT_TRUE(waitForEvents(3));
  // The first access_token request carries the pasted PIN.
  EXPECT_EQ(param(authorizationOf(requestsTo("/oauth/access_token").at(0)), "oauth_verifier"), "7654321");
  EXPECT_EQ(codes().at(1), POST_SNS_TWITTER_SUCCESS_LOGIN);

  // Logs out and clears the events so that a second login shows the screen again.
  OV_snsLogoutWithManager(1, manager_.get());
  gEvents.clear();
  screen = showLogin();
  ASSERT_TRUE(screen);
  // Surrounding spaces are trimmed, but the leading zeros are kept in the verifier.
  screen->pinField()->setText(" 0012345 ");
  screen->pinField()->delegate()->textFieldShouldReturn(*screen->pinField());
  ASSERT_TRUE(waitForEvents(3));
  // Index 1 is the second exchange, made by this login.
  EXPECT_EQ(param(authorizationOf(requestsTo("/oauth/access_token").at(1)), "oauth_verifier"), "0012345");
}

// Every way a login on the screen can end without a kept login: event 10, between the screen's
// appearance and its going, and the screen is closed.
TEST_F(TwitterProviderTest, RefusalFailureAndCancelEndTheLoginWithEventTen) {
  // Each way is set up by scripting the two token routes, breaking the credential folder or
  // pressing cancel.
  enum class Way { RefusedPin, NoRequestToken, AccessDataNotKept, Cancel };
  struct Case {
    const char* what;
    Way way;
    std::vector<int32_t> events;  // the -2 of a failed step may come before or after 13
  } cases[] = {
      {"no request token", Way::NoRequestToken, {POST_SNS_TWITTER_DIALOG_APPEAR, POST_SNS_TWITTER_FAIL}},
      {"refused PIN", Way::RefusedPin, {POST_SNS_TWITTER_DIALOG_APPEAR, POST_SNS_TWITTER_FAIL}},
      {"access data not kept", Way::AccessDataNotKept, {POST_SNS_TWITTER_DIALOG_APPEAR}},
      {"cancel", Way::Cancel, {POST_SNS_TWITTER_DIALOG_APPEAR}},
  };
  // Every case scripts its routes, starts a fresh manager, runs one login and checks the same
  // ending.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gEvents.clear();
    server_.route("/oauth/request_token",
                  c.way == Way::NoRequestToken
                      ? ScriptedReply::text("Failed to validate oauth signature", 401)
                      : ScriptedReply::text("oauth_token=req-token&oauth_token_secret=req-secret"));
    server_.route("/oauth/access_token", c.way == Way::RefusedPin ? ScriptedReply::text("Invalid oauth_verifier", 401)
                                                                  : ScriptedReply::text(kAccessReply));
    // A file where the credential store's folder should be: nothing can be kept.
    const auto credentials = data_.data() / "Credentials";
    // A plain file at the credential folder's path makes storing the access data fail, although
    // the exchange itself succeeds.
    if (c.way == Way::AccessDataNotKept) data_.write(credentials, "not a folder");
    ASSERT_EQ(initialise(), 0);
    ASSERT_EQ(OV_snsLoginWithManager(1, manager_.get()), 0);
    auto screen = module()->controller();
    ASSERT_TRUE(screen);
    // Cancel is pressed as soon as the screen is a popup, without waiting for the page.
    if (c.way == Way::Cancel) {
      ASSERT_TRUE(waitFor([&] { return manager_->isSNSPopup(); }));
      screen->cancel();
    } else if (c.way != Way::NoRequestToken) {
      ASSERT_TRUE(waitFor([&] { return screen->webView()->pageTitle() == "Authorize"; }));
      screen->pinField()->setText("1111111");
      screen->pinField()->delegate()->textFieldShouldReturn(*screen->pinField());
    }
    // The disappear event is always last, so the test waits for it instead of counting events.
    ASSERT_TRUE(waitFor([&] { return !codes().empty() && codes().back() == POST_SNS_TWITTER_DIALOG_DISAPPEAR; }));
    std::vector<int32_t> got = codes();
    // Two more than the case's list: cancel, then disappear. For the no-request-token case that is
    // appear, fail, cancel and disappear, four in all.
    ASSERT_EQ(got.size(), c.events.size() + 2);
    EXPECT_EQ(got[got.size() - 2], POST_SNS_TWITTER_CANCEL);
    // Only the leading events are compared, and both sides are sorted because the fail event may
    // come before or after appear.
    got.resize(c.events.size());
    std::sort(got.begin(), got.end());
    std::vector<int32_t> expected = c.events;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(module()->controller());
    EXPECT_FALSE(manager_->isSNSPopup());
    EXPECT_EQ(OV_snsIsConnectedWithManager(1, manager_.get()), 0);
    // Treats a missing entry and an empty entry alike as nothing kept.
    EXPECT_FALSE(device::CredentialStore::get("sns", "authDataLUMO").value_or("").size());
    // With no request token, the authorise page is never requested.
    if (c.way == Way::NoRequestToken) {
      EXPECT_TRUE(requestsTo("/oauth/authorize").empty());
    }
    // Removes the blocking file so that later cases can store data.
    std::filesystem::remove(credentials);
    OV_snsUninitializeWithManager(1, manager_.get());
    // Each case uninitialises its manager and starts a new one; TearDown handles the last.
    manager_ = SNSManager::create();
  }
}

// Access data is cached per module name: the global entry point and the test's manager look under
// different keys.
TEST_F(TwitterProviderTest, CachedAccessDataPerModuleName) {
  loggedIn("GAME");
  // The global entry point reads the data stored under GAME, while the manager below reads LUMO,
  // which is empty.
  ASSERT_EQ(OV_snsInitialize(1, record, "consumer-key", "consumer-secret"), 0);
  ASSERT_EQ(initialise(), 0);  // the LUMO manager
  EXPECT_EQ(OV_snsIsConnected(1), 1);
  EXPECT_EQ(OV_snsIsConnectedWithManager(1, manager_.get()), 0);
  EXPECT_EQ(OV_snsLogin(1), 0);  // logged in: nothing shown, no event
  // Runs the loop briefly to show that no event comes later either.
  RunLoop::main().runFor(0.1);
  EXPECT_TRUE(gEvents.empty());

  // The cached data signs the calls.
  OV_snsRequestFriendList(1, 7);
  ASSERT_TRUE(waitFor([&] { return server_.requestCount() >= 1; }));
  // The friend list call is signed with the cached access token.
  EXPECT_EQ(param(authorizationOf(server_.requests()[0]), "oauth_token"), "acc-token");

  // Logout overwrites the entry with empty text instead of removing it, as the next lines check.
  OV_snsLogout(1);  // forgets the login: the empty text is kept, no event
  EXPECT_EQ(OV_snsIsConnected(1), 0);
  EXPECT_EQ(device::CredentialStore::get("sns", "authDataGAME"), "");
  // The follower call was already sent before logout; the server has no route for it and answers
  // 404, which gives one fail event.
  ASSERT_TRUE(waitForEvents(1));  // the follower call answered by the default 404
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_TWITTER_FAIL});
}

// Initialising moves access data found in the preferences into the credential store and removes it
// from the preferences.
TEST_F(TwitterProviderTest, AccessDataLeftInThePreferencesMovesToTheCredentialStore) {
  foundation::UserDefaults::standard().setObject("authDataLUMO", kAccessReply);
  ASSERT_EQ(initialise(), 0);
  EXPECT_EQ(OV_snsIsConnectedWithManager(1, manager_.get()), 1);
  EXPECT_EQ(device::CredentialStore::get("sns", "authDataLUMO"), kAccessReply);
  EXPECT_TRUE(foundation::UserDefaults::standard().objectForKey("authDataLUMO").isNull());
}

TEST_F(TwitterProviderTest, FollowersAndOwnProfile) {
  loggedIn();
  ASSERT_EQ(initialise(), 0);
  // Scripts the follower list and the own-profile reply that the two calls below read.
  server_.route("/1.1/followers/list.json", json(kFollowers));
  server_.route("/1.1/users/show.json",
                json("{\"id\":42,\"name\":\"Me\",\"profile_image_url\":\"http://pic/me\",\"screen_name\":\"me\"}"));

  EXPECT_EQ(OV_snsRequestFriendListWithManager(1, 7, manager_.get()), 0);
  ASSERT_TRUE(waitForEvents(2));
  // A successful friend list is reported as two events in this order.
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_TWITTER_SUCCESS_TWEET, POST_SNS_TWITTER_SUCCESS_FRIENDS}));
  auto request = server_.requests().back();
  EXPECT_EQ(request.method, "GET");
  // The follower request is a GET whose query includes skip_status=false.
  EXPECT_NE(request.target.find("skip_status=false"), std::string::npos);
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(1, manager_.get()), 2);
  SnsFriendInfo info;
  OV_snsGetFriendWithManager(1, 0, &info, manager_.get());
  EXPECT_EQ(info.fuid, 9007199254740993);
  EXPECT_STREQ(info.name, "Ann");
  EXPECT_STREQ(info.imageSource, "http://pic/ann");
  EXPECT_STREQ(info.screenName, "ann");
  // Fields missing from the reply come back as empty strings.
  EXPECT_STREQ(info.sex, "");
  OV_snsGetFriendWithManager(1, 1, &info, manager_.get());
  EXPECT_EQ(info.fuid, 7);
  // A null name and a null picture become empty strings, while the other fields are still filled.
  EXPECT_STREQ(info.name, "");  // null in the reply
  EXPECT_STREQ(info.imageSource, "");
  EXPECT_STREQ(info.screenName, "nobody");

  gEvents.clear();
  // The profile replaces the friend list, leaving one entry.
  EXPECT_EQ(OV_snsRequestUserInfoWithManager(1, manager_.get()), 0);
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_TWITTER_SUCCESS_TWEET, POST_SNS_TWITTER_SUCCESS_USERINFO}));
  // The profile is looked up by the screen name `me`.
  EXPECT_NE(server_.requests().back().target.find("screen_name=me"), std::string::npos);
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(1, manager_.get()), 1);
  OV_snsGetFriendWithManager(1, 0, &info, manager_.get());
  EXPECT_STREQ(info.name, "Me");

  // The tag of the request started last decides: a follower reply after a profile request is 8.
  gEvents.clear();
  // Delays the follower reply so the tag can change while the request is open.
  ScriptedReply slow = json(kFollowers);
  slow.delay = 0.2;
  server_.route("/1.1/followers/list.json", slow);
  OV_snsRequestFriendListWithManager(1, 0, manager_.get());
  module()->setRequestTag(2);
  ASSERT_TRUE(waitForEvents(2));
  // Events follow the current tag 2, but the data stored is still the two followers.
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_TWITTER_SUCCESS_TWEET, POST_SNS_TWITTER_SUCCESS_USERINFO}));
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(1, manager_.get()), 2);
}

TEST_F(TwitterProviderTest, StatusUpdate) {
  ASSERT_EQ(initialise(), 0);
  _SnsProperty r;
  std::memset(&r, 0, sizeof r);
  // A UTF-8 message with a space and a plus sign, used to check form encoding.
  const char* korean = "\xED\x95\x9C\xEA\xB8\x80 + tweet";
  std::strcpy(r.snsMessage, korean);
  OV_snsSetPropertyWithManager(1, SNS_SET_TEXTS, r, manager_.get());
  // Without a login, publishing returns -9 at once and sends nothing.
  EXPECT_EQ(OV_snsPublishFeedWithManager(1, manager_.get()), -9);  // not logged in
  EXPECT_EQ(server_.requestCount(), 0u);

  loggedIn();
  server_.route("/1.1/statuses/update.json", json("{\"id\":1,\"text\":\"ok\"}"));
  EXPECT_EQ(OV_snsPublishFeedWithManager(1, manager_.get()), 0);
  ASSERT_TRUE(waitForEvents(1));
  // Gives a second event time to arrive, so the check below proves there is just one.
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_TWITTER_SUCCESS_TWEET});
  auto request = server_.requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  // The message's bytes are percent-encoded, with the space as %20 and the plus as %2B.
  EXPECT_EQ(request.body, "status=%ED%95%9C%EA%B8%80%20%2B%20tweet");
  // Decoding the body returns the original bytes.
  EXPECT_EQ(social::oauth::parseForm(request.body).at(0).second, korean);

  // An empty text is not started.
  std::memset(r.snsMessage, 0, sizeof r.snsMessage);
  OV_snsSetPropertyWithManager(1, SNS_SET_TEXTS, r, manager_.get());
  // An empty message gets the same -9 as no login.
  EXPECT_EQ(OV_snsPublishFeedWithManager(1, manager_.get()), -9);
}

// Each failing follower reply gives exactly one fail event, with an error code and a message, and
// keeps the last good list.
TEST_F(TwitterProviderTest, FailuresAreReportedOnce) {
  loggedIn();
  ASSERT_EQ(initialise(), 0);
  server_.route("/1.1/followers/list.json", json(kFollowers));
  // A good list first, so the check that the last list stays has two entries to look for.
  OV_snsRequestFriendListWithManager(1, 0, manager_.get());
  ASSERT_TRUE(waitForEvents(2));

  const struct {
    const char* what;
    ScriptedReply reply;
    int32_t error;
  } cases[] = {
      {"401", json("{\"errors\":[{\"code\":89,\"message\":\"Invalid or expired token.\"}]}", 401), 401},
      {"broken JSON", json("{\"users\":[{\"id\":1,"), social::TwitterError::CannotParseResponse},
      {"not a list", json("{\"something\":\"else\"}"), social::TwitterError::CannotParseResponse},
      {"connection closed", [] {
         ScriptedReply r;
         // The server drops the connection without answering, which is reported as a lost
         // connection.
         r.closeWithoutReply = true;
         return r;
       }(), foundation::URLError::NetworkConnectionLost},
  };
  for (const auto& c : cases) {
    gEvents.clear();
    server_.route("/1.1/followers/list.json", c.reply);
    OV_snsRequestFriendListWithManager(1, 0, manager_.get());
    ASSERT_TRUE(waitForEvents(1)) << c.what;
    // Waits a little longer so that a second event for the same failure would be caught.
    RunLoop::main().runFor(0.1);
    ASSERT_EQ(gEvents.size(), 1u) << c.what;
    EXPECT_EQ(gEvents[0].code, POST_SNS_TWITTER_FAIL) << c.what;
    EXPECT_EQ(gEvents[0].error, c.error) << c.what;
    EXPECT_FALSE(gEvents[0].message.empty()) << c.what;
    // The two followers from the first call are still there after the failure.
    EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(1, manager_.get()), 2) << c.what;  // the last list stays
  }
  EXPECT_NE(gEvents.size(), 0u);
}

TEST_F(TwitterProviderTest, TimeOutIsReportedOnce) {
  loggedIn();
  ASSERT_EQ(initialise(), 0);
  // Swaps the monotonic clock for a manual one starting at 0, so the engine's timeout runs on that
  // clock and not in real time.
  auto clock = std::make_shared<foundation::ManualClock>(0);
  foundation::Clocks::setMonotonic(clock);
  ScriptedReply held = json("[]");
  // The server keeps the request open without answering until it is released.
  held.hold = true;
  server_.route("/1.1/users/show.json", held);
  OV_snsRequestUserInfoWithManager(1, manager_.get());
  // Allows up to 60 seconds for the timeout event to arrive.
  ASSERT_TRUE(RunLoop::main().runUntil([] { return !gEvents.empty(); }, 60));
  EXPECT_EQ(server_.requestCount(), 1u);
  // When the event arrives the manual clock has reached the engine's timeout, allowing 0.1 seconds
  // of slack.
  EXPECT_GE(clock->now(), social::TwitterEngine::kTimeout - 0.1);
  RunLoop::main().runFor(1);
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0].code, POST_SNS_TWITTER_FAIL);
  EXPECT_EQ(gEvents[0].error, foundation::URLError::TimedOut);
  // Frees the held request so the server can shut down.
  server_.release();
}

TEST_F(TwitterProviderTest, CallsWithoutALoginFailLater) {
  ASSERT_EQ(initialise(), 0);
  EXPECT_EQ(OV_snsRequestFriendListWithManager(1, 0, manager_.get()), 0);
  // The call returns first; the fail event is only delivered on a later run-loop pass.
  EXPECT_TRUE(gEvents.empty());  // never inside the call
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(gEvents[0].code, POST_SNS_TWITTER_FAIL);
  EXPECT_EQ(gEvents[0].error, social::TwitterError::UserAuthenticationRequired);
  // The missing login is found before any request is sent.
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(TwitterProviderTest, UninitialiseWhileTheLoginIsUp) {
  ASSERT_EQ(initialise(), 0);
  auto screen = showLogin();
  ASSERT_TRUE(screen);
  // Keeps a weak reference only, so expiry shows that nothing else still holds the screen.
  std::weak_ptr<TwitterLoginController> weak = screen;
  screen = nullptr;
  ASSERT_TRUE(manager_->isSNSPopup());
  // Uninitialising closes the screen and clears the popup state without running the login to its
  // end.
  manager_->SNSUninitialize(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(manager_->isSNSPopup());  // nothing on screen blocks the manager any more
  EXPECT_TRUE(ui::Window::shared().presentationLayer()->subviews().empty());
  // A PIN pasted after uninitialising is not exchanged, and no further event is raised.
  ui::Pasteboard::generalPasteboard().setString("1234567");
  RunLoop::main().runFor(0.2);
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_TWITTER_DIALOG_APPEAR});
  EXPECT_TRUE(requestsTo("/oauth/access_token").empty());
}

// Checks layout sizes, bar heights and background pictures for phone and pad, plus PIN extraction
// from text.
TEST(TwitterLoginLayout, DeviceAndOrientationTable) {
  const struct {
    bool pad;
    int32_t orientation;
    float width, height, bar;
    const char* picture;
  } cases[] = {
      {false, 3, 480, 320, 32, "tw_load_landscape.png"},   {false, 2, 480, 320, 32, "tw_load_landscape.png"},
      {false, 0, 320, 480, 44, "tw_load_portrait.png"},    {false, 7, 320, 480, 44, "tw_load_portrait.png"},
      {true, 2, 1024, 768, 32, "tw_load_landscape-iPad.png"}, {true, 1, 768, 1024, 44, "tw_load_portrait-iPad.png"},
  };
  for (const auto& c : cases) {
    auto layout = TwitterLoginController::layoutFor(c.pad, c.orientation);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.barHeight, c.bar);
    EXPECT_STREQ(layout.background, c.picture);
    // Each named background must load as an image.
    EXPECT_TRUE(SNSImage::imageNamed(c.picture)) << c.picture;  // in the module's bundle
  }
  // A lone seven-digit run is taken even with text and punctuation around it.
  EXPECT_EQ(TwitterLoginController::findPin("PIN: 1234567."), "1234567");
  // Eight digits, six digits and seven digits stuck to a letter all yield no PIN.
  EXPECT_EQ(TwitterLoginController::findPin("12345678 123456 a1234567"), "");
}

TEST_F(TwitterProviderTest, LoginScreenRotation) {
  ASSERT_EQ(initialise(), 0);
  using O = ui::InterfaceOrientation;
  const struct {
    int32_t stored;
    bool portrait, upsideDown, right, left;
  } cases[] = {{0, true, true, false, false}, {1, true, true, false, false}, {2, false, false, true, true},
               {3, false, false, true, true}, {7, false, false, false, false}};
  auto engine = module()->_twEngine();
  // A screen built directly on the module's engine, so rotation can be asked about without a
  // login.
  auto screen = TwitterLoginController::initWithEngine_andOrientation_SNSManager(engine, 0, manager_.get());
  for (const auto& c : cases) {
    // Each case changes only the stored orientation; the screen reads it again on each question.
    setOrientation(c.stored);
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(O::Portrait), c.portrait) << c.stored;
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown), c.upsideDown) << c.stored;
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeRight), c.right) << c.stored;
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft), c.left) << c.stored;
  }
  // The module itself allows LandscapeLeft even after the last case stored orientation 7.
  EXPECT_TRUE(module()->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
}

}  // namespace
