/*
 * Checks a text view whose delegate logs each did-change with the current text. The delegate then
 * strips newlines and cuts the text to 50 characters, writing the result back with setText. Tests
 * drive the view through window key and text events and the pasteboard. They check which edits
 * produce callbacks, how a read-only view refuses focus, and how content grows and scrolls with
 * its text.
 */
#include "platform/ui/text_view.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/pasteboard.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

// The comment screen's rule: no line breaks, at most 50 characters, cut in the did-change.
struct CommentRules : TextViewDelegate {
  std::vector<std::string> events;
  void textViewDidBeginEditing(TextView&) override { events.push_back("did-begin"); }
  void textViewDidEndEditing(TextView&) override { events.push_back("did-end"); }
  // For the paste, "a" plus 60 x is logged and then cut to "a" plus 49 x; the backspace then
  // yields the logged "a" plus 48 x.
  void textViewDidChange(TextView& view) override {
    events.push_back("change " + view.text());
    std::string t = view.text();
    std::erase(t, '\n');
    // Counts and cuts by characters; byteOffset turns character 50 into the byte index that resize
    // needs.
    if (characterCount(t) > 50) t.resize(byteOffset(t, 50));
    if (t != view.text()) view.setText(t);  // the program's own change: no second did-change
  }
};

class TextViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = TextView::create(Rect(10, 10, 300, 60));
    view->setDelegate(rules);
    window().rootView()->addSubview(view);
  }
  std::shared_ptr<TextView> view;
  std::shared_ptr<CommentRules> rules = std::make_shared<CommentRules>();
};

TEST_F(TextViewTest, DidChangeComesForThePlayersEditsOnly) {
  view->setText("set by the program");
  EXPECT_TRUE(rules->events.empty());
  ASSERT_TRUE(testkit::tap(view.get()));
  ASSERT_TRUE(view->isEditing());
  // Clearing the text from code after focus sends no did-change, so only did-begin has been logged
  // so far.
  view->setText("");
  EXPECT_TRUE(window().handleText("a"));                  // the headless script's "text"
  // Return inserts a newline; the logged "a\n" is then stripped back to "a" by the delegate.
  EXPECT_TRUE(window().handleKey(SDLK_RETURN, true));     // a line break, kept editing
  EXPECT_TRUE(view->isEditing());
  Pasteboard::generalPasteboard().setString(std::string(60, 'x'));
  EXPECT_TRUE(view->paste());
  EXPECT_TRUE(window().handleKey(SDLK_BACKSPACE, true));
  EXPECT_EQ(rules->events, (std::vector<std::string>{"did-begin", "change a", "change a\n",
                                                     "change a" + std::string(60, 'x'),
                                                     "change a" + std::string(48, 'x')}));
  EXPECT_EQ(view->text(), "a" + std::string(48, 'x'));
  EXPECT_TRUE(view->resignFirstResponder());
  EXPECT_EQ(rules->events.back(), "did-end");
}

TEST_F(TextViewTest, ReadOnlyViewsTakeNoFocusAndFlagsAreKept) {
  view->setEditable(false);
  view->setDataDetectorTypes(DataDetector::Link);
  view->setScrollEnabled(false);
  EXPECT_FALSE(view->becomeFirstResponder());
  EXPECT_FALSE(window().handleText("x"));
  // A read-only view offers no input traits, and the text event finds no editing view to take it.
  EXPECT_EQ(view->textInputTraits(), nullptr);
  EXPECT_EQ(view->dataDetectorTypes(), DataDetector::Link);
  EXPECT_FALSE(view->isScrollEnabled());
  // Turning editing off ends it.
  view->setEditable(true);
  ASSERT_TRUE(view->becomeFirstResponder());
  view->setEditable(false);
  EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextViewTest, ContentGrowsWithTheTextAndKeepsTheCaretInSight) {
  // With no delegate, nothing strips the line breaks, so all six lines stay.
  view->setDelegate({});  // line breaks kept
  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_FLOAT_EQ(view->contentSize().height, 60);
  EXPECT_TRUE(window().handleText("one\ntwo\nthree\nfour\nfive\nsix"));
  EXPECT_GT(view->contentSize().height, 60);
  // The view keeps the caret in sight by scrolling to the bottom: the offset is the content height
  // minus the 60-point view height.
  EXPECT_FLOAT_EQ(view->contentOffset().y, view->contentSize().height - 60);
}

}  // namespace
