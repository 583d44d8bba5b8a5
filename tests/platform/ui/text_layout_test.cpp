#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A word wider than the line is broken where adding one character at a time would break it: each
// line holds as many characters as fit (one at the least), however the widths of its characters
// vary from line to line.
TEST(TextLayout, ALongWordBreaksWhereEachLineIsFull) {
  const Font font{"Helvetica", 14};
  auto oneAtATime = [&](const std::string& word, float width) {
    std::vector<std::string> lines(1);
    for (size_t at = 0; at < word.size();) {
      size_t end = at + 1;
      while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) ++end;
      const std::string character = word.substr(at, end - at);
      if (!lines.back().empty() && textWidth(lines.back() + character, font) > width) lines.emplace_back();
      lines.back() += character;
      at = end;
    }
    return lines;
  };
  const char* const characters[] = {"i", "W", "m", ".", "\xC3\xA9", "\xE2\x82\xAC", "l", "0"};
  std::string mixed, runs;
  for (size_t i = 0; i < 1500; ++i) mixed += characters[(i * i * 7 + i / 3) % 8];
  for (size_t i = 0; i < 1500; ++i) runs += characters[(i / 90) % 8];  // lines of one width, then another
  const struct Row {
    const char* what;
    const std::string& word;
    float width;
  } rows[] = {{"mixed widths", mixed, 200}, {"runs of one width", runs, 200}, {"a few to a line", mixed, 30},
              {"wide lines", runs, 1000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::string> expected = oneAtATime(row.word, row.width);
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(layoutText(row.word, font, row.width, 0, LineBreakMode::CharacterWrap).lines, expected);
    EXPECT_EQ(layoutText(row.word, font, row.width, 0, LineBreakMode::WordWrap).lines, expected);
    // Among words it starts a line of its own, and the word after it joins its last line.
    if (row.width < textWidth("drum", font)) continue;
    std::vector<std::string> among = expected;
    among.insert(among.begin(), "drum");
    if (textWidth(among.back() + " a", font) <= row.width) among.back() += " a";
    else among.emplace_back("a");
    EXPECT_EQ(layoutText("drum " + row.word + " a", font, row.width, 0, LineBreakMode::WordWrap).lines, among);
  }
}
