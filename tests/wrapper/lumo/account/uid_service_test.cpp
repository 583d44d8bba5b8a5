// Account exchanges against the fake service: replies served from the fixtures, and whole flows
// against the fake's own accounts.
#include <gtest/gtest.h>

#include "wrapper/lumo/account/LumoUIDRequest.h"
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/reply_test_kit.h"
#include "wrapper/lumo/service_flow_kit.h"

using namespace lumo;

namespace {

// Fixture for UID exchanges. It reuses the flow base's fake service and module. Its SetUp runs the
// base setup before registering the UID reply types, so every test here starts with both in place.
class UIDServiceTest : public lumo_testing::ServiceFlowTest {
 protected:
  void SetUp() override {
    ServiceFlowTest::SetUp();
    registerUIDReplyTypes();
  }

  // Sends the request to "auth.func" with the given version and downcasts the result to R. A
  // missing response, or one of another class, comes back null. With expectResponse left true,
  // that null counts as a non-fatal failure, so the test carries on and can still read
  // lastResult().
  template <class R>
  std::shared_ptr<R> send(std::shared_ptr<LumoRequest> request, const char* version, bool expectResponse = true) {
    auto response = std::dynamic_pointer_cast<R>(exchange(request, "auth.func", version));
    if (expectResponse) {
      EXPECT_TRUE(response) << "no response of the expected class";
    }
    return response;
  }

  // Builds a login request with game code "1024" and custom data "0" fixed, so calls differ only
  // in identifier and password. The flow test passes both an account name and an e-mail address as
  // the identifier.
  static std::shared_ptr<LumoUIDRequestLogin> login(const std::string& id, const std::string& password) {
    auto r = std::make_shared<LumoUIDRequestLogin>();
    r->setIdentifier(id);
    r->setPassword(password);
    r->setGameCode(std::string("1024"));
    r->setCustomData(std::string("0"));
    return r;
  }
};

}  // namespace

// Each reply family, served by the fake from its fixture file, reaches the module as its response
// with the result the module reports.
TEST_F(UIDServiceTest, FixtureRepliesReachTheModule) {
  // A complete sign-up request. Against join_errors.xml its reply must still reach the module as a
  // register response, with result -1.
  auto join = std::make_shared<LumoUIDRequestRegister>();
  join->setEmail(std::string("grulk@grulk.com"));
  join->setPassword(std::string("secret"));
  join->setNickname(std::string("Grulk"));
  join->setGameCode(std::string("1024"));
  join->setAppid(std::string("org.example.grulkband"));
  auto tempName = std::make_shared<LumoUIDRequestTempUsername>();
  tempName->setAppid(std::string("org.example.grulkband"));
  // Each row names the fixture to serve, the request type whose handler serves it, the request
  // sent, and the response type and last result expected. The error.xml row expects type 1 and
  // result -9.
  struct Row {
    const char* fixture;
    const char* type;
    std::shared_ptr<LumoRequest> request;
    int32_t responseType;
    int32_t result;
  } rows[] = {
      {"login.xml", "login", login("Grulk", "secret"), kUIDLogin, 0},
      {"join_errors.xml", "join", join, kUIDRegister, -1},
      {"logout.xml", "logout", std::make_shared<LumoUIDRequestLogout>(), kUIDLogout, 0},
      {"temp_username.xml", "temp_username", tempName, kUIDTempUsername, 0},
      {"error.xml", "userinfo", std::make_shared<LumoUIDRequestCheckUserinfoWithUDID>(), 1, -9},
  };
  // Each pass replaces the handler for its row's type with one that returns the fixture bytes
  // unchanged. The reply therefore comes from the file rather than from the fake's accounts.
  for (const auto& row : rows) {
    const std::string bytes = lumo_testing::replyFixture(row.fixture);
    // The lambda captures bytes by value, so the handler keeps its own copy after this loop pass
    // ends.
    fake_.service().setHandler(row.type, [bytes](lumofake::Service&, const lumofake::Request&) {
      return lumofake::Reply::document(bytes);
    });
    auto response = exchange(row.request, "auth.func", "1.0.0");
    ASSERT_TRUE(response) << row.fixture;
    EXPECT_EQ(response->type(), row.responseType) << row.fixture;
    EXPECT_EQ(lastResult(), row.result) << row.fixture;
  }
  // The module's responses follow the rows' order: index 0 holds the login reply and index 1 the
  // join reply. These carry the fixture's session key and its six sign-up errors.
  auto login = std::dynamic_pointer_cast<LumoUIDResponseLogin>(module_->responses[0]);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->sessionKey(), "sk-abc");
  auto joined = std::dynamic_pointer_cast<LumoUIDResponseRegister>(module_->responses[1]);
  ASSERT_TRUE(joined && joined->registerErrors());
  EXPECT_EQ(joined->registerErrors()->size(), 6u);
  // A reply type outside the table still ends the exchange, without a response.
  const std::string unknown = lumo_testing::replyFixture("unknown_type.xml");
  // Same handler key as the error.xml row, now serving a reply whose type no table entry matches.
  fake_.service().setHandler("userinfo", [unknown](lumofake::Service&, const lumofake::Request&) {
    return lumofake::Reply::document(unknown);
  });
  EXPECT_FALSE(exchange(std::make_shared<LumoUIDRequestCheckUserinfoWithUDID>(), "auth.func", "1.0.0"));
  // No response object comes back, yet the exchange still sets a result, -1 here.
  EXPECT_EQ(lastResult(), -1);
}

// A temporary account, signed up into a full one, logged in by name and by session key, refreshed
// and logged out: the fake keeps the state, the client reads every reply.
TEST_F(UIDServiceTest, AccountFlowAgainstTheFake) {
  // Seeds an account named Bo with this e-mail, so the name check and the first sign-up below meet
  // duplicates.
  world().addAccount("Bo", "bo@grulk.com", "bo-secret");

  auto temp = std::make_shared<LumoUIDRequestTempRegister>();
  temp->setPassword(std::string("secret"));
  temp->setGameCode(std::string("1024"));
  temp->setAppid(std::string("org.example.grulkband"));
  // A temporary sign-up returns a uid, and the guest nickname is "guest" followed by that uid; for
  // example, uid "7" gives "guest7".
  auto tempReply = send<LumoUIDResponseTempRegister>(temp, "1.0.0");
  ASSERT_TRUE(tempReply && tempReply->uid());
  EXPECT_EQ(tempReply->nickname(), "guest" + *tempReply->uid());

  // One check request is reused: the seeded name "Bo" is taken (-1), while the unused "Grulk" is
  // free (0).
  auto check = std::make_shared<LumoUIDRequestCheckRegister>();
  check->setIdentifier(std::string("Bo"));
  send<LumoUIDResponseCheckRegister>(check, "1.0.0");
  EXPECT_EQ(lastResult(), -1);  // the name is taken
  check->setIdentifier(std::string("Grulk"));
  send<LumoUIDResponseCheckRegister>(check, "1.0.0");
  EXPECT_EQ(lastResult(), 0);

  auto join = std::make_shared<LumoUIDRequestRegister>();
  join->setEmail(std::string("bo@grulk.com"));
  join->setPassword(std::string("secret"));
  join->setNickname(std::string("Bo"));
  join->setGameCode(std::string("1024"));
  join->setAppid(std::string("org.example.grulkband"));
  // Both the e-mail and the nickname belong to Bo, so the refusal lists two errors, the e-mail one
  // first.
  auto refused = send<LumoUIDResponseRegister>(join, "2.0.0");
  ASSERT_TRUE(refused && refused->registerErrors());
  ASSERT_EQ(refused->registerErrors()->size(), 2u);
  EXPECT_EQ((*refused->registerErrors())[0]->errorLocate(), "EMAIL_DUP");
  EXPECT_EQ((*refused->registerErrors())[1]->errorLocate(), "NICKNAME_DUP");

  // The same request object, changed to unused values, now registers the account in the fake's
  // world.
  join->setEmail(std::string("grulk@grulk.com"));
  join->setNickname(std::string("Grulk"));
  send<LumoUIDResponseRegister>(join, "2.0.0");
  EXPECT_EQ(lastResult(), 0);
  ASSERT_TRUE(world().findLogin("Grulk"));
  // The fake keeps a digest of the password, which must equal the kit's kSecretDigest for
  // "secret".
  EXPECT_EQ(world().findLogin("Grulk")->passwordDigest, lumo_testing::kSecretDigest);

  // A wrong password gives -1. The right one, with the e-mail as identifier, logs in and returns
  // session key, user id and device id.
  send<LumoUIDResponseLogin>(login("Grulk", "wrong"), "1.0.1");
  EXPECT_EQ(lastResult(), -1);
  auto in = send<LumoUIDResponseLogin>(login("grulk@grulk.com", "secret"), "1.0.1");
  ASSERT_TRUE(in && in->sessionKey() && in->seqUserId() && in->seqDeviceId());
  EXPECT_EQ(in->nickname(), "Grulk");
  EXPECT_TRUE(in->isSucceeded());

  // Logging in again by session key reuses the three values from the login reply and gets the same
  // key back.
  auto again = std::make_shared<LumoUIDRequestLoginWithSessionKey>();
  again->setGameCode(std::string("1024"));
  again->setSeqUserId(in->seqUserId());
  again->setSeqDeviceId(in->seqDeviceId());
  again->setSessionKey(in->sessionKey());
  auto byKey = send<LumoUIDResponseLoginWithSessionKey>(again, "1.0.1");
  ASSERT_TRUE(byKey);
  EXPECT_EQ(byKey->sessionKey(), in->sessionKey());

  auto refresh = std::make_shared<LumoUIDRequestRefreshSessionKey>();
  refresh->setGameCode(std::string("1024"));
  refresh->setSeqUserId(in->seqUserId());
  refresh->setSeqDeviceId(in->seqDeviceId());
  refresh->setSessionKey(in->sessionKey());
  // Refreshing issues a key different from the one sent; the logout below must use this new key.
  auto fresh = send<LumoUIDResponseRefreshSessionKey>(refresh, "1.0.0");
  ASSERT_TRUE(fresh && fresh->sessionKey());
  EXPECT_NE(fresh->sessionKey(), in->sessionKey());

  auto info = send<LumoUIDResponseCheckUserinfoWithUDID>(std::make_shared<LumoUIDRequestCheckUserinfoWithUDID>(),
                                                          "1.0.0");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->nickname(), "Grulk");  // the last account that logged in on this device

  auto logout = std::make_shared<LumoUIDRequestLogout>();
  logout->setGameCode(std::string("1024"));
  logout->setSeqUserId(in->seqUserId());
  logout->setSeqDeviceId(in->seqDeviceId());
  logout->setSessionKey(fresh->sessionKey());
  send<LumoUIDResponseLogout>(logout, "1.0.0");
  EXPECT_EQ(lastResult(), 0);
  // A second logout with the same key fails, because the first one ended that session.
  send<LumoUIDResponseLogout>(logout, "1.0.0");
  EXPECT_EQ(lastResult(), -1);  // the session has ended

  // The fake saw the password only as its digest.
  for (const auto& request : fake_.service().requestsOfType("login"))
    EXPECT_EQ(request.field("password")->size(), 32u);
}
