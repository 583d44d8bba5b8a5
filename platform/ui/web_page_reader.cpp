#include "platform/ui/web_page_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/foundation/strings.h"
#include "platform/foundation/text.h"

namespace ui {

bool isHTMLSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string lowerASCII(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string collapseWhiteSpace(std::string_view s) {
  std::string out;
  bool space = false;
  for (const char c : s) {
    if (isHTMLSpace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

namespace {

// With `owners` (one entry a byte of `s`), `ownersOut` gets one a byte of the answer: an entity's
// bytes belong to what its '&' belonged to.
std::string decodeEntities(std::string_view s, const std::vector<int>* owners = nullptr,
                           std::vector<int>* ownersOut = nullptr) {
  std::string out;
  auto own = [&](size_t from) {
    if (owners && ownersOut) ownersOut->resize(out.size(), (*owners)[from]);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      own(i);
      continue;
    }
    size_t semi = s.substr(0, std::min(s.size(), i + 11)).find(';', i);
    if (semi == std::string_view::npos) {
      out += '&';
      own(i);
      continue;
    }
    const std::string name(s.substr(i + 1, semi - i - 1));
    std::string rep;
    if (name == "amp") rep = "&";
    else if (name == "lt") rep = "<";
    else if (name == "gt") rep = ">";
    else if (name == "quot") rep = "\"";
    else if (name == "apos") rep = "'";
    else if (name == "nbsp") rep = " ";
    else if (!name.empty() && name[0] == '#') {
      bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      unsigned long cp = std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
      // a number past the last code point (or NUL) reads as the replacement character
      foundation::appendUtf8(rep, cp == 0 || cp > 0x10FFFF ? 0xFFFD : uint32_t(cp));
    } else {
      out += '&';
      own(i);
      continue;
    }
    out += rep;
    own(i);
    i = semi;
  }
  return out;
}

// Where the bytes of `s` from `from` to `end` can be cut so that no character, and no entity that
// bytes after `end` may finish, is cut in two: `end`, or back before that character or entity's
// first byte (`from` at the earliest). An entity is a '&' with a ';' among its next ten bytes, as
// decodeEntities reads them.
size_t cutBefore(std::string_view s, size_t from, size_t end) {
  size_t cut = end;
  // A character has at most three bytes after its first: bytes that follow no first byte are cut
  // where they stand, or a run of them would never be read.
  while (cut > from && cut + 3 > end && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  size_t open = std::string_view::npos;  // the first '&' that may yet begin an entity
  for (size_t a = cut > from + 10 ? cut - 10 : from; a < cut; ++a) {
    if (s[a] == ';') open = std::string_view::npos;
    else if (s[a] == '&' && open == std::string_view::npos) open = a;
  }
  return open == std::string_view::npos ? cut : open;
}

bool isTagSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The value of the attribute `name` (in lower case) of a tag's text (what lies between '<' and
// '>'), its entities decoded, or "" when the tag has none. The tag is walked once where it lies:
// its name, then attributes `n`, `n=v`, `n="v"` or `n='v'` apart by white space or '/'; of two
// of one name the first counts.
std::string attribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while (at < tag.size() && !isTagSpace(tag[at]) && tag[at] != '/') ++at;
  while (at < tag.size()) {
    if (isTagSpace(tag[at]) || tag[at] == '/') {
      ++at;
      continue;
    }
    const size_t from = at;
    while (at < tag.size() && !isTagSpace(tag[at]) && tag[at] != '=' && tag[at] != '/') ++at;
    const std::string_view said = tag.substr(from, at - from);
    while (at < tag.size() && isTagSpace(tag[at])) ++at;
    std::string_view value;
    if (at < tag.size() && tag[at] == '=') {
      ++at;
      while (at < tag.size() && isTagSpace(tag[at])) ++at;
      if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
        const size_t end = std::min(tag.find(tag[at], at + 1), tag.size());
        value = tag.substr(at + 1, end - at - 1);
        at = end + 1;
      } else {
        const size_t end = at;
        while (at < tag.size() && !isTagSpace(tag[at])) ++at;
        value = tag.substr(end, at - end);
      }
    }
    const bool named = said.size() == name.size() &&
                       std::equal(said.begin(), said.end(), name.begin(), [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
    if (named) return decodeEntities(value);
  }
  return "";
}

// The first "</<name>" (`name` in lower case, the tag in any case) that lies whole in
// html[from, to), or npos.
size_t findEndTag(std::string_view html, std::string_view name, size_t from, size_t to) {
  const std::string_view within = html.substr(0, to);
  for (size_t at = within.find("</", from); at != std::string_view::npos; at = within.find("</", at + 1)) {
    if (at + 2 + name.size() > within.size()) break;
    size_t k = 0;
    while (k < name.size() && std::tolower(static_cast<unsigned char>(html[at + 2 + k])) == name[k]) ++k;
    if (k == name.size()) return at;
  }
  return std::string_view::npos;
}

// Sizes of text a page may show at most: each is a face to open (milliseconds and some hundreds
// of kilobytes each) and keep while the page shows. A size past these takes the nearest of them.
constexpr size_t kPageFontSizes = 8;
// A tag longer than this (a real page's longest are some kilobytes) is passed over whole: read as
// it is, one attribute of megabytes would be one slice's work.
constexpr size_t kLongestTag = 64 * 1024;
// The most of a title's or a link's text kept (a name to show or find a link by, never a page).
constexpr size_t kLongestName = 4 * 1024;

// The name a title's or a link's kept text reads as: past the most kept, it is cut before the
// character or entity that would be cut in two (the byte kept past the most tells whether the last
// character is whole).
std::string nameOf(std::string_view kept) {
  if (kept.size() > kLongestName)
    kept = kept.substr(0, cutBefore(kept, 0, foundation::utf8Prefix(kept, kLongestName).size()));
  return collapseWhiteSpace(decodeEntities(kept));
}

}  // namespace

WebPageReader::WebPageReader(std::string html, std::string& text, std::vector<int>& linkAt,
                             std::vector<std::pair<std::string, std::string>>& links, std::string& title,
                             WebTextStyle& style, std::vector<WebTextStyle>& classLooks,
                             std::vector<std::pair<size_t, int>>& lookFrom)
    : html_(std::move(html)), text_(text), linkAt_(linkAt), links_(links), title_(title),
      style_(style), classLooks_(classLooks), lookFrom_(lookFrom) {
  // The text is never longer than the page: room for it at once, so that it grows without
  // being copied whole on some turn.
  text_.reserve(html_.size());
  linkAt_.reserve(html_.size());
}

bool WebPageReader::read(size_t budget) {
  // A slice takes a few characters at least, so that one whole character or entity always fits.
  budget = std::max<size_t>(budget, 16);
  // `stop` may lie past the page's end: a sheet whose last rule is still being filed there gets
  // the slice's work all the same.
  const size_t stop = i_ + budget;
  while ((i_ < std::min(stop, html_.size()) || sheetOpen_) && step(stop)) {
  }
  if (i_ < html_.size() || sheetOpen_) return true;
  if (!done_) {
    done_ = true;
    finishLine();
    title_ = nameOf(titleText_);
    // A link left open at the end of the page was never made one.
    for (int& owner : linkAt_)
      if (owner >= int(links_.size())) owner = -1;
  }
  return false;
}

void WebPageReader::addText(const std::string& t) {
  if (inTitle_) {
    keepName(titleText_, t);
    return;
  }
  if (inLink_) keepName(linkText_, t);
  addToLine(t, inLink_ ? int(links_.size()) : -1);
}

void WebPageReader::keepName(std::string& name, const std::string& t) {
  // Decoded in one step when it ends, so what is kept is bounded: a title or a link of megabytes
  // would be one slice's work. One byte more than the most is kept, for nameOf to cut by.
  if (name.size() > kLongestName) return;
  name.append(t, 0, kLongestName + 1 - name.size());
}

void WebPageReader::addToLine(const std::string& t, int owner) {
  line_ += t;
  owners_.insert(owners_.end(), t.size(), owner);
  decodeLine(false);
}

void WebPageReader::decodeLine(bool whole) {
  const size_t cut = whole ? line_.size() : cutBefore(line_, 0, line_.size());
  if (cut == 0) return;
  std::vector<int> owners;
  const std::string piece = decodeEntities(line_.substr(0, cut), &owners_, &owners);
  line_.erase(0, cut);
  owners_.erase(owners_.begin(), owners_.begin() + std::ptrdiff_t(cut));
  for (size_t k = 0; k < piece.size(); ++k) {
    if (isHTMLSpace(piece[k])) {
      space_ = true;
      continue;
    }
    const int owner = owners[k];
    if (!lineShown_) {
      // The line's first byte: the line joins the text (an empty line leaves no trace).
      lineShown_ = true;
      if (!text_.empty()) {
        text_ += '\n';
        linkAt_.push_back(-1);
      }
      if ((lookFrom_.empty() ? -1 : lookFrom_.back().second) != look_) lookFrom_.emplace_back(text_.size(), look_);
    } else if (space_) {
      // A space between two bytes of the same link belongs to it, any other to no link.
      text_ += ' ';
      linkAt_.push_back(owner == before_ ? owner : -1);
    }
    space_ = false;
    text_ += piece[k];
    linkAt_.push_back(owner);
    before_ = owner;
  }
}

void WebPageReader::finishLine() {
  decodeLine(true);
  lineShown_ = space_ = false;
  before_ = -1;
}

int WebPageReader::lookOfClasses(const std::string& classes) {
  return sheetRead_ ? lookIndex(sheet_.paragraphLook(classes)) : -1;
}

int WebPageReader::lookIndex(WebTextStyle look) {
  if (look.fontSize && std::find(sizes_.begin(), sizes_.end(), *look.fontSize) == sizes_.end()) {
    if (sizes_.size() < kPageFontSizes) {
      sizes_.push_back(*look.fontSize);
    } else {
      const float size = *look.fontSize;
      look.fontSize = *std::min_element(sizes_.begin(), sizes_.end(),
                                        [size](float a, float b) { return std::abs(a - size) < std::abs(b - size); });
    }
  }
  const Color c = look.color.value_or(Color{});
  const auto key = std::make_tuple(look.color ? int64_t(c.r) << 24 | c.g << 16 | c.b << 8 | c.a : -1, look.underline,
                                   look.alignment ? int(*look.alignment) : -1, look.fontSize.value_or(-1.0f));
  const auto [known, added] = lookIndex_.emplace(key, int(classLooks_.size()));
  if (added) classLooks_.push_back(look);
  return known->second;
}

bool WebPageReader::stepSheet(size_t stop) {
  const std::string_view html(html_);
  // Its end tag, when it begins before `stop`.
  const size_t end = findEndTag(html, "style", i_, std::min(html.size(), stop + 8));
  const size_t to = end != std::string_view::npos ? end : std::min(stop, html.size());
  i_ += sheet_.read(html.substr(i_, to - i_), stop > i_ ? stop - i_ : 0);
  if (i_ < to || sheet_.busy()) return false;
  if (end == std::string_view::npos && to < html.size()) return false;
  // The sheet is read: what follows it has its look.
  sheetOpen_ = false;
  sheet_.endSheet();
  sheetRead_ = true;
  const int before = pageLook_;
  pageLook_ = lookIndex(sheet_.pageLook());
  style_ = classLooks_[size_t(pageLook_)];
  if (look_ == before) look_ = pageLook_;
  const size_t close = end == std::string_view::npos ? end : html.find('>', end);
  i_ = close == std::string_view::npos ? html.size() : close + 1;
  return true;
}

bool WebPageReader::step(size_t stop) {
  if (sheetOpen_) return stepSheet(stop);
  if (tagFrom_ != std::string_view::npos) return stepTag(stop);
  if (!passing_.empty()) return stepPassing(stop);
  const std::string& html = html_;
  size_t& i = i_;
  if (html.compare(i, 4, "<!--") == 0) {
    i += 4;
    passing_ = "-->";
    return stepPassing(stop);
  }
  if (html[i] != '<') {
    // The run up to its tag, or the piece of it before `stop` (never cutting a character or an
    // entity in two: the rest of the run comes on the next turn).
    size_t end = std::string_view(html).substr(0, stop).find('<', i);
    if (end == std::string::npos) end = stop < html.size() ? cutBefore(html, i, stop) : html.size();
    if (end == i) return false;
    addText(html.substr(i, end - i));
    i = end;
    return true;
  }
  // A tag is read on through the slices like text: its end is looked for a slice at a time.
  tagFrom_ = i++;
  return stepTag(stop);
}

bool WebPageReader::stepPassing(size_t stop) {
  const std::string_view html(html_);
  const bool comment = passing_ == "-->";
  // Its end, if that begins before `stop`.
  const size_t to = std::min(html.size(), stop + passing_.size() - 1);
  const size_t end = comment ? html.substr(0, to).find(passing_, i_) : findEndTag(html, "script", i_, to);
  if (end == std::string_view::npos) {
    // On from where its end may yet begin (a page may end inside it).
    i_ = to < html.size() ? std::max(i_, to - (passing_.size() - 1)) : html.size();
    if (i_ < html.size()) return false;
    passing_ = {};
    return true;
  }
  passing_ = {};
  i_ = end + (comment ? 3 : 0);
  // A script's end tag is read as any tag is (it says nothing).
  if (!comment) tagFrom_ = i_++;
  return true;
}

bool WebPageReader::stepTag(size_t stop) {
  const std::string_view html(html_);
  const size_t to = std::min(stop, html.size());
  const size_t close = i_ < to ? html.substr(0, to).find('>', i_) : std::string_view::npos;
  if (close == std::string_view::npos) {
    i_ = std::max(i_, to);
    if (i_ < html.size()) return false;
    tagFrom_ = std::string_view::npos;  // an unclosed tag ends the page
    return true;
  }
  const size_t from = tagFrom_;
  tagFrom_ = std::string_view::npos;
  i_ = close + 1;
  if (close - from - 1 > kLongestTag) return true;
  readTag(html.substr(from + 1, close - from - 1));
  return true;
}

void WebPageReader::readTag(std::string_view tag) {
  const bool ending = !tag.empty() && tag[0] == '/';
  const std::string_view named = tag.substr(ending ? 1 : 0);
  const std::string name = lowerASCII(std::string(named.substr(0, named.find_first_of(" \t\r\n/"))));
  if (!ending && name == "style") {
    // A style sheet is no text: it says how the text after it looks (stepSheet reads it).
    sheetOpen_ = true;
    return;
  }
  if (!ending && name == "script") {
    // Script contents are not text: they are passed over up to the script's end tag.
    passing_ = "</script";
    return;
  }
  if (name == "title") inTitle_ = !ending;
  else if (name == "a") {
    if (!ending) {
      inLink_ = true;
      linkText_.clear();
      linkHref_ = attribute(tag, "href");
    } else if (inLink_) {
      inLink_ = false;
      links_.emplace_back(nameOf(linkText_), linkHref_);
    }
  } else if (name == "p") {
    // A paragraph has the look of its classes until it ends.
    finishLine();
    look_ = ending ? pageLook_ : lookOfClasses(attribute(tag, "class"));
  } else if (name == "span") {
    // A span the sheet makes a block stands on lines of its own.
    if (!ending) {
      const bool block = sheet_.isBlockSpan(attribute(tag, "class"));
      openSpans_.push_back(block);
      if (block) finishLine();
    } else if (!openSpans_.empty()) {
      const bool block = openSpans_.back();
      openSpans_.pop_back();
      if (block) finishLine();
    }
  } else if (name == "br" || name == "div" || name == "li" || name == "tr" || name == "table" ||
             name == "ul" || name == "ol" || (name.size() == 2 && name[0] == 'h' && std::isdigit(static_cast<unsigned char>(name[1])))) {
    finishLine();
  } else if (name == "td" || name == "th" || name == "img") {
    addToLine(" ", -1);
  }
}

}  // namespace ui
