#pragma once
// A web page's reader: a page's HTML, a slice at a time, into the text a web view shows, its
// links, its title and the looks its style sheets give its paragraphs (WebView::Page says what
// each holds). The page's text grows as it is read, so what was read shows while the rest is
// read. A slice ends at its budget even inside a run of text, so that no run, however long,
// takes one turn whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ui/web_style_sheet.h"

namespace ui {

// Text helpers of the page's reader and its sheets: white space as pages have it; ASCII letters
// in lower case; runs of white space as one space, none at the ends.
bool isHTMLSpace(char c);
std::string lowerASCII(std::string s);
std::string collapseWhiteSpace(std::string_view s);

class WebPageReader {
 public:
  WebPageReader(std::string html, std::string& text, std::vector<int>& linkAt,
                std::vector<std::pair<std::string, std::string>>& links, std::string& title, WebTextStyle& style,
                std::vector<WebTextStyle>& classLooks, std::vector<std::pair<size_t, int>>& lookFrom);

  // Reads on through about `budget` more bytes of the page; false once the whole page is read.
  bool read(size_t budget);

 private:
  void addText(const std::string& t);
  // Adds to a title's or a link's text up to a byte past the most kept of one (cut where it is read).
  void keepName(std::string& name, const std::string& t);
  void addToLine(const std::string& t, int owner);
  // Decodes the line read so far into the text, a piece at a time as it is read: as the whole
  // line's entities decoded and its white space collapsed would be, but with no work on more than
  // a piece. Unless `whole`, an entity that bytes still to come may finish waits for them.
  void decodeLine(bool whole);
  // The line read so far is done: its white space at the end is dropped.
  void finishLine();
  // The look of a paragraph with these classes (its class attribute): its index in the page's
  // looks, or -1 before any sheet.
  int lookOfClasses(const std::string& classes);
  // The index of a look among the page's looks, made when new; its size bounded to the page's
  // few (kPageFontSizes).
  int lookIndex(WebTextStyle look);
  // The bytes of the <style> element being read go to the sheet, a slice's budget at a time; false
  // when the slice is spent.
  bool stepSheet(size_t stop);
  // One comment, tag or run of text (up to `stop` at most); false when a run's piece before `stop`
  // would cut its first character or entity in two, or a tag goes on past `stop` (the slice ends
  // there).
  bool step(size_t stop);
  // Passes on over a comment or a script (passing_ is what ends it) up to `stop`; false when it
  // goes on past `stop`.
  bool stepPassing(size_t stop);
  // Reads on through the tag begun at tagFrom_, up to `stop`; false when it goes on past `stop`.
  // A tag past kLongestTag says nothing: it is passed over whole, and what follows it is read.
  bool stepTag(size_t stop);
  // What a whole tag (its text between '<' and '>') says.
  void readTag(std::string_view tag);

  const std::string html_;
  size_t i_ = 0;
  size_t tagFrom_ = std::string_view::npos;  // the '<' of a tag being read, or npos
  std::string_view passing_;                  // "-->" or "</script" while one is passed over
  bool done_ = false;
  std::string& text_;
  std::vector<int>& linkAt_;
  std::vector<std::pair<std::string, std::string>>& links_;
  std::string& title_;
  WebTextStyle& style_;
  std::vector<WebTextStyle>& classLooks_;
  std::vector<std::pair<size_t, int>>& lookFrom_;
  // The page's sheets as far as they are read, whether one is being read and whether one was; the
  // looks made (by value), their sizes and the look of text in no paragraph of a class.
  WebStyleSheet sheet_;
  bool sheetOpen_ = false, sheetRead_ = false;
  std::map<std::tuple<int64_t, bool, int, float>, int> lookIndex_;
  std::vector<float> sizes_;
  int pageLook_ = -1;
  int look_ = -1;                // the look of the paragraph being read
  std::vector<bool> openSpans_;  // whether each span open is a block
  // The line's bytes read and not yet decoded (an entity that may go on), and which link each
  // belongs to (the index it gets when its end tag comes), or -1.
  std::string line_;
  std::vector<int> owners_;
  // The line's decoding so far: whether it has joined the text, whether white space waits to
  // show as one space, and the link of the line's last byte shown.
  bool lineShown_ = false, space_ = false;
  int before_ = -1;
  std::string linkText_, linkHref_, titleText_;
  bool inLink_ = false, inTitle_ = false;
};

}  // namespace ui
