// How a label breaks its text over its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/label.h"

namespace {

using ui::Font;
using ui::Label;
using ui::LineBreakMode;
using ui::Rect;

// Joins with single spaces, so the result equals the source text only if each break fell on a
// single space and no word was dropped or cut.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += (all.empty() ? "" : " ") + l;
  return all;
}

TEST(LabelTest, ALabelOfMoreThanOneLineWrapsItsWordsWhateverItsTruncation) {
  const Font font{"Helvetica", 12};
  const std::string guide = "Choose a picture for your avatar image.";
  // Without this guard, text that fit on one line would pass every case without testing wrapping.
  ASSERT_GT(ui::textWidth(guide, font), 140);  // more than one line's worth
  struct Case {
    int lines;
    LineBreakMode mode;
  } cases[] = {{2, LineBreakMode::TailTruncation}, {2, LineBreakMode::MiddleTruncation}, {0, LineBreakMode::TailTruncation},
               {2, LineBreakMode::WordWrap}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, mode " << int(c.mode));
    // The frame is 140 points wide and 35 high, the width the lines are checked against below.
    auto label = Label::create(Rect(90, 147, 140, 35), guide);
    label->setFont(font);
    label->setNumberOfLines(c.lines);
    label->setLineBreakMode(c.mode);
    const auto lines = label->displayedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(joined(lines), guide);  // broken between words, nothing lost
    for (const auto& l : lines) EXPECT_LE(ui::textWidth(l, font), 140) << l;
    // The text laid out at the frame's width must fit the frame's 35-point height.
    EXPECT_LE(label->heightForWidth(140), 35);
  }
}

TEST(LabelTest, TextLeftOverEndsTheLastLineAndOneLineLabelsStillTruncate) {
  const Font font{"Helvetica", 12};
  const std::string text = "Your device does not support a camera or photo library, nor anything else at all.";
  auto two = Label::create(Rect(0, 0, 120, 35), text);
  two->setFont(font);
  two->setNumberOfLines(2);
  const auto lines = two->displayedLines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind with a start of 0 returns 0 only when the first line is a prefix of the text.
  EXPECT_EQ(text.rfind(lines[0], 0), 0u);
  // The last three bytes are the UTF-8 encoding of the horizontal ellipsis, so the leftover text
  // was cut and marked on the second line.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\xE2\x80\xA6");  // the ellipsis
  EXPECT_LE(ui::textWidth(lines[1], font), 120);

  auto one = Label::create(Rect(0, 0, 120, 20), text);
  one->setFont(font);
  // Without a call to setNumberOfLines, the label shows a single line here, and it still ends in
  // the ellipsis.
  ASSERT_EQ(one->displayedLines().size(), 1u);
  EXPECT_EQ(one->displayedLines()[0].substr(one->displayedLines()[0].size() - 3), "\xE2\x80\xA6");
}

}  // namespace
