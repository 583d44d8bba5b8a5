// The account module's reply handling beyond login: sign-up refusals, the social-network flags of
// successive logins, session keys.
#include <gtest/gtest.h>

#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/service_modules_kit.h"

using namespace lumo;
using lumo_testing::heard;

namespace {

// Serves as both the recording account window and the sign-up form source, so the module reads
// `form` from the test and its error call lands in the three fields below; `focus` starts at -1 so
// a test can tell that showSignUpErrors was never called.
class SignUpWindow : public lumo_testing::RecordingAccountWindow, public SignUpFormSource {
 public:
  SignUpForm form;
  std::optional<std::string> emailLabel, nicknameLabel;
  int32_t focus = -1;
  const SignUpFormSource* signUpFormSource() const override { return this; }
  SignUpForm signUpForm() const override { return form; }
  void showSignUpErrors(const std::optional<std::string>& email, const std::optional<std::string>& nickname,
                        int32_t f) override {
    emailLabel = email;
    nicknameLabel = nickname;
    focus = f;
  }
};

// SetUp runs the base fixture first, then installs a window maker that returns the same shared
// window for every LumoUnifiedID, so whatever the module shows is recorded in `window_`.
class AccountRepliesTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    window_ = std::make_shared<SignUpWindow>();
    LumoUnifiedID::setWindowMaker([w = window_](LumoUnifiedID&) { return w; });
  }
  // Reads the process-wide application setting store; an absent key comes back as nullopt.
  static std::optional<std::string> attribute(const char* key) {
    return utilities::ApplicationSetting::processStore()->getAttribute(std::string(key));
  }
  std::shared_ptr<SignUpWindow> window_;
};

TEST_F(AccountRepliesTest, ARefusedSignUpMarksBothFieldsAndShowsTheAlert) {
  // Bo already owns this name and address, so signing up with both again is refused on both
  // fields.
  world().addAccount("Bo", "bo@grulk.com", "secret");
  // The last value, 2, is what reaches the join request's "age" field checked below.
  window_->form = SignUpForm{std::string("Bo"), std::string("bo@grulk.com"), std::string("pw"), 2};
  // A 0 return only means the request went out; the outcome arrives later as a heard result, and
  // waitForType waits until that many results of the type have arrived.
  ASSERT_EQ(account()->registerUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1001, 1));
  EXPECT_EQ(lastOf(0x1001)->result, -1);
  EXPECT_EQ(window_->emailLabel, std::optional<std::string>("[301] That address is taken"));
  EXPECT_EQ(window_->nicknameLabel, std::optional<std::string>("[302] That name is taken"));
  EXPECT_EQ(window_->focus, 1);  // the e-mail field
  // A sign-up reply's barred message reads as none, and an empty message shows no alert.
  EXPECT_EQ(lastOf(0x1001)->message, "");
  EXPECT_TRUE(window_->alerts.empty());
  // requestsOfType gathers every request of that type the fake has received, so exactly one join
  // went out for the refused sign-up.
  const auto joins = fake_.service().requestsOfType("join");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].field("age"), std::optional<std::string>("2"));

  // A message without a bar is shown in the alert.
  fake_.service().setHandler("join", [](lumofake::Service&, const lumofake::Request&) {
    // Replaces the fake's join handling with a fixed refusal, code 300, whose message has no bar.
    return lumofake::Reply::document(lumofake::replyDocument("join", 300, "Sign-up refused"));
  });
  ASSERT_EQ(account()->registerUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1001, 2));
  ASSERT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(window_->alerts[0], "[ Orvane Lumo ] Sign-up refused");
  // The labels are set again on each refusal; with this reply the e-mail label holds the generic
  // text instead of the taken-address text.
  EXPECT_EQ(window_->emailLabel, std::optional<std::string>("Internal server error."));

  // Accepted: the address becomes the last login's.
  world().install(fake_.service());
  window_->form = SignUpForm{std::string("Cy"), std::string("cy@grulk.com"), std::string("pw"), 1};
  ASSERT_EQ(account()->registerUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1001, 3));
  EXPECT_EQ(lastOf(0x1001)->result, 0);
  EXPECT_EQ(manager().me()->lastLoginEmail(), std::optional<std::string>("cy@grulk.com"));
}

TEST_F(AccountRepliesTest, SocialNetworkFlagsAcrossLogins) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  world().addAccount("Al", "al@grulk.com", "secret");
  // flags() joins the four values in this order, each followed by a space, with "-" for a key that
  // is not stored.
  const char* const keys[] = {"____needTobeLogoutFacebook", "____needTobeLogoutTwitter",
                              "____needToRegisterFacebookAccount", "____needToRegisterTwitterAccount"};
  auto flags = [&] {
    std::string out;
    for (const char* k : keys) out += attribute(k).value_or("-") + " ";
    return out;
  };
  logIn("Bo", "secret");
  EXPECT_EQ(flags(), "NO NO YES YES ");
  // The stored id names the user of the last login, so it is kept to tell later whose id is
  // recorded.
  const auto bo = attribute("____sequid");
  ASSERT_TRUE(bo);
  // The same user again: nothing changes.
  utilities::ApplicationSetting::processStore()->setAttribute_value(std::string(keys[2]), std::string("NO"));
  logIn("Bo", "secret");
  EXPECT_EQ(flags(), "NO NO NO YES ");
  // Another user: all four become YES.
  logIn("Al", "secret");
  EXPECT_EQ(flags(), "YES YES YES YES ");
  EXPECT_NE(attribute("____sequid"), bo);
  // Both logout flags YES: they stay, the id is overwritten.
  logIn("Bo", "secret");
  EXPECT_EQ(flags(), "YES YES YES YES ");
  EXPECT_EQ(attribute("____sequid"), bo);
}

TEST_F(AccountRepliesTest, SessionKeyLoginAndRefresh) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  logIn("Bo", "secret");
  // The key the world issued to Bo at login, used to log in again without the password.
  const std::string key = world().findUid(bo.uid)->sessionKey;
  ASSERT_EQ(account()->loginWithUniqueUserId_uniqueDeviceId_sessionKey_customData_param(bo.uid, bo.did, key,
                                                                                         std::nullopt, nullptr),
            0);
  ASSERT_TRUE(waitForType(0x1006, 1));
  EXPECT_EQ(lastOf(0x1006)->result, 0);
  EXPECT_EQ(window_->errors.size(), 0u);
  // After a refresh, the session key held by `me` differs from the old one and matches the world's
  // current one.
  ASSERT_EQ(account()->refreshSessionKey(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1008, 1));
  EXPECT_EQ(lastOf(0x1008)->result, 0);
  EXPECT_NE(manager().me()->sessionKey(), std::optional<std::string>(key));
  EXPECT_EQ(manager().me()->sessionKey(), std::optional<std::string>(world().findUid(bo.uid)->sessionKey));
}

}  // namespace
