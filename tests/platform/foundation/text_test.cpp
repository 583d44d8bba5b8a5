#include <gtest/gtest.h>

#include <cstring>

#include "platform/foundation/text.h"

using namespace foundation;

TEST(MarkupEscaping, WritesTheMarkupCharactersAsEntitiesAndTheRestAsItStands) {
  struct Case {
    const char* text;
    unsigned extras;
    const char* expected;
  } cases[] = {
      {"", 0, ""},
      {"a&b<c>d", 0, "a&amp;b&lt;c&gt;d"},
      {"&amp;", 0, "&amp;amp;"},  // escaping twice escapes again: callers escape once
      {"say \"hi\" it's", 0, "say \"hi\" it's"},
      {"say \"hi\" it's", kEscapeQuotes, "say &quot;hi&quot; it&#39;s"},
      {"<\"Tom\" & 'Jerry'>\r", kEscapeQuotes | kEscapeNamedApostrophe,
       "&lt;&quot;Tom&quot; &amp; &apos;Jerry&apos;&gt;\r"},  // the five HTML entities
      {"it's", kEscapeNamedApostrophe, "it's"},              // only together with the quotes
      {"a\r\nb", 0, "a\r\nb"},
      {"a\r\nb", kEscapeCarriageReturn, "a&#13;\nb"},
      {"\"<\r>\"", kEscapeQuotes | kEscapeCarriageReturn, "&quot;&lt;&#13;&gt;&quot;"},
      {"h\xC3\xA9 \xED\x95\x9C", 0, "h\xC3\xA9 \xED\x95\x9C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(markupEscaped(c.text, c.extras), c.expected) << c.text;
    EXPECT_EQ(markupEscapedSize(c.text, c.extras), std::string_view(c.expected).size()) << c.text;
    std::string out = "x";
    appendMarkupEscaped(out, c.text, c.extras);
    EXPECT_EQ(out, std::string("x") + c.expected);
  }
}

TEST(Utf16, LengthCountsCodeUnits) {
  struct Case {
    const char* text;
    size_t units;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9", 1},                   // é: two bytes, one unit
      {"\xED\x95\x9C\xEA\xB8\x80", 2},   // two Hangul syllables
      {"\xF0\x9F\x98\x80", 2},           // an emoji past U+FFFF: a surrogate pair
      {"a\xF0\x9F\x98\x80" "b", 4},
      {"\xFF", 1},                       // not a lead byte
      {"\xE2\x82", 2},                   // cut short: each byte on its own
      {"\xC0\x80", 2},                   // overlong form
      {"\xED\xA0\x80", 3},               // an encoded surrogate
      {"\xF4\x90\x80\x80", 4},           // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(Utf16, PrefixNeverSplitsACharacter) {
  const std::string mixed = "a\xF0\x9F\x98\x80\xC3\xA9z";  // a, emoji (2 units), é, z
  struct Case {
    std::string text;
    size_t maxUnits;
    std::string expected;
  } cases[] = {
      {mixed, 0, ""},
      {mixed, 1, "a"},
      {mixed, 2, "a"},  // the emoji would end past the limit: left out whole
      {mixed, 3, "a\xF0\x9F\x98\x80"},
      {mixed, 4, "a\xF0\x9F\x98\x80\xC3\xA9"},
      {mixed, 5, mixed},
      {mixed, 100, mixed},
      {"\xC3\xA9\xC3\xA9", 1, "\xC3\xA9"},
      {"ab\xE2\x82", 3, "ab\xE2"},  // a broken sequence is cut byte by byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(utf16Prefix(c.text, c.maxUnits)), c.expected) << c.maxUnits;
    EXPECT_LE(utf16Length(utf16Prefix(c.text, c.maxUnits)), c.maxUnits);
  }
}

namespace {

TEST(CBufferTest, CopiesOnlyWhatFitsWithItsZero) {
  const struct {
    std::string_view text;
    size_t size;
    bool copied;
  } cases[] = {
      {"abc", 4, true},   // exactly fits with its zero
      {"abc", 3, false},  // the zero would not fit
      {"", 1, true},
      {"", 0, false},
      {"caf\xc3\xa9", 6, true},
  };
  for (const auto& c : cases) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(foundation::copyIfFits(c.text, buffer, c.size), c.copied) << c.text << " in " << c.size;
    if (c.copied)
      EXPECT_EQ(std::string(buffer), c.text);
    else
      EXPECT_EQ(buffer[0], 'x') << "a refused copy leaves the buffer untouched";
  }
  EXPECT_FALSE(foundation::copyIfFits("abc", nullptr, 8));
}

TEST(CBufferTest, AFieldTakesWholeCharactersAndIsZeroFilled) {
  const struct {
    std::string_view text;
    std::string field;
  } cases[] = {
      {"abc", "abc"},
      {"abcdef", "abcde"},                // cut so that the zero fits in six bytes
      {"abcd\xc3\xa9", "abcd"},           // the two-byte character would end past the field
      {"ab\xe2\x82\xac" "cd", "ab\xe2\x82\xac"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char field[6];
    std::memset(field, 'x', sizeof field);
    foundation::copyIntoField(field, c.text);
    EXPECT_EQ(std::string(field), c.field) << c.text;
    for (size_t i = c.field.size(); i < sizeof field; ++i) EXPECT_EQ(field[i], '\0') << c.text << " at " << i;
  }
}

}  // namespace
