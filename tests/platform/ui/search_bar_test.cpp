/*
 * Drives a SearchBar in the test window through a delegate that records each callback as a string,
 * and compares that log with the expected order. The fixture sizes the bar to fit under a
 * 320-point header, then widens it to the header while keeping the fitted height. The delegate
 * also acts: it shows the Cancel button when editing begins, hides it when editing ends, and
 * resigns the focus on Cancel. The tests therefore check both what the bar reports and how it
 * reacts to those calls. Text and keys go through the window, so they reach the bar only while it
 * is first responder.
 */
#include "platform/ui/search_bar.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

// Each callback appends one string in call order; allowBegin lets a test refuse the focus at the
// first step.
struct Log : SearchBarDelegate {
  std::vector<std::string> events;
  bool allowBegin = true;
  bool searchBarShouldBeginEditing(SearchBar&) override {
    events.push_back("should-begin");
    return allowBegin;
  }
  void searchBarTextDidBeginEditing(SearchBar& bar) override {
    events.push_back("did-begin");
    // The tests see the Cancel button only because of this call; the bar shows it when its
    // delegate asks.
    bar.setShowsCancelButton_animated(true, true);
  }
  bool searchBarShouldEndEditing(SearchBar&) override {
    events.push_back("should-end");
    return true;
  }
  void searchBarTextDidEndEditing(SearchBar& bar) override {
    events.push_back("did-end");
    bar.setShowsCancelButton_animated(false, true);
  }
  void searchBar_textDidChange(SearchBar&, const std::string& text) override { events.push_back("change " + text); }
  void searchBarSearchButtonClicked(SearchBar&) override { events.push_back("search"); }
  void searchBarCancelButtonClicked(SearchBar& bar) override {
    events.push_back("cancel");
    // Resigning here produces the "should-end" and "did-end" entries that follow "cancel" in the
    // expected log.
    bar.resignFirstResponder();
  }
};

class SearchBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    header = View::create(Rect(0, 0, 320, 43));
    window().rootView()->addSubview(header);
    bar = SearchBar::create();
    bar->setPlaceholder("Enter account name or email address");
    bar->sizeToFit();
    // sizeToFit fixes the height (kHeight, as the first test checks); this frame keeps that height
    // and stretches the width to the header's 320.
    bar->setFrame(Rect(0, 0, 320, bar->frame().size.height));
    bar->setDelegate(log);
    header->addSubview(bar);
  }
  std::shared_ptr<View> header;
  std::shared_ptr<SearchBar> bar;
  // The fixture is the only strong owner: the bar holds its delegate weakly, so resetting this
  // pointer removes the delegate.
  std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(SearchBarTest, FocusTakesTheWindowsTextAndKeysAndReportsThem) {
  EXPECT_EQ(bar->frame().size.height, SearchBar::kHeight);
  EXPECT_EQ(bar->textField().visibleText(), "Enter account name or email address");
  ASSERT_TRUE(bar->becomeFirstResponder());
  EXPECT_TRUE(bar->isFirstResponder());
  EXPECT_TRUE(window().handleText("bob"));   // the headless script's "text" event
  // Backspace drops the last character, "bob" becomes "bo", and the bar reports it as a second
  // change.
  EXPECT_TRUE(window().handleKey(SDLK_BACKSPACE, true));
  EXPECT_TRUE(window().handleKey(SDLK_RETURN, true));
  EXPECT_EQ(bar->text(), "bo");
  EXPECT_TRUE(bar->isFirstResponder()) << "Search leaves the focus to the screen";
  EXPECT_EQ(log->events, (std::vector<std::string>{"should-begin", "did-begin", "change bob", "change bo", "search"}));
  // The program's own text is not a player's edit.
  log->events.clear();
  // setText from code sends no change event, so the log stays empty.
  bar->setText("");
  EXPECT_TRUE(log->events.empty());
}

TEST_F(SearchBarTest, CancelButtonShowsWhileEditingAndReportsItsTap) {
  const float fullWidth = bar->textField().frame().size.width;
  EXPECT_FALSE(bar->showsCancelButton());
  EXPECT_TRUE(bar->cancelButton()->isHidden());
  ASSERT_TRUE(testkit::tap(bar.get()));  // a touch on the field begins editing
  EXPECT_TRUE(bar->isFirstResponder());
  advance(0.5);
  EXPECT_TRUE(bar->showsCancelButton());
  EXPECT_FALSE(bar->cancelButton()->isHidden());
  // While the button shows, the field gives up the button's width plus a 6-point gap: a 320-point
  // field shrinks to 320 − kCancelWidth − 6.
  EXPECT_FLOAT_EQ(bar->textField().frame().size.width, fullWidth - SearchBar::kCancelWidth - 6);
  log->events.clear();
  ASSERT_TRUE(testkit::tap(bar->cancelButton().get()));
  EXPECT_EQ(log->events, (std::vector<std::string>{"cancel", "should-end", "did-end"}));
  EXPECT_FALSE(bar->isFirstResponder());
  advance(0.5);
  EXPECT_TRUE(bar->cancelButton()->isHidden());
  EXPECT_FLOAT_EQ(bar->textField().frame().size.width, fullWidth);
}

// A screen may let its bar go while the Cancel button still slides in or out (Back pressed twice
// quickly): the slide's end must not reach the bar that has gone.
TEST_F(SearchBarTest, ABarLetGoWhileItsCancelButtonSlidesEndsCleanly) {
  // Runs once with the slide-in still running and once with the slide-out running.
  for (bool whileHiding : {false, true}) {
    SCOPED_TRACE(whileHiding ? "hiding" : "showing");
    auto searchBar = SearchBar::create(Rect(0, 0, 320, SearchBar::kHeight));
    searchBar->setDelegate(log);
    header->addSubview(searchBar);
    ASSERT_TRUE(testkit::tap(searchBar.get()));  // editing begins: the Cancel button slides in
    if (whileHiding) {
      advance(0.5);
      ASSERT_TRUE(testkit::tap(searchBar->cancelButton().get()));  // editing ends: it slides out
    }
    // Without a running slide at release time, the test would check nothing.
    ASSERT_TRUE(searchBar->cancelButton()->isAnimating());
    std::weak_ptr<SearchBar> gone = searchBar;
    searchBar->removeFromSuperview();
    searchBar.reset();
    // After removal from the header and the local reset, nothing else may still own the bar.
    ASSERT_TRUE(gone.expired());
    // The check is that this frame runs to the end of the slide without reaching the released bar.
    advance(0.5);  // the slide's end comes due
  }
}

TEST_F(SearchBarTest, TheDelegateMayRefuseTheFocusAndMayGoAway) {
  log->allowBegin = false;
  EXPECT_FALSE(bar->becomeFirstResponder());
  // A refused focus stops after the question: no did-begin and no Cancel button.
  EXPECT_EQ(log->events, std::vector<std::string>{"should-begin"});
  log.reset();  // held weakly: the bar goes on without it
  EXPECT_TRUE(bar->becomeFirstResponder());
  // With the delegate gone, the bar still takes the focus and text, and Return sends nothing
  // anywhere.
  EXPECT_TRUE(window().handleText("x"));
  EXPECT_TRUE(window().handleKey(SDLK_RETURN, true));
  EXPECT_EQ(bar->text(), "x");
}

}  // namespace
