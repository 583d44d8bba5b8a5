// The Twitter followers search against the fake service and the loopback Twitter server.
#include <gtest/gtest.h>

#include "platform/device/credential_store.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "platform/ui/testing.h"
#include "social_search_kit.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/social/SearchTwitterTableController.h"
#include "wrapper/sns/TWmodule.h"
#include "wrapper/sns/TwitterLoginController.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;
using testing_support::jsonReply;
using testing_support::LoopbackTwitter;

namespace {

// The screen reads these two process-store flags when its view first loads: one asks it to log the
// stored Twitter account out, the other to register the account with the service. SetUp sets them
// to NO and YES, so a plain open keeps the stored login and registers once.
constexpr const char* kLogoutFlag = SearchTwitterTableController::kNeedLogoutFlag;
constexpr const char* kRegisterFlag = SearchTwitterTableController::kNeedRegisterFlag;

class TwitterSearchTest : public lumo_testing::SocialSearchTest {
 protected:
  // Each test starts with Bo logged in to the fake service and the loopback Twitter server
  // answering three calls. The profile has id 42, and the followers list has 601 and 602, where
  // 601 is linked to the account Cy and 602 is linked to no account.
  void SetUp() override {
    SocialSearchTest::SetUp();
    twitter_.pointSettingsHere();
    sns::TWmodule::registerProvider();
    twitter_.server.route("/1.1/users/show.json",
                          jsonReply(R"({"id":42,"name":"Me","profile_image_url":"http://pic/me","screen_name":"me"})"));
    twitter_.server.route("/1.1/followers/list.json",
                          jsonReply(R"({"users":[{"id":601,"name":"Cy tw","screen_name":"cyt"},
                                                 {"id":602,"name":"ann","screen_name":"ann"}],"next_cursor":0})"));
    twitter_.server.route("/1.1/statuses/update.json", jsonReply(R"({"id":1,"text":"ok"})"));
    world().addAccount("Bo", "bo@grulk.com", "secret");
    auto& cy = world().addAccount("Cy", "cy@grulk.com", "secret");
    // Because of this link, searching for "601|602" returns Cy as a member, and follower 602
    // ("ann") is left as someone to invite.
    world().linkSocialAccount("twitter", "601", cy.uid);
    logIn("Bo", "secret");
    setFlag(kLogoutFlag, "NO");
    setFlag(kRegisterFlag, "YES");
  }
  std::shared_ptr<SearchTwitterTableController> openScreen() {
    // The screen gets root_ as the Friend tab's root, so the panels it creates end up in
    // root_->twitter and root_->google, where the tests can compare them.
    auto screen = SearchTwitterTableController::create(service(), root_);
    open(screen);
    return screen;
  }
  // Filters the loopback Twitter server's recorded requests by path;
  // requestsTo("/oauth/request_token").size() is used as a counter before and after a login
  // starts.
  std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path) {
    std::vector<testing_support::RecordedRequest> out;
    for (auto& r : twitter_.server.requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  // Lists shown, and the provider gone half a second after the followers came.
  std::shared_ptr<SearchTwitterTableController> openLoggedIn() {
    // Stores the login that the credential checks later read back as "sns"/"authDataLUMO", so the
    // screen starts from a logged-in account.
    LoopbackTwitter::storeLogin("LUMO");
    auto screen = openScreen();
    EXPECT_TRUE(waitFor([&] { return !screen->isWorking(); }));
    // Waiting on the busy flag alone is not enough: the provider stays up for a short while after
    // the last step and is then released.
    EXPECT_TRUE(waitFor([&] { return screen->SNSmgr() == nullptr; }));
    return screen;
  }

  LoopbackTwitter twitter_;
};

TEST_F(TwitterSearchTest, ProfileThenFollowersRegistrationSearchAndATweetInvitation) {
  LoopbackTwitter::storeLogin("LUMO");
  auto screen = openScreen();
  // A weak pointer lets the test watch the provider being released without keeping it alive
  // itself.
  std::weak_ptr<sns::SNSManager> manager = screen->SNSmgr();
  // No section is shown until the followers have been searched, so the layout starts out empty.
  EXPECT_EQ(layout(*screen), "");
  // The tab's root holds the composer, to hide it when the main window closes.
  EXPECT_EQ(root_->twitter, std::static_pointer_cast<lumo::FriendTabPanel>(screen->twitterMsgView()));
  // The profile half a second after the login check, the followers half a second after it.
  ASSERT_TRUE(waitFor([&] { return !requestsTo("/1.1/users/show.json").empty(); }));
  // When the profile has been asked for, the followers request has not been sent yet; it waits for
  // its own half-second delay.
  EXPECT_TRUE(requestsTo("/1.1/followers/list.json").empty());
  ASSERT_TRUE(waitFor([&] { return screen->mytwitter() != nullptr; }));
  // The clock moves 0.45 s and then a further 0.06 s, so 0.51 s in total. Only after the second
  // step does a connection start, which puts the followers delay between 0.45 and 0.51 seconds.
  clocks_.advance(0.45);
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(foundation::URLConnection::activeCount(), 0u);
  clocks_.advance(0.06);
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(foundation::URLConnection::activeCount(), 1u);  // the followers' request
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  ASSERT_TRUE(screen->mytwitter());
  EXPECT_EQ(screen->mytwitter()->uniqueId(), std::optional<std::string>("42"));
  // The account is registered with the profile's id ("42") and not with a follower id. After that
  // the register flag is switched to NO, so the next open skips this step.
  auto registered = sent("friend_register_account");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].field("requestfrom"), "twitter");
  EXPECT_EQ(registered[0].field("account"), "42");
  EXPECT_EQ(flag(kRegisterFlag), "NO");
  ASSERT_EQ(sent("friend_search").size(), 1u);
  // The follower ids are joined with '|' into one keyword, so a single search covers all
  // followers.
  EXPECT_EQ(sent("friend_search")[0].field("keyword"), "601|602");
  EXPECT_EQ(sent("friend_search")[0].field("requestfrom"), "twitter");
  // A linked follower's name is shown as the account name with the Twitter name in brackets, and
  // an unlinked one as the Twitter name with "@screen_name" as its comment.
  EXPECT_EQ(names(*screen->searchedUsers()), std::vector<std::string>{"Cy (Cy tw)"});
  EXPECT_EQ(names(*screen->allUsers()), std::vector<std::string>{"ann"});
  EXPECT_EQ(screen->allUsers()->userAtIndex(0)->comment(), std::optional<std::string>("@ann"));
  // T, M, I, O: the tweet row, the members, the invitable followers and the Logout row, in that
  // order.
  EXPECT_EQ(layout(*screen), "TMIO");
  ASSERT_TRUE(waitFor([&] { return manager.expired(); }));
  screen->tableView()->reloadData();
  screen->tableView()->layoutIfNeeded();
  lumo_test::savePortraitPicture(*nav_->view(), "social_twitter_lists.png");

  // INVITE opens the composer with the invitation; Send posts it as a status update.
  auto row = rowAt(*screen, 2, 0);
  // With the layout "TMIO", section 2 is the invitable list, and row 0 is ann.
  ASSERT_TRUE(row);
  row->goInvite(*row->inviteButton());
  auto composer = screen->twitterMsgView();
  ASSERT_TRUE(composer && composer->isShowing());
  EXPECT_EQ(composer->titleLabel()->text(), "Invitation");
  const std::string tweet = composer->msg()->text();
  // The invitation names the follower by screen name, the player by account name, and ends with
  // the LumoMakerSiteURL set in SocialSearchTest::SetUp.
  EXPECT_EQ(tweet, "Hi, @ann! Let's enjoy Orvane games. I am 'Bo'. Plz be my friend on #OrvaneLumo https://maker.test/");
  // While the composer shows, a member row opens no profile.
  screen->tableView_didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath{1, 0});
  // Selecting a member row normally pushes a profile; here the composer is showing, so the screen
  // stays on top.
  EXPECT_EQ(nav_->topViewController(), screen);
  composer->onSend(*composer->sendButton());
  EXPECT_FALSE(composer->isShowing());
  // Send hides the composer right away, and the screen stays busy until the status update has been
  // posted.
  EXPECT_TRUE(screen->isWorking());
  // Send sets up a new provider, so the weak pointer is pointed at it before waiting for it to be
  // released.
  manager = screen->SNSmgr();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  auto updates = requestsTo("/1.1/statuses/update.json");
  ASSERT_EQ(updates.size(), 1u);
  // The posted form's status field carries the composer text exactly as it was shown.
  EXPECT_EQ(testing_support::formOf(updates[0].body)["status"], tweet);
  // The follower keeps relationship 5, so the row keeps its sent mark when it is filled again.
  EXPECT_EQ(screen->allUsers()->userAtIndex(0)->relationship(), kRelationshipFriends);
  // rowAt reloads the table, so the mark comes from the user's stored relationship and not from
  // the cell that was there before.
  auto again = rowAt(*screen, 2, 0);
  EXPECT_TRUE(again->sentLabel() && !again->sentLabel()->isHidden());
  ASSERT_TRUE(waitFor([&] { return manager.expired(); }));
  EXPECT_EQ(screen->SNSmgr(), nullptr);

  // TWEET: a tweet to all, which marks no row.
  screen->goTweetToAll(*composer->sendButton());
  // Tweet to all uses the same composer under a different title, and sending it marks no invitable
  // row.
  EXPECT_TRUE(composer->isShowing());
  EXPECT_EQ(composer->titleLabel()->text(), "Tweet on your twitter page");
  screen->onReleasedCancelButton();
  EXPECT_FALSE(composer->isShowing());
}

// After a send, the provider stays up for half a second. A second send in that window stops at
// once, posts nothing, and the provider still goes away.
TEST_F(TwitterSearchTest, ASendWhileTheLastStepsProviderIsStillUpPostsNothingAndStops) {
  auto screen = openLoggedIn();
  auto composer = screen->twitterMsgView();
  screen->goTweetToAll(*composer->sendButton());
  composer->onSend(*composer->sendButton());
  // The first tweet goes out normally; this waits for its single update and for the busy state to
  // end.
  ASSERT_TRUE(waitFor([&] { return requestsTo("/1.1/statuses/update.json").size() == 1 && !screen->isWorking(); }));
  ASSERT_TRUE(screen->IsSNSInited());  // taken down half a second after the tweet
  std::weak_ptr<sns::SNSManager> manager = screen->SNSmgr();
  screen->goTweetToAll(*composer->sendButton());
  composer->onSend(*composer->sendButton());
  EXPECT_FALSE(screen->isWorking());  // stopped at once
  ASSERT_TRUE(waitFor([&] { return manager.expired(); }));
  advance(1.0);
  // One second later, the second send still has not posted anything.
  EXPECT_EQ(requestsTo("/1.1/statuses/update.json").size(), 1u);
  EXPECT_EQ(screen->SNSmgr(), nullptr);
}

TEST_F(TwitterSearchTest, LogoutEmptiesTheListsAndTakesTheProviderDownConnectedOrNot) {
  auto screen = openLoggedIn();
  // The second press comes while the logout is still running and is ignored.
  screen->onTwitterLogoutButtonReleased();
  screen->onTwitterLogoutButtonReleased();  // ignored while busy
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  // After logout only the Login section is left, both lists are empty and the stored credentials
  // are cleared.
  EXPECT_EQ(layout(*screen), "L");
  EXPECT_EQ(screen->allUsers()->count(), 0u);
  EXPECT_EQ(screen->searchedUsers()->count(), 0u);
  EXPECT_EQ(device::CredentialStore::get("sns", "authDataLUMO").value_or(""), "");
  ASSERT_TRUE(waitFor([&] { return screen->SNSmgr() == nullptr; }));
  // Login while the last step's provider is still up starts half a second later.
  screen->goTwitterLogout();
  // Logging out with no account still sets up a provider, which is what makes the following login
  // wait.
  ASSERT_TRUE(screen->IsSNSInited());
  auto started = requestsTo("/oauth/request_token").size();
  screen->onTwitterLoginButtonReleased();
  EXPECT_TRUE(screen->isWorking());
  // After 0.45 s the login has not yet asked for a request token; it only does so once the old
  // provider's half second has passed.
  clocks_.advance(0.45);
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(requestsTo("/oauth/request_token").size(), started);
  ASSERT_TRUE(waitFor([&] { return requestsTo("/oauth/request_token").size() > started; }));
  ASSERT_TRUE(waitFor([&] { return screen->SNSmgr() && screen->SNSmgr()->isSNSPopup(); }));
  // Cancelling the login controller is how the user would close the login popup, and the provider
  // is then released.
  std::static_pointer_cast<sns::TWmodule>(screen->SNSmgr()->TWmoduleViewController())->controller()->cancel();
  ASSERT_TRUE(waitFor([&] { return screen->SNSmgr() == nullptr; }));
  // A logout with no account logged in takes the provider down too.
  screen->goTwitterLogout();
  EXPECT_TRUE(screen->IsSNSInited());
  ASSERT_TRUE(waitFor([&] { return screen->SNSmgr() == nullptr; }));
}

// When the logout flag is set, opening the screen logs the stored account out and clears the flag.
// The login screen then appears between 0.9 and 1.1 seconds later.
TEST_F(TwitterSearchTest, LogoutFlagLogsTheStoredAccountOutAndTheLoginScreenOpensASecondLater) {
  LoopbackTwitter::storeLogin("LUMO");
  setFlag(kLogoutFlag, "YES");
  auto screen = openScreen();
  EXPECT_EQ(flag(kLogoutFlag), "NO");
  EXPECT_EQ(device::CredentialStore::get("sns", "authDataLUMO").value_or(""), "");
  advance(0.9);
  auto module = [&] {
    return screen->SNSmgr() ? std::static_pointer_cast<sns::TWmodule>(screen->SNSmgr()->TWmoduleViewController())
                            : nullptr;
  };
  EXPECT_FALSE(module() && module()->controller());
  advance(0.2);
  ASSERT_TRUE(module() && module()->controller());
  // Only the logout flag is cleared here; the register flag keeps the YES set in SetUp.
  EXPECT_EQ(flag(kRegisterFlag), "YES");
  // Cancelling the login: busy ends, the Login button shows, the provider goes after the screen.
  auto login = module()->controller();
  ASSERT_TRUE(waitFor([&] { return screen->SNSmgr()->isSNSPopup(); }));
  login->cancel();
  // The test drops its own reference so that the controller does not outlive the cancelled login.
  login.reset();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_EQ(layout(*screen), "L");
  ASSERT_TRUE(waitFor([&] { return screen->SNSmgr() == nullptr; }));
  // A cancelled login never reached the followers, so no friend search was sent.
  EXPECT_TRUE(sent("friend_search").empty());
}

// With no provider factory, the logout cannot run. The screen shows Login and is not busy, and
// both the account and the flag stay until a screen that has a provider opens.
TEST_F(TwitterSearchTest, LogoutFlagStaysUntilTheStoredAccountCanBeLoggedOut) {
  LoopbackTwitter::storeLogin("LUMO");
  setFlag(kLogoutFlag, "YES");
  // No provider can be set up: the account stays, and so does the flag that asks for its logout.
  sns::SNSManager::setProviderFactory(SNS_PROVIDER_TWITTER, nullptr);
  auto first = openScreen();
  EXPECT_FALSE(first->isWorking());
  EXPECT_EQ(layout(*first), "L");
  EXPECT_EQ(flag(kLogoutFlag), "YES");
  EXPECT_NE(device::CredentialStore::get("sns", "authDataLUMO").value_or(""), "");
  // The first screen is popped and released before the second one opens, so two screens never hold
  // the flags at the same time.
  nav_->popViewControllerAnimated(false);
  first.reset();

  sns::TWmodule::registerProvider();
  auto second = openScreen();
  EXPECT_EQ(flag(kLogoutFlag), "NO");
  EXPECT_EQ(device::CredentialStore::get("sns", "authDataLUMO").value_or(""), "");
}

// With an empty followers list, the account is still registered but no search is sent. The Members
// section is left out, and section 1 becomes the invitable list, which shows its empty message.
TEST_F(TwitterSearchTest, NoFollowersStillRegistersButSearchesNothing) {
  twitter_.server.route("/1.1/followers/list.json", jsonReply(R"({"users":[],"next_cursor":0})"));
  auto screen = openLoggedIn();
  EXPECT_EQ(sent("friend_register_account").size(), 1u);
  EXPECT_TRUE(sent("friend_search").empty());
  EXPECT_EQ(layout(*screen), "TIO");
  auto empty = screen->tableView_cellForRowAtIndexPath(*screen->tableView(), ui::IndexPath{1, 0});
  EXPECT_TRUE(ui::testkit::findViewWithText("There is no one to invite.", empty.get()));
  auto tweetRow = screen->tableView_cellForRowAtIndexPath(*screen->tableView(), ui::IndexPath{0, 0});
  EXPECT_TRUE(ui::testkit::findViewWithText("TWEET", tweetRow.get()));
}

}  // namespace
