// The eight account changes sent through the main module to the fake service: each with its exact
// type and values, and the service's refusal message as the screen receives it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "wrapper/lumo/home/ChangeScreenChecks.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/digests.h"

using lumo::AccountChange;
using lumo::LumoResponse;

namespace {

class AccountChangesServiceTest : public lumo_testing::ServiceModulesTest {
 protected:
  // Creates the test account, builds the main module, logs in and runs the main loop for a fifth
  // of a second before looking the account up again by uid, so later checks read the fake
  // service's current record of it.
  lumofake::Account& loggedInBo() {
    auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
    mainModule();
    logIn("Bo", "secret");
    foundation::RunLoop::main().runFor(0.2);
    return *world().findUid(bo.uid);
  }
  // Sends the change as a screen does and returns the reply its result handler receives.
  std::shared_ptr<LumoResponse> send(const AccountChange& change) {
    // The change's five values are copied into the optional array that modifyAccountInfo takes;
    // told is set by the result handler and ends the wait below.
    std::array<std::optional<std::string>, 5> values;
    for (int i = 0; i < 5; ++i) values[i] = change.values[i];
    bool told = false;
    std::shared_ptr<LumoResponse> reply;
    // The call must return 0 at once; the reply comes later through the handler, so the loop runs
    // in 1/60-second steps for up to 10 seconds until told is set. If it never is, the EXPECT
    // fails and a null reply is returned, which callers stop on with ASSERT_TRUE(reply).
    EXPECT_EQ(mainModule()->modifyAccountInfo(
                  [&](const std::shared_ptr<LumoResponse>& r) {
                    told = true;
                    reply = r;
                  },
                  change.type, values, nullptr),
              0);
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return told; }, 10, 1.0 / 60));
    return reply;
  }
};

TEST_F(AccountChangesServiceTest, EachChangeSendsItsTypeAndValues) {
  lumofake::Account& bo = loggedInBo();
  // One row per screen: value1 and value2 are the expected modifyvalue1 and modifyvalue2, with
  // "NOT" where the change carries no second value, and stored names the fake account field that
  // must equal storedValue afterwards.
  struct Case {
    const char* screen;
    AccountChange change;
    const char* value1;  // as the service reads it from the envelope
    const char* value2;
    std::string lumofake::Account::*stored;
    const char* storedValue;
  };
  // The e-mail and password changes send the MD5 digest of the current password as modifyvalue2,
  // never its text.
  const std::string secret = utilities::getMD5("secret");
  const Case cases[] = {
      {"comment", lumo::commentChange("<b>\"Hi\" & 'bye'</b>"), "&lt;b&gt;&quot;Hi&quot; &amp; &apos;bye&apos;&lt;/b&gt;",
       "NOT", &lumofake::Account::comment, "<b>\"Hi\" & 'bye'</b>"},
      {"empty comment", lumo::commentChange(""), "", "NOT", &lumofake::Account::comment, ""},
      {"e-mail", lumo::emailChange("new@grulk.com", "secret"), "new@grulk.com", secret.c_str(),
       &lumofake::Account::email, "new@grulk.com"},
      {"phone", lumo::phoneChange("010123456789012"), "010123456789012", "NOT", &lumofake::Account::phonenumber,
       "010123456789012"},
      {"privacy", *lumo::privacySave(1).change, "1", "NOT", &lumofake::Account::auth, "1"},
      {"gender", *lumo::genderSave(1).change, "F", "NOT", &lumofake::Account::gender, "F"},
      {"region", lumo::regionChange("JP"), "jp", "NOT", &lumofake::Account::country, "jp"},
      {"birthday", *lumo::birthdayChange(lumo::birthdayFromText("1990-01-02")), "1990-01-02", "NOT",
       &lumofake::Account::birthday, "1990-01-02"},
      // last, since it changes the password the e-mail change proves
      {"password", lumo::passwordChange("n3wpass", "secret"), "", secret.c_str(), &lumofake::Account::passwordDigest,
       ""},
  };
  // The password row holds "" for value1 and storedValue; the checks below put the new password's
  // digest in their place.
  const std::string newDigest = utilities::getMD5("n3wpass");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // Counting the requests before and after each send proves that exactly one account_info_modify
    // went out per change.
    const size_t before = fake_.service().requestsOfType("account_info_modify").size();
    auto reply = send(c.change);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isSucceeded());
    const auto requests = fake_.service().requestsOfType("account_info_modify");
    ASSERT_EQ(requests.size(), before + 1);
    const lumofake::Request& r = requests.back();
    EXPECT_EQ(r.field("modifytype"), c.change.type);
    const std::string value1 = std::string(c.screen) == "password" ? newDigest : c.value1;
    EXPECT_EQ(r.field("modifyvalue1").value_or("(none)"), value1);
    EXPECT_EQ(r.field("modifyvalue2"), c.value2);
    // No change here uses fields 3 to 5, so each must read "NOT".
    for (const char* name : {"modifyvalue3", "modifyvalue4", "modifyvalue5"}) EXPECT_EQ(r.field(name), "NOT");
    EXPECT_EQ(bo.*c.stored, std::string(c.screen) == "password" ? newDigest : c.storedValue);
  }
  // The comment went HTML-escaped and then escaped again by the envelope; no password went as typed.
  for (const auto& r : fake_.service().requestsOfType("account_info_modify")) {
    // Scans every whole request body, not just the checked fields, so neither password text
    // appears anywhere.
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
    EXPECT_EQ(r.body.find("n3wpass"), std::string::npos);
  }
  // Request 0 is the comment row: the screen turned & into &amp; and the envelope escaped that
  // again, giving &amp;amp; in the body.
  EXPECT_NE(fake_.service().requestsOfType("account_info_modify")[0].body.find("&amp;amp;"), std::string::npos);
}

TEST_F(AccountChangesServiceTest, ACommentComesBackAsTypedSaveAfterSave) {
  loggedInBo();
  const std::string typed = "A&B <c> \"d\" 'e'";
  // storeAccountInfo writes each fetched account record into this logged-in user, whose comment
  // stands for what My page shows.
  auto me = lumo::LumoUserMe::me();
  ASSERT_TRUE(me);
  // The comment screen starts from what My page shows, and My page shows what the service keeps.
  std::string shown = typed;
  // The second round sends the text read back in the first, so any escaping that survived the
  // round trip would show up as a changed stored comment or a different request value.
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    auto saved = send(lumo::commentChange(shown));
    ASSERT_TRUE(saved && saved->isSucceeded());
    EXPECT_EQ(world().findLogin("Bo")->comment, typed);
    bool told = false;
    ASSERT_EQ(mainModule()->requestAccountInfo(
                  [&](const std::shared_ptr<LumoResponse>& reply) {
                    told = true;
                    EXPECT_TRUE(lumo::storeAccountInfo(reply, *me));
                  },
                  nullptr),
              0);
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return told; }, 10, 1.0 / 60));
    shown = me->comment().value_or("<none>");
    EXPECT_EQ(shown, typed);
  }
  const auto sent = fake_.service().requestsOfType("account_info_modify");
  ASSERT_EQ(sent.size(), 2u);
  // Both saves send the same once-escaped text, which proves the read-back text equalled the typed
  // text and not its escaped form.
  EXPECT_EQ(sent[0].field("modifyvalue1"), std::optional<std::string>("A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;"));
  EXPECT_EQ(sent[1].field("modifyvalue1"), sent[0].field("modifyvalue1"));
}

TEST_F(AccountChangesServiceTest, TheServicesRefusalReachesTheScreen) {
  loggedInBo();
  // "wrong" does not match the account's password, so the fake refuses and the handler gets an
  // unsuccessful reply carrying the service's message unchanged.
  auto reply = send(lumo::emailChange("new@grulk.com", "wrong"));
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->isSucceeded());
  EXPECT_EQ(reply->message(), "wrong password");
}

}  // namespace
