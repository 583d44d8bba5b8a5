#include <gtest/gtest.h>

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/label.h"

using namespace ui;

namespace {

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// A long text is laid out only as far as it shows: the lines of a megabyte of text are those of
// its two ends (what a label can show of it lies within them), in every mode that truncates.
TEST(TextLayout, ALongTextShowsAsItsEnds) {
  const Font font{"Helvetica", 14};
  const struct Row {
    const char* what;
    std::string text;
    int lines;
    LineBreakMode mode;
  } rows[] = {
      {"words, two lines", repeated("drum beat ", 100000), 2, LineBreakMode::WordWrap},
      {"words, five lines", repeated("drum beat ", 100000), 5, LineBreakMode::WordWrap},
      {"one long word, two lines", repeated("x", 1 << 20), 2, LineBreakMode::WordWrap},
      {"characters, three lines", repeated("ab cd", 200000), 3, LineBreakMode::CharacterWrap},
      {"line breaks only", repeated("\n", 1 << 20), 3, LineBreakMode::WordWrap},
      {"short paragraphs", repeated("a b\n", 200000), 4, LineBreakMode::WordWrap},
      {"tail", repeated("\xC3\xA9t\xC3\xA9 ", 200000) + "end", 1, LineBreakMode::TailTruncation},
      {"head", "start " + repeated("\xE2\x82\xAC ", 200000) + "end", 1, LineBreakMode::HeadTruncation},
      {"middle", "start " + repeated("mid ", 200000) + "end", 1, LineBreakMode::MiddleTruncation},
      {"clip", repeated("clip ", 200000), 1, LineBreakMode::Clip},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string ends = row.text.substr(0, 3000) + row.text.substr(row.text.size() - 3000);
    const TextLayout whole = layoutText(row.text, font, 200, row.lines, row.mode);
    const TextLayout short_ = layoutText(ends, font, 200, row.lines, row.mode);
    EXPECT_EQ(whole.lines, short_.lines);
    EXPECT_EQ(whole.width, short_.width);
    EXPECT_EQ(int(whole.lines.size()), row.lines);
    EXPECT_LE(whole.width, 200);
  }
  EXPECT_FALSE(textFits(repeated("x", 1 << 20), font, 200));
  EXPECT_TRUE(textFits("drum", font, 200));

  // A single-line label that shrinks its font measures as little.
  auto label = Label::create(Rect(0, 0, 120, 20), repeated("nick", 1 << 18));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumFontSize(10);
  ASSERT_EQ(label->displayedLines().size(), 1u);
  EXPECT_LE(textWidth(label->displayedLines()[0], Font{label->fontName(), 10}), 120);
}

// The system font, Helvetica and Helvetica Neue measure with Helvetica's widths (the sum of its
// letters' advances, in thousandths of the size), for which the screens' fixed frames are made,
// at the sizes the screens give, quarter points included.
TEST(TextLayout, TheSystemFontMeasuresWithHelveticasWidths) {
  const struct Row {
    Font font;
    const char* text;
    float thousandths;
  } rows[] = {
      {Font::systemFontOfSize(20), "Privacy Settings", 7169},
      {Font{"HelveticaNeue", 20}, "Privacy Settings", 7169},
      {Font::boldSystemFontOfSize(20), "Privacy Settings", 7781},
      {Font{"HelveticaNeue-Bold", 20}, "Privacy Settings", 7781},
      {Font{"Helvetica", 11.5f}, "account name", 6281},
      {Font{"Helvetica", 12}, "account name", 6281},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.font.name + " " + std::to_string(row.font.pointSize));
    EXPECT_NEAR(textWidth(row.text, row.font), row.thousandths * row.font.pointSize / 1000, 1.5);
  }
}
