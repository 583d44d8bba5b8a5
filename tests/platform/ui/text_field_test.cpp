/*
 * Exercises text fields in a scripted window. The fixture puts two rounded fields on a 320 x 480
 * screen view and gives only the first a delegate that logs each callback. Keyboard notifications
 * are logged into the same vector, so tests can check the order of delegate questions and keyboard
 * show and hide steps. Tests move focus by taps, becomeFirstResponder and endEditing, and type
 * through the window's keyboard and pasteboard. They advance the manual clock by the keyboard's
 * animation duration to reach the Did notifications.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/keyboard.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_field.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

// Records each callback as a short tag in the shared log and answers each question from a flag, so
// a test can refuse begin, end or return by changing one field.
struct Log : TextFieldDelegate {
  std::vector<std::string>* out;
  bool allowBegin = true, allowEnd = true, allowReturn = true;
  // Compared against byte counts, not character counts.
  size_t maxLength = 100;
  explicit Log(std::vector<std::string>* o) : out(o) {}
  bool textFieldShouldBeginEditing(TextField&) override { out->push_back("should-begin"); return allowBegin; }
  void textFieldDidBeginEditing(TextField&) override { out->push_back("did-begin"); }
  bool textFieldShouldEndEditing(TextField&) override { out->push_back("should-end"); return allowEnd; }
  void textFieldDidEndEditing(TextField&) override { out->push_back("did-end"); }
  bool textField_shouldChangeCharactersInRange_replacementString(TextField& f, TextRange r,
                                                                 const std::string& s) override {
    out->push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
    // Accepts an edit only if the resulting byte length fits: with "ab" in the field and a limit
    // of 6, typing "cdefg" at 2,0 gives 2 - 0 + 5 = 7, so it is refused.
    return f.text().size() - r.length + s.size() <= maxLength;
  }
  bool textFieldShouldReturn(TextField&) override { out->push_back("should-return"); return allowReturn; }
};

class TextFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (const char* name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                             UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}) {
      foundation::NotificationCenter::defaultCenter().addObserver(name, [this](const foundation::Notification& n) {
        // Drops the first 10 and the last 12 characters of the name, so every observed name must
        // be longer than 22 characters; the user info is kept for the frame checks.
        log.push_back(n.name.substr(10, n.name.size() - 22));  // "WillShow", "DidHide", ...
        lastInfo = n.userInfo;
      });
    }
    screen = View::create(Rect(0, 0, 320, 480));
    window().rootView()->addSubview(screen);
    // The fields stand at y = 40 and y = 90, so their 31-point heights do not overlap.
    for (int i = 0; i < 2; ++i) {
      auto f = TextField::create(Rect(20, 40 + 50 * i, 280, 31));
      f->setBorderStyle(TextBorderStyle::RoundedRect);
      screen->addSubview(f);
      fields.push_back(f);
    }
    // Only the first field has a delegate, so focus moving onto the second field logs nothing on
    // that field's behalf.
    delegate = std::make_shared<Log>(&log);
    fields[0]->setDelegate(delegate);
  }
  std::vector<std::string> log;
  foundation::Dictionary lastInfo;
  std::shared_ptr<View> screen;
  std::vector<std::shared_ptr<TextField>> fields;
  std::shared_ptr<Log> delegate;
};

TEST_F(TextFieldTest, FocusBringsTheKeyboardAfterTheDelegateHearsOfIt) {
  window().setStatusBarOrientation(InterfaceOrientation::Portrait);
  EXPECT_TRUE(testkit::tap(fields[0].get()));
  EXPECT_TRUE(fields[0]->isFirstResponder());
  EXPECT_TRUE(window().keyboard().isVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"should-begin", "did-begin", "WillShow"}));
  // The keyboard starts just below the 480-point screen and ends flush with its bottom: 480 - 216
  // = 264.
  EXPECT_EQ(rectFromString(lastInfo[UIKeyboardFrameBeginUserInfoKey].stringValue()), Rect(0, 480, 320, 216));
  EXPECT_EQ(rectFromString(lastInfo[UIKeyboardFrameEndUserInfoKey].stringValue()), Rect(0, 264, 320, 216));
  EXPECT_DOUBLE_EQ(lastInfo[UIKeyboardAnimationDurationUserInfoKey].doubleValue(), Keyboard::kAnimationDuration);
  // The Did notification arrives only once the manual clock passes the animation and the run loop
  // runs.
  advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(log.back(), "DidShow");

  // Moving to the other field keeps the keyboard up.
  log.clear();
  EXPECT_TRUE(fields[1]->becomeFirstResponder());
  // Focus passing between fields keeps the keyboard up, so no keyboard notification appears, only
  // field 0's end questions.
  EXPECT_EQ(log, (std::vector<std::string>{"should-end", "did-end"}));
  EXPECT_TRUE(window().keyboard().isVisible());

  log.clear();
  EXPECT_TRUE(screen->endEditing(false));
  EXPECT_EQ(log, std::vector<std::string>{"WillHide"});
  advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(log.back(), "DidHide");
  EXPECT_FALSE(window().keyboard().isVisible());
  EXPECT_EQ(window().firstResponder(), nullptr);
}

TEST_F(TextFieldTest, LandscapeKeyboardFramesAreInWindowCoordinates) {
  fields[1]->becomeFirstResponder();
  // Landscape right: the 162-point keyboard along the user's bottom edge is the window's left edge.
  EXPECT_EQ(rectFromString(lastInfo[UIKeyboardFrameEndUserInfoKey].stringValue()), Rect(0, 0, 162, 480));
  EXPECT_EQ(window().keyboard().frame(), Rect(0, 0, 162, 480));
}

TEST_F(TextFieldTest, RefusalsKeepTheFocusWhereItIs) {
  delegate->allowBegin = false;
  EXPECT_FALSE(fields[0]->becomeFirstResponder());
  EXPECT_FALSE(window().keyboard().isVisible());
  delegate->allowBegin = true;
  EXPECT_TRUE(fields[0]->becomeFirstResponder());
  delegate->allowEnd = false;
  EXPECT_FALSE(fields[1]->becomeFirstResponder());
  EXPECT_TRUE(fields[0]->isFirstResponder());
  // While the delegate refuses to end, an unforced endEditing leaves focus in place; the forced
  // call ignores that answer.
  EXPECT_FALSE(screen->endEditing(false));
  EXPECT_TRUE(screen->endEditing(true));  // forced
  EXPECT_EQ(window().firstResponder(), nullptr);
  EXPECT_FALSE(window().keyboard().isVisible());
}

TEST_F(TextFieldTest, TypingGoesThroughTheDelegateAndSendsEditingChanged) {
  int changed = 0, exits = 0;
  fields[0]->addTarget_action_forControlEvents(this, [&](Control&) { ++changed; }, ControlEvent::EditingChanged);
  delegate->maxLength = 6;  // bytes
  EXPECT_TRUE(testkit::typeInto(fields[0].get(), "ab"));
  EXPECT_TRUE(window().keyboard().type("cdefg"));  // refused: too long
  EXPECT_EQ(fields[0]->text(), "ab");
  window().keyboard().pressBackspace();
  EXPECT_EQ(fields[0]->text(), "a");
  Pasteboard::generalPasteboard().setString("\xC3\xA9t\xC3\xA9");  // "été"
  EXPECT_TRUE(fields[0]->paste());
  EXPECT_EQ(fields[0]->text(), "a\xC3\xA9t\xC3\xA9");
  // Three accepted edits: the typed "ab", the backspace and the paste; the refused typing is not
  // among them.
  EXPECT_EQ(changed, 3);
  // The paste goes in at character 1, just after "a", and replaces nothing.
  EXPECT_EQ(log.back(), "change 1,0 '\xC3\xA9t\xC3\xA9'");  // ranges count characters
  // Return: asks the delegate; with an action for end-on-exit the field gives up the focus.
  window().keyboard().pressReturn();
  EXPECT_EQ(log.back(), "should-return");
  // The delegate allows return, yet with no end-on-exit target the field keeps its focus.
  EXPECT_TRUE(fields[0]->isFirstResponder());
  fields[0]->addTarget_action_forControlEvents(this, [&](Control&) { ++exits; }, ControlEvent::EditingDidEndOnExit);
  window().keyboard().pressReturn();
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(fields[0]->isFirstResponder());
  // Keys reach no field while none has the focus.
  EXPECT_FALSE(window().keyboard().type("x"));
  // Removing a focused field from the window gives the focus up.
  fields[1]->becomeFirstResponder();
  // Removal alone gives up focus and hides the keyboard, with no explicit endEditing call.
  fields[1]->removeFromSuperview();
  EXPECT_EQ(window().firstResponder(), nullptr);
  EXPECT_FALSE(window().keyboard().isVisible());
}

TEST_F(TextFieldTest, ClearButtonShowsWithTextWhileEditing) {
  fields[1]->setClearButtonMode(TextFieldViewMode::WhileEditing);
  testkit::typeInto(fields[1].get(), "hello");
  EXPECT_TRUE(fields[1]->isClearButtonShown());
  Rect clear = fields[1]->clearButtonRectForBounds(fields[1]->bounds());
  // Taps the centre of the clear button's rect, converted from the field's bounds to window frame
  // coordinates.
  EXPECT_TRUE(testkit::tapAt(testkit::framePointOf(*fields[1], Point(clear.midX(), clear.midY()))));
  EXPECT_EQ(fields[1]->text(), "");
  EXPECT_FALSE(fields[1]->isClearButtonShown());
}

}  // namespace
