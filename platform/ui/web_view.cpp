#include "platform/ui/web_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/strings.h"
#include "platform/ui/image.h"
#include "platform/foundation/runloop.h"

namespace ui {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string schemeOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos) return "";
  for (size_t i = 0; i < colon; ++i)
    if (!std::isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.') return "";
  return lower(url.substr(0, colon));
}

// With `owners` (one entry a byte of `s`), `ownersOut` gets one a byte of the answer: an entity's
// bytes belong to what its '&' belonged to.
std::string decodeEntities(const std::string& s, const std::vector<int>* owners = nullptr,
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
    size_t semi = std::string_view(s).substr(0, std::min(s.size(), i + 11)).find(';', i);
    if (semi == std::string::npos) {
      out += '&';
      own(i);
      continue;
    }
    std::string name = s.substr(i + 1, semi - i - 1);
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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Runs of white space become one space; none at the ends.
std::string collapse(const std::string& s) {
  std::string out;
  bool space = false;
  for (const char c : s) {
    if (isBlank(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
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

std::string attribute(const std::string& tag, const std::string& name) {
  std::string low = lower(tag);
  size_t pos = 0;
  while ((pos = low.find(name, pos)) != std::string::npos) {
    bool startOk = pos > 0 && std::isspace(static_cast<unsigned char>(low[pos - 1]));
    size_t eq = pos + name.size();
    while (eq < low.size() && std::isspace(static_cast<unsigned char>(low[eq]))) ++eq;
    if (!startOk || eq >= low.size() || low[eq] != '=') {
      pos += name.size();
      continue;
    }
    size_t v = eq + 1;
    while (v < tag.size() && std::isspace(static_cast<unsigned char>(tag[v]))) ++v;
    if (v >= tag.size()) return "";
    if (tag[v] == '"' || tag[v] == '\'') {
      size_t end = tag.find(tag[v], v + 1);
      return decodeEntities(tag.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1));
    }
    size_t end = v;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
    return decodeEntities(tag.substr(v, end - v));
  }
  return "";
}

// What a style sheet says of the page's text: the look of every paragraph (rules for "body" and
// "p"), the looks of paragraph classes ("p.<class>", for the paragraphs of that class only) and
// which span classes stand as blocks ("span.<class>" with "display:block"). The more specific rule
// wins: a class's rule over "p", and "p" over "body"; of rules of one kind the later wins, as does
// the later of two declarations in one rule. Class names are compared in lower case.
struct StyleSheet {
  // A look and whether it said the decoration (its underline is then what it said).
  struct Said {
    WebView::TextStyle style;
    bool decoration = false;
  };
  Said body, p;
  Said page;                                                // p's, then body's where p says nothing
  std::vector<Said> classRules;                            // in the sheet's order
  std::map<std::string, std::vector<size_t>> rulesOfClass;  // a class -> its rules' indices
  std::map<std::string, bool> spanBlocks;                   // a span class -> whether it is a block
};

// Fills in what `from` says and `into` does not yet.
void fillIn(StyleSheet::Said& into, const StyleSheet::Said& from) {
  if (!into.style.color) into.style.color = from.style.color;
  if (!into.decoration && from.decoration) {
    into.style.underline = from.style.underline;
    into.decoration = true;
  }
  if (!into.style.alignment) into.style.alignment = from.style.alignment;
  if (!into.style.fontSize) into.style.fontSize = from.style.fontSize;
}

// What `from` says replaces what `into` said: `from` is the later rule.
void overlay(StyleSheet::Said& into, const StyleSheet::Said& from) {
  StyleSheet::Said later = from;
  fillIn(later, into);
  into = later;
}

// Calls `take(name, value)` for each "name: value" declaration of a rule's body, in order.
template <typename Take>
void forEachDeclaration(const std::string& body, Take take) {
  for (size_t d = 0; d < body.size();) {
    size_t end = body.find(';', d);
    if (end == std::string::npos) end = body.size();
    const std::string declaration = body.substr(d, end - d);
    d = end + 1;
    const size_t colon = declaration.find(':');
    if (colon == std::string::npos) continue;
    take(collapse(declaration.substr(0, colon)), collapse(declaration.substr(colon + 1)));
  }
}

// The colours a sheet may name (in lower case, sorted), as 0xrrggbb.
constexpr std::pair<std::string_view, uint32_t> kColourNames[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000}, {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a}, {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e}, {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c}, {"cyan", 0x00ffff},
    {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b}, {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b}, {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc}, {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b}, {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700}, {"goldenrod", 0xdaa520},
    {"gray", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xadff2f}, {"grey", 0x808080}, {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa}, {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899}, {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00},
    {"limegreen", 0x32cd32}, {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead}, {"navy", 0x000080},
    {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23}, {"orange", 0xffa500},
    {"orangered", 0xff4500}, {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f}, {"pink", 0xffc0cb}, {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080},
    {"rebeccapurple", 0x663399}, {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee}, {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd}, {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3}, {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32}
};

// A colour value: "#rrggbb", "#rgb" (each digit twice) or a colour's name, in lower case; none
// for anything else.
std::optional<Color> colourOf(const std::string& value) {
  uint32_t rgb = 0;
  if (!value.empty() && value[0] == '#') {
    const std::string digits = value.substr(1);
    if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
    for (const char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      const int l = std::tolower(static_cast<unsigned char>(c));
      const uint32_t d = uint32_t(std::isdigit(l) ? l - '0' : l - 'a' + 10);
      rgb = digits.size() == 3 ? (rgb << 8) | (d << 4) | d : (rgb << 4) | d;
    }
  } else {
    const auto found = std::lower_bound(std::begin(kColourNames), std::end(kColourNames), value,
                                        [](const auto& entry, const std::string& v) { return entry.first < v; });
    if (found == std::end(kColourNames) || found->first != value) return std::nullopt;
    rgb = found->second;
  }
  return Color{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

// Reads what `body` (a rule's declarations) says into `said`: a later declaration of a property
// replaces an earlier one; one whose value is not understood changes nothing.
void readDeclarations(const std::string& body, StyleSheet::Said& said) {
  WebView::TextStyle& style = said.style;
  forEachDeclaration(body, [&](const std::string& name, const std::string& value) {
    if (name == "color") {
      if (const auto colour = colourOf(value)) style.color = colour;
    } else if (name == "text-decoration") {
      style.underline = value.find("underline") != std::string::npos;
      said.decoration = true;
    } else if (name == "text-align") {
      if (value == "center") style.alignment = TextAlignment::Center;
      else if (value == "right") style.alignment = TextAlignment::Right;
      else if (value == "left") style.alignment = TextAlignment::Left;
    } else if (name == "font-size") {
      float px = 0;
      if (std::sscanf(value.c_str(), "%fpx", &px) == 1 && px >= 4 && px <= 96) style.fontSize = px;
    }
  });
}

// The class a simple selector "<element>.<class>" names for that element, or "".
std::string classOf(const std::string& selector, const std::string& element) {
  if (selector.size() <= element.size() + 1 || selector.compare(0, element.size(), element) != 0 ||
      selector[element.size()] != '.')
    return "";
  const std::string name = selector.substr(element.size() + 1);
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_' && c < 0x80) return "";
  return name;
}

// The names of a class attribute, in lower case.
std::vector<std::string> classNames(const std::string& attribute) {
  std::vector<std::string> names;
  const std::string low = lower(attribute);
  const char* blanks = " \t\r\n\f";
  for (size_t start = low.find_first_not_of(blanks); start != std::string::npos;
       start = low.find_first_not_of(blanks, start)) {
    const size_t end = std::min(low.size(), low.find_first_of(blanks, start));
    names.push_back(low.substr(start, end - start));
    start = end;
  }
  return names;
}

StyleSheet readStyleSheet(const std::string& sheet) {
  StyleSheet read;
  size_t at = 0;
  while (true) {
    const size_t open = sheet.find('{', at);
    if (open == std::string::npos) break;
    const size_t close = sheet.find('}', open);
    if (close == std::string::npos) break;
    const std::string selectors = lower(sheet.substr(at, open - at));
    const std::string body = lower(sheet.substr(open + 1, close - open - 1));
    at = close + 1;
    // The body is read once, however many selectors share it.
    StyleSheet::Said said;
    readDeclarations(body, said);
    std::optional<bool> block;  // the last display the body says
    forEachDeclaration(body, [&](const std::string& name, const std::string& value) {
      if (name == "display") block = value == "block";
    });
    // "a, b {...}" is a rule for each.
    for (size_t s = 0; s <= selectors.size();) {
      size_t comma = selectors.find(',', s);
      if (comma == std::string::npos) comma = selectors.size();
      const std::string selector = collapse(selectors.substr(s, comma - s));
      s = comma + 1;
      if (selector == "body" || selector == "p") {
        overlay(selector == "body" ? read.body : read.p, said);
      } else if (const std::string name = classOf(selector, "p"); !name.empty()) {
        read.rulesOfClass[name].push_back(read.classRules.size());
        read.classRules.push_back(said);
      } else if (const std::string span = classOf(selector, "span"); !span.empty()) {
        // The last rule that says the display gives it.
        if (block) read.spanBlocks[span] = *block;
      }
    }
  }
  read.page = read.p;
  fillIn(read.page, read.body);
  return read;
}

}  // namespace

// ---------------------------------------------------------------- page text

// Reads a page a slice at a time into its text, links and title, as parseHTML describes: the
// page's text grows as it is read, so what was read shows while the rest is read. A slice ends at
// its budget even inside a run of text, so that no run, however long, takes one turn whole.
class WebView::Reader {
 public:
  Reader(std::string html, std::string& text, std::vector<int>& linkAt,
         std::vector<std::pair<std::string, std::string>>& links, std::string& title, TextStyle& style,
         std::vector<TextStyle>& classLooks, std::vector<std::pair<size_t, int>>& lookFrom)
      : html_(std::move(html)), lowered_(lower(html_)), text_(text), linkAt_(linkAt), links_(links), title_(title),
        style_(style), classLooks_(classLooks), lookFrom_(lookFrom) {
    // The text is never longer than the page: room for it at once, so that it grows without
    // being copied whole on some turn.
    text_.reserve(html_.size());
    linkAt_.reserve(html_.size());
  }

  // Reads on through about `budget` more bytes of the page; false once the whole page is read.
  bool read(size_t budget) {
    // A slice takes a few characters at least, so that one whole character or entity always fits.
    budget = std::max<size_t>(budget, 16);
    const size_t stop = budget >= html_.size() - i_ ? html_.size() : i_ + budget;
    while (i_ < stop && step(stop)) {
    }
    if (i_ < html_.size()) return true;
    if (!done_) {
      done_ = true;
      finishLine();
      title_ = collapse(decodeEntities(titleText_));
      // A link left open at the end of the page was never made one.
      for (int& owner : linkAt_)
        if (owner >= int(links_.size())) owner = -1;
    }
    return false;
  }

 private:
  void addText(const std::string& t) {
    if (inTitle_) {
      titleText_ += t;
      return;
    }
    if (inLink_) linkText_ += t;
    addToLine(t, inLink_ ? int(links_.size()) : -1);
  }
  void addToLine(const std::string& t, int owner) {
    line_ += t;
    owners_.insert(owners_.end(), t.size(), owner);
    decodeLine(false);
  }
  // Decodes the line read so far into the text, a piece at a time as it is read: as the whole
  // line's entities decoded and its white space collapsed would be, but with no work on more than
  // a piece. Unless `whole`, an entity that bytes still to come may finish waits for them.
  void decodeLine(bool whole) {
    const size_t cut = whole ? line_.size() : cutBefore(line_, 0, line_.size());
    if (cut == 0) return;
    std::vector<int> owners;
    const std::string piece = decodeEntities(line_.substr(0, cut), &owners_, &owners);
    line_.erase(0, cut);
    owners_.erase(owners_.begin(), owners_.begin() + std::ptrdiff_t(cut));
    for (size_t k = 0; k < piece.size(); ++k) {
      if (isBlank(piece[k])) {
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
  // The line read so far is done: its white space at the end is dropped.
  void finishLine() {
    decodeLine(true);
    lineShown_ = space_ = false;
    before_ = -1;
  }
  // The look of a paragraph with these classes (its class attribute): -1 for the
  // page's, else its index in the class looks. Of the class rules that match, the later in the
  // sheet says over the earlier; what none of them says comes from the page's look.
  int lookOfClasses(const std::string& classes) {
    // Paragraphs of one class attribute share a look: it is worked out once.
    if (const auto seen = lookOfAttribute_.find(classes); seen != lookOfAttribute_.end()) return seen->second;
    return lookOfAttribute_[classes] = lookOfRules(classes);
  }
  int lookOfRules(const std::string& classes) {
    std::vector<size_t> rules;
    for (const std::string& name : classNames(classes)) {
      const auto found = sheet_.rulesOfClass.find(name);
      if (found != sheet_.rulesOfClass.end()) rules.insert(rules.end(), found->second.begin(), found->second.end());
    }
    if (rules.empty()) return -1;
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    const auto known = lookOfRules_.find(rules);
    if (known != lookOfRules_.end()) return known->second;
    StyleSheet::Said said;
    for (size_t r : rules) overlay(said, sheet_.classRules[r]);
    fillIn(said, sheet_.page);
    classLooks_.push_back(said.style);
    return lookOfRules_[rules] = int(classLooks_.size()) - 1;
  }
  // Whether a span with these classes stands as a block.
  bool isBlockSpan(const std::string& classes) const {
    for (const std::string& name : classNames(classes)) {
      const auto found = sheet_.spanBlocks.find(name);
      if (found != sheet_.spanBlocks.end() && found->second) return true;
    }
    return false;
  }
  // One comment, tag or run of text (up to `stop` at most); false when a run's piece before `stop`
  // would cut its first character or entity in two (the slice ends there).
  bool step(size_t stop) {
    const std::string& html = html_;
    size_t& i = i_;
    if (html.compare(i, 4, "<!--") == 0) {
      size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      return true;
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
    size_t close = html.find('>', i);
    if (close == std::string::npos) {  // an unclosed tag ends the page
      i = html.size();
      return true;
    }
    std::string tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    bool ending = !tag.empty() && tag[0] == '/';
    std::string name = lower(tag.substr(ending ? 1 : 0));
    name = name.substr(0, name.find_first_of(" \t\r\n/"));
    if (!ending && (name == "script" || name == "style")) {
      // Script and style contents are not text; a style sheet says how the text looks.
      size_t end = lowered_.find("</" + name, i);
      if (name == "style") {
        sheet_ = readStyleSheet(html.substr(i, end == std::string::npos ? std::string::npos : end - i));
        style_ = sheet_.page.style;
        lookOfRules_.clear();
      }
      i = end == std::string::npos ? html.size() : html.find('>', end) + 1;
      if (i == 0) i = html.size();
      return true;
    }
    if (name == "title") inTitle_ = !ending;
    else if (name == "a") {
      if (!ending) {
        inLink_ = true;
        linkText_.clear();
        linkHref_ = attribute(" " + tag, "href");
      } else if (inLink_) {
        inLink_ = false;
        links_.emplace_back(collapse(decodeEntities(linkText_)), linkHref_);
      }
    } else if (name == "p") {
      // A paragraph has the look of its classes until it ends.
      finishLine();
      look_ = ending ? -1 : lookOfClasses(attribute(" " + tag, "class"));
    } else if (name == "span") {
      // A span the sheet makes a block stands on lines of its own.
      if (!ending) {
        const bool block = isBlockSpan(attribute(" " + tag, "class"));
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
    return true;
  }

  const std::string html_;
  const std::string lowered_;  // once: end tags are searched in it, page after page
  size_t i_ = 0;
  bool done_ = false;
  std::string& text_;
  std::vector<int>& linkAt_;
  std::vector<std::pair<std::string, std::string>>& links_;
  std::string& title_;
  TextStyle& style_;
  std::vector<TextStyle>& classLooks_;
  std::vector<std::pair<size_t, int>>& lookFrom_;
  StyleSheet sheet_;
  std::map<std::vector<size_t>, int> lookOfRules_;  // class rules that match -> their look
  std::map<std::string, int> lookOfAttribute_;     // a class attribute -> its look
  int look_ = -1;                                   // the look of the paragraph being read
  std::vector<bool> openSpans_;                     // whether each span open is a block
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

WebView::Page WebView::parseHTML(const std::string& html) {
  Page page;
  Reader reader(html, page.text, page.linkAt, page.links, page.title, page.style, page.classLooks, page.lookFrom);
  while (reader.read(html.size())) {
  }
  return page;
}

std::string WebView::resolveURL(const std::string& base, const std::string& url) {
  if (url.empty()) return base;
  if (!schemeOf(url).empty()) return url;
  std::string scheme = schemeOf(base);
  if (scheme.empty()) return url;
  size_t hostStart = base.find("//");
  size_t pathStart = hostStart == std::string::npos ? base.find(':') + 1 : base.find('/', hostStart + 2);
  std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (url.compare(0, 2, "//") == 0) return scheme + ":" + url;
  if (url[0] == '/') return origin + url;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  if (url[0] == '?' || url[0] == '#') return origin + path + url;
  return origin + path.substr(0, path.rfind('/') + 1) + url;
}

// ---------------------------------------------------------------- the view

class WebView::Fetch : public foundation::URLReplyCollector {
 public:
  Fetch(std::weak_ptr<WebView> view, uint64_t generation) : view_(std::move(view)), generation_(generation) {}
  void connectionDidFinishLoading(foundation::URLConnection&) override {
    auto v = view_.lock();
    if (!v || v->generation_ != generation_) return;
    v->show(replyBody());  // finishes when the page is read
  }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& error) override {
    auto v = view_.lock();
    if (v && v->generation_ == generation_) v->fail(error);
  }

 private:
  std::weak_ptr<WebView> view_;
  uint64_t generation_;
};

// The page's text. It takes touches so that a tap on a link follows it; a finger that moves on is
// taken over by the scroll view around it (the touch is cancelled here).
class WebView::PageText : public Label {
 public:
  WebView* owner = nullptr;  // cleared when the web view goes
  PageText() { setUserInteractionEnabled(true); }
  void touchBegan(Point local) override { pressed_ = owner ? owner->linkAtTextPoint(local) : std::nullopt; }
  void touchCancelled() override { pressed_.reset(); }
  void touchEnded(Point local) override {
    auto pressed = std::move(pressed_);
    pressed_.reset();
    // Lifted on the link it went down on.
    if (!owner || !pressed || owner->linkAtTextPoint(local) != pressed) return;
    auto keep = owner->shared_from_this();
    owner->followLink(*pressed);
  }
  // The web view lays the text out and draws the lines that show; the label only places them.
  std::string visibleText() const override { return owner ? owner->text_ : std::string(); }
  void drawRect(const DrawContext& context, const Rect& rect) const override {
    if (owner) owner->drawText(context, rect);
  }
  void layoutSubviews() override {}

 private:
  std::optional<std::string> pressed_;
};

std::shared_ptr<WebView> WebView::create(const Rect& frame) { return std::make_shared<WebView>(frame); }

WebView::WebView(const Rect& frame)
    : View(frame), scroll_(ScrollView::create(Rect(Point(), frame.size))), label_(std::make_shared<PageText>()) {
  label_->owner = this;
  setBackgroundColor(Color{255, 255, 255, 255});
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(LineBreakMode::WordWrap);
  label_->setFont(Font::systemFontOfSize(14));
  scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  scroll_->addSubview(label_);
  addSubview(scroll_);
  layoutSubviews();
}

WebView::~WebView() {
  label_->owner = nullptr;
  foundation::RunLoop::main().invalidate(sliceCall_);
  if (connection_) connection_->cancel();
}

// ---------------------------------------------------------------- the text, a slice at a time

namespace {
// Bytes of the page's text laid out in one turn of the run loop: a slice takes a few
// milliseconds, so a page of megabytes is laid out over a few seconds without a slow frame, and the
// top of the page shows at once.
constexpr size_t kLayoutSliceBytes = 2048;
// Bytes of a page read into text in one turn (a few milliseconds).
constexpr size_t kReadSliceBytes = 32 * 1024;

// The first character boundary at or after `at`.
size_t boundaryFrom(const std::string& s, size_t at) {
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return std::min(at, s.size());
}
}  // namespace

void WebView::layoutSubviews() {
  const float w = std::max(0.0f, bounds().size.width - 16);
  if (w != textLines_.width) restartLayout();
  else sizeToLines();
}

void WebView::restartLayout() {
  textLines_ = TextLines();
  textLines_.width = std::max(0.0f, bounds().size.width - 16);
  renderedLines_.clear();
  foundation::RunLoop::main().invalidate(sliceCall_);
  sliceCall_ = 0;
  // The first slice now, so the top of the page shows with it; the rest on later turns.
  if (layOutSlice(kLayoutSliceBytes)) {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    sliceCall_ = foundation::RunLoop::main().post([weak] {
      if (auto v = weak.lock()) v->layOutNextSlice();
    });
  }
  sizeToLines();
}

void WebView::layOutNextSlice() {
  sliceCall_ = 0;
  const bool reading = reader_ != nullptr;
  readOn();
  const bool more = layOutSlice(kLayoutSliceBytes);
  sizeToLines();
  if (reading && !reader_) {
    // The page is read: it has finished loading (the rest of its lines come on later turns).
    auto keep = shared_from_this();
    finish();
  }
  if (!more || sliceCall_) return;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  sliceCall_ = foundation::RunLoop::main().post([weak] {
    if (auto v = weak.lock()) v->layOutNextSlice();
  });
}

void WebView::sizeToLines() {
  const float w = std::max(0.0f, bounds().size.width - 16);
  const float h = text_.empty() ? 0 : std::ceil(textLines_.height);
  label_->setFrame(Rect(8, 8, w, h));
  scroll_->setContentSize(Size(bounds().size.width, h + 16));
}

bool WebView::layOutSlice(size_t budget) const {
  TextLines& t = textLines_;
  // Appends the lines of a piece that starts at `from`; answers the byte after the last one.
  auto append = [&](const std::vector<std::string>& lines, size_t from) {
    size_t at = from;
    for (const std::string& line : lines) {
      // Each line is a piece of the text, broken off at a space or a line break.
      if (text_.compare(at, line.size(), line) != 0 && at < text_.size() && (text_[at] == ' ' || text_[at] == '\n'))
        ++at;
      if (text_.compare(at, line.size(), line) != 0) t.reads = false;  // not drawn as the text reads
      t.lines.push_back(line);
      t.starts.push_back(at);
      t.tops.push_back(t.height);
      t.height += fontOf(lookAt(at)).lineHeight();
      at += line.size();
    }
    return at;
  };
  size_t spent = 0;
  while (t.laidTo < text_.size() && spent < budget) {
    const size_t from = t.laidTo;
    const size_t nl = text_.find('\n', from);
    if (nl == std::string::npos && reader_) break;  // the last line read so far may go on
    const size_t end = nl == std::string::npos ? text_.size() : nl;
    const Font font = fontOf(lookAt(from));  // a paragraph's lines are of its look
    if (from == end) {  // an empty line
      t.lines.emplace_back();
      t.starts.push_back(from);
      t.tops.push_back(t.height);
      t.height += font.lineHeight();
      t.laidTo = end + 1;
      spent += 1;
      continue;
    }
    const size_t cut = end - from <= budget ? end : boundaryFrom(text_, from + budget);
    const std::vector<std::string> lines =
        layoutText(text_.substr(from, cut - from), font, t.width, 0, LineBreakMode::WordWrap).lines;
    if (cut == end) {
      append(lines, from);
      t.laidTo = nl == std::string::npos ? text_.size() : nl + 1;
      spent += cut - from + 1;
      continue;
    }
    if (lines.size() < 2) {
      // A whole piece that does not fill a line (marks of no width, a view of no width): the line
      // ends where the piece was cut. Waiting for the line to fill could take the whole
      // paragraph into one slice and one drawn line, however long it is.
      append(lines, from);
      t.laidTo = cut;
      spent += cut - from;
      continue;
    }
    // The lines of a piece are those of the whole paragraph but the last, which may end where
    // the piece was cut: it is laid out again with the next slice.
    size_t at = append(std::vector<std::string>(lines.begin(), lines.end() - 1), from);
    if (at < end && text_[at] == ' ') ++at;  // the space a line was broken at
    if (at <= from) {  // lines that show nothing (narrower than a character): on by one
      at = boundaryFrom(text_, from + 1);
      t.reads = false;
    }
    t.laidTo = at;
    spent += at - from;
  }
  return t.laidTo < text_.size() || reader_;
}

void WebView::layOutToHeight(float y) const {
  while (textLines_.height <= y && layOutSlice(kLayoutSliceBytes)) {
  }
}

std::optional<size_t> WebView::lineAtHeight(float y) const {
  const TextLines& t = textLines_;
  if (y < 0 || y >= t.height) return std::nullopt;
  return size_t(std::upper_bound(t.tops.begin(), t.tops.end(), y) - t.tops.begin()) - 1;
}

void WebView::layOutToByte(size_t byte) const {
  while (textLines_.laidTo <= byte && layOutSlice(kLayoutSliceBytes)) {
  }
}

const WebView::TextStyle& WebView::lookAt(size_t byte) const {
  const auto next = std::upper_bound(lookFrom_.begin(), lookFrom_.end(), byte,
                                     [](size_t b, const std::pair<size_t, int>& from) { return b < from.first; });
  if (next == lookFrom_.begin() || std::prev(next)->second < 0) return readStyle_;
  return classLooks_[size_t(std::prev(next)->second)];
}

Font WebView::fontOf(const TextStyle& look) { return Font::systemFontOfSize(look.fontSize.value_or(14)); }

Font WebView::lineFont(size_t line) const { return fontOf(lookAt(textLines_.starts[line])); }

void WebView::drawText(const DrawContext& c, const Rect& rect) const {
  const TextLines& t = textLines_;
  if (t.lines.empty()) return;
  // The lines inside the scroll view's bounds, in the text's points (a line part way in counts).
  const Rect seen = scroll_->presentationBounds();
  const float top = seen.minY() - label_->frame().origin.y, bottom = seen.maxY() - label_->frame().origin.y;
  // The first line whose bottom lies below the top, up to the first whose top lies at or below
  // the bottom.
  const auto below = std::upper_bound(t.tops.begin(), t.tops.end(), top);
  const size_t first = below == t.tops.begin() ? 0 : size_t(below - t.tops.begin()) - 1;
  const size_t last = size_t(std::lower_bound(t.tops.begin(), t.tops.end(), bottom) - t.tops.begin());
  // Only the lines that show are rendered; the others are let go.
  std::vector<RenderedLine> kept;
  for (size_t i = first; i < last; ++i) {
    auto found = std::find_if(renderedLines_.begin(), renderedLines_.end(), [&](const RenderedLine& r) { return r.index == i; });
    if (found != renderedLines_.end()) {
      kept.push_back(std::move(*found));
      continue;
    }
    RenderedLine r;
    r.index = i;
    const std::string& line = t.lines[i];
    const Font font = lineFont(i);
    r.width = textWidth(line, font);
    // A line is drawn in runs of one look: plain text, or one link's text (a line that is not the
    // piece of the text it starts at has no links to show).
    const size_t start = t.starts[i];
    auto linkAt = [&](size_t b) { return t.reads && start + b < linkAt_.size() && linkAt_[start + b] >= 0; };
    for (size_t b = 0; b < line.size();) {
      size_t e = b;
      while (e < line.size() && linkAt(e) == linkAt(b)) ++e;
      RenderedLine::Run run;
      run.x = b == 0 ? 0 : textWidth(line.substr(0, b), font);
      run.link = linkAt(b);
      run.texture = renderTextLine(line.substr(b, e - b), font);
      run.width = run.texture ? run.texture->contentSize().width : 0;
      r.runs.push_back(std::move(run));
      b = e;
    }
    kept.push_back(std::move(r));
  }
  renderedLines_ = std::move(kept);
  for (const RenderedLine& r : renderedLines_) {
    // Each line in the look of its paragraph.
    const TextStyle& look = lookAt(t.starts[r.index]);
    const Color color = look.color.value_or(Color{0, 0, 0, 255});
    const TextAlignment alignment = look.alignment.value_or(TextAlignment::Left);
    const float baseline = fontOf(look).ascender() + 1;
    const float lineX = alignment == TextAlignment::Left    ? rect.minX()
                        : alignment == TextAlignment::Right ? rect.maxX() - r.width
                                                            : rect.minX() + std::round((rect.size.width - r.width) / 2);
    const float y = rect.minY() + t.tops[r.index];
    for (const auto& run : r.runs) {
      if (!run.texture) continue;
      const Color runColor = run.link ? kLinkColor : color;
      const Size s = run.texture->contentSize();
      c.drawImage(Image(run.texture), Rect(lineX + run.x, y, s.width, s.height), runColor);
      if (run.link || look.underline) c.fillRect(Rect(lineX + run.x, y + baseline, run.width, 1), runColor);
    }
  }
}

void WebView::loadRequest(const foundation::URLRequest& request) {
  Entry e;
  e.request = request;
  navigate(e, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLString_baseURL(const std::string& html, const std::string& baseURL) {
  Entry e;
  e.request = foundation::URLRequest(baseURL.empty() ? "about:blank" : baseURL);
  e.html = html;
  e.isHTML = true;
  navigate(e, WebViewNavigationType::Other, true);
}

void WebView::followLink(const std::string& url) {
  std::string resolved = resolveURL(request_.url, url);
  followed_.push_back(resolved);
  Entry e;
  e.request = foundation::URLRequest(resolved);
  navigate(e, WebViewNavigationType::LinkClicked, true);
}

namespace {
// The end of the UTF-8 character that starts at `at`.
size_t characterEnd(const std::string& s, size_t at) {
  size_t next = at + 1;
  while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
  return next;
}
}  // namespace

std::optional<size_t> WebView::textOffsetAt(Point inText) const {
  const Size size = label_->frame().size;
  if (text_.empty() || inText.x < 0 || inText.y < 0 || inText.x >= size.width || inText.y >= size.height)
    return std::nullopt;
  const TextLines& drawn = textLines_;
  layOutToHeight(inText.y);
  const std::optional<size_t> at = lineAtHeight(inText.y);
  if (!drawn.reads || !at) return std::nullopt;
  const size_t l = *at;
  const std::string& line = drawn.lines[l];
  // The character under x: the first whose right edge lies past it (none right of the text).
  for (size_t c = 0; c < line.size(); c = characterEnd(line, c))
    if (textWidth(line.substr(0, characterEnd(line, c)), lineFont(l)) > inText.x) return drawn.starts[l] + c;
  return std::nullopt;
}

std::optional<std::string> WebView::linkAtTextPoint(Point inText) const {
  auto offset = textOffsetAt(inText);
  if (!offset || *offset >= linkAt_.size() || linkAt_[*offset] < 0) return std::nullopt;
  // A link is listed once its end is read: a line inside a link still being read follows nothing.
  const size_t link = size_t(linkAt_[*offset]);
  if (link >= links_.size()) return std::nullopt;
  return links_[link].second;
}

Point WebView::textOrigin() const {
  const Point offset = scroll_->contentOffset();
  return Point(scroll_->frame().origin.x + label_->frame().origin.x - offset.x,
               scroll_->frame().origin.y + label_->frame().origin.y - offset.y);
}

std::optional<std::string> WebView::linkAtPoint(Point local) const {
  const Point origin = textOrigin();
  return linkAtTextPoint(Point(local.x - origin.x, local.y - origin.y));
}

std::optional<Point> WebView::pointOfLinkWithText(const std::string& text) const {
  size_t index = 0;
  while (index < links_.size() && links_[index].first != text) ++index;
  const auto first = std::find(linkAt_.begin(), linkAt_.end(), int(index));
  if (index == links_.size() || first == linkAt_.end()) return std::nullopt;
  const size_t byte = size_t(first - linkAt_.begin());
  layOutToByte(byte);
  const TextLines& drawn = textLines_;
  if (!drawn.reads) return std::nullopt;
  // The line it starts on: the last that starts at or before it.
  const auto next = std::upper_bound(drawn.starts.begin(), drawn.starts.end(), byte);
  if (next == drawn.starts.begin()) return std::nullopt;
  const size_t l = size_t(next - drawn.starts.begin()) - 1;
  const std::string& line = drawn.lines[l];
  const size_t at = drawn.starts[l];
  if (byte >= at + line.size()) return std::nullopt;
  const Font font = lineFont(l);
  const float left = textWidth(line.substr(0, byte - at), font);
  const float right = textWidth(line.substr(0, characterEnd(line, byte - at)), font);
  const Point origin = textOrigin();
  const float bottom = l + 1 < drawn.tops.size() ? drawn.tops[l + 1] : drawn.height;
  return Point(origin.x + (left + right) / 2, origin.y + (drawn.tops[l] + bottom) / 2);
}

bool WebView::clickLinkWithText(const std::string& text) {
  for (const auto& [t, href] : links_)
    if (t == text) {
      followLink(href);
      return true;
    }
  return false;
}

void WebView::reload() {
  if (index_ >= 0) navigate(history_[index_], WebViewNavigationType::Reload, false);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  --index_;
  navigate(history_[index_], WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  ++index_;
  navigate(history_[index_], WebViewNavigationType::BackForward, false);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  // The one expression pages are asked for is their title (a page reports through it); it is
  // known without running anything.
  std::string expression = script;
  const char* blanks = " \t\r\n";
  expression.erase(0, std::min(expression.size(), expression.find_first_not_of(blanks)));
  while (!expression.empty() && (std::strchr(blanks, expression.back()) || expression.back() == ';'))
    expression.pop_back();
  if (expression == "document.title") return title_;
  return "";
}

void WebView::stopLoading() {
  ++generation_;
  reader_.reset();  // what was read of the page stays
  if (connection_) connection_->cancel();
  connection_.reset();
  fetch_.reset();
  loading_ = false;
}

void WebView::navigate(const Entry& entry, WebViewNavigationType type, bool record) {
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  requested_.push_back(entry.request.url);
  if (auto d = delegate_.lock()) {
    if (!d->webView_shouldStartLoadWithRequest_navigationType(*this, entry.request, type)) return;
  }
  if (record) {
    if (index_ + 1 < int(history_.size())) history_.erase(history_.begin() + index_ + 1, history_.end());
    history_.push_back(entry);
    index_ = int(history_.size()) - 1;
  }
  start(entry);
}

void WebView::start(const Entry& entry) {
  stopLoading();
  loading_ = true;
  request_ = entry.request;
  uint64_t generation = generation_;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  auto& loop = foundation::RunLoop::main();
  loop.post([weak, generation] {
    auto v = weak.lock();
    if (!v || v->generation_ != generation) return;
    if (auto d = v->delegate_.lock()) d->webViewDidStartLoad(*v);
  });
  std::string scheme = schemeOf(entry.request.url);
  if (entry.isHTML || scheme == "about") {
    std::string html = entry.html;
    loop.post([weak, generation, html] {
      auto v = weak.lock();
      if (!v || v->generation_ != generation) return;
      v->show(html);
    });
    return;
  }
  if ((scheme == "http" || scheme == "https") && !foundation::Reachability::isReachable()) {
    // As the platform's web view does: no network, no fetch, a "not connected" failure.
    loop.post([weak, generation] {
      auto v = weak.lock();
      if (!v || v->generation_ != generation) return;
      foundation::URLError e;
      e.code = foundation::URLError::NotConnectedToInternet;
      e.description = "The Internet connection appears to be offline.";
      v->fail(e);
    });
    return;
  }
  if (scheme == "http" || scheme == "https") {
    foundation::URLRequest r = entry.request;
    r.followRedirects = true;
    fetch_ = std::make_shared<Fetch>(weak, generation);
    connection_ = foundation::URLConnection::create(r, fetch_);
    return;
  }
  loop.post([weak, generation, url = entry.request.url] {
    auto v = weak.lock();
    if (!v || v->generation_ != generation) return;
    foundation::URLError e;
    e.code = foundation::URLError::UnsupportedURL;
    e.description = "The address is not supported (" + url + ").";
    v->fail(e);
  });
}

void WebView::show(const std::string& html) {
  title_.clear();
  text_.clear();
  links_.clear();
  rawLinks_.clear();
  linkAt_.clear();
  TextStyle& style = readStyle_;
  style = TextStyle();
  classLooks_.clear();
  lookFrom_.clear();
  reader_ = std::make_unique<Reader>(html, text_, linkAt_, rawLinks_, title_, style, classLooks_, lookFrom_);
  readOn();  // the first slice now (a page of ordinary size is read whole)
  // Each line is drawn in its own look (drawText), the page's from the style sheet in its head,
  // read with the first slice.
  restartLayout();
  scroll_->setContentOffset(Point());
  if (!reader_) finish();
}

void WebView::readOn() {
  if (!reader_) return;
  const bool more = reader_->read(kReadSliceBytes);
  for (size_t i = links_.size(); i < rawLinks_.size(); ++i)
    links_.emplace_back(rawLinks_[i].first, resolveURL(request_.url, rawLinks_[i].second));
  if (!more) reader_.reset();
}

void WebView::finish() {
  loading_ = false;
  connection_.reset();
  fetch_.reset();
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(const foundation::URLError& error) {
  loading_ = false;
  connection_.reset();
  fetch_.reset();
  FLOG("web page not loaded (error %d)", error.code);
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webView_didFailLoadWithError(*this, error);
}

}  // namespace ui
