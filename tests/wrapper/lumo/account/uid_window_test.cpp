// The account window against the fake service: its transitions with the game's events, the two
// notifications and the slides' lengths, opening straight into sign-up, a failed save, closing on
// the tablet, the login checks and the return-key chain; the manager's presentation of it; and the
// terms text screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "platform/foundation/notifications.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/account/LumoUIDAdditionalView.h"
#include "wrapper/lumo/account/LumoUIDLoginView.h"
#include "wrapper/lumo/account/LumoUIDSignUpView.h"
#include "wrapper/lumo/account/LumoUIDUserAgreementTextView.h"
#include "wrapper/lumo/account/LumoUnifiedIDView.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/service_modules_kit.h"

namespace {

using lumo::LumoUnifiedIDView;

// A function-local static, so that the capture-free callback recordEvent can append to it; it is
// shared by every test and is cleared in SetUp and TearDown.
std::vector<int32_t>& events() {
  static std::vector<int32_t> list;
  return list;
}
// Matches the event callback's signature and ignores both opaque pointers, recording only the
// event number.
void recordEvent(void*, int32_t event, void*) { events().push_back(event); }

// Adds notification and event recording and hand-driven frames to the service-modules fixture,
// plus helpers that bring the account window to given states.
class AccountWindowTest : public lumo_testing::ServiceModulesTest {
 public:
  // The table's rows reach the fixture through a reference.
  using ServiceModulesTest::account;
  using ServiceModulesTest::lastOf;
  using ServiceModulesTest::manager;
  using ServiceModulesTest::waitForType;

  void SetUp() override {
    ServiceModulesTest::SetUp();
    // The notification centre and the window are reset before the observers are added, so
    // observers and views from earlier tests do not count.
    foundation::NotificationCenter::defaultCenter().reset();
    ui::Window::shared().reset();
    // window() casts the account module's view to LumoUnifiedIDView and expects the cast to work.
    LumoUnifiedIDView::registerWindowMaker();
    events().clear();
    // Both notification names are appended to notes in the order they arrive.
    for (const char* name : {"closeLoginButton", "openLoginButton"})
      foundation::NotificationCenter::defaultCenter().addObserver(
          name, [this](const foundation::Notification& n) { notes.push_back(n.name); });
    // Cleared so that window() registers the callbacks again on the module that the fresh setup
    // provides.
    eventsSet_ = false;
    // The table below starts each row afresh in the same fake, which keeps its accounts.
    if (!kimAdded_) {
      world().addAccount("Kim", "kim@grulk.com", "pa55word");
      world().addDefaultAvatars();
    }
    kimAdded_ = true;
  }
  void TearDown() override {
    // The window and notifications are cleared before the base fixture tears the service down.
    ui::Window::shared().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    events().clear();
    ServiceModulesTest::TearDown();
  }

  // The account module with the real window and the events 2 to 7 recorded.
  LumoUnifiedIDView& window() {
    auto* module = account();
    // The callbacks for events 2 to 7 are registered only on the first call since SetUp.
    if (!eventsSet_) {
      for (int32_t e = 2; e <= 7; ++e) module->setLumoEvent_callback_param(e, recordEvent, nullptr);
      eventsSet_ = true;
    }
    auto* w = dynamic_cast<LumoUnifiedIDView*>(module->view().get());
    EXPECT_NE(w, nullptr);
    return *w;
  }
  int32_t open(int32_t type) {
    // window() is called first so that the callbacks exist before the show can report anything.
    // The show's return code is passed back; 0 is success in these tests.
    window();
    return manager().showUnifiedId_type(true, type);
  }
  void step() {
    // One frame: 1/60 s of manual time, then one main-loop turn.
    clocks_.advance(1.0 / 60);
    foundation::RunLoop::main().runOnce();
  }
  void settle(double seconds = 1.5) {
    // The frame count is truncated: the default 1.5 s gives 90 frames, and settle(0.2) gives 12.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) step();
  }
  // The seconds of the slide `view` has begun, counted in frames: until it stops, or until a next
  // slide that its end started takes it elsewhere.
  double slideSeconds(ui::View& view) {
    // The loop ends at whichever comes first: the animation stops, the frame leaves its starting
    // target, or 3 s pass. t counts the frames in 1/60 s.
    const ui::Rect target = view.frame();
    double t = 0;
    while (view.isAnimating() && view.frame() == target && t < 3) {
      step();
      t += 1.0 / 60;
    }
    return t;
  }
  // Runs the frames while `view` moves on; whether anything was reported meanwhile.
  bool reportedWhileMoving(ui::View& view) {
    bool reported = false;
    // The check is made before each step, so a report made on the frame where the motion ends is
    // not counted. Rows that expect reports only after the slide rely on this.
    for (double t = 0; view.isAnimating() && t < 3; t += 1.0 / 60) {
      reported = reported || !events().empty() || !notes.empty();
      step();
    }
    return reported;
  }
  // Fills the sign-up page with an account the fake does not know.
  void fillSignUp() {
    auto& page = *window().signUpView();
    // A new account each time: the fake keeps the ones signed up before.
    ++signUps_;
    page.email()->setText("new" + std::to_string(signUps_) + "@grulk.com");
    page.password()->setText("secret99");
    page.nickname()->setText("Newbie" + std::to_string(signUps_));
    // The age control is set to its second segment.
    page.age()->setSelectedSegmentIndex(1);
  }
  // From the sign-up page to the additional-information page through an accepted sign-up.
  void signUpAccepted() {
    fillSignUp();
    // The sign-up page is passed as the sender, and the helper waits for the first 0x1001 result.
    window().onContinue(window().signUpView().get());
    ASSERT_TRUE(waitForType(0x1001, 1));
  }
  // The message of the front alert ("<none>" without one).
  static std::string alertMessage() {
    // Reports the message of the alert view that findView returns.
    auto* alert = ui::testkit::findView<ui::AlertView>();
    return alert ? alert->message() : "<none>";
  }
  void useTablet() {
    // A copy of the current profile becomes a 768 x 1024 iPad. The shared window is then reset.
    device::DeviceProfile tablet = device::DeviceProfile::current();
    tablet.model = "iPad";
    tablet.screenWidth = 768;
    tablet.screenHeight = 1024;
    device::DeviceProfile::setCurrent(tablet);
    ui::Window::shared().reset();
  }
  // The view controller's view that hosts the account window while it is shown.
  std::shared_ptr<ui::View> host() { return manager().lumoViewController()->view(); }

  std::vector<std::string> notes;
  // eventsSet_ is reset on each SetUp; kimAdded_ holds for the fixture object's whole life.
  bool eventsSet_ = false, kimAdded_ = false;
  int signUps_ = 0;
};

// ---------------------------------------------------------------- the transition table

struct Transition {
  const char* name;
  std::function<void(AccountWindowTest&)> from;  // brings the window to the row's first state
  std::function<void(AccountWindowTest&)> act;
  std::function<ui::View*(AccountWindowTest&)> sliding;  // the view whose slide is timed
  // The expected slide length, accepted within 1.5 frames.
  double seconds;
  // The events recorded after the slide and a settle, in order.
  std::vector<int32_t> events;
  // The expected notifications; rows whose names contain "Join" check them in their own then.
  std::vector<std::string> notes;
  bool reportsAfterTheSlide;  // nothing is reported while the window still moves
  // Optional checks run once the events match.
  std::function<void(AccountWindowTest&)> then;
};

TEST_F(AccountWindowTest, TransitionsEventsNotificationsAndSlides) {
  // The from-state helpers: closed does nothing, strip opens type 0 and settles, signUp opens type
  // 1 and settles, and additional and terms build on signUp.
  auto closed = [](AccountWindowTest&) {};
  auto strip = [](AccountWindowTest& t) {
    ASSERT_EQ(t.open(0), 0);
    t.settle();
  };
  auto signUp = [](AccountWindowTest& t) {
    ASSERT_EQ(t.open(1), 0);
    t.settle();
  };
  auto additional = [signUp](AccountWindowTest& t) {
    signUp(t);
    t.signUpAccepted();
    t.settle();
  };
  auto terms = [signUp](AccountWindowTest& t) {
    signUp(t);
    t.window().onAgreementWebView(t.window().signUpView().get());
    t.settle();
  };
  auto windowView = [](AccountWindowTest& t) -> ui::View* { return &t.window(); };
  // Null when no page with the tag is under the sign-up view; the loop's ASSERT_NE then stops the
  // row.
  auto termsPage = [](AccountWindowTest& t) -> ui::View* {
    return t.window().signUpView()->viewWithTag(LumoUnifiedIDView::kAgreementWebViewTag);
  };
  // The closed state: the window has no superview, there is no join page, and the host view has
  // left the screen too.
  auto isClosed = [](AccountWindowTest& t) {
    EXPECT_EQ(t.window().superview(), nullptr);
    EXPECT_EQ(t.window().currentJoinView(), nullptr);
    EXPECT_EQ(t.host()->superview(), nullptr) << "no main window: the host view goes too";
  };
  // The sign-up state: the window fills 320 x 480, the sign-up page is current and shown, and the
  // login strip is hidden.
  auto onSignUp = [](AccountWindowTest& t) {
    EXPECT_EQ(t.window().currentJoinView(), t.window().signUpView().get());
    EXPECT_FALSE(t.window().signUpView()->isHidden());
    EXPECT_EQ(t.window().frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_TRUE(t.window().loginView()->isHidden());
  };

  const std::vector<Transition> table{
      {"closed, show 0: the login strip", closed, [](AccountWindowTest& t) { ASSERT_EQ(t.open(0), 0); }, windowView,
       0.3, {2}, {}, false,
       [](AccountWindowTest& t) {
         // The login strip is 320 x 158, its identifier field has the focus, and it sits in the
         // host view.
         EXPECT_EQ(t.window().frame(), ui::Rect(0, 0, 320, 158));
         EXPECT_EQ(t.window().currentSubView(), t.window().loginView().get());
         EXPECT_TRUE(t.window().loginView()->identifier()->isFirstResponder());
         EXPECT_EQ(t.window().superview(), t.host().get());
       }},
      {"closed, show 1: straight into sign-up, event 4 and not 2", closed,
       [](AccountWindowTest& t) { ASSERT_EQ(t.open(1), 0); }, windowView, 0.3, {4}, {"closeLoginButton"}, false,
       onSignUp},
      {"login strip, close button", strip,
       [](AccountWindowTest& t) { ASSERT_TRUE(ui::testkit::tap(t.window().loginView()->titleView()->close().get())); },
       windowView, 0.3, {3}, {"openLoginButton"}, true, isClosed},
      {"login strip, a login that took", strip,
       [](AccountWindowTest& t) {
         t.window().loginView()->identifier()->setText("Kim");
         t.window().loginView()->password()->setText("pa55word");
         ASSERT_TRUE(ui::testkit::tap(t.window().loginView()->loginButton().get()));
         // The row waits for the first 0x1005 result before the slide is timed.
         ASSERT_TRUE(t.waitForType(0x1005, 1));
       },
       windowView, 0.3, {3}, {"openLoginButton"}, true, isClosed},
      {"login strip, Join: the strip slides out first", strip,
       [](AccountWindowTest& t) { ASSERT_TRUE(ui::testkit::tap(t.window().loginView()->joinLink().get())); },
       windowView, 0.3, {4}, {}, false,
       [onSignUp](AccountWindowTest& t) {
         // The closeLoginButton notification comes only after the strip has slid out, so it is
         // checked after a further settle rather than by the loop.
         t.settle();
         EXPECT_EQ(t.notes, std::vector<std::string>{"closeLoginButton"}) << "once the strip is out";
         onSignUp(t);
       }},
      {"sign-up accepted: additional information", signUp, [](AccountWindowTest& t) { t.signUpAccepted(); },
       [](AccountWindowTest& t) -> ui::View* { return t.window().additionalView().get(); }, 0.6, {5}, {}, false,
       [](AccountWindowTest& t) {
         // The sign-up page is hidden and moved back to x 0. The account keeps the entered name
         // and email, and a password digest that is set and is not the plain password.
         EXPECT_EQ(t.window().currentJoinView(), t.window().additionalView().get());
         EXPECT_TRUE(t.window().signUpView()->isHidden());
         EXPECT_EQ(t.window().signUpView()->frame().origin.x, 0);
         EXPECT_EQ(t.window().additionalView()->genderSegmented()->selectedSegmentIndex(), 0);
         const std::string n = std::to_string(t.signUps_);
         EXPECT_EQ(t.account()->internalUsername(), std::optional<std::string>("Newbie" + n));
         EXPECT_EQ(t.account()->internalEmailAddress(), std::optional<std::string>("new" + n + "@grulk.com"));
         EXPECT_TRUE(t.account()->internalPasswordDigest());
         EXPECT_NE(t.account()->internalPasswordDigest(), std::optional<std::string>("secret99"));
       }},
      {"sign-up, close", signUp,
       [](AccountWindowTest& t) { t.window().onCloseJoin(t.window().signUpView().get()); },
       windowView, 0.4, {7}, {"openLoginButton"}, true, isClosed},
      {"additional information, close", additional,
       [](AccountWindowTest& t) { t.window().onCloseJoin(t.window().additionalView().get()); }, windowView, 0.4,
       {6}, {"openLoginButton"}, true, isClosed},
      {"additional information, save answered", additional,
       [](AccountWindowTest& t) {
         t.window().onSave(t.window().additionalView().get());
         ASSERT_TRUE(t.waitForType(0x1004, 1));
       },
       windowView, 0.4, {6}, {"openLoginButton"}, true,
       [isClosed](AccountWindowTest& t) {
         isClosed(t);
         EXPECT_EQ(t.lastOf(0x1004)->result, 0);
       }},
      {"sign-up, terms link: the terms page", signUp,
       [](AccountWindowTest& t) { t.window().onAgreementWebView(t.window().signUpView().get()); }, termsPage, 0.3,
       {}, {}, false,
       [](AccountWindowTest& t) {
         auto& page = *t.window().signUpView();
         ui::View* terms = page.viewWithTag(LumoUnifiedIDView::kAgreementWebViewTag);
         ASSERT_NE(terms, nullptr);
         // The terms page covers the whole screen, and every other control of the sign-up page
         // stops taking touches.
         EXPECT_EQ(terms->frame(), ui::Rect(0, 0, 320, 480));
         for (const auto& sub : page.subviews())
           if (sub.get() != terms) {
             EXPECT_FALSE(sub->isUserInteractionEnabled()) << "the sign-up controls ignore touches";
           }
       }},
      {"terms page, its close button: back on sign-up", terms,
       [](AccountWindowTest& t) { t.window().onCloseAgreementWebView(); },
       termsPage, 0.3, {}, {}, true,
       [onSignUp](AccountWindowTest& t) {
         // Closing removes the tagged page and lets every sign-up control take touches again.
         EXPECT_EQ(t.window().signUpView()->viewWithTag(LumoUnifiedIDView::kAgreementWebViewTag), nullptr);
         for (const auto& sub : t.window().signUpView()->subviews()) EXPECT_TRUE(sub->isUserInteractionEnabled());
         onSignUp(t);
       }},
  };

  for (const Transition& row : table) {
    SCOPED_TRACE(row.name);
    // gtest has already run SetUp before the body and will run TearDown after it. So the first
    // TearDown undoes the automatic setup, and the last row's state is torn down by gtest.
    TearDown();
    SetUp();
    row.from(*this);
    // The records are cleared after the from-state, so only what the act causes is compared.
    events().clear();
    notes.clear();
    row.act(*this);
    ui::View* sliding = row.sliding(*this);
    ASSERT_NE(sliding, nullptr);
    // Holds the sliding view so the raw pointer stays valid after a closing page is released.
    const auto keepSliding = sliding->shared_from_this();  // a page that closes is released
    // For 0.3 s the tolerance of 1.5/60 accepts 17, 18 or 19 frames.
    EXPECT_NEAR(slideSeconds(*sliding), row.seconds, 1.5 / 60);
    // Runs whatever motion slideSeconds left, for example after a follow-on slide took the view
    // elsewhere.
    const bool reported = reportedWhileMoving(*sliding);
    if (row.reportsAfterTheSlide) { EXPECT_FALSE(reported); }
    settle();
    EXPECT_EQ(events(), row.events);
    if (row.then) row.then(*this);
    // Rows named with "Join" check their notes in their then.
    if (std::string(row.name).find("Join") == std::string::npos) { EXPECT_EQ(notes, row.notes); }
  }
}

// ---------------------------------------------------------------- edge cases

TEST_F(AccountWindowTest, AFailedSignUpOrSaveIsToldInAnAlertAndTheSaveKeepsThePageOpen) {
  struct Failure {
    const char* name;
    // Installs the failure for the given request type on the service.
    std::function<void(lumofake::Service&, const char* type)> arrange;
    const char* text;
  };
  const std::vector<Failure> failures{
      {"the service refuses",
       [](lumofake::Service& service, const char* type) {
         service.setHandler(type, [type](lumofake::Service&, const lumofake::Request&) {
           // A document reply of the request's own type whose text after "FAIL|" is what the alert
           // is expected to show.
           return lumofake::Reply::document(lumofake::replyDocument(type, 201, "FAIL|not saved"));
         });
       },
       "not saved"},
      {"the server fails",
       [](lumofake::Service& service, const char* type) { service.setFault(type, lumofake::Fault::Status503); },
       "Server connection error"},
      {"the connection closes",
       [](lumofake::Service& service, const char* type) {
         service.setFault(type, lumofake::Fault::CloseWithoutReply);
       },
       "Cannot connect to Orvane Lumo network. Please try again later."},
      {"an error reply",
       [](lumofake::Service& service, const char* type) {
         service.setHandler(type, [](lumofake::Service&, const lumofake::Request&) {
           // The reply has the type error instead of the request's type; its text still reaches
           // the alert.
           return lumofake::Reply::document(lumofake::replyDocument("error", 500, "FAIL|busy, try later"));
         });
       },
       "busy, try later"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    TearDown();
    SetUp();
    ASSERT_EQ(open(1), 0);
    settle();
    // The sign-up: the page stays, its text in an alert over it, and it takes touches again.
    if (std::string(f.name) != "the service refuses") {
      f.arrange(fake_.service(), "join");
      fillSignUp();
      window().onContinue(window().signUpView().get());
      ASSERT_TRUE(waitForType(0x1001, 1));
      settle();
      EXPECT_EQ(window().currentJoinView(), window().signUpView().get());
      EXPECT_EQ(alertMessage(), f.text);
      EXPECT_TRUE(window().signUpView()->isUserInteractionEnabled());
      EXPECT_TRUE(ui::testkit::answerAlert(0));
      // Clearing the faults and installing the world again undoes the injected handlers. The heard
      // list is cleared so the accepted sign-up's wait does not count the failed result.
      fake_.service().clearFaults();
      world().install(fake_.service());
      lumo_testing::heard().clear();
    }
    signUpAccepted();
    settle();
    events().clear();
    f.arrange(fake_.service(), "modify_option_info");
    auto& page = *window().additionalView();
    page.phone()->setText("2079460000");
    page.genderSegmented()->setSelectedSegmentIndex(1);
    // The player's own Save, tapped twice while the service keeps failing: each tap is sent, and
    // each failure leaves the page open with what was entered, the text in an alert, nothing
    // reported.
    for (size_t tries = 1; tries <= 2; ++tries) {
      SCOPED_TRACE(tries);
      // The count before the tap, so the check after it sees that this tap sent something.
      const size_t sentBefore = fake_.service().requestsOfType("modify_option_info").size();
      ASSERT_TRUE(ui::testkit::tap(page.buttonSave().get()));
      // The n-th tap waits for the n-th 0x1004 result.
      ASSERT_TRUE(waitForType(0x1004, tries));
      // (A connection the server closed may be tried once more by the HTTP client.)
      EXPECT_GT(fake_.service().requestsOfType("modify_option_info").size(), sentBefore);
      EXPECT_NE(lastOf(0x1004)->result, 0);
      settle();
      EXPECT_TRUE(events().empty());
      EXPECT_NE(window().superview(), nullptr);
      EXPECT_EQ(window().currentJoinView(), &page);
      EXPECT_EQ(page.phone()->text(), "2079460000");
      EXPECT_EQ(page.genderSegmented()->selectedSegmentIndex(), 1);
      EXPECT_EQ(alertMessage(), f.text);
      EXPECT_TRUE(ui::testkit::answerAlert(0));
      EXPECT_TRUE(page.scrollView()->isUserInteractionEnabled());
    }
    // Once the service answers, the same Save closes the page as a saved one does.
    fake_.service().clearFaults();
    world().install(fake_.service());
    ASSERT_TRUE(ui::testkit::tap(page.buttonSave().get()));
    // This third save waits for the third 0x1004 result; only its success gives event 6 and closes
    // the window.
    ASSERT_TRUE(waitForType(0x1004, 3));
    EXPECT_EQ(lastOf(0x1004)->result, 0);
    settle();
    EXPECT_EQ(events(), std::vector<int32_t>{6});
    EXPECT_EQ(window().superview(), nullptr);
  }
}

TEST_F(AccountWindowTest, AfterAFailedSaveEveryControlOfThePageTakesTouches) {
  ASSERT_EQ(open(1), 0);
  settle();
  signUpAccepted();
  settle();
  events().clear();
  fake_.service().setFault("modify_option_info", lumofake::Fault::Status503);
  auto& page = *window().additionalView();
  ASSERT_TRUE(ui::testkit::tap(page.buttonSave().get()));
  ASSERT_TRUE(waitForType(0x1004, 1));
  settle();
  EXPECT_EQ(alertMessage(), "Server connection error");
  ASSERT_TRUE(ui::testkit::answerAlert(0));
  // Saves a picture of the page after the failure, before its controls are tried.
  lumo_test::savePortraitPicture(window(), "service-additional-after-failed-save.png");

  // The gender control.
  ASSERT_TRUE(
      ui::testkit::tapAt(ui::testkit::framePointOf(*page.genderSegmented(), ui::Point(219, 15))));
  EXPECT_EQ(page.genderSegmented()->selectedSegmentIndex(), 1);
  EXPECT_EQ(page.gender(), "F");
  // Scrolling down to the notice.
  const ui::Point start = ui::testkit::framePointOf(*page.scrollView(), ui::Point(160, 400));
  const ui::Point end = ui::testkit::framePointOf(*page.scrollView(), ui::Point(160, 250));
  ASSERT_TRUE(ui::testkit::drag(start, end));
  settle();
  EXPECT_GT(page.scrollView()->contentOffset().y, 0);
  // Returns the scroll view to the top without animation before the next taps.
  page.scrollView()->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), false);
  // Skip asks, and its "NO" leaves the page as it was.
  ASSERT_TRUE(ui::testkit::tap(page.buttonSkip().get()));
  ASSERT_TRUE(page.openAlert());
  // Index 0 is the alert's "NO"; the page stays current and no event is reported.
  ASSERT_TRUE(ui::testkit::answerAlert(0));
  settle();
  EXPECT_EQ(window().currentJoinView(), &page);
  EXPECT_TRUE(events().empty());
  // The close button leaves the join flow.
  ASSERT_TRUE(ui::testkit::tap(page.closeButton().get()));
  settle();
  EXPECT_EQ(events(), std::vector<int32_t>{6});
  EXPECT_EQ(window().superview(), nullptr);
}

TEST_F(AccountWindowTest, ClosingOnTheTabletGivesNoEvent3AndNoOpenLoginButton) {
  useTablet();
  ASSERT_EQ(open(0), 0);
  // On the tablet the strip is shown in the manager's popover at the strip's 320 x 158 size.
  const auto& popover = manager().lumoPopoverController();
  EXPECT_TRUE(popover->isPopoverVisible());
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 158));
  EXPECT_FALSE(window().isAnimating()) << "nothing slides in the popover";
  settle();
  EXPECT_EQ(events(), std::vector<int32_t>{2});
  events().clear();
  notes.clear();
  ASSERT_TRUE(ui::testkit::tap(window().loginView()->titleView()->close().get()));
  // The close takes the window out at once, before any frame is run.
  EXPECT_EQ(window().superview(), nullptr);
  settle();
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(notes.empty());
}

TEST_F(AccountWindowTest, ALoginWithAnEmptyFieldSendsNothing) {
  ASSERT_EQ(open(0), 0);
  settle();
  auto& login = *window().loginView();
  for (const auto& [identifier, password] : std::vector<std::pair<std::string, std::string>>{
           {"Kim", ""}, {"", "pa55word"}, {"", ""}}) {
    login.identifier()->setText(identifier);
    login.password()->setText(password);
    ASSERT_TRUE(ui::testkit::tap(login.loginButton().get()));
    // 12 frames are enough for the error text to be set.
    settle(0.2);
    EXPECT_EQ(login.errorLabel()->text(), "Wrong email address or password.");
  }
  // None of the three attempts reached the fake.
  EXPECT_EQ(fake_.service().requestCount(), 0u);
  EXPECT_EQ(window().superview(), host().get()) << "the strip stays";
}

TEST_F(AccountWindowTest, TheReturnKeyChainEndsInALoginAgainstTheFake) {
  ASSERT_EQ(open(0), 0);
  settle();
  ui::Window& screen = ui::Window::shared();
  ASSERT_TRUE(window().loginView()->identifier()->isFirstResponder());
  // The typed text goes to the first responder, and pressReturn moves the focus from the
  // identifier to the password, then sends the login.
  ASSERT_TRUE(screen.handleText("kim@grulk.com"));
  ASSERT_TRUE(screen.keyboard().pressReturn());
  ASSERT_TRUE(window().loginView()->password()->isFirstResponder());
  ASSERT_TRUE(screen.handleText("pa55word"));
  ASSERT_TRUE(screen.keyboard().pressReturn());
  ASSERT_TRUE(waitForType(0x1005, 1));
  EXPECT_EQ(lastOf(0x1005)->result, 0);
  ASSERT_EQ(fake_.service().requestsOfType("login").size(), 1u);
  EXPECT_TRUE(lumo::LumoUserMe::me()->isLogin());
  settle();
  // Event 2 from the show, then 3 from the close after the login; openLoginButton is the only
  // notification.
  EXPECT_EQ(events(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(notes, std::vector<std::string>{"openLoginButton"});
  EXPECT_EQ(window().superview(), nullptr);
  EXPECT_EQ(window().loginView()->identifier()->text(), "") << "the login leaves nothing typed behind";
  EXPECT_EQ(window().loginView()->password()->text(), "");
}

TEST_F(AccountWindowTest, ARefusedLoginStaysOnTheStripWithTheServicesText) {
  ASSERT_EQ(open(0), 0);
  settle();
  auto& login = *window().loginView();
  login.identifier()->setText("Kim");
  login.password()->setText("wrong");
  ASSERT_TRUE(ui::testkit::tap(login.loginButton().get()));
  ASSERT_TRUE(waitForType(0x1005, 1));
  settle();
  EXPECT_NE(lastOf(0x1005)->result, 0);
  // The fake's refusal text is shown and the password is cleared, while the strip stays and no
  // close event follows.
  EXPECT_EQ(login.errorLabel()->text(), "wrong account or password");
  EXPECT_EQ(login.password()->text(), "");
  EXPECT_EQ(window().superview(), host().get());
  EXPECT_EQ(events(), std::vector<int32_t>{2});
}

TEST_F(AccountWindowTest, JoiningAsksForASuggestedNameAndThePublicAvatarsOnce) {
  ASSERT_EQ(open(1), 0);
  auto catalogue = lumo::LumoPublicAvatars::publicAvatarManager();
  ASSERT_TRUE(catalogue);
  // The first join waits for a 0x1003 result and for the shared avatar catalogue to fill.
  EXPECT_TRUE(waitForType(0x1003, 1));
  EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return catalogue->categoryCount() > 0; }, 10, 1.0 / 60));
  settle();
  EXPECT_FALSE(window().signUpView()->nickname()->placeholder().empty());
  EXPECT_EQ(catalogue->findCategoryFromName(std::string("General")) != nullptr, true);
  EXPECT_GT(catalogue->avatarCount(), 0u);
  // A second join finds the catalogue filled and asks only for a name.
  window().onCloseJoin(nullptr);
  settle();
  ASSERT_EQ(manager().showUnifiedId_type(true, 1), 0);
  EXPECT_TRUE(waitForType(0x1003, 2));
  // The name is asked for on each join and the catalogue only once.
  EXPECT_EQ(fake_.service().requestsOfType("temp_username").size(), 2u);
  EXPECT_EQ(fake_.service().requestsOfType("public_avatar_list").size(), 1u);
}

// The additional-information page waits hidden behind the login strip: it fetches its default
// avatar only when it slides in, not when it is made or reset out of sight.
TEST_F(AccountWindowTest, TheHiddenAdditionalPageFetchesItsAvatarOnlyWhenItSlidesIn) {
  auto catalogue = lumo::LumoPublicAvatars::publicAvatarManager();
  ASSERT_TRUE(catalogue);
  // The catalogue is filled beforehand with 11 named avatars whose addresses point at the fake.
  for (const char* name : {"default", "man_10", "man_20", "man_30", "man_40", "man_50", "woman_10", "woman_20",
                           "woman_30", "woman_40", "woman_50"}) {
    auto avatar = catalogue->addAvatarFromName_toCategoryFromName(std::string(name), std::string("General"));
    ASSERT_TRUE(avatar);
    avatar->setUrl(fake_.baseURL() + "/avatars/general/" + name + ".png");
  }
  auto fetched = [this] {
    size_t n = 0;
    // rfind with position 0 is a starts-with test: each request whose path begins with
    // /avatars/general/ counts once.
    for (const auto& r : fake_.service().requests()) n += r.path.rfind("/avatars/general/", 0) == 0;
    return n;
  };
  // The reset happens out of sight, before the window opens.
  window().resetAdditionalInfo();
  settle();
  ASSERT_EQ(open(1), 0);
  settle();
  EXPECT_TRUE(window().additionalView()->isHidden());
  EXPECT_EQ(fetched(), 0u);
  EXPECT_TRUE(window().additionalView()->publicAvatarUrl()) << "the address is known all the same";

  signUpAccepted();
  settle();
  EXPECT_FALSE(window().additionalView()->isHidden());
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] {
        auto image = window().additionalView()->publicAvatarView()->image();
        // The fetched avatar is in place once the public avatar view holds a 32 x 32 image.
        return image && image->size() == ui::Size(32, 32);
      },
      10, 1.0 / 60));
  EXPECT_EQ(fetched(), 1u);
}

// ---------------------------------------------------------------- the manager's presentation

TEST_F(AccountWindowTest, TheManagerShowsAndHidesTheWindow) {
  // Before window() creates the module, the show returns -5 and nothing is shown.
  EXPECT_EQ(manager().showUnifiedId_type(true, 0), -5) << "no account module yet";
  EXPECT_FALSE(manager().isShowLogin());
  window();
  EXPECT_FALSE(manager().isShowLogin()) << "hidden from creation";
  // Type 2 is refused with -3 and the window is not placed anywhere.
  EXPECT_EQ(manager().showUnifiedId_type(true, 2), -3);
  EXPECT_EQ(window().superview(), nullptr);

  ASSERT_EQ(manager().showUnifiedId_type(true, 0), 0);
  EXPECT_TRUE(manager().isShowLogin());
  EXPECT_EQ(ui::Window::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(host()->superview(), ui::Window::shared().rootView().get());
  EXPECT_FALSE(host()->isHidden());
  settle();
  EXPECT_EQ(ui::Window::shared().frontWindow(), &window());

  ASSERT_EQ(manager().showUnifiedId_type(false, 0), 0);
  EXPECT_FALSE(manager().isShowLogin());
  settle();
  EXPECT_EQ(window().superview(), nullptr);
  EXPECT_EQ(host()->superview(), nullptr);
  EXPECT_EQ(events(), (std::vector<int32_t>{2})) << "marked hidden before its slide ended: no event 3";
}

TEST_F(AccountWindowTest, TheMainWindowsLoginJoinRowOpensTheStripOverIt) {
  lumo::LumoMain::setWindowMaker(nullptr);
  lumo::LumoMainView::registerWindowMaker();
  window();
  // initializeMain's bool is turned into 0 or -1 so the ASSERT can compare it as a code.
  ASSERT_EQ(manager().initializeMain(1) ? 0 : -1, 0);
  ASSERT_EQ(manager().showMain(true), 0);
  settle();
  mainModule()->callLogin();
  settle();
  EXPECT_EQ(window().superview(), host().get());
  EXPECT_EQ(ui::Window::shared().frontWindow(), &window());
  ASSERT_TRUE(ui::testkit::tap(window().loginView()->titleView()->close().get()));
  settle();
  EXPECT_EQ(host()->superview(), ui::Window::shared().rootView().get()) << "the main window stays up";
  // The front window's dynamic type is compared with LumoMainView's by type name, with an empty
  // name when there is no front window.
  EXPECT_STREQ(ui::Window::shared().frontWindow() ? typeid(*ui::Window::shared().frontWindow()).name() : "",
               typeid(lumo::LumoMainView).name());
  EXPECT_EQ(notes, std::vector<std::string>{"openLoginButton"});
}

// ---------------------------------------------------------------- the terms text screen

class TermsTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::Window::shared().reset(); }
  void TearDown() override { ui::Window::shared().reset(); }
  // A temporary data directory built with the true flag; its bundle receives the license file
  // below.
  testing_support::TempDataDir dirs_{true};
};

TEST_F(TermsTextTest, ShortTextPutsTheLogoAtTheBottomLongTextCarriesIt) {
  // A parent whose interaction the terms screen turns off while it lives.
  auto parent = LumoUnifiedIDView::create(ui::Rect(0, 0, 320, 158));
  ASSERT_TRUE(parent);
  struct Case {
    const char* name;
    std::optional<std::string> text;
  };
  std::string longText;
  // 200 lines, enough to be taller than the visible area.
  for (int i = 0; i < 200; ++i) longText += "Line " + std::to_string(i) + " of the terms.\n";
  for (const Case& c : {Case{"missing", std::nullopt}, Case{"short", std::string("Be kind.")}, Case{"long", longText}}) {
    SCOPED_TRACE(c.name);
    // The license is removed before every case, so the missing case finds no file and shows empty
    // text.
    std::filesystem::remove(dirs_.bundle() / "lumoResources" / "License.txt");
    if (c.text) dirs_.writeBundle("lumoResources/License.txt", *c.text);
    auto screen = lumo::LumoUIDUserAgreementTextView::create(ui::Rect(0, 0, 320, 480), "Terms", parent);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(parent->isUserInteractionEnabled()) << "the parent takes no touches while the screen lives";
    EXPECT_EQ(screen->textView()->text(), c.text.value_or(""));
    const ui::Rect scroll = screen->scrollView()->frame();
    // The scroll view starts below the 29-point title bar and fills the rest: 29 + 451 = 480.
    EXPECT_EQ(scroll, ui::Rect(0, 29, 320, 451));
    const ui::Rect logo = screen->logoContainer()->frame();
    const ui::Rect text = screen->textView()->frame();
    EXPECT_EQ(logo.origin.y, text.origin.y + text.size.height) << "the logo sits under the text";
    // Long text pushes the logo past the visible height; shorter text puts the logo's bottom
    // exactly at the bottom of the visible area.
    if (c.text == std::optional<std::string>(longText)) {
      EXPECT_GT(logo.origin.y + logo.size.height, scroll.size.height);
    } else {
      EXPECT_FLOAT_EQ(logo.origin.y + logo.size.height, scroll.size.height) << "at the bottom of the visible area";
    }
    // The content size is the text height plus the logo height, in both cases.
    EXPECT_EQ(screen->scrollView()->contentSize(), ui::Size(320, text.size.height + logo.size.height));
    // Releasing the screen gives the parent its touches back.
    screen.reset();
    EXPECT_TRUE(parent->isUserInteractionEnabled());
  }
}

}  // namespace
