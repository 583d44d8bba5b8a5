// The contacts search against the fake service and the fake contacts service (over HTTPS).
#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/ui/testing.h"
#include "social_search_kit.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/contacts.h"
#include "wrapper/lumo/social/SearchGoogleTableController.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

// The password the fake contacts service accepts for the account added in SetUp; the tests check
// that it never shows up in the captured log and that the client does not keep it once sign-in
// ends.
constexpr const char* kPassword = "drum-s3cret";

// Runs the contacts search screen against the fake service and a loopback HTTPS contacts server,
// with Bo logged in and seven contacts seeded for one contacts account.
class GoogleSearchTest : public lumo_testing::SocialSearchTest {
 protected:
  void SetUp() override {
    SocialSearchTest::SetUp();
    // The client must accept the loopback server's certificate before any request is made;
    // TearDown clears this only after the base TearDown has run.
    foundation::URLConnection::setTrustedCertificatesForTests(contactsServer_.server().caCertificatePem());
    contacts_.pageSize = 2;  // the feed comes in pages
    contacts_.install(contactsServer_.service());
    // The client takes its sign-in and feed addresses from these settings, so pointing them at the
    // loopback server sends every contacts request there.
    testing_support::mergeSettings({{"ContactsSignInURL", foundation::Value(contactsServer_.url("/accounts/signin"))},
                                    {"ContactsFeedBaseURL", foundation::Value(contactsServer_.url("/contacts"))}});
    client_ = std::make_shared<social::HTTPContactsClient>();
    // The controller reads its contact service from this static slot; TearDown puts nullptr back
    // so no later test sees this client.
    SearchGoogleTableController::setContactService(client_);
    contacts_.addAccount("bogrulk@mail.test", kPassword);
    contacts_.addContact("bogrulk@mail.test", {"c1", "Ann Lee", "", {{"ann.lee@example.com", true}}});
    contacts_.addContact("bogrulk@mail.test", {"c2", "", "", {{"zed@example.com", false}, {"z.e.d@example.com", true}}});
    contacts_.addContact("bogrulk@mail.test", {"c3", "bob", "", {}});
    contacts_.addContact("bogrulk@mail.test", {"c4", "Carl", "", {{"carl-at-home", false}}});
    // The trailing true on c5 keeps it out of both lists in the search test below.
    contacts_.addContact("bogrulk@mail.test", {"c5", "Gone", "", {{"gone@example.com", true}}, true});
    contacts_.addContact("bogrulk@mail.test", {"c6", "", "only a note", {}});
    // This address holds the "|" that also separates search keywords.
    contacts_.addContact("bogrulk@mail.test", {"c7", "Mallory", "", {{"m@x.org|annlee@example.com", true}}});
    world().addAccount("Bo", "bo@grulk.com", "secret");
    world().addAccount("Cy", "annlee@example.com", "secret");
    logIn("Bo", "secret");
    // The invite factory is replaced so that invites only record the address and return a bare
    // controller; TearDown restores the default factory.
    FriendScreenFactory::shared().invite = [this](const std::string& email, std::shared_ptr<FriendScreenService>,
                                                  std::weak_ptr<ui::ViewController>) {
      invited_.push_back(email);
      return std::make_shared<ui::ViewController>();
    };
  }
  void TearDown() override {
    FriendScreenFactory::shared() = FriendScreenFactory{};
    SearchGoogleTableController::setContactService(nullptr);
    SocialSearchTest::TearDown();
    foundation::URLConnection::setTrustedCertificatesForTests("");
  }
  // Whether a line of the log holds the text (a password must never reach it).
  bool logHolds(const std::string& password) const {
    for (const auto& line : log_.lines())
      if (line.find(password) != std::string::npos) return true;
    return false;
  }
  std::shared_ptr<SearchGoogleTableController> openScreen() {
    auto screen = SearchGoogleTableController::create(service(), root_);
    open(screen);
    return screen;
  }
  // The ASSERT returns from this helper early if the panel is missing or hidden, and the test body
  // then keeps running without a login.
  void logInWith(SearchGoogleTableController& screen, const std::string& account, const std::string& password) {
    auto panel = screen.googleLoginView();
    ASSERT_TRUE(panel && panel->isShowing());
    panel->nameField()->setText(account);
    panel->passwordField()->setText(password);
    panel->onLogin(*panel->loginButton());
  }

  // Declared before contacts_ because contacts_ is built from this server's base URL and members
  // are initialised in declaration order.
  testing_support::FakeServiceServer contactsServer_{testing_support::LoopbackServer::Scheme::Https};
  lumofake::Contacts contacts_{contactsServer_.baseURL()};
  std::shared_ptr<social::HTTPContactsClient> client_;
  std::vector<std::string> invited_;
  foundation::log::Capture log_;
};

TEST(ContactKeys, DisplayNamesAndKeys) {
  const struct {
    social::ContactEntry entry;
    const char* name;
    const char* key;
  } cases[] = {
      {{"c1", false, "Ann", "", {{"ann.lee@x.org", false}, {"a.l@y.org", true}}}, "Ann", "al@y.org"},
      {{"c2", false, "", "", {{"first.one@x.org", false}, {"second@x.org", false}}}, "first.one@x.org", "firstone@x.org"},
      {{"c3", false, "", "a note", {}}, "a note", "NO_EMAIL"},
      {{"c4", false, "Carl", "", {{"carl.at.home", false}}}, "Carl", "carl.at.home"},
      {{"c5", true, "Gone", "", {{"g@x.org", true}}}, "\xE2\x9C\x97 c5", "g@x.org"},
      {{"c6", false, "Dot", "", {{"d.o.t@a.b@c.org", true}}}, "Dot", "dot@a.b@c.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.identifier);
    EXPECT_EQ(entryDisplayName(c.entry), c.name);
    EXPECT_EQ(contactKey(c.entry), c.key);
  }
}

TEST_F(GoogleSearchTest, SignInReadsTheFeedRegistersTheAccountAndSearchesTheAddresses) {
  auto screen = openScreen();
  EXPECT_EQ(layout(*screen), "L");
  // The tab's root holds the login panel, to hide it when the main window closes.
  EXPECT_EQ(root_->google, std::static_pointer_cast<lumo::FriendTabPanel>(screen->googleLoginView()));
  logInWith(*screen, "bo.grulk", kPassword);
  EXPECT_FALSE(screen->googleLoginView()->isShowing());
  EXPECT_EQ(screen->googleLoginView()->passwordField()->text(), "");
  EXPECT_TRUE(screen->isWorking());
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_FALSE(client_->holdsPassword());
  EXPECT_FALSE(logHolds(kPassword));

  auto registered = sent("friend_register_account");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].field("requestfrom"), "google");
  EXPECT_EQ(registered[0].field("account"), "bogrulk@mail.test");
  auto searches = sent("friend_search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].field("requestfrom"), "google");
  // Sorted by display name; keys without dots before the "@"; no "NO_EMAIL", no address without "@".
  EXPECT_EQ(searches[0].field("keyword"), "annlee@example.com|zed@example.com");
  // Only Ann Lee's key matched an account, so that contact is listed as a member, with the account
  // name first and the contact name in brackets.
  EXPECT_EQ(names(*screen->searchedUsers()), std::vector<std::string>{"Cy (Ann Lee)"});
  // An address holding the separator is listed but never searched.
  EXPECT_EQ(names(*screen->allUsers()),
            (std::vector<std::string>{"bob", "Carl", "Mallory", "only a note", "z.e.d@example.com"}));
  EXPECT_EQ(screen->allUsers()->keywords(), (std::vector<std::string>{"NO_EMAIL", "carl-at-home", "m@x.org|annlee@example.com",
                                                                      "NO_EMAIL", "zed@example.com"}));
  ASSERT_EQ(screen->sortedContactEntries().size(), 5u);  // kept beside the invitable list
  // The sorted entries follow the invitable list, so index 1 is Carl (c4).
  EXPECT_EQ(screen->sortedContactEntries()[1].identifier, "c4");
  EXPECT_EQ(layout(*screen), "MIO");
  EXPECT_TRUE(screen->ggLoggedin());

  // REQUEST on the member goes out with "google".
  auto member = rowAt(*screen, 0, 0);
  ASSERT_TRUE(member && member->requestButton());
  member->goRequest(*member->requestButton());
  ASSERT_TRUE(waitFor([&] { return !sent("friend_request").empty(); }));
  EXPECT_EQ(sent("friend_request")[0].field("requestfrom"), "google");

  // INVITE opens the invitation with the address as it stands, or an empty one.
  for (int row : {1, 0, 4}) {
    // In section 1, rows 1, 0 and 4 are Carl, bob and c2. bob has no address, so its invite gets
    // an empty one, and c2's invite gets the address as shown rather than its key.
    auto cell = rowAt(*screen, 1, row);
    ASSERT_TRUE(cell);
    cell->goInvite(*cell->inviteButton());
  }
  EXPECT_EQ(invited_, (std::vector<std::string>{"carl-at-home", "", "z.e.d@example.com"}));

  // Logout: the contacts and the account are forgotten and the panel comes back.
  screen->goGoogleLogout();
  EXPECT_EQ(layout(*screen), "L");
  EXPECT_EQ(screen->allUsers()->count(), 0u);
  EXPECT_TRUE(screen->sortedContactEntries().empty());
  EXPECT_EQ(client_->account(), "");
  EXPECT_FALSE(client_->holdsPassword());
  EXPECT_TRUE(screen->googleLoginView()->isShowing());
  // Cancel leaves the Login button alone; Login brings the panel back.
  screen->onReleasedCancelButton();
  EXPECT_FALSE(screen->googleLoginView()->isShowing());
  EXPECT_EQ(layout(*screen), "L");
  screen->goGoogleLogin();
  EXPECT_TRUE(screen->googleLoginView()->isShowing());
}

TEST_F(GoogleSearchTest, AWrongPasswordSaysSoAndKeepsNothing) {
  auto screen = openScreen();
  logInWith(*screen, "bogrulk@mail.test", "wrong-s3cret");
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_FALSE(logHolds("wrong-s3cret"));
  // The failure shows the controller's login-failed text and leaves the screen with only the login
  // panel.
  EXPECT_EQ(screen->errorBox()->text(), SearchGoogleTableController::kLoginFailed);
  EXPECT_EQ(layout(*screen), "L");
  EXPECT_FALSE(client_->holdsPassword());
  EXPECT_TRUE(sent("friend_register_account").empty());
}

TEST_F(GoogleSearchTest, ARefusedRegistrationThenASecondLoginListsEveryContactOnce) {
  // Registration fails with a 503, so no search is sent and the screen goes back to the login
  // layout.
  fake_.service().setFault("friend_register_account", lumofake::Fault::Status503);
  auto screen = openScreen();
  logInWith(*screen, "bo.grulk", kPassword);
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_EQ(layout(*screen), "L");
  EXPECT_TRUE(sent("friend_search").empty());
  fake_.service().clearFaults();
  screen->goGoogleLogin();
  logInWith(*screen, "bo.grulk", kPassword);
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_EQ(layout(*screen), "MIO");
  // The feed was read twice, yet the five invitable contacts plus the one member add up to six, so
  // no contact appears twice.
  EXPECT_EQ(screen->allUsers()->count() + screen->searchedUsers()->count(), 6u);
}

}  // namespace
