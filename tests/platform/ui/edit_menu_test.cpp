// The shared edit menu: a finger held on a text field brings it up unless a view above the field
// refuses the edit actions; the desktop's Ctrl+V asks the same question.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_field.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

// A screen that offers no edit menu over its inputs and records what it was asked.
class NoMenuScreen : public View {
 public:
  using View::View;
  std::vector<std::string> asked;
  bool canPerformAction_withSender(const std::string& action, View*) override {
    asked.push_back(action);
    MenuController::sharedMenuController().setMenuVisible_animated(false, false);
    return false;
  }
};

class EditMenuTest : public UiTest {
 protected:
  // Holds a finger on the view for `seconds`, then lifts it.
  void press(View& view, double seconds) {
    const Point p = testkit::frameCenterOf(view);
    ASSERT_TRUE(window().touchBegan(7, p));
    advance(seconds);
    window().touchEnded(7, p);
  }
  MenuController& menu() { return MenuController::sharedMenuController(); }
};

TEST_F(EditMenuTest, AHeldFingerBringsTheMenuAndATapDoesNot) {
  auto screen = View::create(Rect(0, 0, 320, 480));
  window().rootView()->addSubview(screen);
  auto field = TextField::create(Rect(20, 40, 280, 31));
  screen->addSubview(field);

  press(*field, 0.2);
  EXPECT_FALSE(menu().isMenuVisible());
  // The tap gave the field the focus; the keyboard that came up covers it on this landscape screen.
  field->resignFirstResponder();
  advance(1);
  press(*field, MenuController::kLongPressSeconds + 0.05);
  EXPECT_TRUE(menu().isMenuVisible());
  EXPECT_EQ(menu().targetView(), field.get());
  // The next touch anywhere puts it away.
  EXPECT_TRUE(testkit::tapAt(Point(5, 5)));
  EXPECT_FALSE(menu().isMenuVisible());
  field->resignFirstResponder();
  advance(1);
  // A field that goes while the menu points at it leaves no menu behind.
  press(*field, 1);
  ASSERT_TRUE(menu().isMenuVisible());
  field->removeFromSuperview();
  field.reset();
  EXPECT_FALSE(menu().isMenuVisible());
  EXPECT_EQ(menu().targetView(), nullptr);
}

TEST_F(EditMenuTest, AScreenThatRefusesTheActionsKeepsTheMenuAndThePasteAway) {
  auto screen = std::make_shared<NoMenuScreen>(Rect(0, 0, 320, 480));
  window().rootView()->addSubview(screen);
  auto holder = View::create(Rect(0, 0, 320, 200));  // the question goes up through it
  screen->addSubview(holder);
  auto field = TextField::create(Rect(20, 40, 280, 31));
  holder->addSubview(field);

  press(*field, 1);
  EXPECT_FALSE(menu().isMenuVisible());
  EXPECT_EQ(screen->asked, MenuController::editActions());

  // Ctrl+V over the focused field pastes nothing on that screen, and does on another.
  Pasteboard::generalPasteboard().setString("pasted");
  ASSERT_TRUE(field->becomeFirstResponder());
  window().handleKey(SDLK_v, true, true);
  EXPECT_EQ(field->text(), "");
  auto other = TextField::create(Rect(20, 300, 280, 31));
  window().rootView()->addSubview(other);
  ASSERT_TRUE(other->becomeFirstResponder());
  window().handleKey(SDLK_v, true, true);
  EXPECT_EQ(other->text(), "pasted");
}

}  // namespace
