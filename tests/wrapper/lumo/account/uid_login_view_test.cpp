// The login screen of the account window's strip: its checks, the return-key chain, the links,
// the error text that takes the invitation's place, and how a titled strip screen differs.
#include <gtest/gtest.h>

#include "platform/device/url_opener.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/account/LumoUIDLoginView.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/screen_test_kit.h"

namespace {

using namespace lumo;

// Test double for the screen's delegate. It records each action's name in `calls`, in order. On
// login it also copies both field texts at the moment the action fires, so a test can check what
// the screen held when it called out. The reference `dynamic_cast` throws `std::bad_cast` if the
// sender is not a login screen, which fails the test instead of reading the wrong view.
struct Window : LumoUIDButtonActionsDelegate {
  std::vector<std::string> calls;
  std::string identifierAtLogin, passwordAtLogin;
  void onLogin(LumoUIDBaseView& sender) override {
    calls.push_back("login");
    auto& screen = dynamic_cast<LumoUIDLoginView&>(sender);
    identifierAtLogin = screen.identifier()->text();
    passwordAtLogin = screen.password()->text();
  }
  void onJoin(LumoUIDBaseView&) override { calls.push_back("join"); }
  void onClose(LumoUIDBaseView&) override { calls.push_back("close"); }
  void onForgotPassword(LumoUIDBaseView&) override { calls.push_back("forgot"); }
};

class LoginViewTest : public ::testing::Test {
 protected:
  // Manual clocks make long presses and keyboard animations advance only when a test calls
  // `clocks_.advance`. The run loop, window and opened-URL list are reset so nothing carries over
  // from an earlier test. The shared manager is set before the screen is built.
  void SetUp() override {
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    device::clearOpenedURLs();
    foundation::Settings::overrideForTests({{"LumoMemberSiteURL", foundation::Value("https://member.test")}});
    manager_ = LumoManager::initWithOrientation(1);
    ASSERT_TRUE(manager_);
    LumoManager::setShared(manager_);
    window_ = std::make_shared<Window>();
    host_ = ui::View::create(ui::Rect(0, 0, 320, 480));
    host_->setBackgroundColor(ui::Color{31, 31, 31, 255});
    ui::Window::shared().rootView()->addSubview(host_);
    // A `std::nullopt` title builds the titleless form, which shows the logo. `window_` receives
    // every button action.
    screen_ = LumoUIDLoginView::create(ui::Rect(0, 0, 320, 158), std::nullopt, window_);
    ASSERT_TRUE(screen_);
    host_->addSubview(screen_);
  }
  // The screen and host are released before the window is reset. Reloading settings drops the site
  // URL override from `SetUp`.
  void TearDown() override {
    screen_.reset();
    host_.reset();
    LumoManager::setShared(nullptr);
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
    foundation::Settings::shared().reload();
    device::clearOpenedURLs();
  }
  // Members are destroyed in reverse order, so the temporary data directory outlives the manager
  // and views declared after it.
  testing_support::TempDataDir dirs_;
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<LumoManager> manager_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<ui::View> host_;
  std::shared_ptr<LumoUIDLoginView> screen_;
};

// Each case starts from a stale error text, so the test proves that `checkValidation` always
// overwrites it, clearing it to "" on success. A missing identifier takes priority over a missing
// password: ("", "secret") still asks for the identifier. Focus moves to the field that the
// message names.
TEST_F(LoginViewTest, ChecksAskForWhatIsMissingAndFocusIt) {
  struct Case {
    const char* identifier;
    const char* password;
    bool valid;
    const char* error;
    bool focusOnPassword;
  };
  const Case cases[] = {
      {"", "", false, "Enter your email address or account name.", false},
      {"", "secret", false, "Enter your email address or account name.", false},
      {"kim", "", false, "Enter your password to login.", true},
      {"kim@example.com", "secret", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + "/" + c.password);
    screen_->setErrorMessage("earlier");
    screen_->identifier()->setText(c.identifier);
    screen_->password()->setText(c.password);
    EXPECT_EQ(screen_->checkValidation(), c.valid);
    EXPECT_EQ(screen_->errorLabel()->text(), c.error);
    if (!c.valid) {
      EXPECT_TRUE((c.focusOnPassword ? screen_->password() : screen_->identifier())->isFirstResponder());
    }
    // Resigning both fields here means each case's focus check starts with no first responder.
    screen_->hideKeyboard();
    EXPECT_FALSE(screen_->identifier()->isFirstResponder());
    EXPECT_FALSE(screen_->password()->isFirstResponder());
  }
  // `checkValidation` only reports; it never calls the delegate, even for the valid case.
  EXPECT_TRUE(window_->calls.empty()) << "checking sends nothing";
}

// The first Return in the identifier field only moves focus to the password field. The second
// Return, in the password field, sends one login with both texts. The login also clears the error,
// takes the keyboard down and leaves secure entry on.
TEST_F(LoginViewTest, ReturnMovesToThePasswordThenLogsIn) {
  screen_->focusToFirstView();
  ASSERT_TRUE(screen_->identifier()->isFirstResponder());
  ASSERT_TRUE(ui::Window::shared().handleText("kim@example.com"));
  ASSERT_TRUE(ui::Window::shared().keyboard().pressReturn());
  EXPECT_TRUE(screen_->password()->isFirstResponder());
  EXPECT_TRUE(window_->calls.empty());
  // An error set between the two Returns shows that the login, not the earlier check, empties the
  // label.
  screen_->setErrorMessage("Wrong email address or password.");
  ASSERT_TRUE(ui::Window::shared().handleText("pa55"));
  ASSERT_TRUE(ui::Window::shared().keyboard().pressReturn());
  EXPECT_EQ(window_->calls, std::vector<std::string>{"login"});
  EXPECT_EQ(window_->identifierAtLogin, "kim@example.com");
  EXPECT_EQ(window_->passwordAtLogin, "pa55");
  EXPECT_EQ(screen_->errorLabel()->text(), "") << "a login starts with an empty error text";
  EXPECT_FALSE(screen_->password()->isFirstResponder());
  EXPECT_TRUE(screen_->password()->isSecureTextEntry());
}

// Login, join and close each add one delegate call, in tap order. The forgot link adds none and
// opens its page with lang=en instead.
TEST_F(LoginViewTest, ButtonsAndLinksReachTheWindowAndForgotOpensThePasswordPage) {
  ASSERT_TRUE(ui::testkit::tap(screen_->loginButton().get()));
  ASSERT_TRUE(ui::testkit::tap(screen_->joinLink().get()));
  ASSERT_TRUE(ui::testkit::tap(screen_->titleView()->close().get()));
  ASSERT_TRUE(ui::testkit::tap(screen_->forgotPasswordLink().get()));
  // The link carries its address, so the browser opens instead of the action.
  EXPECT_EQ(window_->calls, (std::vector<std::string>{"login", "join", "close"}));
  EXPECT_EQ(device::openedURLs(),
            std::vector<std::string>{"https://member.test/redirectinputuserinfo.ovn?lang=en"});
}

TEST_F(LoginViewTest, AnErrorTextTakesTheInvitationsPlaceForGood) {
  EXPECT_FALSE(screen_->invitation()->isHidden());
  // An empty error while the invitation still shows leaves it visible.
  screen_->setErrorMessage("");
  EXPECT_FALSE(screen_->invitation()->isHidden());
  screen_->setErrorMessage("Wrong email address or password.");
  EXPECT_TRUE(screen_->invitation()->isHidden());
  // The error label takes over the invitation's frame, so both occupy the same spot.
  EXPECT_EQ(screen_->errorLabel()->frame(), screen_->invitation()->frame());
  screen_->setErrorMessage("");
  // Once a non-empty error has been shown, clearing it does not bring the invitation back.
  EXPECT_TRUE(screen_->invitation()->isHidden());
}

TEST_F(LoginViewTest, NoEditMenuComesUpOnTheAccountFields) {
  auto& menu = ui::MenuController::sharedMenuController();
  // A long press on either field: no menu.
  for (const auto& field : {screen_->identifier(), screen_->password()}) {
    // The press uses touch id 3 at the field's center. The clock moves 0.1 s past the long-press
    // threshold, then one run-loop pass fires the pending timer before the touch ends.
    const ui::Point p = ui::testkit::frameCenterOf(*field);
    ASSERT_TRUE(ui::Window::shared().touchBegan(3, p));
    clocks_.advance(ui::MenuController::kLongPressSeconds + 0.1);
    foundation::RunLoop::main().runOnce();
    ui::Window::shared().touchEnded(3, p);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_TRUE(field->isFirstResponder()) << "the press reached the field";
    field->resignFirstResponder();
    // Advancing a second and running the loop lets the keyboard finish going down, so the next
    // field starts from a settled window.
    clocks_.advance(1);  // the keyboard goes down
    foundation::RunLoop::main().runOnce();
  }
  // A menu that is up elsewhere goes away when the screen is asked.
  auto other = ui::TextField::create(ui::Rect(0, 200, 100, 30));
  // This second field lives on the root view, outside the screen, so the menu it opens belongs to
  // something else.
  ui::Window::shared().rootView()->addSubview(other);
  ASSERT_TRUE(menu.showEditMenuFor(*other));
  // Asking the screen about paste both returns false and dismisses the visible menu.
  EXPECT_FALSE(screen_->canPerformAction_withSender("paste:", screen_->identifier().get()));
  EXPECT_FALSE(menu.isMenuVisible());
}

TEST_F(LoginViewTest, TitlelessScreenShowsTheLogoAndNoBottomRule) {
  EXPECT_FALSE(screen_->titleView()->logo()->isHidden());
  EXPECT_TRUE(screen_->bottomLeftDecoration()->isHidden());
  EXPECT_TRUE(screen_->bottomRightDecoration()->isHidden());
  // `focusToFirstView` relies on `firstView`, which for this screen is the identifier field.
  EXPECT_EQ(screen_->firstView(), screen_->identifier().get());
  // A titled screen with the same delegate. It is never added to the host; only its subviews'
  // visibility is read. With a title, the logo hides and the title label, the vertical rule and
  // both bottom decorations show.
  auto titled = LumoUIDLoginView::create(ui::Rect(0, 0, 320, 158), std::string("Log in"), window_);
  EXPECT_TRUE(titled->titleView()->logo()->isHidden());
  EXPECT_FALSE(titled->titleView()->titleLabel()->isHidden());
  EXPECT_FALSE(titled->titleView()->decorationV()->isHidden());
  EXPECT_FALSE(titled->bottomLeftDecoration()->isHidden());
  EXPECT_FALSE(titled->bottomRightDecoration()->isHidden());
}

// Saves the filled screen twice, before and after an error replaces the invitation, for visual
// comparison.
TEST_F(LoginViewTest, Screenshot) {
  screen_->identifier()->setText("kim@example.com");
  screen_->password()->setText("pa55");
  lumo_test::savePortraitPicture(*host_, "lumo_login.png");
  screen_->setErrorMessage("Wrong email address or password.");
  lumo_test::savePortraitPicture(*host_, "lumo_login_error.png");
}

}  // namespace
