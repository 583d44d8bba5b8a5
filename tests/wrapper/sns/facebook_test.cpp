// The Facebook provider through the module's plain functions, against loopback servers: one for
// the REST calls (replies queued in call order) and one for the dialogs' pages.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/device/credential_store.h"
#include "platform/engine/renderer.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/social/facebook_request.h"
#include "platform/social/facebook_session.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/loopback_server.h"
#include "sns_event_log.h"
#include "support/temp_dir.h"
#include "wrapper/sns/FBmodule.h"
#include "wrapper/sns/FacebookDialog.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/sns/SNSImage.h"
#include "wrapper/sns/SNSManager.h"

using namespace sns;

namespace {

using foundation::RunLoop;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;

using namespace sns_test_support;

using testing_support::formOf;

// The wall clock is manual and starts at 1.7e9, while the monotonic clock stays real. gEvents
// collects what the record callback receives.
class FacebookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gEvents is shared by every test, so it is emptied before anything can report.
    gEvents.clear();
    clocks_ = foundation::Clocks::useManual(1.7e9);
    foundation::Clocks::setMonotonic(nullptr);  // the network runs in real time
    foundation::Settings::overrideForTests({});
    facebook_.pointSettingsHere();
    ui::Window::shared().reset();
    FBmodule::registerProvider();
    manager_ = SNSManager::create();
  }
  // Ends the manager's session and the game's manager-less session, clears the window, waits for
  // connections to end, and then restores the settings and clocks.
  void TearDown() override {
    if (manager_) OV_snsUninitializeWithManager(0, manager_.get());
    manager_ = nullptr;
    OV_snsUninitialize(0);
    ui::Window::shared().reset();
    RunLoop::main().runUntil([] { return foundation::URLConnection::activeCount() == 0; }, 10);
    foundation::Settings::reload();
    foundation::Clocks::reset();
  }

  // Session 0 gets the key "appkey" and the secret "appsecret". The login test checks that only
  // the key reaches the login page's URL.
  int32_t initialise() { return OV_snsInitializeWithManager(0, record, "appkey", "appsecret", manager_.get()); }
  // Returns once at least count events exist. Tests that must rule out further events run the loop
  // a little longer afterwards.
  bool waitForEvents(size_t count) {
    return RunLoop::main().runUntil([&] { return gEvents.size() >= count; }, 10);
  }
  // A login stored for the module name before the provider is made, resumed silently.
  void loggedIn(int64_t uid) {
    // "LUMO" is the name the login is stored under, and it is the suffix of the credential store
    // keys checked later.
    testing_support::LoopbackFacebook::storeSession(uid, "LUMO");
    // The silent resume queries the user's name, so that reply must be queued before initialising.
    rest_.reply(testing_support::LoopbackFacebook::nameReply(uid));
    ASSERT_EQ(initialise(), 0);
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_SUCCESS_LOGIN});
    ASSERT_EQ(OV_snsIsConnectedWithManager(0, manager_.get()), 1);
    gEvents.clear();
  }
  // static_pointer_cast does not check the type; it relies on the manager's controller being the
  // FBmodule registered in SetUp.
  std::shared_ptr<FBmodule> module() { return std::static_pointer_cast<FBmodule>(manager_->FBmoduleViewController()); }
  // Parses the form body of the most recent REST request.
  social::FacebookParams lastCall() { return formOf(rest_.requests().back().body); }
  template <class T>
  std::shared_ptr<T> shownDialog() {
    for (const auto& v : ui::Window::shared().frontLayer()->subviews())
      if (auto d = std::dynamic_pointer_cast<T>(v); d && d->isShown()) return d;  // not one fading away
    return nullptr;
  }
  // Waits until the dialog's page has been asked for, then lets it follow `url`.
  void follow(const std::shared_ptr<FacebookDialog>& dialog, const std::string& url) {
    // Waits at most 10 seconds; the link is followed even if the page is still loading by then.
    RunLoop::main().runUntil([&] { return !dialog->webView()->isLoading(); }, 10);
    dialog->webView()->followLink(url);
  }

  testing_support::TempDataDir data_;
  testing_support::LoopbackFacebook facebook_;
  // rest_ and pages_ refer into facebook_, which must therefore be declared, and so constructed,
  // before them.
  LoopbackServer& rest_ = facebook_.rest;
  LoopbackServer& pages_ = facebook_.pages;
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<SNSManager> manager_;
};

TEST_F(FacebookTest, LoginThroughTheDialogsRedirectStoresTheSessionAndIsResumedByTheNextProvider) {
  ASSERT_EQ(initialise(), 0);
  RunLoop::main().runFor(0.05);
  EXPECT_TRUE(gEvents.empty());  // nothing stored: no silent login
  EXPECT_EQ(OV_snsLoginWithManager(0, manager_.get()), 0);
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR});  // from inside the call
  EXPECT_TRUE(manager_->isSNSPopup());
  auto dialog = shownDialog<FacebookLoginDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->titleLabel()->text(), "Connect to Facebook");
  EXPECT_NE(SNSImage::imageNamed("fb_icon.png"), nullptr);  // the module's own pictures
  EXPECT_NE(SNSImage::imageNamed("fb_close.png"), nullptr);
  const std::string page = dialog->webView()->requestedURLs().at(0);
  EXPECT_NE(page.find("/connect/login.php?"), std::string::npos) << page;
  EXPECT_NE(page.find("api_key=appkey"), std::string::npos);
  // Only the application key may appear in the page URL, never the secret.
  EXPECT_EQ(page.find("appsecret"), std::string::npos);

  RunLoop::main().runUntil([&] { return !dialog->webView()->isLoading(); }, 10);
  EXPECT_EQ(dialog->titleLabel()->text(), "Log in");  // the page's title
  // REST replies are consumed in call order: first the session exchange, then the name query that
  // completes the login.
  rest_.reply(json(R"({"uid":"4321","session_key":"sk-1","secret":"ss-1","expires":0})"));
  rest_.reply(json(R"([{"uid":4321,"name":"Me"}])"));
  // %2B in the redirect is decoded, so the exchange sends "tok+1".
  follow(dialog, "fbconnect:success?auth_token=tok%2B1");
  ASSERT_TRUE(waitForEvents(3));
  // The dialog disappears before the login success is reported.
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR,
                                           POST_SNS_FACEBOOK_SUCCESS_LOGIN}));
  EXPECT_FALSE(manager_->isSNSPopup());
  EXPECT_EQ(shownDialog<FacebookLoginDialog>(), nullptr);
  EXPECT_EQ(OV_snsIsConnectedWithManager(0, manager_.get()), 1);

  // The authorisation is exchanged with the application's signature; the name query goes with the
  // session's key and the session's signature.
  auto calls = rest_.requests();
  ASSERT_EQ(calls.size(), 2u);
  social::FacebookParams exchange = formOf(calls[0].body), name = formOf(calls[1].body);
  EXPECT_EQ(exchange["method"], "facebook.auth.getSession");
  EXPECT_EQ(exchange["auth_token"], "tok+1");
  EXPECT_EQ(exchange.count("session_key"), 0u);
  std::string sig = exchange["sig"];
  exchange.erase("sig");
  // The signature is recomputed over every other parameter with the application secret and then
  // compared.
  EXPECT_EQ(sig, social::FacebookRequest::signature(exchange, "appsecret"));
  EXPECT_EQ(name["method"], "facebook.fql.query");
  EXPECT_EQ(name["query"], "select uid,name from user where uid == 4321");
  EXPECT_EQ(name["session_key"], "sk-1");
  sig = name["sig"];
  name.erase("sig");
  // Once a session exists, signing uses the session secret "ss-1" instead of the application's.
  EXPECT_EQ(sig, social::FacebookRequest::signature(name, "ss-1"));

  // The session's key and secret are kept in the credential store, never in clear in the defaults.
  EXPECT_EQ(device::CredentialStore::get("FacebookSession", "FBSessionKey.LUMO"), "sk-1");
  EXPECT_EQ(device::CredentialStore::get("FacebookSession", "FBSessionSecret.LUMO"), "ss-1");
  // The defaults file holds the user id, 4321, but neither the key nor the secret.
  std::string defaults = foundation::files::read(foundation::UserDefaults::filePath()).value_or("");
  EXPECT_NE(defaults.find("4321"), std::string::npos);
  EXPECT_EQ(defaults.find("sk-1"), std::string::npos);
  EXPECT_EQ(defaults.find("ss-1"), std::string::npos);

  // The game's session ("GAME") has no stored login of its own.
  ASSERT_EQ(OV_snsInitialize(0, record, "appkey", "appsecret"), 0);
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(OV_snsIsConnected(0), 0);
  OV_snsUninitialize(0);

  // A new provider for the same name logs in silently.
  gEvents.clear();
  // Only the name query is queued, because a stored session needs no exchange.
  rest_.reply(json(R"([{"uid":4321,"name":"Me"}])"));
  // A new manager stands for the next provider made under the same name.
  manager_ = SNSManager::create();
  ASSERT_EQ(initialise(), 0);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_SUCCESS_LOGIN});
  EXPECT_EQ(OV_snsLoginWithManager(0, manager_.get()), 0);  // connected: nothing shown
  EXPECT_EQ(shownDialog<FacebookLoginDialog>(), nullptr);

  // Logout removes the stored login.
  OV_snsLogoutWithManager(0, manager_.get());
  EXPECT_EQ(OV_snsIsConnectedWithManager(0, manager_.get()), 0);
  EXPECT_EQ(device::CredentialStore::get("FacebookSession", "FBSessionKey.LUMO"), std::nullopt);
  EXPECT_TRUE(foundation::UserDefaults::standard().objectForKey("FBSessionUserId.LUMO").isNull());
}

TEST_F(FacebookTest, ClosingTheLoginDialogReportsTheCancelTwiceThenTheDisappearance) {
  ASSERT_EQ(initialise(), 0);
  ASSERT_EQ(OV_snsLoginWithManager(0, manager_.get()), 0);
  auto dialog = shownDialog<FacebookLoginDialog>();
  ASSERT_NE(dialog, nullptr);
  // Keeping the web view lets its evaluated scripts be read after the dialog has gone.
  std::shared_ptr<ui::WebView> web = dialog->webView();
  // Only the window holds the dialog, as in the program: the button it owns closes it.
  ui::Button* close = dialog->closeButton().get();
  dialog = nullptr;
  // Before it closes, the dialog blurs the page's email field; that is the only script it runs.
  close->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_CANCEL,
                                           POST_SNS_FACEBOOK_CANCEL, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR}));
  EXPECT_FALSE(manager_->isSNSPopup());
  EXPECT_EQ(shownDialog<FacebookLoginDialog>(), nullptr);
  EXPECT_EQ(web->evaluatedScripts(), std::vector<std::string>{"email.blur();"});
}

// A server error in the exchange reports FAIL with code 100 and the server's message, then CANCEL
// and the disappearance. The session stays unconnected.
TEST_F(FacebookTest, AFailedSessionExchangeIsReportedOnceWithTheServersCode) {
  ASSERT_EQ(initialise(), 0);
  ASSERT_EQ(OV_snsLoginWithManager(0, manager_.get()), 0);
  rest_.reply(json(R"({"error_code":100,"error_msg":"Invalid parameter"})"));
  follow(shownDialog<FacebookLoginDialog>(), "fbconnect:success?auth_token=t");
  ASSERT_TRUE(waitForEvents(4));
  // The short extra run makes sure no fifth event follows.
  RunLoop::main().runFor(0.05);
  ASSERT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_FAIL,
                                           POST_SNS_FACEBOOK_CANCEL, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR}));
  EXPECT_EQ(gEvents[1].error, 100);
  EXPECT_EQ(gEvents[1].message, "Invalid parameter");
  EXPECT_EQ(OV_snsIsConnectedWithManager(0, manager_.get()), 0);
}

TEST_F(FacebookTest, FriendsProfileAndAppUsersArriveAsListsInReplyOrder) {
  loggedIn(77);
  EXPECT_EQ(OV_snsRequestFriendListWithManager(0, 0, manager_.get()), 0);
  // A null name, picture or sex reaches the caller as an empty string. The string uid "8" is read
  // as the number 8.
  rest_.reply(json(R"([{"uid":77,"name":"Me","pic_square":"http://p/77","sex":"female"},
                       {"uid":"8","name":null,"pic_square":null,"sex":null}])"));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_SUCCESS_FRIENDS});
  // The friend query includes the user alongside the friends.
  EXPECT_EQ(lastCall()["query"],
            "select uid,name,pic_square,sex from user where ((uid == 77) or (uid in (select uid2 from friend where uid1 == 77)))");
  ASSERT_EQ(OV_snsGetNumOfFriendsWithManager(0, manager_.get()), 2);
  SnsFriendInfo info;
  OV_snsGetFriendWithManager(0, 0, &info, manager_.get());
  EXPECT_EQ(info.fuid, 77);
  EXPECT_STREQ(info.name, "Me");
  EXPECT_STREQ(info.imageSource, "http://p/77");
  EXPECT_STREQ(info.sex, "female");
  OV_snsGetFriendWithManager(0, 1, &info, manager_.get());
  EXPECT_EQ(info.fuid, 8);
  EXPECT_STREQ(info.name, "");
  EXPECT_STREQ(info.imageSource, "");
  EXPECT_STREQ(info.sex, "");
  EXPECT_STREQ(info.screenName, "");
  // Once the reply has been handled, the module's pending tag is back to none.
  EXPECT_EQ(module()->fqlTag(), FBmodule::kTagNone);

  gEvents.clear();
  EXPECT_EQ(OV_snsRequestUserInfoWithManager(0, manager_.get()), 0);
  rest_.reply(json(R"([{"uid":77,"name":"Me","pic_square":"http://p/77","sex":"female"}])"));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_SUCCESS_USERINFO});
  EXPECT_EQ(lastCall()["query"], "select uid,name,pic_square,sex from user where uid == 77");
  // The user info request replaces the list with the single user.
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(0, manager_.get()), 1);

  // Application users: the ids of the reply become the list of the friend query; an id that is
  // not a number never reaches the query.
  gEvents.clear();
  // Mode 1 first asks for the application's users and then builds the friend query from their ids.
  EXPECT_EQ(OV_snsRequestFriendListWithManager(0, 1, manager_.get()), 0);
  // The third id is not a number and is dropped, leaving 5, 6 and 9. String ids such as "6" are
  // kept.
  rest_.reply(json(R"([{"uid":5},{"uid":"6"},{"uid":"7) or (1=1"},{"uid":9}])"));
  rest_.reply(json(R"([{"uid":77,"name":"Me"},{"uid":5,"name":"Five"}])"));
  ASSERT_TRUE(waitForEvents(1));
  auto calls = rest_.requests();
  EXPECT_EQ(formOf(calls[calls.size() - 2].body)["method"], "facebook.friends.getAppUsers");
  EXPECT_EQ(lastCall()["query"], "select uid,name,pic_square,sex from user where (uid == 77) or (uid in (5, 6, 9))");
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_SUCCESS_FRIENDS});
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(0, manager_.get()), 2);

  gEvents.clear();
  EXPECT_EQ(OV_snsRequestFriendListWithManager(0, 1, manager_.get()), 0);
  // With no application users, the friend query is still sent, with the empty list "in ()".
  rest_.reply(json("[]"));
  rest_.reply(json(R"([{"uid":77,"name":"Me"}])"));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(lastCall()["query"], "select uid,name,pic_square,sex from user where (uid == 77) or (uid in ())");
}

// Each kind of failure gives exactly one FAIL event with a non-empty message: the server's
// error_code, the HTTP status 500, a body that is not JSON, and a body cut off mid-way.
TEST_F(FacebookTest, CallFailuresAreReportedOnceWithTheirCodes) {
  loggedIn(77);
  struct Case {
    ScriptedReply reply;
    int32_t error;
  };
  ScriptedReply dropped;
  // The 1000 leading spaces make the break at 300 bytes fall inside the body, not in the headers.
  dropped.body = std::string(1000, ' ') + "[]";
  dropped.closeAfter = 300;  // the reply breaks off in its body
  std::vector<Case> cases = {
      {json(R"({"error_code":102,"error_msg":"Session key invalid"})"), 102},
      {ScriptedReply::text("oops", 500), 500},
      {json("not json"), foundation::URLError::BadServerResponse},
      {dropped, foundation::URLError::NetworkConnectionLost},
  };
  for (const Case& c : cases) {
    gEvents.clear();
    rest_.reply(c.reply);
    ASSERT_EQ(OV_snsRequestFriendListWithManager(0, 0, manager_.get()), 0);
    ASSERT_TRUE(waitForEvents(1));
    RunLoop::main().runFor(0.05);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].code, POST_SNS_FACEBOOK_FAIL);
    EXPECT_EQ(gEvents[0].error, c.error);
    EXPECT_FALSE(gEvents[0].message.empty());
  }
}

// Without a login, the list and info requests return -1. SNSLikeFanPage returns 0, but it too
// sends nothing and reports no event.
TEST_F(FacebookTest, NotConnectedCallsAreRefusedWithoutARequest) {
  ASSERT_EQ(initialise(), 0);
  EXPECT_EQ(OV_snsRequestFriendListWithManager(0, 0, manager_.get()), -1);
  EXPECT_EQ(OV_snsRequestFriendListWithManager(0, 1, manager_.get()), -1);
  EXPECT_EQ(OV_snsRequestUserInfoWithManager(0, manager_.get()), -1);
  EXPECT_EQ(manager_->SNSLikeFanPage(0, "t", "i"), 0);
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(rest_.requestCount(), 0u);
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(FacebookTest, TheFeedDialogPostsTheStoredTextsToTheTargetsWall) {
  loggedIn(77);
  // SNS_SET_TEXTS turns fbName into the attachment the manager keeps as snsMessage. The test reads
  // that attachment back instead of spelling it out.
  _SnsProperty texts{};
  std::strcpy(texts.fbName, "Grulk Band");
  OV_snsSetPropertyWithManager(0, SNS_SET_TEXTS, texts, manager_.get());
  const std::string attachment = manager_->FBPropertyValue().snsMessage;

  // The 12-digit friend id goes out unchanged as the decimal text "123456789012".
  EXPECT_EQ(OV_snsPublishFeedToFriendWithManager(0, 123456789012LL, manager_.get()), 0);
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR});
  EXPECT_EQ(OV_snsPublishFeedWithManager(0, manager_.get()), -1);  // a dialog is up
  auto dialog = shownDialog<FacebookFeedDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->targetId, "123456789012");
  // The dialog posts its form to the pages server, not the REST server.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return pages_.requestCount() >= 1; }, 10));
  social::FacebookParams form = formOf(pages_.requests()[0].body);
  EXPECT_EQ(pages_.requests()[0].method, "POST");
  EXPECT_EQ(form["target_id"], "123456789012");
  EXPECT_EQ(form["attachment"], attachment);
  EXPECT_EQ(form["session_key"], "sessionkey");

  // A success redirect with a post id closes the dialog before the feed success is reported.
  follow(dialog, "fbconnect:success?post_id=1_2");
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR,
                                           POST_SNS_FACEBOOK_SUCCESS_FEED}));
  EXPECT_FALSE(manager_->isSNSPopup());

  // The own wall is target "0"; closing the page cancels.
  gEvents.clear();
  EXPECT_EQ(OV_snsPublishFeedWithManager(0, manager_.get()), 0);
  dialog = shownDialog<FacebookFeedDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->targetId, "0");
  RunLoop::main().runUntil([&] { return !dialog->webView()->isLoading(); }, 10);
  // Only the window holds the dialog, as in the program: its own web view closes it.
  ui::WebView* web = dialog->webView().get();
  dialog = nullptr;
  // A cancel link from the page reports CANCEL and then the disappearance, once each.
  web->followLink("fbconnect:cancel");
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_CANCEL,
                                           POST_SNS_FACEBOOK_DIALOG_DISAPPEAR}));
}

TEST_F(FacebookTest, LikeShowsTheLikePageForAUserWhoIsNotAFanAndReportsTheLike) {
  // Region KR selects the fan page with id 111, which appears in the fan check query.
  testing_support::ScopedEnv region("GRULKBAND_REGION", "KR");
  loggedIn(77);
  // An empty fan check means the user is not a fan, so the like dialog opens.
  rest_.reply(json("[]"));
  EXPECT_EQ(manager_->SNSLikeFanPage(0, "Grulk <Band>", "http://img/p.png"), 0);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(lastCall()["query"], "SELECT page_id FROM page_fan WHERE uid = 77 and page_id = 111");
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR});
  auto dialog = shownDialog<FBLikeDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->kLikeFanURL(), "https://127.0.0.1/kr");
  RunLoop::main().runUntil([&] { return !dialog->webView()->isLoading(); }, 5);
  // The title's angle brackets reach the page title exactly as written.
  EXPECT_EQ(dialog->webView()->pageTitle(), "Grulk <Band>");

  // A like while the dialog is up keeps the new texts but starts nothing.
  size_t calls = rest_.requestCount();
  EXPECT_EQ(manager_->SNSLikeFanPage(0, "Other", "http://img/q.png"), 0);
  EXPECT_EQ(FBmodule::likeTitle(), "Other");
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(rest_.requestCount(), calls);

  // The other events from the page add no event and leave the dialog up.
  for (const char* ignored : {"event:edge.remove", "event:xfbml.render"}) dialog->webView()->followLink(ignored);
  EXPECT_EQ(gEvents.size(), 1u);
  EXPECT_TRUE(dialog->isShown());
  // Only edge.create counts as the like.
  dialog->webView()->followLink("event:edge.create");
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR,
                                           POST_SNS_FACEBOOK_SUCCESS_LIKE}));
  EXPECT_FALSE(manager_->isSNSPopup());
}

TEST_F(FacebookTest, ClosingTheLikePageCancels) {
  loggedIn(77);
  rest_.reply(json("[]"));
  EXPECT_EQ(manager_->SNSLikeFanPage(0, "Title", "http://img/p.png"), 0);
  ASSERT_TRUE(waitForEvents(1));
  auto dialog = shownDialog<FBLikeDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->closeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_CANCEL,
                                           POST_SNS_FACEBOOK_DIALOG_DISAPPEAR}));
}

// The authorize page is routed to a small HTML reply. Following success closes the dialog without
// a feed or login event, and the session stays connected.
TEST_F(FacebookTest, ThePermissionDialogAsksForStatusUpdatesAndEndsWithoutAFeedEvent) {
  loggedIn(77);
  pages_.route("/connect/authorize.php", ScriptedReply::text("<html><title>Allow</title></html>", 200, "text/html"));
  module()->askPermission();
  auto dialog = shownDialog<FacebookPermissionDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->webView()->requestedURLs().at(0).find("/connect/authorize.php?"), std::string::npos);
  EXPECT_NE(dialog->webView()->requestedURLs().at(0).find("ext_perm=status_update"), std::string::npos);
  follow(dialog, "fbconnect:success");
  EXPECT_EQ(codes(), (std::vector<int32_t>{POST_SNS_FACEBOOK_DIALOG_APPEAR, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR}));
  EXPECT_TRUE(OV_snsIsConnectedWithManager(0, manager_.get()));
}

// A fan check reply carrying a page id gives SUCCESS_AREADY_LIKE and shows no dialog.
TEST_F(FacebookTest, LikeForAUserWhoAlreadyLikesThePageShowsNoDialog) {
  loggedIn(77);
  rest_.reply(json(R"([{"page_id":333}])"));
  EXPECT_EQ(manager_->SNSLikeFanPage(0, "Title", "http://img/p.png"), 0);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(codes(), std::vector<int32_t>{POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE});
  EXPECT_EQ(shownDialog<FBLikeDialog>(), nullptr);
}

// KR and JP have their own pages. Any other country, an empty one or none falls back to the
// "other" page, id 333.
TEST_F(FacebookTest, FanPageFollowsTheRegion) {
  struct Case {
    std::optional<std::string> country;
    std::string url;
    int64_t id;
  } cases[] = {{"KR", "https://127.0.0.1/kr", 111},
               {"JP", "https://127.0.0.1/jp", 222},
               {"US", "https://127.0.0.1/other", 333},
               {"", "https://127.0.0.1/other", 333},
               {std::nullopt, "https://127.0.0.1/other", 333}};
  for (const Case& c : cases) {
    FBmodule::FanPage page = FBmodule::fanPageForCountry(c.country);
    EXPECT_EQ(page.url, c.url);
    EXPECT_EQ(page.pageId, c.id);
  }
}

// Where a player finds each dialog: upright on the screen as the frame shows it, whole inside it
// with its title bar and close button, and the close button, tapped where it is drawn, cancels it.
// The phone's friend search asks for portrait; the game's lobby and the tablet's popover stay in
// landscape, either way up.
TEST_F(FacebookTest, EveryDialogStandsUprightOverWhatLiesUnderItAndOnlyItsCloseButtonEndsIt) {
  using O = ui::InterfaceOrientation;
  // Each case sets the screen size, the device orientation, and the orientation recorded through
  // SNS_SET_ORIENTATION.
  const struct Case {
    const char* name;
    ui::Size screen;
    int32_t record;
    O device;
  } cases[] = {
      {"phone, portrait record", ui::Size(320, 480), SNS_ORIENTATION_PORTRAIT, O::LandscapeRight},
      {"phone, landscape record", ui::Size(320, 480), SNS_ORIENTATION_LANDSCAPE, O::LandscapeRight},
      {"tablet, landscape record", ui::Size(768, 1024), SNS_ORIENTATION_LANDSCAPE, O::LandscapeRight},
      {"tablet, other landscape record", ui::Size(768, 1024), SNS_ORIENTATION_LANDSCAPE_OTHER, O::LandscapeLeft},
  };
  ui::Window& window = ui::Window::shared();
  // Under the dialogs: a presented screen over the screen's left half, a popover that a touch
  // beside it would close, the window's own views (a button as big as the screen) and the game (a
  // touch the toolkit does not take).
  int presentedTaps = 0, popoverAsked = 0, beneathTaps = 0;
  // And a field with the keyboard's focus, in a corner no tap below reaches.
  std::shared_ptr<ui::TextField> field;
  // Builds what a dialog must shield: a focused field, a button over the left half of the
  // presentation layer, a popover with an outside-touch handler, and a screen-sized button in the
  // root view.
  auto putThingsBeneath = [&] {
    field = ui::TextField::create(ui::Rect(0, 0, 1, 1));
    window.presentationLayer()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Each button counts its taps in the counter it captured by reference; the counters live in
    // the test's scope and outlive every case.
    auto button = [](const ui::Rect& frame, int& taps) {
      auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
      b->setFrame(frame);
      b->setAction([&taps] { ++taps; });
      return b;
    };
    const ui::Rect presentation = window.presentationLayer()->bounds();
    window.presentationLayer()->addSubview(
        button(ui::Rect(0, 0, presentation.size.width / 2, presentation.size.height), presentedTaps));
    auto popover = ui::View::create(ui::Rect(0, 0, 1, 1));
    window.presentationLayer()->addSubview(popover);
    window.setOutsideTouchHandler(popover.get(), [&] {
      ++popoverAsked;
      return false;  // it stays, and the touch goes on
    });
    window.rootView()->addSubview(button(window.rootView()->bounds(), beneathTaps));
  };
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  // The pixels of a view's area (inset by a point) over a game of one colour.
  auto pixelsOf = [&](const ui::View& view, engine::Color4B game) {
    renderer->clear(game);
    window.draw(*renderer);
    std::vector<engine::Color4B> pixels;
    const ui::Size s = view.bounds().size;
    for (float y = 1; y < s.height - 1; y += 1)
      for (float x = 1; x < s.width - 1; x += 1) {
        // framePointOf gives frame points with y growing downward, so y is flipped against the
        // 320-point frame height before the renderer is read.
        const ui::Point p = ui::testkit::framePointOf(view, ui::Point(x, y));
        pixels.push_back(renderer->pixelAtPoint(ui::Point(p.x, 320 - p.y)));  // origin bottom left
      }
    return pixels;
  };
  // Checks one dialog: its corners lie inside the screen, its title is upright, its bar is opaque,
  // touches and keys beside it reach nothing, and two taps on its close button end it with a
  // single disappearance.
  auto expectUprightAndClosable = [&](const std::shared_ptr<FacebookDialog>& dialog) {
    ASSERT_NE(dialog, nullptr);
    const ui::Rect screen = window.screenRectInFrame();
    const ui::Size size = dialog->bounds().size;
    // Starting at the frame's far edges (480 by 320) lets the min and max shrink to the dialog's
    // extent.
    float minX = 480, minY = 320, maxX = 0, maxY = 0;  // where the dialog shows on the game's frame
    for (ui::Point corner : {ui::Point(0, 0), ui::Point(size.width, 0), ui::Point(0, size.height),
                             ui::Point(size.width, size.height)}) {
      const ui::Point p = ui::testkit::framePointOf(*dialog, corner);
      // Half a point of slack allows for rounding in the transforms.
      EXPECT_GE(p.x, screen.minX() - 0.5f) << corner.x << "," << corner.y;
      EXPECT_LE(p.x, screen.maxX() + 0.5f) << corner.x << "," << corner.y;
      EXPECT_GE(p.y, screen.minY() - 0.5f) << corner.x << "," << corner.y;
      EXPECT_LE(p.y, screen.maxY() + 0.5f) << corner.x << "," << corner.y;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const ui::Rect onFrame(minX, minY, maxX - minX, maxY - minY);
    // The title reads from left to right along the top, its lines from top to bottom.
    const ui::Label& title = *dialog->titleLabel();
    const ui::Point left = ui::testkit::framePointOf(title, ui::Point(0, 0));
    const ui::Point right = ui::testkit::framePointOf(title, ui::Point(title.bounds().size.width, 0));
    const ui::Point below = ui::testkit::framePointOf(title, ui::Point(0, title.bounds().size.height));
    EXPECT_GT(right.x, left.x);
    EXPECT_NEAR(right.y, left.y, 0.01);
    EXPECT_GT(below.y, left.y);
    EXPECT_NEAR(below.x, left.x, 0.01);
    // The close button sits at the title bar's right end.
    const ui::Point close = ui::testkit::frameCenterOf(*dialog->closeButton());
    EXPECT_GT(close.x, left.x);
    // The +1 lets the button's centre lie up to one point below the title's bottom edge.
    EXPECT_LT(close.y, below.y + 1);

    // The title bar hides what lies under it: over a white game and a black one it looks the
    // same, and the white title shows on it.
    const ui::View& bar = *dialog->titleBar();
    const auto overWhite = pixelsOf(bar, {255, 255, 255, 255}), overBlack = pixelsOf(bar, {0, 0, 0, 255});
    ASSERT_EQ(overWhite.size(), overBlack.size());
    size_t showingThrough = 0;
    // Any pixel that changes with the game's colour means the bar lets the game show through.
    for (size_t i = 0; i < overWhite.size(); ++i) showingThrough += overWhite[i] != overBlack[i];
    EXPECT_EQ(showingThrough, 0u) << "of " << overWhite.size();
    const auto titlePixels = pixelsOf(title, {0, 0, 0, 255});
    // Some pixel brighter than 180 in every channel shows that the white title text was drawn over
    // black.
    EXPECT_TRUE(std::any_of(titlePixels.begin(), titlePixels.end(),
                            [](engine::Color4B c) { return c.r > 180 && c.g > 180 && c.b > 180; }));

    // Beside it a finger reaches nothing: the toolkit takes the touch, and neither the views under
    // the dialog nor the popover hear of it.
    presentedTaps = popoverAsked = beneathTaps = 0;
    const float midX = onFrame.midX(), midY = onFrame.midY();
    // One probe on each side, halfway between the dialog and the frame's edge; a dialog from x 40
    // to 440, for example, gives probes at x 20 and x 460.
    for (ui::Point p : {ui::Point(onFrame.minX() / 2, midY), ui::Point((onFrame.maxX() + 480) / 2, midY),
                        ui::Point(midX, onFrame.minY() / 2), ui::Point(midX, (onFrame.maxY() + 320) / 2)}) {
      // A probe within a point of the dialog means the dialog fills that side, so no tap is tried
      // there.
      if (p.x > onFrame.minX() - 1 && p.x < onFrame.maxX() + 1 && p.y > onFrame.minY() - 1 && p.y < onFrame.maxY() + 1)
        continue;  // no room on that side
      // true means the toolkit took the touch.
      EXPECT_TRUE(ui::testkit::tapAt(p)) << p.x << "," << p.y;
    }
    EXPECT_EQ(presentedTaps + popoverAsked + beneathTaps, 0);
    EXPECT_TRUE(dialog->isShown());

    // Keys and typed text reach nothing under it either: the field keeps its text and its focus.
    EXPECT_TRUE(window.handleText("typed"));
    // Every key must be taken by the window while the dialog is shown.
    for (int key : {SDLK_BACKSPACE, SDLK_RETURN, SDLK_TAB, SDLK_ESCAPE}) EXPECT_TRUE(window.handleKey(key, true, false));
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(dialog->isShown());

    // A double tap on the close button: the first closes the dialog, the second lands on it as it
    // fades away.
    gEvents.clear();
    EXPECT_TRUE(ui::testkit::tapAt(close));
    EXPECT_TRUE(ui::testkit::tapAt(close));
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents.front().code, POST_SNS_FACEBOOK_CANCEL);
    EXPECT_EQ(gEvents.back().code, POST_SNS_FACEBOOK_DIALOG_DISAPPEAR);
    // Only one disappearance is reported, although the button was tapped twice.
    EXPECT_EQ(std::count_if(gEvents.begin(), gEvents.end(),
                            [](const auto& e) { return e.code == POST_SNS_FACEBOOK_DIALOG_DISAPPEAR; }),
              1);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(manager_->isSNSPopup());
    EXPECT_EQ(presentedTaps + popoverAsked + beneathTaps, 0);
    // Once it has gone, what lay under it answers as it did before.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !dialog->superview(); }, 2));
    // The same point, now uncovered, reaches the popover's handler once and the screen-sized
    // button once.
    EXPECT_TRUE(ui::testkit::tapAt(close));
    EXPECT_EQ(popoverAsked, 1);
    EXPECT_EQ(beneathTaps, 1);
    EXPECT_TRUE(window.handleText("x"));
    // Typed text reaches the field again, which kept its focus throughout.
    EXPECT_EQ(field->text(), "x");
    field->setText("");
  };
  // Each case starts from a reset window and a new manager, so no orientation or view state
  // carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's manager is ended before the window it drew into is reset.
    if (manager_) OV_snsUninitializeWithManager(0, manager_.get());
    window.reset();
    window.setScreenSize(c.screen);
    window.setDeviceOrientation(c.device);
    putThingsBeneath();
    manager_ = SNSManager::create();
    gEvents.clear();
    loggedIn(77);
    _SnsProperty orientation{};
    orientation.orientation = c.record;
    // The record's orientation is set after login and before the first dialog opens.
    OV_snsSetPropertyWithManager(0, SNS_SET_ORIENTATION, orientation, manager_.get());

    ASSERT_EQ(OV_snsPublishFeedWithManager(0, manager_.get()), 0);
    expectUprightAndClosable(shownDialog<FacebookFeedDialog>());

    rest_.reply(json("[]"));  // not a fan yet: the like page
    ASSERT_EQ(manager_->SNSLikeFanPage(0, "Title", "http://img/p.png"), 0);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return shownDialog<FBLikeDialog>() != nullptr; }, 10));
    expectUprightAndClosable(shownDialog<FBLikeDialog>());

    // Logging out first makes the login call show its dialog instead of doing nothing.
    OV_snsLogoutWithManager(0, manager_.get());
    ASSERT_EQ(OV_snsLoginWithManager(0, manager_.get()), 0);
    expectUprightAndClosable(shownDialog<FacebookLoginDialog>());
  }
}

// Record 2 and record 3 follow the device for 3 and 4, while device 5 gives 3 under record 2 and
// device 6 gives 4 under record 3. Record 0 and record 7 give 1, and record 1 gives 2.
TEST(FacebookOrientation, StatusBarFollowsTheRecordAndTheDevice) {
  // record, device, status bar
  const int table[][3] = {{0, 3, 1}, {1, 1, 2}, {2, 4, 4}, {2, 3, 3}, {2, 5, 3}, {3, 3, 3},
                          {3, 4, 4}, {3, 6, 4}, {7, 3, 1}};
  for (const auto& row : table)
    EXPECT_EQ(FBmodule::statusBarOrientationFor(row[0], row[1]), row[2]) << row[0] << " " << row[1];
}

TEST(FacebookLikePage, SizeFollowsTheApplicationFrameAndTheRecord) {
  // In both pairs, the width is 42 less and the height 150 less than the frame's sides, with the
  // sides taken the other way round for record 2.
  EXPECT_EQ(FBLikeDialog::likeSize(ui::Rect(0, 20, 320, 460), 0).width, 278);
  EXPECT_EQ(FBLikeDialog::likeSize(ui::Rect(0, 20, 320, 460), 0).height, 310);
  EXPECT_EQ(FBLikeDialog::likeSize(ui::Rect(20, 0, 300, 480), 2).width, 438);
  EXPECT_EQ(FBLikeDialog::likeSize(ui::Rect(20, 0, 300, 480), 2).height, 150);
  // The URL's apostrophe becomes &#39;, so it cannot close the single-quoted src attribute.
  std::string page = FBLikeDialog::likePage("T", "http://i/'x", 278, 310, "http://fan", "https://sdk/all.js");
  EXPECT_NE(page.find("<img src='http://i/&#39;x' width=278 height=310 border='0'>"), std::string::npos);
  EXPECT_NE(page.find("<fb:like href='http://fan' send='false' show_faces='true' width=278 font='arial'></fb:like>"),
            std::string::npos);
  // The page subscribes to the three events that reach the like dialog as event: links.
  EXPECT_NE(page.find("'edge.create', 'edge.remove', 'xfbml.render'"), std::string::npos);
}

// Record 1 with an upside-down device gives no rotation and an identity transform. Record 2 with
// landscape left gives rotation and bounds 20 points smaller than the application frame, width and
// height swapped.
TEST(FacebookDialogOrientation, RotationFollowsTheRecord) {
  ui::Window::shared().reset();
  auto manager = SNSManager::create();
  _SnsProperty record{};
  // A dialog with no session, reading its orientation record from the manager.
  auto dialog = FacebookDialog::initWithSession_SNSManager(nullptr, manager.get());
  ui::Window& window = ui::Window::shared();

  record.orientation = 1;
  manager->SNSSetProperty_setType_param(0, SNS_SET_ORIENTATION, record);
  window.setDeviceOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
  EXPECT_FALSE(dialog->shouldRotateToOrientation());
  EXPECT_TRUE(ui::isIdentity(dialog->transformForOrientation()));

  record.orientation = 2;
  manager->SNSSetProperty_setType_param(0, SNS_SET_ORIENTATION, record);
  window.setDeviceOrientation(ui::InterfaceOrientation::LandscapeLeft);
  window.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
  EXPECT_TRUE(dialog->shouldRotateToOrientation());
  ui::AffineTransform t = dialog->transformForOrientation();
  EXPECT_NEAR(t.b, -1, 1e-5);  // a quarter turn the other way
  dialog->sizeToFitOrientation(true);
  ui::Rect app = window.applicationFrame();
  EXPECT_FLOAT_EQ(dialog->bounds().size.width, app.size.height - 20);
  EXPECT_FLOAT_EQ(dialog->bounds().size.height, app.size.width - 20);
  ui::Window::shared().reset();
}

}  // namespace
