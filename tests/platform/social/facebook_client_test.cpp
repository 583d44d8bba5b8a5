// The Facebook client's pure pieces: signature, form encoding, reply reading, and the named
// sessions' stored logins.
#include <gtest/gtest.h>

#include <vector>

#include "platform/device/credential_store.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/social/contacts_client.h"
#include "platform/social/facebook_request.h"
#include "platform/social/facebook_session.h"
#include "platform/social/twitter_engine.h"
#include "support/temp_dir.h"

namespace {

using social::FacebookRequest;
using social::FacebookSession;

// The pairs are sorted by key and joined as key=value with no separators, then the secret is
// appended and the result digested.
TEST(FacebookRequestTest, SignatureIsTheDigestOfTheSortedPairsAndTheSecret) {
  // md5("a=1b=2secret")
  EXPECT_EQ(FacebookRequest::signature({{"b", "2"}, {"a", "1"}}, "secret"), "d3b9418f8860dcf6b8175ef691883c24");
}

TEST(FacebookRequestTest, SignedParamsUseTheSessionSecretOnceConnected) {
  // Keeps the session's stored login inside a temporary data folder.
  testing_support::TempDataDir data;
  auto session = FacebookSession::sessionForApplication_secret_delegate_name("key", "appsecret", nullptr, "T");
  auto params = FacebookRequest::signedParams(*session, "facebook.fql.query", {{"query", "select 1"}}, "42");
  EXPECT_EQ(params["api_key"], "key");
  EXPECT_EQ(params["call_id"], "42");
  EXPECT_EQ(params["v"], "1.0");
  EXPECT_EQ(params["format"], "JSON");
  // Before begin there is no session_key, and the application secret signs.
  EXPECT_EQ(params.count("session_key"), 0u);
  std::string sig = params["sig"];
  params.erase("sig");
  // The signature covers every other parameter, so removing sig and signing the rest must
  // reproduce it.
  EXPECT_EQ(sig, FacebookRequest::signature(params, "appsecret"));

  // begin(uid, session key, session secret, no expiry) connects the session; after that, the
  // session secret signs.
  session->begin(9, "sk", "ss", std::nullopt);
  params = FacebookRequest::signedParams(*session, "facebook.fql.query", {{"query", "select 1"}}, "43");
  EXPECT_EQ(params["session_key"], "sk");
  sig = params["sig"];
  params.erase("sig");
  EXPECT_EQ(sig, FacebookRequest::signature(params, "ss"));
}

TEST(FacebookRequestTest, FormEncodingEscapesEverythingButUnreservedCharacters) {
  // Pairs are ordered by key (a before q). A space becomes %20, and é is escaped as its two UTF-8
  // bytes.
  EXPECT_EQ(FacebookRequest::formEncoded({{"q", "a b&c=d/é"}, {"a", "-._~"}}), "a=-._~&q=a%20b%26c%3Dd%2F%C3%A9");
}

TEST(FacebookRequestTest, RepliesAreReadIntoValuesOrErrors) {
  struct Case {
    int status;
    const char* body;
    bool loaded;
    int code;
  } cases[] = {
      {200, R"([{"uid":1,"name":null}])", true, 0},
      {200, R"({"error_code":190,"error_msg":"expired"})", false, 190},
      {400, R"({"error_code":100,"error_msg":"bad"})", false, 100},
      {503, "busy", false, 503},
      {200, "{", false, foundation::URLError::BadServerResponse},
  };
  for (const Case& c : cases) {
    foundation::Value result;
    social::FacebookError error;
    EXPECT_EQ(FacebookRequest::parseReply(c.status, c.body, result, error), c.loaded) << c.body;
    if (!c.loaded) {
      EXPECT_EQ(error.code, c.code) << c.body;
      // Every failure carries a description.
      EXPECT_FALSE(error.description.empty());
    }
  }
  foundation::Value rows;
  social::FacebookError error;
  ASSERT_TRUE(FacebookRequest::parseReply(200, R"([{"uid":1,"name":null}])", rows, error));
  // A JSON null is kept as a null value, not dropped.
  EXPECT_TRUE((*rows.asArray())[0]["name"].isNull());
}

TEST(FacebookRequestTest, NoCallObjectWithoutASessionOrAWebAddress) {
  foundation::Settings::overrideForTests({{"FacebookAPIBaseURL", foundation::Value("file:///etc/")}});
  auto session = FacebookSession::sessionForApplication_secret_delegate_name("k", "s", nullptr, "T");
  // A file: base address gives no request object, even with a session.
  EXPECT_EQ(FacebookRequest::requestWithDelegate_session({}, session), nullptr);
  foundation::Settings::overrideForTests({{"FacebookAPIBaseURL", foundation::Value("http://127.0.0.1:1/")}});
  EXPECT_EQ(FacebookRequest::requestWithDelegate_session({}, nullptr), nullptr);
  EXPECT_NE(FacebookRequest::requestWithDelegate_session({}, session), nullptr);
  // The REST address is the base address with restserver.php appended.
  EXPECT_EQ(FacebookSession::restURL(), "http://127.0.0.1:1/restserver.php");
  foundation::Settings::reload();
}

// Without their settings the social networks' and the contacts service's addresses stay on this
// machine, over https.
TEST(SocialAddressesTest, WithoutTheirSettingsTheyPointAtThisMachine) {
  // Empty overrides, so each address falls back to its default.
  foundation::Settings::overrideForTests({});
  const struct {
    std::string address, expected;
  } cases[] = {
      {FacebookSession::restURL(), "https://127.0.0.1/restserver.php"},
      {FacebookSession::dialogURL("login.php"), "https://127.0.0.1/connect/login.php"},
      {social::TwitterEngine::baseURL(), "https://127.0.0.1"},
      {social::ContactsClient::contactFeedURL(), "https://127.0.0.1/contacts/default/thin"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.address, c.expected);
  foundation::Settings::reload();
}

// Records each delegate call in order, so tests can compare the whole sequence.
struct Recorder : social::FacebookSessionDelegate {
  std::vector<std::string> calls;
  void session_didLogin(FacebookSession&, int64_t uid) override { calls.push_back("login " + std::to_string(uid)); }
  void sessionDidNotLogin(FacebookSession&) override { calls.push_back("not"); }
  void sessionDidLogout(FacebookSession&) override { calls.push_back("logout"); }
};

class FacebookSessionTest : public ::testing::Test {
 protected:
  // The wall clock is fixed at 1.7e9 seconds, and expirations are compared against it.
  void SetUp() override { clocks_ = foundation::Clocks::useManual(1.7e9); }
  void TearDown() override { foundation::Clocks::reset(); }
  std::shared_ptr<FacebookSession> make(const std::string& name, Recorder* delegate = nullptr) {
    return FacebookSession::sessionForApplication_secret_delegate_name("k", "s", delegate, name);
  }
  testing_support::TempDataDir data_;
  foundation::Clocks::ManualPair clocks_;
};

TEST_F(FacebookSessionTest, ResumeRestoresAStoredLoginAndTellsTheDelegates) {
  // The login saved by one session object is read back by a new one with the same name.
  make("GAME")->begin(5, "sk", "ss", std::nullopt);
  Recorder r;
  auto session = make("GAME", &r);
  EXPECT_TRUE(session->resume());
  EXPECT_EQ(r.calls, std::vector<std::string>{"login 5"});
  EXPECT_TRUE(session->isConnected());
  EXPECT_EQ(session->sessionKey(), "sk");
  EXPECT_EQ(session->sessionSecret(), "ss");
  EXPECT_FALSE(session->expirationDate());
}

TEST_F(FacebookSessionTest, AnExpiredLoginIsNotRestored) {
  // The login expires 10 seconds from now; advancing the clock 11 seconds makes it expired.
  make("GAME")->begin(5, "sk", "ss", 1.7e9 + 10);
  clocks_.advance(11);
  Recorder r;
  auto session = make("GAME", &r);
  EXPECT_FALSE(session->resume());
  // A failed resume tells the delegate nothing, not even "not".
  EXPECT_TRUE(r.calls.empty());
  EXPECT_FALSE(session->isConnected());
  // With the clock set back, the same stored login resumes, so an expired login is not deleted
  // when resume refuses it.
  clocks_.wall->set(1.7e9);
  EXPECT_TRUE(make("GAME")->resume());
}

TEST_F(FacebookSessionTest, SavingUserIdZeroRemovesItsEntry) {
  make("GAME")->begin(5, "sk", "ss", std::nullopt);
  // Beginning with user id 0 removes the stored id from user defaults and the key from the
  // credential store.
  make("GAME")->begin(0, "", "", std::nullopt);
  EXPECT_TRUE(foundation::UserDefaults::standard().objectForKey("FBSessionUserId.GAME").isNull());
  EXPECT_EQ(device::CredentialStore::get(FacebookSession::kCredentialService, "FBSessionKey.GAME"), std::nullopt);
  EXPECT_FALSE(make("GAME")->resume());
}

TEST_F(FacebookSessionTest, NamedSessionsKeepSeparateLogins) {
  make("GAME")->begin(5, "sk-game", "ss-game", std::nullopt);
  auto lumo = make("LUMO");
  lumo->begin(6, "sk-lumo", "ss-lumo", std::nullopt);
  Recorder r;
  lumo->addDelegate(&r);
  // Logging out LUMO removes only LUMO's stored login; GAME's login is still restored below.
  lumo->logout();
  EXPECT_EQ(r.calls, std::vector<std::string>{"logout"});
  EXPECT_FALSE(make("LUMO")->resume());
  auto game = make("GAME");
  EXPECT_TRUE(game->resume());
  EXPECT_EQ(game->uid(), 5);
  EXPECT_EQ(game->sessionKey(), "sk-game");
}

TEST_F(FacebookSessionTest, CancelLoginTellsTheDelegatesOnlyWhenNotConnected) {
  Recorder r;
  auto session = make("GAME", &r);
  session->cancelLogin();
  session->begin(5, "sk", "ss", std::nullopt);
  session->cancelLogin();
  // The first cancel, made while not connected, reports "not"; the one after begin is silent.
  EXPECT_EQ(r.calls, std::vector<std::string>{"not"});
}

}  // namespace
