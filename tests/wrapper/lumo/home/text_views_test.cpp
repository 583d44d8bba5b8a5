// The editable text with its counter and the status-comment bubble.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/ui_test_support.h"
#include "wrapper/lumo/home/LumoTextViews.h"

using lumo::LumoCommentTextView;
using lumo::LumoEditableTextView;

namespace {

class TextViewsTest : public UiTest {};

TEST_F(TextViewsTest, CounterShowsLengthAndMaximum) {
  auto fifty = LumoEditableTextView::create(ui::Rect(0, 0, 300, 100));
  EXPECT_EQ(fifty->lengthLabel()->text(), "00/50");  // the sample until the first count
  EXPECT_EQ(fifty->lengthLabel()->frame().origin.x, 270);
  EXPECT_EQ(fifty->lengthLabel()->frame().origin.y, 65);
  fifty->setText("Seven!!");
  EXPECT_EQ(fifty->lengthLabel()->text(), "00/50");  // setText leaves the counter alone
  fifty->reloadLength();
  EXPECT_EQ(fifty->lengthLabel()->text(), "07/50");

  auto wide = LumoEditableTextView::create(ui::Rect(0, 0, 300, 140), ui::Rect(10, 10, 280, 100),
                                           ui::Font::systemFontOfSize(14), ui::Color{0, 0, 0, 255}, true,
                                           ui::Font::systemFontOfSize(9), ui::Color{0, 0, 0, 255}, ui::Size(40, 20),
                                           nullptr, 150);
  EXPECT_EQ(wide->lengthLabel()->text(), "000/150");
  wide->setText("\xF0\x9F\x98\x80" "abcde");  // a character of two UTF-16 units and five of one
  wide->reloadLength();
  EXPECT_EQ(wide->lengthLabel()->text(), "007/150");
  wide->setText("");
  wide->reloadLength();
  EXPECT_EQ(wide->lengthLabel()->text(), "000/150");
  EXPECT_EQ(wide->textView()->frame().origin.x, 10);
  EXPECT_TRUE(wide->textView()->isEditable());
}

TEST_F(TextViewsTest, CommentPromptMissingAndWrapped) {
  auto view = LumoCommentTextView::create(ui::Rect(0, 0, 320, 61));

  view->setText(std::string());
  EXPECT_EQ(view->text(), "What's on your mind?");
  EXPECT_EQ(view->commentLabel()->textColor().r, 164);
  EXPECT_EQ(view->commentLabel()->font().pointSize, 12);
  EXPECT_EQ(view->commentLabel()->frame(), ui::Rect(18, 18, 260, 27));
  EXPECT_EQ(view->bubble()->frame(), ui::Rect(0, 0, 320, 61));

  view->setText(std::nullopt);
  EXPECT_EQ(view->text(), "");
  EXPECT_EQ(view->commentLabel()->textColor().r, 88);

  view->setText(std::string("Short one"));
  EXPECT_EQ(view->commentLabel()->textColor().r, 88);
  EXPECT_EQ(view->commentLabel()->font().pointSize, 12);

  // A comment that wraps at 12 points moves to 9.4, one point higher, and the bubble follows the
  // wrapped text's width.
  const std::string wrapping =
      "A rather long status comment that cannot fit on one line of the bubble at twelve points";
  ASSERT_GE(ui::sizeWithFont(wrapping, ui::Font::systemFontOfSize(12), ui::Size(260, 0)).height, 20);
  view->setText(wrapping);
  EXPECT_FLOAT_EQ(view->commentLabel()->font().pointSize, 9.4f);
  EXPECT_EQ(view->commentLabel()->frame(), ui::Rect(18, 17, 260, 27));
  ui::Size small = ui::sizeWithFont(wrapping, ui::Font::systemFontOfSize(9.4f), ui::Size(260, 0));
  ASSERT_GE(small.height, 17);
  EXPECT_FLOAT_EQ(view->bubble()->frame().size.width, small.width + 58);
}

// One line of the 12 font measures below 20 and two lines of the 9.4 font reach 17: the
// thresholds the bubble's switch relies on.
TEST_F(TextViewsTest, FontMeasuresFitTheThresholds) {
  EXPECT_LT(ui::sizeWithFont("One line", ui::Font::systemFontOfSize(12), ui::Size(260, 0)).height, 20);
  EXPECT_GE(ui::sizeWithFont("One\nTwo", ui::Font::systemFontOfSize(9.4f), ui::Size(260, 0)).height, 17);
}

}  // namespace
