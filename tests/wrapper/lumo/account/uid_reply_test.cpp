/*
 * Parses account reply fixtures and inline XML, then checks the response objects they make: type,
 * result code, success, message, language and version, plus the fields that each reply type
 * carries. The fixture registers the account reply types first, so a reply's type maps to its
 * response class; an unknown type parses as well-formed but yields no response. It also counts
 * logout notifications posted while parsing. Other tests cover the session-key rule, the sign-up
 * error records, and copying a login into the logged-in user with its gender and blood codes.
 */
#include <gtest/gtest.h>

#include "platform/foundation/notifications.h"
#include "wrapper/lumo/account/LumoUIDLogin.h"
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/reply_test_kit.h"

using namespace lumo;
using lumo_testing::parseFixture;
using lumo_testing::parseReply;

namespace {

class UIDReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must run before any parse; without the registration the type lookup finds no class and
    // `response` is empty.
    registerUIDReplyTypes();
    // Resetting before adding the observer drops observers from earlier tests, so
    // `logoutFinished_` counts only this test's posts.
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::NotificationCenter::defaultCenter().addObserver(
        "LogOut_Finish", [this](const foundation::Notification&) { ++logoutFinished_; });
  }
  void TearDown() override { foundation::NotificationCenter::defaultCenter().reset(); }
  int logoutFinished_ = 0;
};

}  // namespace

// One row per account reply fixture: the response it makes and its result.
TEST_F(UIDReplyTest, EveryReplyTypeMakesItsResponse) {
  // `message` is optional, so an empty text ("") and no message (`std::nullopt`) compare
  // differently.
  struct Row {
    const char* fixture;
    int32_t type;
    int32_t code;
    bool succeeded;
    std::optional<std::string> message;
  } rows[] = {
      {"login.xml", kUIDLogin, 100, true, "Welcome back"},
      {"sessionkey_login_result_first.xml", kUIDLoginWithSessionKey, 100, true, "fine"},
      {"sessionkey_login_refused.xml", kUIDLoginWithSessionKey, 201, false, "session expired"},
      {"join_ok.xml", kUIDRegister, 100, true, ""},  // a sign-up's message is always empty
      {"join_errors.xml", kUIDRegister, 300, false, ""},
      {"logout.xml", kUIDLogout, 100, true, "bye"},
      {"logout_without_bar.xml", kUIDLogout, 100, false, "OK"},  // no bar: never a success
      {"temp_join.xml", kUIDTempRegister, 100, true, "made"},
      {"temp_username.xml", kUIDTempUsername, 100, true, ""},
      {"userinfo.xml", kUIDCheckUserinfoWithUDID, 100, true, ""},
      {"sessionkey_refresh.xml", kUIDRefreshSessionKey, 100, true, "refreshed"},
      {"error.xml", 1, -901, false, "service stopped"},
  };
  for (const auto& row : rows) {
    auto parsed = parseFixture(row.fixture);
    ASSERT_TRUE(parsed.wellFormed) << row.fixture;
    ASSERT_TRUE(parsed.response) << row.fixture;
    EXPECT_EQ(parsed.response->type(), row.type) << row.fixture;
    EXPECT_EQ(parsed.response->code(), row.code) << row.fixture;
    EXPECT_EQ(parsed.response->isSucceeded(), row.succeeded) << row.fixture;
    EXPECT_EQ(parsed.response->message(), row.message) << row.fixture;
    EXPECT_TRUE(parsed.response->version()) << row.fixture;
    // Every row, the error reply included, must carry a version and the language "eng".
    EXPECT_EQ(parsed.response->language(), "eng") << row.fixture;
  }
  // Well-formed XML with a type that has no registered class gives no response, not an error.
  auto unknown = parseFixture("unknown_type.xml");
  EXPECT_TRUE(unknown.wellFormed);
  EXPECT_FALSE(unknown.response);
}

TEST_F(UIDReplyTest, LoginFillsEveryField) {
  // `as<T>()` gives the response as the login class; the fields below show which elements it
  // copies.
  auto login = parseFixture("login.xml").as<LumoUIDResponseLogin>();
  EXPECT_EQ(login->sessionKey(), "sk-abc");
  EXPECT_EQ(login->seqUserId(), "1001");
  EXPECT_EQ(login->seqDeviceId(), "2002");
  EXPECT_EQ(login->email(), "player@grulk.com");
  EXPECT_EQ(login->nickname(), "Grulk");
  EXPECT_EQ(login->phoneNumber(), "(02) 555-0199");
  EXPECT_EQ(login->country(), "KR");
  EXPECT_EQ(login->cash(), "150");
  EXPECT_EQ(login->birthday(), "1990-03-05");
  EXPECT_EQ(login->auth(), "1");
  EXPECT_EQ(login->gender(), "F");
  EXPECT_EQ(login->bloodtype(), "AB");
  EXPECT_EQ(login->market(), "google");
  EXPECT_EQ(login->customData(), "1");
  EXPECT_EQ(login->pubAvatarUrl(), "http://a.example/pub_s.png");
  EXPECT_EQ(login->privAvatarUrl(), "http://a.example/me_s.png");
  EXPECT_EQ(login->comment(), " Hi & bye ");  // white space stays; entities are replaced
}

// The session key is kept only when a result of 100 comes before it. The result-first fixture
// keeps "sk-new", the key-first fixture drops it, and the refused reply (code 201) drops it as
// well.
TEST_F(UIDReplyTest, SessionKeyLoginKeepsTheKeyOnlyAfterAResultOf100) {
  EXPECT_EQ(parseFixture("sessionkey_login_result_first.xml").as<LumoUIDResponseLoginWithSessionKey>()->sessionKey(),
            "sk-new");
  EXPECT_EQ(parseFixture("sessionkey_login_key_first.xml").as<LumoUIDResponseLoginWithSessionKey>()->sessionKey(),
            std::nullopt);
  EXPECT_EQ(parseFixture("sessionkey_login_refused.xml").as<LumoUIDResponseLoginWithSessionKey>()->sessionKey(),
            std::nullopt);
  // A session-key login is a kind of login; a login is not a session-key login->
  auto parsed = parseFixture("sessionkey_login_result_first.xml");
  // A session-key login reply is read through the login class, so code that handles logins also
  // receives these replies.
  EXPECT_TRUE(dynamic_cast<LumoUIDResponseLogin*>(parsed.response.get()));
  EXPECT_FALSE(dynamic_cast<LumoUIDResponseLoginWithSessionKey*>(parseFixture("login.xml").response.get()));
}

TEST_F(UIDReplyTest, SignUpErrorsGiveTheirRecords) {
  // Each error element's text is "LOCATE|message" and picks its record's locate. A text that names
  // neither locate makes two records, nickname first and then email, each holding the whole text.
  auto join = parseFixture("join_errors.xml").as<LumoUIDResponseRegister>();
  ASSERT_TRUE(join->registerErrors());
  struct Want {
    const char* locate;
    int32_t code;
    const char* message;
  } want[] = {
      {"EMAIL_DUP", 11, "That address is taken"},
      {"NICKNAME_DUP", 12, "That name is taken"},
      {"NICKNAME_DUP", 13, "SOMETHING|else went wrong"},  // naming neither: both, with the whole text
      {"EMAIL_DUP", 13, "SOMETHING|else went wrong"},
      // "EMAIL" without a bar is dropped; "EM|x" is shorter than either prefix and names neither
      {"NICKNAME_DUP", 15, "EM|x"},
      {"EMAIL_DUP", 15, "EM|x"},
  };
  // The count is asserted before indexing, so the loop below never reads past the list.
  ASSERT_EQ(join->registerErrors()->size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const auto& e = *(*join->registerErrors())[i];
    EXPECT_EQ(e.errorLocate(), want[i].locate) << i;
    EXPECT_EQ(e.errorCode(), want[i].code) << i;
    EXPECT_EQ(e.errorMessage(), want[i].message) << i;
  }
  // A sign-up without error elements has no list at all, not an empty one.
  EXPECT_FALSE(parseFixture("join_ok.xml").as<LumoUIDResponseRegister>()->registerErrors());
  // A default record has code 0 and no locate or message.
  LumoUIDErrorInfo fresh;
  EXPECT_EQ(fresh.errorCode(), 0);
  EXPECT_FALSE(fresh.errorLocate());
  EXPECT_FALSE(fresh.errorMessage());
}

TEST_F(UIDReplyTest, ErrorElementsOutsideASignUpChangeNothing) {
  // A login reply with an error element, a result text with a bar and unknown elements, but no
  // result element. The error is ignored outside a sign-up, unknown elements are skipped, and the
  // reply still counts as a success.
  auto parsed = parseReply(
      "<orvanelumo type=\"login\"><error code=\"3\">EMAIL_DUP|x</error><resultmsg>OK|a</resultmsg>"
      "<nickname>n</nickname><tempid>t</tempid><unknown>u</unknown></orvanelumo>");
  auto login = parsed.as<LumoUIDResponseLogin>();
  EXPECT_EQ(login->nickname(), "n");
  EXPECT_TRUE(login->isSucceeded());
}

// The post happens during parsing, since the count is read straight after. It depends only on a
// bar in the result text: the successful logout posts (1), the bar-less one does not, and a failed
// result of 300 with "FAIL|no" posts (2).
TEST_F(UIDReplyTest, LogoutFinishIsPostedOnlyForAResultTextWithABar) {
  parseFixture("logout.xml");
  EXPECT_EQ(logoutFinished_, 1);
  parseFixture("logout_without_bar.xml");
  EXPECT_EQ(logoutFinished_, 1);
  parseReply("<orvanelumo type=\"logout\"><result>300</result><resultmsg>FAIL|no</resultmsg></orvanelumo>");
  EXPECT_EQ(logoutFinished_, 2);  // a failed logout that the peer answered properly
}

TEST_F(UIDReplyTest, AccountFieldsOfTheSmallReplies) {
  auto temp = parseFixture("temp_join.xml").as<LumoUIDResponseTempRegister>();
  EXPECT_EQ(temp->uid(), "5005");
  EXPECT_EQ(temp->nickname(), "guest5005");
  EXPECT_EQ(parseFixture("temp_username.xml").as<LumoUIDResponseTempUsername>()->tempid(), "guest5006");
  auto info = parseFixture("userinfo.xml").as<LumoUIDResponseCheckUserinfoWithUDID>();
  EXPECT_EQ(info->email(), "player@grulk.com");
  EXPECT_EQ(info->nickname(), "Grulk");
  EXPECT_EQ(parseFixture("sessionkey_refresh.xml").as<LumoUIDResponseRefreshSessionKey>()->sessionKey(), "sk-fresh");
}

TEST_F(UIDReplyTest, ALoginFillsTheLoggedInUser) {
  // The shared manager must exist before the login is applied; it is cleared again at the end.
  LumoManager::setShared(LumoManager::initWithOrientation(0));
  auto login = parseFixture("login.xml").as<LumoUIDResponseLogin>();
  ASSERT_TRUE(login);
  // This copies the reply into the logged-in user and registers that user under its unique id, so
  // a lookup of "1001" finds the same object.
  applyLoginToLoggedInUser(*login);
  auto me = LumoUserMe::me();
  ASSERT_TRUE(me);
  EXPECT_TRUE(me->isLogin());
  EXPECT_EQ(me->sessionKey(), "sk-abc");
  EXPECT_EQ(me->uniqueId(), "1001");
  EXPECT_EQ(me->deviceId(), "2002");
  EXPECT_EQ(me->username(), "Grulk");
  EXPECT_EQ(me->phonenumber(), "(02) 555-0199");
  EXPECT_EQ(me->pubAvatarUrl(), "http://a.example/pub_s.png");
  EXPECT_EQ(me->online(), kOnlineOn);
  EXPECT_EQ(me->relationship(), kRelationshipMe);
  // The gender text "F" becomes code 2 and the blood text "AB" becomes code 4.
  EXPECT_EQ(me->gender(), 2);
  EXPECT_EQ(me->blood(), 4);
  EXPECT_EQ(LumoUsers::sharedUsers()->findFromUniqueId(std::string("1001")), me);
  // The blood type's texts and their codes.
  struct Case {
    std::optional<std::string> text;
    int32_t code;
  } cases[] = {{"A", 1}, {"B", 2}, {"O", 3}, {"AB", 4}, {"ab", 0}, {"", 0}, {std::nullopt, 0}};
  for (const auto& c : cases) EXPECT_EQ(bloodCodeOf(c.text), c.code) << c.text.value_or("none");
  LumoManager::setShared(nullptr);
}
