// The module sample screens: the start-up, title and menu road, the like, the result screen's feed
// and tweet, the settings screen's connect buttons and the invitation screen's friend lists, with
// the real modules and fake social networks behind the module's own factory.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/FakeSnsNetwork.h"
#include "game/modules/ModuleCallbacks.h"
#include "game/modules/ModuleStartup.h"
#include "game/samples/SampleScreens.h"
#include "game/samples/SamplesAppDelegate.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "platform/host/host.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/overlay.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/cpcv/FlurryCPCV.h"
#include "wrapper/sns/FBmodule.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/sns/TWmodule.h"

namespace game::samples {
namespace {

using foundation::RunLoop;

// Runs the sample screens against the real module code, with fake Facebook and Twitter providers
// injected through SNSManager's factories. gSnsCalls records each call the fakes receive, and the
// log capture records the module's output.
class SampleScreensTest : public ::testing::Test {
 protected:
  SampleScreensTest() {
    // The statistics and back-office URLs point at a local address so that requests fail. The key
    // and secret values come back in the fakes' start calls.
    foundation::Settings::overrideForTests({{"StatisticsURL", "http://127.0.0.1:9"},
                                            {"BackOfficeURL", "http://127.0.0.1:9"},
                                            {"FacebookAppKey", "fbkey"},
                                            {"FacebookAppSecret", "fbsecret"},
                                            {"TwitterConsumerKey", "twkey"},
                                            {"TwitterConsumerSecret", "twsecret"},
                                            {"LikePictureURL", "https://127.0.0.1/like.png"}});
    // Portrait device and status bar orientations match the zero orientation that the start-up
    // test expects the module to keep.
    ui::Window::shared().reset();
    ui::Window::shared().setDeviceOrientation(ui::InterfaceOrientation::Portrait);
    ui::Window::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    // Manual clocks let RunLoop::runFor move time forward, so the three-second title delay passes
    // at once. Clocks::reset undoes this in the destructor.
    clocks_ = foundation::Clocks::useManual();
    resetModules();
    // The manager owns each fake through the returned shared pointer. The fixture keeps only a
    // weak pointer, which it locks to drive logins and events.
    sns::SNSManager::setProviderFactory(SNS_PROVIDER_FACEBOOK, [this](sns::SNSManager& m) {
      auto p = std::make_shared<FakeNetwork>(&m, "facebook", true);
      facebook_ = p;
      return p;
    });
    sns::SNSManager::setProviderFactory(SNS_PROVIDER_TWITTER, [this](sns::SNSManager& m) {
      auto p = std::make_shared<FakeNetwork>(&m, "twitter", true);
      twitter_ = p;
      return p;
    });
  }
  ~SampleScreensTest() override {
    // Lets outstanding URL connections finish, with a limit of 20, before the screens and modules
    // are taken down beneath them.
    RunLoop::main().runUntil([] { return foundation::URLConnection::activeCount() == 0; }, 20);
    if (controller_) controller_->view()->removeFromSuperview();
    SampleView::keptScreens().clear();  // the start-up screen takes the networks down
    resetModules();
    // Puts the real providers back in place of the fake factories for the tests that follow.
    sns::FBmodule::registerProvider();
    sns::TWmodule::registerProvider();
    ui::Window::shared().reset();
    foundation::Clocks::reset();
    foundation::Settings::reload();
  }
  // Clears every module global the screens touch: no hosts, a default property, orientation 0,
  // pending action 0 and an empty call record. This gives each test the same starting state.
  static void resetModules() {
    OV_snsUninitialize(SNS_PROVIDER_FACEBOOK);
    cpcv::resetForTests();
    snsHost = nullptr;
    snsTweetHost = nullptr;
    snsConnectHost = nullptr;
    snsProperty = _SnsProperty{};
    snsOrientation = 0;
    snsPendingAction = 0;
    gSnsCalls.clear();
  }
  // The sample as its application shows it: the white controller view with the start-up screen.
  void launch() {
    controller_ = std::make_shared<ViewController>();
    ui::Window::shared().rootView()->addSubview(controller_->view());
  }
  // The sample screen on show.
  SampleView* shown() const {
    const auto& subviews = controller_->view()->subviews();
    // The last subview of the controller view is the one on top. The result is null when there is
    // none or when it is not a SampleView.
    return subviews.empty() ? nullptr : dynamic_cast<SampleView*>(subviews.back().get());
  }
  // Screens made directly (with the networks started as the start-up screen starts them).
  template <class T>
  T& screen() {
    // Networks are started only for the first screen in a test, while no Facebook fake exists yet.
    // Later screens reuse the same fakes.
    if (!facebook_.lock()) modules::startSocialNetworks(0);
    auto made = SampleView::make<T>();
    // Direct screens go on the window's root view, not on the controller view that shown()
    // inspects.
    ui::Window::shared().rootView()->addSubview(made);
    return *made;
  }
  // A failed ASSERT here ends only this helper, so the calling test carries on.
  static void press(const std::shared_ptr<ui::Button>& button) { ASSERT_TRUE(ui::testkit::tap(button.get())); }
  static ui::AlertView* frontAlert() { return ui::testkit::findView<ui::AlertView>(); }
  // Whether a log line ends with the text (the module's own lines say more).
  bool logged(const std::string& text) const {
    // Matches on the end of a line, because the module puts its own prefix before its text, as in
    // "] Mail not supported".
    for (const auto& l : log_.lines())
      if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
    return false;
  }

  testing_support::TempDataDir dirs_;  // the generated bundle holds the buttons' images
  foundation::Clocks::ManualPair clocks_;
  foundation::log::Capture log_;
  std::shared_ptr<ViewController> controller_;
  std::weak_ptr<FakeNetwork> facebook_, twitter_;
};

TEST_F(SampleScreensTest, StartUpThenTitleAfterThreeSecondsThenMenuOnAnyTouch) {
  launch();
  ASSERT_TRUE(shown());
  EXPECT_EQ(shown()->_name(), "[Init]");
  EXPECT_TRUE(log_.contains("Game View: [Init]"));
  // The module start-up ran, with the networks upright and nothing pending.
  EXPECT_TRUE(log_.contains("SNS lib v"));
  EXPECT_EQ(snsOrientation, 0);
  EXPECT_EQ(snsPendingAction, 1);
  ASSERT_GE(gSnsCalls.size(), 2u);
  // rfind at position 0 returns 0 only when the call starts with the given text, so this is a
  // prefix check.
  EXPECT_EQ(gSnsCalls[0].rfind("facebook start fbkey fbsecret", 0), 0u);
  EXPECT_EQ(gSnsCalls[1].rfind("twitter start twkey twsecret", 0), 0u);

  // At 2.9 seconds the start-up screen is still shown; 0.2 seconds more, 3.1 in all, brings up the
  // title.
  RunLoop::main().runFor(2.9);
  EXPECT_EQ(shown()->_name(), "[Init]");
  RunLoop::main().runFor(0.2);
  ASSERT_EQ(shown()->_name(), "[Title]");
  EXPECT_EQ(controller_->view()->subviews().size(), 1u);  // the start-up screen left the display
  auto* title = dynamic_cast<TitleView*>(shown());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->_labelAnykey()->frame(), ui::Rect(0, 220, 320, 32));

  // Any point of the title view opens the menu, which becomes the host of the like alerts.
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*title, ui::Point(300, 460))));
  ASSERT_EQ(shown()->_name(), "[Menu]");
  EXPECT_EQ(snsHost, dynamic_cast<MenuView*>(shown()));
}

TEST_F(SampleScreensTest, AnyKeyOnTheTitleOpensTheMenu) {
  ui::installOverlay();
  launch();
  RunLoop::main().runFor(3.1);
  // Each key must go from the title to the menu. Pressing the menu's title button then returns to
  // the title for the next key.
  for (int key : {SDLK_a, SDLK_RETURN, SDLK_SPACE, SDLK_f, SDLK_ESCAPE}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(shown()->_name(), "[Title]");
    // The key as the host hands it over: pressed, then let go.
    EXPECT_TRUE(host::overlay()->handleKey(key, true));
    host::overlay()->handleKey(key, false);
    ASSERT_EQ(shown()->_name(), "[Menu]");
    EXPECT_EQ(snsHost, dynamic_cast<MenuView*>(shown()));
    // The menu takes no keys: they go on to the game.
    EXPECT_FALSE(host::overlay()->handleKey(key, true));
    EXPECT_EQ(shown()->_name(), "[Menu]");
    press(dynamic_cast<MenuView*>(shown())->_buttonTitle);
  }
}

TEST_F(SampleScreensTest, AKeyWhileAnAlertIsUpIsNotForTheTitle) {
  ui::installOverlay();
  launch();
  RunLoop::main().runFor(3.1);
  ASSERT_EQ(shown()->_name(), "[Title]");
  auto alert = ui::AlertView::create("Notice", "Hello", {}, "OK");
  alert->show();
  // While the alert is up, a key does not reach the title. Escape answers the alert, and only
  // after the run loop has run does a key open the menu again.
  host::overlay()->handleKey(SDLK_a, true);
  EXPECT_EQ(shown()->_name(), "[Title]");
  host::overlay()->handleKey(SDLK_ESCAPE, true);  // answers the alert
  EXPECT_EQ(shown()->_name(), "[Title]");
  RunLoop::main().runFor(0.5);
  host::overlay()->handleKey(SDLK_a, true);
  EXPECT_EQ(shown()->_name(), "[Menu]");
}

TEST_F(SampleScreensTest, MenuButtonsLeadToTheirScreens) {
  auto& menu = screen<MenuView>();
  EXPECT_EQ(menu._buttonPlay->frame(), ui::Rect(80, 124, 160, 32));
  EXPECT_EQ(menu._buttonInvite->frame(), ui::Rect(80, 250, 160, 32));
  EXPECT_EQ(menu._buttonLike->frame(), ui::Rect(242, 10, 68, 30));
  // Member pointers let one loop press each menu button on a fresh menu, because a press removes
  // the menu it came from.
  const struct {
    std::shared_ptr<ui::Button> MenuView::*button;
    const char* name;
  } cases[] = {{&MenuView::_buttonPlay, "[Game]"},
               {&MenuView::_buttonSettings, "[Settings]"},
               {&MenuView::_buttonRanking, "[Ranking]"},
               {&MenuView::_buttonInvite, "[Invite]"},
               {&MenuView::_buttonTitle, "[Title]"}};
  for (const auto& c : cases) {
    auto& from = screen<MenuView>();
    press(from.*c.button);
    EXPECT_FALSE(from.superview()) << c.name;
    const auto& root = ui::Window::shared().rootView()->subviews();
    auto* next = dynamic_cast<SampleView*>(root.back().get());
    ASSERT_TRUE(next) << c.name;
    EXPECT_EQ(next->_name(), c.name);
    // Removing the new screen keeps root.back() pointing at the next case's screen.
    next->removeFromSuperview();
  }
}

TEST_F(SampleScreensTest, LikeWhileNotConnectedLogsInFirstThenShowsOneAlert) {
  auto& menu = screen<MenuView>();
  gSnsCalls.clear();
  // Not connected, so the like first logs in and leaves pending state 14 in the log.
  press(menu._buttonLike);
  EXPECT_TRUE(log_.contains("SNS State:14"));
  EXPECT_EQ(gSnsCalls, std::vector<std::string>{"facebook login"});

  auto facebook = facebook_.lock();
  facebook->connected = true;
  // The successful login runs the pending like at once.
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_LOGIN, 0, "");
  ASSERT_EQ(gSnsCalls.size(), 2u);
  EXPECT_EQ(gSnsCalls[1], "facebook like 0 Like Grulk Zodo https://127.0.0.1/like.png orientation 0");
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE, 0, "");
  auto* alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Like");
  EXPECT_EQ(alert->message(), "You already like this. Enjoy.");
  EXPECT_EQ(alert->numberOfButtons(), 1);
  EXPECT_TRUE(ui::testkit::answerAlert("OK"));
  // Answering the one-button alert brings the pending action back to 1, which the tests use as
  // nothing pending.
  EXPECT_EQ(snsPendingAction, 1);

  // Connected: the like at once.
  gSnsCalls.clear();
  press(menu._buttonLike);
  EXPECT_EQ(gSnsCalls, std::vector<std::string>{"facebook like 0 Like Grulk Zodo https://127.0.0.1/like.png orientation 0"});
}

// Each action that needs a login sets its pending action and logs in; the completed login runs it.
TEST_F(SampleScreensTest, PendingActionsRunAfterTheLogin) {
  // Each row gives the pending action an entry point sets, the login event that completes it, and
  // the call and pending value expected afterwards.
  const struct {
    const char* what;
    int32_t provider;
    int32_t pending;
    int32_t loginEvent;
    const char* runs;       // the network call the completed login makes ("" for none)
    int32_t pendingAfter;   // 16 and 20 stay until their request ends
  } cases[] = {
      {"feed", SNS_PROVIDER_FACEBOOK, 3, POST_SNS_FACEBOOK_SUCCESS_LOGIN, "facebook publish", 1},
      {"facebook friends", SNS_PROVIDER_FACEBOOK, 10, POST_SNS_FACEBOOK_SUCCESS_LOGIN, "facebook friends", 1},
      {"tweet", SNS_PROVIDER_TWITTER, 16, POST_SNS_TWITTER_SUCCESS_LOGIN, "", 16},
      {"twitter followers", SNS_PROVIDER_TWITTER, 20, POST_SNS_TWITTER_SUCCESS_LOGIN, "twitter friends", 20},
  };
  auto& result = screen<ResultView>();
  auto& invite = screen<InviteView>();
  for (const auto& c : cases) {
    gSnsCalls.clear();
    snsPendingAction = 1;
    const std::string pendingLine = "SNS State:" + std::to_string(c.pending);
    // Dispatches on the pending code to the screen method that should set it.
    switch (c.pending) {
      case 3: result.postFB(); break;
      case 10: invite.requstFBFriends(); break;
      case 16: result.postTW(); break;
      case 20: invite.requstTWFriends(); break;
    }
    EXPECT_EQ(snsPendingAction, c.pending) << c.what;
    EXPECT_TRUE(log_.contains(pendingLine)) << c.what;
    auto network = (c.provider == SNS_PROVIDER_FACEBOOK ? facebook_ : twitter_).lock();
    ASSERT_EQ(gSnsCalls, std::vector<std::string>{network->name + " login"}) << c.what;
    network->connected = true;
    network->sendEvent(c.loginEvent, 0, "");
    // An empty runs string means the login makes no further network call. The tweet waits for its
    // alert instead.
    if (*c.runs) {
      ASSERT_EQ(gSnsCalls.size(), 2u) << c.what;
      EXPECT_EQ(gSnsCalls[1].rfind(c.runs, 0), 0u) << c.what << ": " << gSnsCalls[1];
    } else {
      EXPECT_EQ(gSnsCalls.size(), 1u) << c.what;
    }
    EXPECT_EQ(snsPendingAction, c.pendingAfter) << c.what;
    // Disconnecting again makes the next case for the same network log in first. For example, the
    // followers case after the tweet.
    network->connected = false;
  }
  // The tweet waits for the player's answer on the result screen.
  auto* alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Twitter Post");
  EXPECT_EQ(alert->message(), "트위터 Test");
}

TEST_F(SampleScreensTest, TweetConfirmationNoPostsNothingYesPostsTheSampleTweet) {
  auto& result = screen<ResultView>();
  twitter_.lock()->connected = true;
  gSnsCalls.clear();
  // With Twitter already connected, each postTW goes straight to the confirmation. "No" leaves
  // gSnsCalls empty and "Yes" adds a single publish.
  for (const char* answer : {"No", "Yes"}) {
    result.postTW();
    auto* alert = frontAlert();
    ASSERT_TRUE(alert) << answer;
    EXPECT_EQ(alert->message(), "트위터 Test");
    EXPECT_TRUE(ui::testkit::answerAlert(answer));
    EXPECT_TRUE(log_.contains(answer));
    if (std::string(answer) == "No") { EXPECT_TRUE(gSnsCalls.empty()); }
  }
  EXPECT_EQ(gSnsCalls, std::vector<std::string>{"twitter publish 트위터 Test"});
}

TEST_F(SampleScreensTest, CancelledFacebookLoginDropsThePendingFeed) {
  auto& result = screen<ResultView>();
  result.postFB();
  EXPECT_EQ(snsPendingAction, 3);
  gSnsCalls.clear();
  // The cancel carries a null text, which is logged as nothing after the last comma.
  facebook_.lock()->sendEvent(POST_SNS_FACEBOOK_CANCEL, 0, nullptr);
  EXPECT_EQ(snsPendingAction, 1);
  EXPECT_TRUE(gSnsCalls.empty());
  EXPECT_TRUE(log_.contains("snsCallback:9, 0, "));
}

TEST_F(SampleScreensTest, ConnectButtonsFollowTheLoginState) {
  auto& settings = screen<SettingsView>();
  // Making the settings screen registers it as the host that receives login-state changes.
  EXPECT_EQ(snsConnectHost, &settings);
  EXPECT_EQ(settings._buttonFBConnect->frame(), ui::Rect(115, 120, 90, 31));
  EXPECT_EQ(settings._buttonFBConnect->currentImage()->name(), "fb_login.png");
  EXPECT_EQ(settings._buttonTWConnect->currentImage()->name(), "tw_login.png");
  EXPECT_EQ(settings._buttonTWConnect->frame(), ui::Rect(130, 180, 60, 20));

  // Logins with nothing pending refresh the buttons; the pending action is not touched by the press.
  snsPendingAction = 1;
  press(settings._buttonFBConnect);
  press(settings._buttonTWConnect);
  EXPECT_EQ(gSnsCalls.back(), "twitter login");
  EXPECT_EQ(snsPendingAction, 1);
  auto facebook = facebook_.lock();
  auto twitter = twitter_.lock();
  facebook->connected = twitter->connected = true;
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_LOGIN, 0, "");
  twitter->sendEvent(POST_SNS_TWITTER_SUCCESS_LOGIN, 0, "");
  EXPECT_EQ(settings._buttonFBConnect->currentImage()->name(), "fb_logout.png");
  EXPECT_EQ(settings._buttonTWConnect->currentImage()->name(), "tw_logout.png");
  // The Twitter button takes a new frame along with its logout image.
  EXPECT_EQ(settings._buttonTWConnect->frame(), ui::Rect(115, 180, 89, 23));

  // Logging out shows the login images at once, without waiting for the module.
  press(settings._buttonTWConnect);
  press(settings._buttonFBConnect);
  EXPECT_EQ(settings._buttonTWConnect->currentImage()->name(), "tw_login.png");
  EXPECT_EQ(settings._buttonTWConnect->frame(), ui::Rect(130, 180, 60, 20));
  EXPECT_EQ(settings._buttonFBConnect->currentImage()->name(), "fb_login.png");
  EXPECT_EQ(gSnsCalls.back(), "facebook logout");
}

TEST_F(SampleScreensTest, HostsAreClearedWhenTheirScreensGo) {
  screen<MenuView>();
  screen<ResultView>();
  screen<SettingsView>();
  ASSERT_TRUE(snsHost && snsTweetHost && snsConnectHost);
  // Removing each kept screen from its superview, then clearing the list, must clear all three
  // hosts.
  for (auto& s : SampleView::keptScreens()) s->removeFromSuperview();
  SampleView::keptScreens().clear();
  EXPECT_EQ(snsHost, nullptr);
  EXPECT_EQ(snsTweetHost, nullptr);
  EXPECT_EQ(snsConnectHost, nullptr);
  // With no host registered, the callback must do nothing.
  snsCallback(POST_SNS_TWITTER_SUCCESS_LOGIN, 0, "");  // no host: nothing
}

TEST_F(SampleScreensTest, FriendListsAndOwnRecordsGoToTheLog) {
  auto& invite = screen<InviteView>();
  auto facebook = facebook_.lock();
  auto twitter = twitter_.lock();
  facebook->connected = twitter->connected = true;
  facebook->setFriendNames({"ann", "bob"});
  twitter->setFriendNames({"cy"});
  gSnsCalls.clear();
  invite.requstFBFriends();
  invite.requstTWFriends();
  EXPECT_EQ(gSnsCalls, (std::vector<std::string>{"facebook friends", "twitter friends"}));
  // Collects the log lines written since a given count, so each event's output is compared on its
  // own.
  auto linesAfter = [this](size_t from) {
    std::vector<std::string> out;
    const auto& all = log_.lines();
    for (size_t i = from; i < all.size(); ++i) out.push_back(all[i]);
    return out;
  };
  size_t from = log_.lines().size();
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_FRIENDS, 0, "");
  // Facebook friend entries end with a screen name. Twitter friend entries below stop at the sex
  // line.
  EXPECT_EQ(linesAfter(from),
            (std::vector<std::string>{"snsCallback:3, 0, ", "F_ID:1", "F_name:ann", "F_photoUrl:http://pic/ann",
                                      "F_sex:m", "F_screenname:@ann", "F_ID:2", "F_name:bob",
                                      "F_photoUrl:http://pic/bob", "F_sex:m", "F_screenname:@bob"}));
  from = log_.lines().size();
  twitter->sendEvent(POST_SNS_TWITTER_SUCCESS_FRIENDS, 0, "");
  EXPECT_EQ(linesAfter(from), (std::vector<std::string>{"snsCallback:7, 0, ", "F_ID:1", "F_name:cy",
                                                        "F_photoUrl:http://pic/cy", "F_sex:m"}));
  from = log_.lines().size();
  // The user-info event logs the pending action and leaves it at 20, followed by the entry with
  // its screen name.
  snsPendingAction = 20;
  twitter->sendEvent(POST_SNS_TWITTER_SUCCESS_USERINFO, 0, "");
  EXPECT_EQ(linesAfter(from),
            (std::vector<std::string>{"snsCallback:8, 0, ", "POST_SNS_TWITTER_SUCCESS_USERINFO:20", "F_ID:1",
                                      "F_name:cy", "F_photoUrl:http://pic/cy", "F_sex:m", "F_screenname:@cy"}));
  EXPECT_EQ(snsPendingAction, 20);
  // No friends: nothing after the event's own line.
  facebook->setFriendNames({});
  from = log_.lines().size();
  facebook->sendEvent(POST_SNS_FACEBOOK_SUCCESS_FRIENDS, 0, "");
  EXPECT_EQ(linesAfter(from), std::vector<std::string>{"snsCallback:3, 0, "});
}

TEST_F(SampleScreensTest, VideoAndInvitationsWithoutTheirModulesOnlyLog) {
  // The video module was never started, so showing the play screen only logs the failed show.
  screen<PlayView>();  // the video module was never started
  EXPECT_TRUE(log_.contains("OV_adCpcvFlurryShow FALSE"));
  auto& invite = screen<InviteView>();
  ASSERT_TRUE(ui::testkit::tap(ui::testkit::findViewWithText("E-mail", &invite)));
  ASSERT_TRUE(ui::testkit::tap(ui::testkit::findViewWithText("SMS", &invite)));
  // Suffix matches are used because the module puts its own prefix before these lines.
  EXPECT_TRUE(logged("] Mail not supported"));
  EXPECT_TRUE(logged("] Sms not supported"));
  EXPECT_FALSE(ui::Window::shared().hasModalView());
}

// A network's failed login or request, and an invitation that fails, are written to the log and
// end the pending action; the player is shown nothing.
TEST_F(SampleScreensTest, FailedLoginsRequestsAndInvitationsOnlyLog) {
  // Copies the current overrides and adds the mail flags, so that the URL and key settings from
  // the constructor stay in force.
  foundation::Dictionary settings = foundation::Settings::shared().all();
  settings["MailComposerPresent"] = 1;
  settings["MailAvailable"] = 1;
  foundation::Settings::overrideForTests(settings);
  launch();
  RunLoop::main().runFor(3.1);
  ASSERT_EQ(shown()->_name(), "[Title]");

  auto& invite = screen<InviteView>();
  invite.requstTWFriends();  // not connected: logs in first
  EXPECT_EQ(snsPendingAction, kSnsActionTwitterFollowers);
  // A failed Twitter login logs -2 with its text and drops the pending followers request.
  twitter_.lock()->sendEvent(POST_SNS_TWITTER_FAIL, 0, "Could not connect to the server.");
  EXPECT_TRUE(logged("snsCallback:-2, 0, Could not connect to the server."));
  EXPECT_EQ(snsPendingAction, kSnsActionNone);
  invite.requstFBFriends();  // not connected either: logs in first
  EXPECT_EQ(snsPendingAction, kSnsActionFacebookFriends);
  // A failed Facebook login with a null text logs -1 and likewise ends the pending action.
  facebook_.lock()->sendEvent(POST_SNS_FACEBOOK_FAIL, 0, nullptr);
  EXPECT_TRUE(logged("snsCallback:-1, 0, "));
  EXPECT_EQ(snsPendingAction, kSnsActionNone);
  EXPECT_FALSE(ui::Window::shared().hasModalView());

  // The e-mail invitation asks the back office for its texts, which cannot be reached.
  ASSERT_TRUE(ui::testkit::tap(ui::testkit::findViewWithText("E-mail", &invite)));
  // The back-office URL cannot be reached, so the e-mail invitation ends in a logged connection
  // error, with a limit of 20, and shows no modal view.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return logged("Connect Error"); }, 20));
  EXPECT_FALSE(ui::Window::shared().hasModalView());
}

}  // namespace
}  // namespace game::samples
