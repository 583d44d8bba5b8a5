// The Facebook friends search against the fake service and the loopback Facebook servers.
#include <gtest/gtest.h>

#include "platform/device/credential_store.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/text.h"
#include "platform/ui/testing.h"
#include "wrapper/utilities/widgets.h"
#include "social_search_kit.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/social/SearchFacebookTableController.h"
#include "wrapper/lumo/social/SearchGoogleTableController.h"
#include "wrapper/lumo/social/SearchTwitterTableController.h"
#include "wrapper/lumo/social/SocialSearchScreens.h"
#include "wrapper/sns/FBmodule.h"
#include "wrapper/sns/FacebookDialog.h"

using namespace lumo;
using testing_support::LoopbackFacebook;

namespace {

constexpr const char* kLogoutFlag = SearchFacebookTableController::kNeedLogoutFlag;
constexpr const char* kRegisterFlag = SearchFacebookTableController::kNeedRegisterFlag;

class FacebookSearchTest : public lumo_testing::SocialSearchTest {
 protected:
  void SetUp() override {
    SocialSearchTest::SetUp();
    facebook_.pointSettingsHere();
    sns::FBmodule::registerProvider();
    auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
    auto& cy = world().addAccount("Cy", "cy@grulk.com", "secret");
    auto& di = world().addAccount("di", "di@grulk.com", "secret");
    boUid_ = bo.uid;
    world().linkSocialAccount("facebook", "501", cy.uid);
    world().linkSocialAccount("facebook", "502", di.uid);
    world().linkSocialAccount("facebook", "404", "9999");  // a link to nobody
    logIn("Bo", "secret");
    setFlag(kLogoutFlag, "NO");
    setFlag(kRegisterFlag, "YES");
  }
  template <class T>
  std::shared_ptr<T> shownDialog() {
    for (const auto& v : ui::Window::shared().frontLayer()->subviews())
      if (auto d = std::dynamic_pointer_cast<T>(v); d && d->isShown()) return d;  // not one fading away
    return nullptr;
  }
  // Waits for the dialog's page, then lets it follow `url`.
  void follow(const std::shared_ptr<sns::FacebookDialog>& dialog, const std::string& url) {
    waitFor([&] { return !dialog->webView()->isLoading(); });
    dialog->webView()->followLink(url);
  }
  std::shared_ptr<SearchFacebookTableController> openScreen() {
    auto screen = SearchFacebookTableController::create(service(), root_);
    open(screen);
    return screen;
  }
  bool isSessionStored() { return device::CredentialStore::get("FacebookSession", "FBSessionKey.LUMO").has_value(); }

  LoopbackFacebook facebook_;
  std::string boUid_;
};

// The player's own row is not first in the list: it is found by the session's id.
const char* kFriends = R"([{"uid":501,"name":"cy on fb","pic_square":"http://p/501"},
                           {"uid":77,"name":"Me"},
                           {"uid":503,"name":"ann"},
                           {"uid":502,"name":"Di FB"}])";

TEST_F(FacebookSearchTest, StoredSessionListsMembersAndInvitableFriendsThenInvitesAndLogsOut) {
  LoopbackFacebook::storeSession(77, "LUMO");
  facebook_.answerQueries(77, kFriends);
  auto screen = openScreen();
  EXPECT_TRUE(screen->isWorking());
  EXPECT_EQ(layout(*screen), "");  // busy: no sections
  std::weak_ptr<sns::SNSManager> manager = screen->SNSmgr();
  ASSERT_FALSE(manager.expired());
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));

  auto registered = sent("friend_register_account");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].field("requestfrom"), "facebook");
  EXPECT_EQ(registered[0].field("account"), "77");
  EXPECT_EQ(flag(kRegisterFlag), "NO");
  auto searches = sent("friend_search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].field("requestfrom"), "facebook");
  EXPECT_EQ(searches[0].field("keyword"), "501|503|502");

  // Members sorted by name without regard to case, each named with the Facebook name after it.
  EXPECT_EQ(names(*screen->searchedUsers()), (std::vector<std::string>{"Cy (cy on fb)", "di (Di FB)"}));
  EXPECT_EQ(names(*screen->allUsers()), std::vector<std::string>{"ann"});
  EXPECT_EQ(screen->allUsers()->keywords(), std::vector<std::string>{"503"});
  EXPECT_EQ(layout(*screen), "MIO");
  screen->tableView()->reloadData();
  screen->tableView()->layoutIfNeeded();
  lumo_test::savePortraitPicture(*nav_->view(), "social_facebook_lists.png");
  EXPECT_TRUE(screen->fbLoggedin());
  EXPECT_EQ(screen->SNSmgr(), nullptr);
  EXPECT_TRUE(manager.expired());

  // REQUEST on a member row goes out with the screen's source tag.
  auto member = rowAt(*screen, 0, 0);
  ASSERT_TRUE(member && member->requestButton());
  member->goRequest(*member->requestButton());
  ASSERT_TRUE(waitFor([&] { return !sent("friend_request").empty(); }));
  EXPECT_EQ(sent("friend_request")[0].field("requestfrom"), "facebook");
  ASSERT_TRUE(waitFor([&] { return screen->searchedUsers()->userAtIndex(0)->relationship() == kRelationshipRequest; }));

  // INVITE posts to that friend's wall; the row keeps its button.
  auto row = rowAt(*screen, 1, 0);
  ASSERT_TRUE(row);
  row->goInvite(*row->inviteButton());
  EXPECT_TRUE(screen->isWorking());
  manager = screen->SNSmgr();
  std::shared_ptr<sns::FacebookFeedDialog> dialog;
  ASSERT_TRUE(waitFor([&] { return (dialog = shownDialog<sns::FacebookFeedDialog>()) != nullptr; }));
  EXPECT_EQ(dialog->targetId, "503");
  ASSERT_TRUE(waitFor([&] { return facebook_.pages.requestCount() >= 1; }));
  auto post = testing_support::formOf(facebook_.pages.requests().back().body);
  EXPECT_EQ(post["target_id"], "503");
  EXPECT_NE(post["attachment"].find("I`m hangin` out at Orvane Lumo."), std::string::npos) << post["attachment"];
  EXPECT_NE(post["attachment"].find("https://maker.test/logo.png"), std::string::npos);
  follow(dialog, "fbconnect:success?post_id=1_2");
  dialog.reset();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_EQ(screen->SNSmgr(), nullptr);
  EXPECT_TRUE(waitFor([&] { return manager.expired(); }));  // once the dialog has faded away
  EXPECT_EQ(layout(*screen), "MIO");
  EXPECT_FALSE(rowAt(*screen, 1, 0)->inviteButton()->isHidden());

  // Logout: both lists empty, the stored session gone, the Login button alone.
  screen->goFacebookLogout();
  EXPECT_EQ(screen->searchedUsers()->count(), 0u);
  EXPECT_EQ(screen->allUsers()->count(), 0u);
  EXPECT_FALSE(screen->fbLoggedin());
  EXPECT_EQ(layout(*screen), "L");
  EXPECT_EQ(screen->SNSmgr(), nullptr);
  EXPECT_FALSE(isSessionStored());
  EXPECT_EQ(flag(kLogoutFlag), "NO");
}

TEST_F(FacebookSearchTest, LogoutWithoutAProviderStillEmptiesBothListsAndShowsLogin) {
  LoopbackFacebook::storeSession(77, "LUMO");
  facebook_.answerQueries(77, kFriends);
  auto screen = openScreen();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking() && screen->allUsers()->count() > 0; }));
  ASSERT_GT(screen->searchedUsers()->count(), 0u);
  ASSERT_NE(layout(*screen), "L");

  sns::SNSManager::setProviderFactory(SNS_PROVIDER_FACEBOOK, nullptr);
  screen->goFacebookLogout();
  EXPECT_EQ(screen->searchedUsers()->count(), 0u);
  EXPECT_EQ(screen->allUsers()->count(), 0u);
  EXPECT_FALSE(screen->fbLoggedin());
  EXPECT_FALSE(screen->isWorking());
  EXPECT_EQ(layout(*screen), "L");
  // The stored session could not be reached: the next screen logs it out before anything else.
  EXPECT_TRUE(isSessionStored());
  EXPECT_EQ(flag(kLogoutFlag), "YES");
  nav_->popViewControllerAnimated(false);
  screen.reset();
  sns::FBmodule::registerProvider();
  auto next = openScreen();
  ASSERT_TRUE(waitFor([&] { return !isSessionStored(); }));
  EXPECT_EQ(flag(kLogoutFlag), "NO");
}

TEST_F(FacebookSearchTest, LogoutFlagLogsTheStoredSessionOutThenTheLoginDialogOpensAndCancelEndsClean) {
  LoopbackFacebook::storeSession(77, "LUMO");
  facebook_.answerQueries(77, kFriends);
  setFlag(kLogoutFlag, "YES");
  setFlag(kRegisterFlag, "NO");
  auto screen = openScreen();
  // Logged out at once; the flag is cleared once that is done; the login dialog is up.
  EXPECT_FALSE(isSessionStored());
  EXPECT_EQ(flag(kLogoutFlag), "NO");
  EXPECT_EQ(flag(kRegisterFlag), "YES");  // an interactive login is followed by a registration
  auto dialog = shownDialog<sns::FacebookLoginDialog>();
  ASSERT_TRUE(dialog);
  std::weak_ptr<sns::SNSManager> manager = screen->SNSmgr();
  ui::Button* close = dialog->closeButton().get();
  dialog.reset();
  close->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(screen->isWorking());
  EXPECT_EQ(layout(*screen), "L");
  EXPECT_EQ(screen->SNSmgr(), nullptr);  // taken down when the dialog had gone
  EXPECT_TRUE(waitFor([&] { return manager.expired(); }));
  EXPECT_TRUE(sent("friend_search").empty());
}

TEST_F(FacebookSearchTest, LogoutFlagWithoutAStoredSessionChecksTheLoginHalfASecondLater) {
  setFlag(kLogoutFlag, "YES");
  auto screen = openScreen();
  EXPECT_EQ(flag(kLogoutFlag), "NO");
  EXPECT_EQ(screen->SNSmgr(), nullptr);
  EXPECT_FALSE(shownDialog<sns::FacebookLoginDialog>());
  clocks_.advance(0.45);
  foundation::RunLoop::main().runOnce();
  EXPECT_FALSE(shownDialog<sns::FacebookLoginDialog>());
  clocks_.advance(0.06);
  foundation::RunLoop::main().runOnce();
  EXPECT_TRUE(shownDialog<sns::FacebookLoginDialog>());
}

TEST_F(FacebookSearchTest, LogoutFlagStaysUntilTheStoredSessionCanBeLoggedOut) {
  LoopbackFacebook::storeSession(77, "LUMO");
  facebook_.answerQueries(77, kFriends);
  setFlag(kLogoutFlag, "YES");
  // No provider can be set up: the session stays, and so does the flag that asks for its logout.
  sns::SNSManager::setProviderFactory(SNS_PROVIDER_FACEBOOK, nullptr);
  auto first = openScreen();
  EXPECT_FALSE(first->isWorking());
  EXPECT_EQ(layout(*first), "L");
  EXPECT_EQ(flag(kLogoutFlag), "YES");
  EXPECT_TRUE(isSessionStored());
  nav_->popViewControllerAnimated(false);
  first.reset();

  sns::FBmodule::registerProvider();
  auto second = openScreen();
  EXPECT_FALSE(isSessionStored());
  EXPECT_EQ(flag(kLogoutFlag), "NO");
  EXPECT_TRUE(shownDialog<sns::FacebookLoginDialog>());
}

TEST_F(FacebookSearchTest, AFailureLeftPendingByAScreenThatWentDoesNotTakeTheNextLoginDown) {
  facebook_.answerQueries(4321, kFriends);
  auto first = openScreen();
  ASSERT_TRUE(shownDialog<sns::FacebookLoginDialog>());
  ASSERT_TRUE(first->SNSmgr() && first->SNSmgr()->isSNSPopup());
  // A failure while the login dialog is up waits for the dialog to go; the screen goes first, so
  // the dialog's going reaches no screen.
  SearchFacebookTableController::facebookEventFallback(POST_SNS_FACEBOOK_FAIL, 0, "");
  nav_->popViewControllerAnimated(false);
  first.reset();
  ASSERT_FALSE(SearchFacebookTableController::activeScreen());
  if (auto left = shownDialog<sns::FacebookLoginDialog>()) {
    ui::Button* close = left->closeButton().get();
    left.reset();
    close->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  ASSERT_FALSE(shownDialog<sns::FacebookLoginDialog>());

  // The next screen's login dialog goes when the login is done: its step goes on to the list.
  auto second = openScreen();
  auto dialog = shownDialog<sns::FacebookLoginDialog>();
  ASSERT_TRUE(dialog);
  facebook_.rest.reply(testing_support::jsonReply(R"({"uid":"4321","session_key":"sk-1","secret":"ss-1","expires":0})"));
  follow(dialog, "fbconnect:success?auth_token=tok");
  dialog.reset();
  ASSERT_TRUE(waitFor([&] { return !second->isWorking(); }));
  EXPECT_EQ(sent("friend_search").size(), 1u);
  EXPECT_EQ(layout(*second), "MIO");
  EXPECT_EQ(second->SNSmgr(), nullptr);
}

TEST_F(FacebookSearchTest, ListsHoldingOnlyThePlayerOrNothing) {
  const struct {
    const char* rows;
    bool registered;  // sent with the own id
  } cases[] = {
      {R"([{"uid":77,"name":"Me"}])", true},
      {"[]", true},  // the own id comes from the session, not from the list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const size_t registeredBefore = sent("friend_register_account").size(), searchedBefore = sent("friend_search").size();
    setFlag(kRegisterFlag, "YES");
    LoopbackFacebook::storeSession(77, "LUMO");
    facebook_.answerQueries(77, c.rows);
    auto screen = openScreen();
    ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
    EXPECT_EQ(sent("friend_register_account").size() - registeredBefore, c.registered ? 1u : 0u);
    EXPECT_EQ(sent("friend_search").size(), searchedBefore);  // no keyword, no search
    EXPECT_FALSE(screen->keyword());
    EXPECT_EQ(layout(*screen), "IO");
    auto table = screen->tableView();
    EXPECT_EQ(screen->tableView_numberOfRowsInSection(*table, 0), 1);
    auto empty = screen->tableView_cellForRowAtIndexPath(*table, ui::IndexPath{0, 0});
    EXPECT_TRUE(ui::testkit::findViewWithText("There is no one to invite.", empty.get()));
    EXPECT_EQ(screen->SNSmgr(), nullptr);
    nav_->popViewControllerAnimated(false);
  }
}

TEST_F(FacebookSearchTest, AFailedStepDoesNotTakeALaterWallPostDown) {
  LoopbackFacebook::storeSession(77, "LUMO");
  facebook_.answerQueries(77, kFriends);
  auto screen = openScreen();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  ASSERT_EQ(screen->allUsers()->count(), 1u);

  // An invitation whose session check fails: the step ends, nothing stays set up.
  facebook_.rest.handle("/restserver.php", [](const testing_support::RecordedRequest&) {
    return testing_support::jsonReply(R"({"error_code":102,"error_msg":"Session key invalid"})");
  });
  auto row = rowAt(*screen, 1, 0);
  row->goInvite(*row->inviteButton());
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_EQ(screen->SNSmgr(), nullptr);

  // The next post goes out and ends its step: the earlier failure does not end it when its
  // dialog disappears before the post is reported.
  facebook_.answerQueries(77, kFriends);
  // The game's texts for the post, through the main module's event slot, when it gives them.
  static _SnsProperty gameTexts{};
  static int asked = 0;
  foundation::copyIntoField(gameTexts.fbName, "The game's own post");
  mainModule()->setLumoEvent_callback_param(
      0x1004, [](void*, int32_t, void*) { ++asked; }, &gameTexts);
  row = rowAt(*screen, 1, 0);
  row->goInvite(*row->inviteButton());
  std::shared_ptr<sns::FacebookFeedDialog> dialog;
  ASSERT_TRUE(waitFor([&] { return (dialog = shownDialog<sns::FacebookFeedDialog>()) != nullptr; }));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(waitFor([&] { return facebook_.pages.requestCount() >= 1; }));
  EXPECT_NE(testing_support::formOf(facebook_.pages.requests().back().body)["attachment"].find("The game's own post"),
            std::string::npos);
  follow(dialog, "fbconnect:success?post_id=1_2");
  dialog.reset();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  EXPECT_EQ(screen->SNSmgr(), nullptr);
}

TEST_F(FacebookSearchTest, InviteAndLogoutWithAnExpiredSessionFinishAtOnce) {
  LoopbackFacebook::storeSession(77, "LUMO");
  facebook_.answerQueries(77, kFriends);
  auto screen = openScreen();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  // The stored session goes away behind the screen's back: no login event will come.
  device::CredentialStore::remove("FacebookSession", "FBSessionKey.LUMO");
  auto row = rowAt(*screen, 1, 0);
  row->goInvite(*row->inviteButton());
  EXPECT_FALSE(screen->isWorking());
  EXPECT_EQ(screen->SNSmgr(), nullptr);
  EXPECT_EQ(layout(*screen), "L");

  screen->goFacebookLogout();
  EXPECT_FALSE(screen->isWorking());
  EXPECT_EQ(screen->SNSmgr(), nullptr);
  EXPECT_EQ(layout(*screen), "L");
}

TEST_F(FacebookSearchTest, InteractiveLoginRegistersTheSessionsOwnIdAndLoginOpensTheDialogAgainAfterALogout) {
  facebook_.answerQueries(4321, kFriends);
  setFlag(kRegisterFlag, "NO");
  auto screen = openScreen();
  auto dialog = shownDialog<sns::FacebookLoginDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(flag(kRegisterFlag), "YES");
  // The login page's redirect: the session exchange, then the name, then the list.
  facebook_.rest.reply(testing_support::jsonReply(R"({"uid":"4321","session_key":"sk-1","secret":"ss-1","expires":0})"));
  follow(dialog, "fbconnect:success?auth_token=tok");
  dialog.reset();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  auto registered = sent("friend_register_account");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].field("account"), "4321");
  // Every friend row, the player's own (77) among them, since the session's id is 4321.
  EXPECT_EQ(sent("friend_search").back().field("keyword"), "501|77|503|502");
  EXPECT_EQ(screen->SNSmgr(), nullptr);

  // After a logout the Login button opens the login dialog again, to be followed by a registration.
  screen->goFacebookLogout();
  EXPECT_EQ(layout(*screen), "L");
  setFlag(kRegisterFlag, "NO");
  screen->goFacebookLogin();
  EXPECT_TRUE(shownDialog<sns::FacebookLoginDialog>());
  EXPECT_EQ(flag(kRegisterFlag), "YES");
  EXPECT_TRUE(screen->isWorking());
}

TEST_F(FacebookSearchTest, TheFindFriendsMenuMakesTheThreeScreensThroughTheFactory) {
  FriendScreenFactory::shared() = FriendScreenFactory{};
  registerSocialSearchScreens();
  auto& factory = FriendScreenFactory::shared();
  ASSERT_TRUE(factory.searchFacebook && factory.searchTwitter && factory.searchGoogle);
  EXPECT_TRUE(std::dynamic_pointer_cast<SearchFacebookTableController>(factory.searchFacebook(service(), root_)));
  EXPECT_TRUE(std::dynamic_pointer_cast<SearchTwitterTableController>(factory.searchTwitter(service(), root_)));
  EXPECT_TRUE(std::dynamic_pointer_cast<SearchGoogleTableController>(factory.searchGoogle(service(), root_)));
  FriendScreenFactory::shared() = FriendScreenFactory{};
}

TEST(SocialMembers, NamedAfterTheServiceUserAndTheContactWhenTheListHasOne) {
  auto serviceUser = LumoUser::userWithUniqueId(std::string("1002"));
  serviceUser->setUsername(std::string("Cy"));
  serviceUser->setComment(std::string("hello"));
  serviceUser->setPubAvatarUrl(std::string("http://127.0.0.1/a_s.png"));
  serviceUser->setRelationship(kRelationshipRequested);
  auto contact = LumoUser::userWithUniqueId(std::string("0"));
  contact->setUsername(std::string("cy on fb"));
  auto named = SocialSearchTableController::memberUser(*serviceUser, contact);
  EXPECT_EQ(named->username(), std::optional<std::string>("Cy (cy on fb)"));
  EXPECT_EQ(named->uniqueId(), std::optional<std::string>("1002"));
  EXPECT_EQ(named->comment(), std::optional<std::string>("hello"));
  EXPECT_EQ(named->pubAvatarUrl(), serviceUser->pubAvatarUrl());
  EXPECT_EQ(named->relationship(), kRelationshipRequested);
  // A key of the reply that is not in the list: the service name alone.
  EXPECT_EQ(SocialSearchTableController::memberUser(*serviceUser, nullptr)->username(), std::optional<std::string>("Cy"));
}

}  // namespace
