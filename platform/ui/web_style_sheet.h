#pragma once
// A web page's style sheets, read a slice at a time like the rest of the page: what they say of
// the look of its text. Rules for "body" and "p" give every paragraph its look, "p.<class>" rules
// the paragraphs of that class, and "span.<class>" rules with "display:block" make the spans of
// that class stand as blocks. The more specific rule wins (a class's over "p", "p" over "body"); of
// rules of one kind the later wins, as does the later of two declarations in one rule. Selectors
// and class names are compared in lower case. A page's sheets add up, in the page's order.
//
// The rules are filed by class as they are read, so a paragraph's look costs what its classes
// name, not what the sheet holds, and a sheet of any size is read in bounded slices.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace ui {

// The look of a page's text: colour, underline, alignment and font size (whole points).
struct WebTextStyle {
  std::optional<Color> color;
  bool underline = false;
  std::optional<TextAlignment> alignment;
  std::optional<float> fontSize;
  bool operator==(const WebTextStyle&) const = default;
};

class WebStyleSheet {
 public:
  // Reads on through `piece`, the next bytes of a sheet's text, until about `budget` work is
  // done: answers the bytes taken. While busy() (a rule of many selectors is being filed) it takes
  // fewer, and the next call goes on filing before it reads more.
  size_t read(std::string_view piece, size_t budget);
  bool busy() const { return filing_; }
  // A sheet's text has ended: a rule left open says nothing. The next text read is a new sheet's,
  // whose rules come after this one's.
  void endSheet();

  // The look of paragraphs of no class a rule names.
  WebTextStyle pageLook() const;
  // The look of a paragraph with this class attribute. Of an attribute, the first 32 names are
  // looked up (a real one names a few): what it names past them says nothing.
  WebTextStyle paragraphLook(std::string_view classAttribute) const;
  // Whether a span with this class attribute (its first 32 names) stands on lines of its own.
  bool isBlockSpan(std::string_view classAttribute) const;

 private:
  // What a rule says, and whether it said the decoration (its underline is then what it said).
  struct Said {
    WebTextStyle style;
    bool decoration = false;
  };
  // What the rules of one selector ("p.<class>" or "span.<class>") say: for each property the
  // number of the last rule that said it (0: none) and what it said.
  struct ClassRules {
    uint32_t keyAt = 0, keySize = 0;  // the selector, in keys_
    uint32_t colorRule = 0, decorationRule = 0, alignmentRule = 0, sizeRule = 0;
    Color color{};
    float fontSize = 0;
    TextAlignment alignment = TextAlignment::Left;
    bool underline = false;
    int8_t display = -1;  // block (1), not (0), not said (-1)
  };
  static void fillIn(Said& into, const Said& from);
  static void overlay(Said& into, const Said& from);
  void readDeclaration(std::string_view declaration);
  void endSelector();
  void take(char c);
  void file(ClassRules& rules) const;
  // The rules of a selector, or none; and its place, made when it is new.
  const ClassRules* find(std::string_view selector) const;
  uint32_t add(std::string_view selector);
  void grow();

  Said body_, p_;
  // The selectors, end to end; their rules; and an open-addressing table of them (an entry's
  // index + 1 in each used slot). A sheet of 170,000 classes holds a few megabytes here. The
  // table hashes with the process's key (foundation::keyedHash): a sheet's author cannot choose
  // names that share a run of slots.
  std::string keys_;
  std::deque<ClassRules> rules_;
  std::vector<uint32_t> slots_;
  // The rule being read: its number, selectors (the class rules it files into, and whether it
  // names body or p), what its body says so far, and the selector or declaration being read.
  uint32_t rule_ = 0;
  std::vector<uint32_t> pending_;
  bool filing_ = false;  // its body is read: pending_ is being filed
  size_t filed_ = 0;
  bool forBody_ = false, forP_ = false, inBody_ = false;
  Said said_;
  std::optional<bool> display_;
  std::string token_;
  bool overlong_ = false;
};

}  // namespace ui
