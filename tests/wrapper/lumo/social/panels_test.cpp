// The tweet composer and the contacts login panel: their texts, counter, checks and buttons, and
// the bounce and fade with which they come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/social/GoogleLoginView.h"
#include "wrapper/lumo/social/SocialTexts.h"
#include "wrapper/lumo/social/TwitterMessageView.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

// The screen behind a panel: a host view and what it heard.
class RecordingScreen : public SocialPanelDelegate {
 public:
  // The panels are added into this 320 by 480 host.
  std::shared_ptr<ui::View> host = ui::View::create(ui::Rect(0, 0, 320, 480));
  // Records the delegate calls in the order they arrive.
  std::vector<std::string> heard;
  std::shared_ptr<ui::View> panelHostView() override { return host; }
  void panelShown(bool shown) override { heard.push_back(shown ? "shown" : "hidden"); }
  // The targets handed to the panels through panelSelectorOf.
  void onCancel() { heard.push_back("cancel"); }
  void onSend() { heard.push_back("send"); }
  void onLogin() { heard.push_back("login"); }
};

// The clock is manual, so animations move only when advance() is called.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clocks_ = foundation::Clocks::useManual();
    // The maker site URL feeds the default tweet text, the mail domain feeds account
    // normalisation, and the recovery URL feeds the login panel's link.
    foundation::Settings::overrideForTests({{"LumoMakerSiteURL", foundation::Value("https://maker.test/")},
                                            {"ContactsMailDomain", foundation::Value("mail.test")},
                                            {"ContactsAccountRecoveryURL", foundation::Value("https://recovery.test/")}});
    ui::Window::shared().reset();
    // Attaching the host to the window root makes every shown panel part of the window.
    ui::Window::shared().rootView()->addSubview(screen_->host);
  }
  void TearDown() override {
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Settings::reload();
    foundation::Clocks::reset();
  }
  // Moves the manual clock forward, then runs one pass of the main run loop so that whatever is
  // now due fires.
  void advance(double seconds) {
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  std::shared_ptr<TwitterMessageView> composer() {
    return TwitterMessageView::create(ui::Rect(0, 60, 320, 213), screen_, panelSelectorOf(&RecordingScreen::onCancel),
                                      panelSelectorOf(&RecordingScreen::onSend));
  }
  std::shared_ptr<GoogleLoginView> loginPanel() {
    return GoogleLoginView::create(ui::Rect(0, 70, 320, 196), screen_, panelSelectorOf(&RecordingScreen::onCancel),
                                   panelSelectorOf(&RecordingScreen::onLogin));
  }

  testing_support::TempDataDir data_;
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<RecordingScreen> screen_ = std::make_shared<RecordingScreen>();
};

// Each "%s" takes the next value in order; a missing value becomes empty and an extra value is
// dropped; values are inserted literally.
TEST(SocialTexts, PlaceholdersFillInOrderAndMissingValuesShowAsNothing) {
  EXPECT_EQ(fillPlaceholders("Hi, %s! I am '%s'.", {"Ann", "Bo"}), "Hi, Ann! I am 'Bo'.");
  EXPECT_EQ(fillPlaceholders("Hi, %s! I am '%s'.", {"Ann"}), "Hi, Ann! I am ''.");
  EXPECT_EQ(fillPlaceholders("no names", {"Ann"}), "no names");
  EXPECT_EQ(fillPlaceholders("%s%s", {"%s", "x"}), "%sx");  // a value is never read as a placeholder
}

// The counter reads the zero-padded length over 140, counted in UTF-16 units. Text over 140 turns
// it red and blocks Send: 139 letters plus the emoji make 141, while 138 plus the emoji make
// exactly 140. Empty text is still sent.
TEST_F(PanelsTest, CounterAndSendAtTheLimitCountedInUtf16Units) {
  auto panel = composer();
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  const struct {
    std::string text;
    const char* counter;
    bool red, sent;
  } cases[] = {
      {"", "000/140", false, true},
      {std::string(140, 'a'), "140/140", false, true},
      {std::string(141, 'a'), "141/140", true, false},
      {std::string(139, 'a') + emoji, "141/140", true, false},
      {std::string(138, 'a') + emoji, "140/140", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter + std::string(" ") + std::to_string(c.text.size()));
    screen_->heard.clear();
    panel->msg()->setText(c.text);
    // The counter updates through textViewDidChange, which the test calls by hand after setting
    // the text.
    panel->textViewDidChange(*panel->msg());
    EXPECT_EQ(panel->lengthLabel()->text(), c.counter);
    EXPECT_EQ(panel->lengthLabel()->textColor(), c.red ? (ui::Color{255, 0, 0, 255}) : (ui::Color{174, 174, 174, 255}));
    panel->onSend(*panel->sendButton());
    EXPECT_EQ(screen_->heard, c.sent ? std::vector<std::string>{"send"} : std::vector<std::string>{});
  }
}

// An invitation replaces $OPPONENT with the other name, and a non-invitation replaces $GAMENAME,
// leaving $OPPONENT as written. A placeholder whose value is missing stays as written. Without
// prepared text, a default text is filled in, and a missing other name shows as empty quotes.
TEST_F(PanelsTest, ComposerTextFromThePreparedTextOrTheDefault) {
  const struct {
    bool invitation;
    std::optional<std::string> prepared, me, other;
    std::string expected;
  } cases[] = {
      {true, "Hey $OPPONENT, $MYLUMONAME here ($OPPONENT)", "Bo", "@ann", "Hey @ann, Bo here (@ann)"},
      {false, "Play $GAMENAME with $MYLUMONAME, $OPPONENT", "Bo", "Grulk Band", "Play Grulk Band with Bo, $OPPONENT"},
      {true, "No placeholders at all.", "Bo", "@ann", "No placeholders at all."},
      {true, "Hey $OPPONENT from $MYLUMONAME", std::nullopt, std::nullopt, "Hey $OPPONENT from $MYLUMONAME"},
      {true, std::nullopt, "Bo", "@ann",
       "Hi, @ann! Let's enjoy Orvane games. I am 'Bo'. Plz be my friend on #OrvaneLumo https://maker.test/"},
      {false, std::nullopt, "Bo", "Grulk Band", "Let's enjoy 'Grulk Band'. I am 'Bo' on #OrvaneLumo https://maker.test/"},
      {false, std::nullopt, "Bo", std::nullopt, "Let's enjoy ''. I am 'Bo' on #OrvaneLumo https://maker.test/"},
  };
  auto panel = composer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    panel->setIsInvitation(c.invitation);
    panel->setPreparedMsg_myUsername_opponentUsernameOrGamename(c.prepared, c.me, c.other);
    // resetform is what loads the composed text into the message view.
    panel->resetform();
    EXPECT_EQ(panel->msg()->text(), c.expected);
  }
  // The counter shows the new length; its colour is left as it was.
  panel->msg()->setText(std::string(150, 'x'));
  panel->textViewDidChange(*panel->msg());
  panel->setPreparedMsg_myUsername_opponentUsernameOrGamename(std::string("short"), std::nullopt, std::nullopt);
  panel->resetform();
  // "short" is five units long, but the red colour left by the 150-character text remains.
  EXPECT_EQ(panel->lengthLabel()->text(), "005/140");
  EXPECT_EQ(panel->lengthLabel()->textColor(), (ui::Color{255, 0, 0, 255}));
}

// Each mode sets the title's text, frame and font size.
TEST_F(PanelsTest, ComposerTitleByMode) {
  auto panel = composer();
  panel->setIsInvitation(true);
  EXPECT_EQ(panel->titleLabel()->text(), "Invitation");
  EXPECT_EQ(panel->titleLabel()->frame(), ui::Rect(29, 31, 90, 15));
  EXPECT_EQ(panel->titleLabel()->font().pointSize, 18);
  panel->setIsInvitation(false);
  EXPECT_EQ(panel->titleLabel()->text(), "Tweet on your twitter page");
  EXPECT_EQ(panel->titleLabel()->frame(), ui::Rect(29, 29, 190, 15));
  EXPECT_EQ(panel->titleLabel()->font().pointSize, 14);
}

TEST_F(PanelsTest, BounceInThenFadeOutWithTheKeyboardTakenFirst) {
  auto panel = composer();
  panel->setPreparedMsg_myUsername_opponentUsernameOrGamename(std::string("hello"), std::nullopt, std::nullopt);
  panel->show(true);
  EXPECT_TRUE(panel->isShowing());
  EXPECT_EQ(panel->superview(), screen_->host.get());
  EXPECT_EQ(screen_->heard, std::vector<std::string>{"shown"});
  EXPECT_TRUE(panel->msg()->isFirstResponder());
  EXPECT_EQ(panel->msg()->text(), "hello");
  // The panel appears at a scale of 0.001.
  EXPECT_NEAR(panel->presentationTransform().a, 0.001, 1e-4);
  // 0.2 s to 1.1, 0.15 s to 0.9, 0.15 s back to normal
  const struct {
    double after;
    float scale;
  } steps[] = {{0.19, 1.1f}, {0.02, 0.9f}, {0.14, 0.9f}, {0.02, 1.0f}, {0.14, 1.0f}};
  for (const auto& s : steps) {
    advance(s.after);
    EXPECT_FLOAT_EQ(panel->transform().a, s.scale);
  }
  advance(0.2);
  // At 0.71 s the displayed transform has settled at identity.
  EXPECT_TRUE(ui::isIdentity(panel->presentationTransform()));

  // A second showing changes nothing: no new text, no new animation.
  panel->msg()->setText("edited");
  panel->show(true);
  EXPECT_EQ(panel->msg()->text(), "edited");
  EXPECT_TRUE(ui::isIdentity(panel->transform()));
  EXPECT_EQ(screen_->heard.size(), 1u);

  // Hiding gives up the keyboard and reports "hidden" at once. The panel then fades and leaves the
  // host only after 0.3 s: it is still there at 0.29 s and gone at 0.31 s.
  panel->show(false);
  EXPECT_FALSE(panel->isShowing());
  EXPECT_FALSE(panel->msg()->isFirstResponder());  // before the fade
  EXPECT_EQ(screen_->heard, (std::vector<std::string>{"shown", "hidden"}));
  advance(0.29);
  EXPECT_EQ(panel->superview(), screen_->host.get());
  advance(0.02);
  EXPECT_EQ(panel->superview(), nullptr);
  panel->show(false);  // hidden already
  EXPECT_EQ(screen_->heard.size(), 2u);
}

// Cancel on either panel reaches the screen's onCancel.
TEST_F(PanelsTest, CancelReachesTheScreenWhileItLives) {
  auto panel = composer();
  auto login = loginPanel();
  panel->onCancel(*panel->sendButton());
  login->onCancel(*login->loginButton());
  EXPECT_EQ(screen_->heard, (std::vector<std::string>{"cancel", "cancel"}));
  // After the test drops its screen reference, cancel must return without reaching anything.
  screen_.reset();
  panel->onCancel(*panel->sendButton());  // nobody to tell
}

// A bare name gets "@" and the configured mail domain, dots before the "@" are removed, and case
// is kept. Spaces, "!", an empty name and a domain without a dot are rejected.
TEST(ContactsAccount, NormalisationAndChecks) {
  foundation::Settings::overrideForTests({{"ContactsMailDomain", foundation::Value("mail.test")}});
  const struct {
    const char* typed;
    bool accepted;
    const char* normalised;
  } cases[] = {
      {"john.doe", true, "johndoe@mail.test"},
      {"john_doe-2", true, "john_doe-2@mail.test"},
      {"J.Doe@other.org", true, "JDoe@other.org"},
      {"a.b.c@x.co", true, "abc@x.co"},
      {"ann@mail.test", true, "ann@mail.test"},
      {"", false, ""},
      {"bad name", false, nullptr},
      {"ann!", false, nullptr},
      {"ann@nodot", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(isAcceptableContactsAccount(c.typed), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(normalizedContactsAccount(c.typed), c.normalised);
    }
  }
  // Restores the real settings, because this plain test has no fixture TearDown.
  foundation::Settings::reload();
}

// Login needs both fields filled and an acceptable account. Only on success is the name field
// rewritten to its normalised form, before the login call.
TEST_F(PanelsTest, LoginNeedsBothFieldsAndAnAcceptableAccount) {
  auto panel = loginPanel();
  const struct {
    const char* account;
    const char* password;
    bool heard;
    const char* fieldAfter;
  } cases[] = {
      {"john.doe", "", false, "john.doe"},
      {"", "secret", false, ""},
      {"bad name", "secret", false, "bad name"},
      {"john.doe", "secret", true, "johndoe@mail.test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.password);
    screen_->heard.clear();
    panel->nameField()->setText(c.account);
    panel->passwordField()->setText(c.password);
    panel->onLogin(*panel->loginButton());
    EXPECT_EQ(screen_->heard, c.heard ? std::vector<std::string>{"login"} : std::vector<std::string>{});
    EXPECT_EQ(panel->nameField()->text(), c.fieldAfter);
  }
}

// Return on the name field fails and keeps the focus when the name is empty or unacceptable.
// Otherwise it normalises the name and moves the focus to the password. Return on the password
// then gives up the focus and logs in.
TEST_F(PanelsTest, ReturnMovesToThePasswordThenLogsIn) {
  auto panel = loginPanel();
  panel->show(true);
  EXPECT_TRUE(panel->nameField()->isFirstResponder());
  EXPECT_FALSE(panel->roundedRectTextFieldShouldReturn(*panel->nameField()));  // empty
  panel->nameField()->setText("bad name");
  EXPECT_FALSE(panel->roundedRectTextFieldShouldReturn(*panel->nameField()));
  EXPECT_TRUE(panel->nameField()->isFirstResponder());
  panel->nameField()->setText("a.b");
  EXPECT_TRUE(panel->roundedRectTextFieldShouldReturn(*panel->nameField()));
  EXPECT_EQ(panel->nameField()->text(), "ab@mail.test");
  EXPECT_TRUE(panel->passwordField()->isFirstResponder());
  screen_->heard.clear();
  panel->passwordField()->setText("pw");
  EXPECT_TRUE(panel->roundedRectTextFieldShouldReturn(*panel->passwordField()));
  EXPECT_FALSE(panel->passwordField()->isFirstResponder());
  EXPECT_EQ(screen_->heard, std::vector<std::string>{"login"});
}

// Showing twice reports only once. Each new showing empties the password but keeps the account,
// and the password field stays secure.
TEST_F(PanelsTest, EveryShowingEmptiesThePasswordAndKeepsTheAccount) {
  auto panel = loginPanel();
  panel->show(true);
  panel->show(true);
  EXPECT_EQ(screen_->heard, std::vector<std::string>{"shown"});  // once
  panel->nameField()->setText("ann@mail.test");
  panel->passwordField()->setText("secret");
  panel->show(false);
  // 0.31 s is past the 0.3 s fade, so the panel has left the host.
  advance(0.31);
  EXPECT_EQ(panel->superview(), nullptr);
  panel->show(true);
  EXPECT_EQ(panel->nameField()->text(), "ann@mail.test");
  EXPECT_EQ(panel->passwordField()->text(), "");
  EXPECT_EQ(screen_->heard, (std::vector<std::string>{"shown", "hidden", "shown"}));
  EXPECT_TRUE(panel->passwordField()->traits().secureTextEntry);
  EXPECT_EQ(panel->recoveryLink()->url(), std::optional<std::string>("https://recovery.test/"));
}

TEST_F(PanelsTest, PicturesOfBothPanels) {
  screen_->host->setBackgroundColor(ui::Color{31, 31, 31, 255});
  auto panel = composer();
  panel->setIsInvitation(true);
  panel->setPreparedMsg_myUsername_opponentUsernameOrGamename(std::nullopt, std::string("Bo"), std::string("@ann"));
  panel->show(true);
  // One second is past the 0.71 s bounce, so the picture shows the panel at rest.
  advance(1.0);
  lumo_test::savePortraitPicture(*screen_->host, "social_tweet_composer.png");
  panel->show(false);
  advance(0.5);
  auto login = loginPanel();
  login->show(true);
  login->nameField()->setText("bo.grulk");
  advance(1.0);
  lumo_test::savePortraitPicture(*screen_->host, "social_contacts_login.png");
}

}  // namespace
