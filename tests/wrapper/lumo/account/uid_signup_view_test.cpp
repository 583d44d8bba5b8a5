// The sign-up page: what continue checks and in which order, the parental-consent question, the
// suggested account name, the e-mail field's typing limit, the keyboard bar, and the terms page
// laid over it (its address and its error panel).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "platform/foundation/reachability.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/account/LumoUIDAgreementWebView.h"
#include "wrapper/lumo/account/LumoUIDSignUpView.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/utilities/country_information.h"

namespace {

using namespace lumo;

// Stands in for the parent of both the sign-up page and the terms page. It records each callback
// as a string in arrival order, and tests compare calls with the expected sequence.
struct Window : LumoUIDJoinActionDelegate, LumoUIDAgreementWebViewParent {
  std::vector<std::string> calls;
  // "continue?" marks a call made without a page, so a test expecting "continue" also checks that
  // the page passed itself.
  void onContinue(LumoUIDJoinBaseView* page) override { calls.push_back(page ? "continue" : "continue?"); }
  void onCloseJoin(LumoUIDJoinBaseView*) override { calls.push_back("close"); }
  void onAgreementWebView(LumoUIDJoinBaseView*) override { calls.push_back("terms"); }
  void onCloseAgreementWebView(ui::Control&) override { calls.push_back("close terms"); }
};

class SignUpViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the manual clock pair for the whole test; TearDown resets the clocks.
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    foundation::Settings::overrideForTests({{"LumoMemberSiteURL", foundation::Value("https://member.test")}});
    // The manager is made shared before the page is created, and cleared in TearDown after the
    // page is released.
    manager_ = LumoManager::initWithOrientation(1);
    ASSERT_TRUE(manager_);
    LumoManager::setShared(manager_);
    window_ = std::make_shared<Window>();
    page_ = LumoUIDSignUpView::create(ui::Rect(0, 0, 320, 480), "Sign up", window_);
    ASSERT_TRUE(page_);
    // The page must be in the window's view tree for taps, focus and alerts to reach it.
    ui::Window::shared().rootView()->addSubview(page_);
  }
  // Undoes SetUp in reverse: page, shared manager, window, run loop, clocks. It then reloads
  // settings to drop the test override.
  void TearDown() override {
    page_.reset();
    LumoManager::setShared(nullptr);
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
    foundation::Settings::shared().reload();
  }
  // Sets the texts directly, without the keyboard, so the e-mail typing limit and the selection of
  // a suggested name play no part.
  void fill(const std::string& email, const std::string& password, const std::string& nickname) {
    page_->email()->setText(email);
    page_->password()->setText(password);
    page_->nickname()->setText(nickname);
  }
  // A player's tap on a segment of the age control.
  void chooseAge(int segment) {
    // x 59 falls in segment 0 and x 177 in segment 1, both at y 16 inside the control. The next
    // assertion confirms the tap chose that segment.
    ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*page_->age(), ui::Point(segment ? 177 : 59, 16))));
    ASSERT_EQ(page_->age()->selectedSegmentIndex(), segment);
  }
  // Null when no modal is up or the front modal is not an alert.
  ui::AlertView* frontAlert() { return dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView()); }

  testing_support::TempDataDir dirs_;
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<LumoManager> manager_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<LumoUIDSignUpView> page_;
};

// All three fields are invalid, yet only the age alert shows and no error text is set: the age
// check comes first and stops continue. Answering OK calls nothing on the window.
TEST_F(SignUpViewTest, ContinueWithoutAnAgeGroupOnlyAsksForIt) {
  fill("not an address", "ab", "x");
  ASSERT_TRUE(ui::testkit::tap(page_->buttonContinue().get()));
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->message(), "Please select your age.");
  EXPECT_EQ(page_->emailErrorMsg()->text(), "");
  EXPECT_EQ(page_->passwordErrorMsg()->text(), "");
  EXPECT_EQ(page_->nicknameErrorMsg()->text(), "");
  ASSERT_TRUE(ui::testkit::answerAlert("OK"));
  EXPECT_TRUE(window_->calls.empty());
}

// Segment 0 is the under-13 group and raises the consent question. NO clears both the control and
// the form's ageIndex to -1, YES keeps 0, and segment 1 asks nothing.
TEST_F(SignUpViewTest, ParentalConsentNoClearsTheAgeGroupAndYesKeepsIt) {
  chooseAge(0);
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->title(), "Parental Consent");
  ASSERT_TRUE(ui::testkit::answerAlert("NO"));
  EXPECT_EQ(page_->age()->selectedSegmentIndex(), -1);
  EXPECT_EQ(page_->signUpForm().ageIndex, -1);
  // A later continue asks for the age again.
  fill("bo@grulk.com", "secret", "bobo");
  // Calls the continue handler directly; the first test covers the tap path.
  page_->onContinue(*page_->buttonContinue());
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->message(), "Please select your age.");
  ASSERT_TRUE(ui::testkit::answerAlert("OK"));

  chooseAge(0);
  ASSERT_TRUE(ui::testkit::answerAlert("YES"));
  EXPECT_EQ(page_->age()->selectedSegmentIndex(), 0);
  EXPECT_EQ(page_->signUpForm().ageIndex, 0);
  // "13+" asks nothing.
  chooseAge(1);
  EXPECT_EQ(frontAlert(), nullptr);
  EXPECT_EQ(page_->signUpForm().ageIndex, 1);
}

// Empty expected texts mean no error. A case that passes both checks raises the confirmation,
// which is answered NO. Nothing then reaches the window, and the next case starts without a modal.
TEST_F(SignUpViewTest, LengthTableOfPasswordAndAccountName) {
  struct Case {
    std::string password, nickname;
    const char* passwordError;
    const char* nicknameError;
  };
  const Case cases[] = {
      {std::string(3, 'p'), "bobo", "Your password is invalid.", ""},
      {std::string(4, ' '), "bobo", "", ""},  // whatever the characters are
      {std::string(25, 'p'), "bobo", "", ""},
      {std::string(26, 'p'), "bobo", "Your password is invalid.", ""},
      {"secret", "bob", "", "You wrote an invalid account name."},
      {"secret", "bo_b", "", ""},
      {"secret", std::string(12, 'b'), "", ""},
      {"secret", std::string(13, 'b'), "", "You wrote an invalid account name."},
      {"secret", "bo b", "", "You cannot use special characters."},
  };
  chooseAge(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password + " / " + c.nickname);
    fill("bo@grulk.com", c.password, c.nickname);
    page_->onContinue(*page_->buttonContinue());
    EXPECT_EQ(page_->passwordErrorMsg()->text(), c.passwordError);
    EXPECT_EQ(page_->nicknameErrorMsg()->text(), c.nicknameError);
    // The account-name notice and its error never show together.
    EXPECT_EQ(page_->nicknameAlertView()->isHidden(), *c.nicknameError != '\0');
    // Both expected texts empty means the case passes.
    const bool passes = !*c.passwordError && !*c.nicknameError;
    ASSERT_EQ(frontAlert() != nullptr, passes);
    if (passes) { ASSERT_TRUE(ui::testkit::answerAlert("NO")); }
  }
  EXPECT_TRUE(window_->calls.empty());
}

// With the e-mail and the account name both wrong, both texts show and focus goes to the e-mail
// field. Within 0.5 s the page also scrolls back from 140 to the top.
TEST_F(SignUpViewTest, BothFieldsWrongShowBothTextsAndFocusTheEmail) {
  chooseAge(1);
  fill("bo@", "secret", "bo b");
  page_->scrollView()->setContentOffset(ui::Point(0, 140));
  page_->onContinue(*page_->buttonContinue());
  EXPECT_EQ(page_->emailErrorMsg()->text(), "You wrote an invalid email address.");
  EXPECT_EQ(page_->nicknameErrorMsg()->text(), "You cannot use special characters.");
  EXPECT_TRUE(page_->email()->isFirstResponder());
  foundation::RunLoop::main().runFor(0.5);
  EXPECT_EQ(page_->scrollView()->contentOffset().y, 0);
  // Only the account name wrong: the page moves its centre 119.5 points below the top.
  page_->email()->resignFirstResponder();
  // The e-mail field has just lost focus, so the focus change at the next continue shows.
  fill("bo@grulk.com", "secret", "bo b");
  page_->onContinue(*page_->buttonContinue());
  EXPECT_TRUE(page_->nickname()->isFirstResponder());
  foundation::RunLoop::main().runFor(0.5);
  // Expected offset: 218 + 15 - 119.5 = 113.5.
  EXPECT_FLOAT_EQ(page_->scrollView()->contentOffset().y, 218 + 15 - 119.5f);
}

// The confirmation lists the name and the e-mail, not the password. YES makes a single continue
// call, and the form then holds the three texts and age group 1.
TEST_F(SignUpViewTest, ConfirmationListsWhatWasTypedAndYesContinues) {
  chooseAge(1);
  fill("bo@grulk.com", "secret", "bobo");
  page_->onContinue(*page_->buttonContinue());
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->title(), "[ Orvane Lumo ]");
  const std::string message = frontAlert()->message();
  EXPECT_NE(message.find("Account Name : bobo\nEmail : bo@grulk.com\n\nFinish registration?"), std::string::npos)
      << message;
  // The summary's lines start at the left; the title stays centred.
  EXPECT_EQ(frontAlert()->messageLabel()->textAlignment(), ui::TextAlignment::Left);
  ASSERT_TRUE(ui::testkit::answerAlert("YES"));
  EXPECT_EQ(window_->calls, std::vector<std::string>{"continue"});
  const SignUpForm form = page_->signUpForm();
  EXPECT_EQ(form.email, "bo@grulk.com");
  EXPECT_EQ(form.password, "secret");
  EXPECT_EQ(form.nickname, "bobo");
  EXPECT_EQ(form.ageIndex, 1);
}

// A suggestion replaces the descriptive placeholder. Continue with an empty name copies it into
// the field as the name to send and sets the placeholder to "Account Name".
TEST_F(SignUpViewTest, SuggestedNameIsTakenUntilThePlayerTouchesTheField) {
  const std::string descriptive = page_->nickname()->placeholder();
  EXPECT_EQ(descriptive, "Account Name (4~12 characters)");
  page_->setNicknameSuggestion("guest1001");
  EXPECT_EQ(page_->nickname()->placeholder(), "guest1001");
  chooseAge(1);
  fill("bo@grulk.com", "secret", "");
  page_->onContinue(*page_->buttonContinue());
  EXPECT_EQ(page_->nickname()->text(), "guest1001");
  EXPECT_EQ(page_->nickname()->placeholder(), "Account Name");
  ASSERT_TRUE(frontAlert());
  EXPECT_NE(frontAlert()->message().find("Account Name : guest1001"), std::string::npos);
  ASSERT_TRUE(ui::testkit::answerAlert("NO"));

  // After a reset the descriptive placeholder is back; once the player has tapped the field, later
  // suggestions leave the placeholder alone.
  page_->resetAllControllers();
  // After the reset, isModified is false. Typing into the name sets it, and from then on a new
  // suggestion leaves "Account Name" as the placeholder instead of showing guest1002.
  EXPECT_FALSE(page_->isModified());
  EXPECT_EQ(page_->nickname()->placeholder(), descriptive);
  ASSERT_TRUE(ui::testkit::typeInto(page_->nickname().get(), "ab"));
  EXPECT_TRUE(page_->isModified());
  EXPECT_EQ(page_->nickname()->text(), "ab");  // the promoted text was selected: typing replaced it
  page_->nickname()->setText("");
  page_->setNicknameSuggestion("guest1002");
  EXPECT_EQ(page_->nickname()->placeholder(), "Account Name");
}

// Each case resets, sets the suggestion and taps the name field, which then holds the whole
// suggestion selected. The edit replaces it: a backspace clears the selection, so "dr" stands
// alone, and leaving and returning selects it again.
TEST_F(SignUpViewTest, ThePromotedNameIsSelectedSoTypingReplacesIt) {
  page_->setNicknameSuggestion("guest1011");
  struct Case {
    const char* name;
    std::function<void()> edit;
    const char* expected;
  };
  const Case cases[] = {
      {"typing", [] { ui::Window::shared().keyboard().type("drummer"); }, "drummer"},
      {"backspace then typing",
       [this] {
         ASSERT_TRUE(page_->nickname()->deleteBackward());
         ui::Window::shared().keyboard().type("dr");
       },
       "dr"},
      {"leaving and coming back, then typing",
       [this] {
         ASSERT_TRUE(page_->nickname()->resignFirstResponder());
         ASSERT_TRUE(ui::testkit::tap(page_->nickname().get()));
         ui::Window::shared().keyboard().type("x");
       },
       "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting per case means each starts from an empty field and a fresh suggestion.
    page_->resetAllControllers();
    page_->setNicknameSuggestion("guest1011");
    ASSERT_TRUE(ui::testkit::tap(page_->nickname().get()));
    ASSERT_TRUE(page_->nickname()->isFirstResponder());
    EXPECT_EQ(page_->nickname()->text(), "guest1011");
    EXPECT_TRUE(page_->nickname()->isAllSelected());
    c.edit();
    EXPECT_EQ(page_->nickname()->text(), c.expected);
    EXPECT_FALSE(page_->nickname()->isAllSelected());
  }
  // A name the player typed is selected too each time the field is touched again: typing
  // replaces it.
  ASSERT_TRUE(page_->nickname()->resignFirstResponder());
  ASSERT_TRUE(ui::testkit::tap(page_->nickname().get()));
  EXPECT_TRUE(page_->nickname()->isAllSelected());
  ui::Window::shared().keyboard().type("y");
  EXPECT_EQ(page_->nickname()->text(), "y");
}

// Return in the name field, the last one, drops focus. Tapping back selects "drummer" whole, so
// typing "beat" replaces it, and continue sends "beat".
TEST_F(SignUpViewTest, ANameTypedBeforeIsSelectedWhenTheFieldIsTouchedAgain) {
  chooseAge(1);
  // Return leaves the field; then back to it.
  ASSERT_TRUE(ui::testkit::typeInto(page_->nickname().get(), "drummer\n"));
  EXPECT_EQ(page_->nickname()->text(), "drummer");
  ASSERT_FALSE(page_->nickname()->isFirstResponder());
  ASSERT_TRUE(ui::testkit::typeInto(page_->nickname().get(), "beat"));
  EXPECT_EQ(page_->nickname()->text(), "beat");
  // Continue sends what the field holds.
  page_->email()->setText("bo@grulk.com");
  page_->password()->setText("secret");
  page_->onContinue(*page_->buttonContinue());
  ASSERT_TRUE(frontAlert());
  EXPECT_NE(frontAlert()->message().find("Account Name : beat"), std::string::npos) << frontAlert()->message();
}

// Fifty characters are typed; the 51st is taken and the 52nd dropped, matching
// emailFieldTakesChange. A backspace at the limit still removes one.
TEST_F(SignUpViewTest, EmailTypingStopsAtFiftyOneCharactersAndDeletingStillWorks) {
  ASSERT_TRUE(ui::testkit::typeInto(page_->email().get(), std::string(50, 'a')));
  EXPECT_EQ(page_->email()->text().size(), 50u);
  ui::Window::shared().keyboard().type("b");
  EXPECT_EQ(page_->email()->text().size(), 51u);
  ui::Window::shared().keyboard().type("c");
  EXPECT_EQ(page_->email()->text(), std::string(50, 'a') + "b");
  ASSERT_TRUE(page_->email()->deleteBackward());
  EXPECT_EQ(page_->email()->text().size(), 50u);
  // The other fields have no limit here.
  ASSERT_TRUE(ui::testkit::typeInto(page_->password().get(), std::string(60, 'p')));
  EXPECT_EQ(page_->password()->text().size(), 60u);
}

// Return moves from e-mail to password to name, then drops focus.
TEST_F(SignUpViewTest, ReturnKeyAndKeyboardBarWalkTheFields) {
  ASSERT_TRUE(ui::testkit::typeInto(page_->email().get(), "bo@grulk.com\n"));
  EXPECT_TRUE(page_->password()->isFirstResponder());
  ui::Window::shared().keyboard().type("secret\n");
  EXPECT_TRUE(page_->nickname()->isFirstResponder());
  ui::Window::shared().keyboard().type("bobo\n");
  EXPECT_FALSE(page_->nickname()->isFirstResponder());

  // A local bar stands in for the keyboard bar: segment 0 is "Prev" and 1 is "Next", and the
  // handler reads the selected index.
  auto bar = ui::SegmentedControl::create({"Prev", "Next"});
  struct Step {
    utilities::RoundedRectTextField* from;
    int segment;
    utilities::RoundedRectTextField* to;  // null: the keyboard closes
  };
  // Prev on the e-mail stays on the e-mail; Next on the name closes the keyboard.
  const Step steps[] = {
      {page_->email().get(), 1, page_->password().get()},    {page_->password().get(), 1, page_->nickname().get()},
      {page_->nickname().get(), 0, page_->password().get()}, {page_->password().get(), 0, page_->email().get()},
      {page_->email().get(), 0, page_->email().get()},       {page_->nickname().get(), 1, nullptr}};
  for (const auto& s : steps) {
    // Each step sets its own starting field, so a step does not depend on where the previous one
    // left focus.
    ASSERT_TRUE(s.from->becomeFirstResponder());
    bar->setSelectedSegmentIndex(s.segment);
    page_->onSegmentedControl(*bar);
    if (s.to) {
      EXPECT_TRUE(s.to->isFirstResponder());
    } else {
      EXPECT_FALSE(s.from->isFirstResponder());
    }
  }
}

// A failed continue and disabled scrolling come first, so the reset has errors to clear and
// interaction to re-enable. The notice, hidden by the name error, shows again, and the age group
// is unselected.
TEST_F(SignUpViewTest, ResetClearsThePage) {
  chooseAge(1);
  fill("bo@", "ab", "b b");
  page_->onContinue(*page_->buttonContinue());
  page_->scrollView()->setUserInteractionEnabled(false);
  page_->resetAllControllers();
  for (auto* f : {page_->email().get(), page_->password().get(), page_->nickname().get()}) EXPECT_EQ(f->text(), "");
  for (auto* l : {page_->emailErrorMsg().get(), page_->passwordErrorMsg().get(), page_->nicknameErrorMsg().get()})
    EXPECT_EQ(l->text(), "");
  EXPECT_FALSE(page_->nicknameAlertView()->isHidden());
  EXPECT_EQ(page_->age()->selectedSegmentIndex(), -1);
  EXPECT_TRUE(page_->scrollView()->isUserInteractionEnabled());
}

// Each button reaches the window directly, in tap order.
TEST_F(SignUpViewTest, CloseAndTermsLinkGoToTheWindow) {
  ASSERT_TRUE(ui::testkit::tap(page_->buttonAgreement().get()));
  ASSERT_TRUE(ui::testkit::tap(page_->closeButton().get()));
  EXPECT_EQ(window_->calls, (std::vector<std::string>{"terms", "close"}));
}

// The spinner is hidden at first, shows animating, then hides again. Its x is the caption's right
// edge plus 3 points.
TEST_F(SignUpViewTest, SpinnerStandsRightOfTheAccountNameCaption) {
  EXPECT_TRUE(page_->indicatorView()->isHidden());
  page_->showIndicatorView();
  EXPECT_FALSE(page_->indicatorView()->isHidden());
  EXPECT_TRUE(page_->indicatorView()->isAnimating());
  page_->hideIndicatorView();
  EXPECT_TRUE(page_->indicatorView()->isHidden());
  ui::View* caption = page_->scrollView()->viewWithTag(LumoUIDSignUpView::kNicknameCaptionTag);
  ASSERT_TRUE(caption);
  EXPECT_FLOAT_EQ(page_->indicatorView()->frame().origin.x,
                  caption->frame().origin.x + caption->frame().size.width + 3);
}

// The account-name notice shows whole on its two lines, in the frame the page gives it.
TEST_F(SignUpViewTest, TheAccountNameNoticeFitsItsTwoLines) {
  // The notice view holds exactly one label.
  const auto& views = page_->nicknameAlertView()->subviews();
  ASSERT_EQ(views.size(), 1u);
  auto notice = std::dynamic_pointer_cast<ui::Label>(views[0]);
  ASSERT_TRUE(notice);
  // Top aligned: the label is as tall as its lines, within the notice's 30 points.
  EXPECT_EQ(notice->frame().size.width, 291);
  EXPECT_LE(notice->frame().size.height, 30);
  const std::vector<std::string> lines = notice->displayedLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0] + " " + lines[1], notice->text());
  // Each line fits the 291-point width, and two line heights fit the 30-point notice.
  for (const auto& line : lines) EXPECT_LE(ui::textWidth(line, notice->font()), 291) << line;
  EXPECT_LE(2 * notice->font().lineHeight(), 30);
}

// Renders the page with the name error showing. examineValidation with kAllFieldsTag runs the
// checks without continue, and the loop runs 0.2 s before the picture is saved.
TEST_F(SignUpViewTest, Picture) {
  chooseAge(1);
  fill("bo@grulk.com", "secret", "b b");
  page_->examineValidation(LumoUIDSignUpView::kAllFieldsTag);
  foundation::RunLoop::main().runFor(0.2);
  lumo_test::savePortraitPicture(*page_, "lumo_signup.png");
}

// The notice's sentences stand on lines of their own, in the notice's grey.
TEST_F(SignUpViewTest, TheNoticesSentencesStandOnLinesOfTheirOwn) {
  // Gives the notice web view 0.2 s of loop time before its text is read.
  foundation::RunLoop::main().runFor(0.2);
  const auto& notice = page_->noticeWebView();
  EXPECT_EQ(notice->pageText(),
            "Members younger than 13 need parental consent.\n"
            "Orvane Lumo is a complimentary social networking and game data care service that helps users enjoy "
            "even more fascinating features of Orvane apps.\n"
            "Check out what games your friends are playing.");
  // Each sentence starts a line.
  const std::vector<std::string> lines = notice->displayedLines();
  // rfind with position 0 tests whether a line starts with the phrase.
  for (const char* start : {"Members younger", "Orvane Lumo", "Check out"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }))
        << start;
  // The notice panel stands below the page's first screen: scrolled to, for the picture.
  page_->scrollView()->setContentOffset(ui::Point(0, page_->scrollView()->contentSize().height - 480));
  lumo_test::savePortraitPicture(*page_, "lumo_signup_notice.png");
}

// ---------------------------------------------------------------- the terms page

TEST_F(SignUpViewTest, TermsPageAddressCarriesLanguageAndHeight) {
  // Country KR with language ko makes the address carry lang=ko.
  ASSERT_TRUE(manager_->countryInformation());
  ASSERT_TRUE(manager_->countryInformation()->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
      std::string("KR"), 0, std::string("ko"), 0));
  auto terms =
      LumoUIDAgreementWebView::create(ui::Rect(0, 0, 320, 480), "Terms & Conditions and Privacy Policy", window_);
  ASSERT_TRUE(terms);
  // The height is not the frame height: a 480-point page gives 359, and termsAddress(200) gives
  // 168.
  EXPECT_EQ(terms->urlString(), "https://member.test/viewterms.ovn?lang=ko&height=359");
  EXPECT_EQ(LumoUIDAgreementWebView::termsAddress(200), "https://member.test/viewterms.ovn?lang=ko&height=168");
  // The web view's first request is the address the page reports.
  ASSERT_FALSE(terms->webView()->requestedURLs().empty());
  EXPECT_EQ(terms->webView()->requestedURLs().front(), terms->urlString());
}

// Every failure code shows the error panel and hides the web view, except -999. That code leaves
// the web view showing and the panel hidden.
TEST_F(SignUpViewTest, TermsPageErrorPanelForEveryFailureButACancel) {
  auto terms = LumoUIDAgreementWebView::create(ui::Rect(0, 0, 320, 480), "Terms", window_);
  ASSERT_TRUE(terms);
  const struct {
    int code;
    bool panel;
  } cases[] = {{-1003, true}, {-1009, true}, {-1001, true}, {-1103, true}, {-1004, true}, {-1, true}, {-999, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Refresh before each case restores the web view and hides the panel, as the taps below
    // confirm, so each case starts from the same state.
    terms->onRefreshPressed();
    foundation::URLError error;
    error.code = c.code;
    terms->webView_didFailLoadWithError(*terms->webView(), error);
    EXPECT_EQ(terms->errorMsg()->isHidden(), !c.panel);
    EXPECT_EQ(terms->webView()->isHidden(), c.panel);
  }
  // With the panel up after -1009, the page is added to the window so the error text can be found
  // and its buttons tapped.
  terms->webView_didFailLoadWithError(*terms->webView(), foundation::URLError{-1009});
  ui::Window::shared().rootView()->addSubview(terms);
  EXPECT_TRUE(ui::testkit::findViewWithText(LumoUIDAgreementWebView::kErrorText, terms.get()));
  ASSERT_TRUE(ui::testkit::tap(terms->refreshButton().get()));
  EXPECT_TRUE(terms->errorMsg()->isHidden());
  EXPECT_FALSE(terms->webView()->isHidden());
  // Both the panel's close button and the title bar's close report "close terms".
  ASSERT_TRUE(ui::testkit::tap(terms->closeButton().get()));
  ASSERT_TRUE(ui::testkit::tap(terms->titleView()->close().get()));
  EXPECT_EQ(window_->calls, (std::vector<std::string>{"close terms", "close terms"}));
}

// A terms page that does not come in time says that it could not be loaded, instead of staying
// blank.
TEST_F(SignUpViewTest, TermsPageThatDoesNotComeInTimeSaysSo) {
  // Reachability reports reachable, so the failure has to come from the wait, not from a missing
  // network.
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
  testing_support::LoopbackServer server;
  testing_support::ScriptedReply never = testing_support::ScriptedReply::text("<html></html>", 200, "text/html");
  // hold keeps the server from answering until release.
  never.hold = true;
  server.route("/viewterms.ovn", never);
  // The member site points at the loopback server before the page is created, so its address
  // reaches the held route.
  foundation::Settings::overrideForTests({{"LumoMemberSiteURL", foundation::Value(server.url(""))}});
  auto terms = LumoUIDAgreementWebView::create(ui::Rect(0, 0, 320, 480), "Terms", window_);
  ASSERT_TRUE(terms);
  ui::Window::shared().rootView()->addSubview(terms);
  EXPECT_TRUE(terms->errorMsg()->isHidden());
  // Waits for the panel to appear, within the limits 90 and 1/60 passed to runUntil.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !terms->errorMsg()->isHidden(); }, 90, 1.0 / 60));
  EXPECT_TRUE(terms->webView()->isHidden());
  EXPECT_TRUE(ui::testkit::findViewWithText(LumoUIDAgreementWebView::kErrorText, terms.get()));
  lumo_test::savePortraitPicture(*terms, "lumo_signup_terms_timed_out.png");
  // Releases the held reply, then restores reachability before the test ends.
  server.release();
  terms->removeFromSuperview();
  foundation::Reachability::setOverrideForTests(std::nullopt);
}

}  // namespace
