#include "platform/ui/web_style_sheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <iterator>
#include <utility>

#include "platform/foundation/keyed_hash.h"
#include "platform/ui/web_page_reader.h"

namespace ui {

namespace {

// A selector or declaration longer than this says nothing: no sheet of a real page has one, and
// one of megabytes would be worked on whole.
constexpr size_t kLongestToken = 1024;
// Work a rule's selector costs to file, against a read's budget (as bytes read).
constexpr size_t kFilingCost = 8;
// Names of a class attribute that are looked up: a real paragraph names a few classes, and each
// name costs a look-up, so the rest of a longer attribute says nothing.
constexpr size_t kClassesOfAnAttribute = 32;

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

// The class a simple selector "<element>.<class>" names for that element, or "".
std::string_view classOf(std::string_view selector, std::string_view element) {
  if (selector.size() <= element.size() + 1 || selector.substr(0, element.size()) != element ||
      selector[element.size()] != '.')
    return "";
  const std::string_view name = selector.substr(element.size() + 1);
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_' && c < 0x80) return "";
  return name;
}

// Calls `take(key)` with "<prefix><name>" for each of the first kClassesOfAnAttribute names of a
// class attribute, in lower case.
template <typename Take>
void forEachClass(std::string_view attribute, std::string_view prefix, Take take) {
  std::string key(prefix);
  size_t names = 0;
  for (size_t start = 0; start < attribute.size() && names < kClassesOfAnAttribute;) {
    if (isHTMLSpace(attribute[start])) {
      ++start;
      continue;
    }
    size_t end = start;
    while (end < attribute.size() && !isHTMLSpace(attribute[end])) ++end;
    key.resize(prefix.size());
    for (size_t k = start; k < end; ++k) key += char(std::tolower(static_cast<unsigned char>(attribute[k])));
    take(std::string_view(key));
    ++names;
    start = end;
  }
}

}  // namespace

// Fills in what `from` says and `into` does not yet.
void WebStyleSheet::fillIn(Said& into, const Said& from) {
  if (!into.style.color) into.style.color = from.style.color;
  if (!into.decoration && from.decoration) {
    into.style.underline = from.style.underline;
    into.decoration = true;
  }
  if (!into.style.alignment) into.style.alignment = from.style.alignment;
  if (!into.style.fontSize) into.style.fontSize = from.style.fontSize;
}

// What `from` says replaces what `into` said: `from` is the later rule.
void WebStyleSheet::overlay(Said& into, const Said& from) {
  Said later = from;
  fillIn(later, into);
  into = later;
}

size_t WebStyleSheet::read(std::string_view piece, size_t budget) {
  size_t spent = 0, taken = 0;
  while (spent < budget) {
    if (filing_) {
      // A rule's body is read: each class it names gets what it says.
      for (; filed_ < pending_.size() && spent < budget; ++filed_, spent += kFilingCost) file(rules_[pending_[filed_]]);
      if (filed_ < pending_.size()) break;
      filing_ = forBody_ = forP_ = false;
      pending_.clear();
      filed_ = 0;
      said_ = Said();
      display_.reset();
      continue;
    }
    if (taken == piece.size()) break;
    const char c = piece[taken++];
    ++spent;
    if (!inBody_) {
      // "a, b {...}" is a rule for each.
      if (c != ',' && c != '{') {
        take(c);
        continue;
      }
      endSelector();
      if (c == '{') {
        inBody_ = true;
        ++rule_;
      }
    } else if (c == ';' || c == '}') {
      if (!overlong_) readDeclaration(token_);
      token_.clear();
      overlong_ = false;
      if (c == '}') {
        inBody_ = false;
        if (forBody_) overlay(body_, said_);
        if (forP_) overlay(p_, said_);
        filing_ = true;
      }
    } else {
      take(c);
    }
  }
  return taken;
}

void WebStyleSheet::take(char c) {
  // White space is kept as it reads (one space between words), so that only what a selector or
  // declaration says counts against its bound.
  if (isHTMLSpace(c)) {
    if (token_.empty() || token_.back() == ' ') return;
    c = ' ';
  }
  if (token_.size() >= kLongestToken) overlong_ = true;
  else token_ += char(std::tolower(static_cast<unsigned char>(c)));
}

void WebStyleSheet::endSheet() {
  // A rule cut off by the sheet's end (its selectors filed nothing yet) is dropped.
  inBody_ = forBody_ = forP_ = overlong_ = false;
  pending_.clear();
  said_ = Said();
  display_.reset();
  token_.clear();
}

void WebStyleSheet::endSelector() {
  if (!overlong_) {
    const std::string selector = collapseWhiteSpace(token_);
    if (selector == "body") {
      forBody_ = true;
    } else if (selector == "p") {
      forP_ = true;
    } else if (!classOf(selector, "p").empty() || !classOf(selector, "span").empty()) {
      const uint32_t at = add(selector);
      if (pending_.empty() || pending_.back() != at) pending_.push_back(at);
    }
  }
  token_.clear();
  overlong_ = false;
}

// A later declaration of a property replaces an earlier one; one whose value is not understood
// changes nothing.
void WebStyleSheet::readDeclaration(std::string_view declaration) {
  const size_t colon = declaration.find(':');
  if (colon == std::string_view::npos) return;
  const std::string name = collapseWhiteSpace(declaration.substr(0, colon));
  const std::string value = collapseWhiteSpace(declaration.substr(colon + 1));
  WebTextStyle& style = said_.style;
  if (name == "color") {
    if (const auto colour = colourOf(value)) style.color = colour;
  } else if (name == "text-decoration") {
    style.underline = value.find("underline") != std::string::npos;
    said_.decoration = true;
  } else if (name == "text-align") {
    if (value == "center") style.alignment = TextAlignment::Center;
    else if (value == "right") style.alignment = TextAlignment::Right;
    else if (value == "left") style.alignment = TextAlignment::Left;
  } else if (name == "font-size") {
    // In whole points: each size is a face of its own to open. The number is read as a sheet
    // writes one, in decimal ("0x60px" is no size).
    const char* const end = value.data() + value.size();
    const char* const from = value.compare(0, 1, "+") == 0 ? value.data() + 1 : value.data();
    float px = 0;
    const std::from_chars_result read = std::from_chars(from, end, px, std::chars_format::general);
    if (read.ec == std::errc() && px >= 4 && px <= 96) style.fontSize = std::round(px);
  } else if (name == "display") {
    display_ = value == "block";
  }
}

void WebStyleSheet::file(ClassRules& rules) const {
  const WebTextStyle& style = said_.style;
  if (style.color) {
    rules.colorRule = rule_;
    rules.color = *style.color;
  }
  if (said_.decoration) {
    rules.decorationRule = rule_;
    rules.underline = style.underline;
  }
  if (style.alignment) {
    rules.alignmentRule = rule_;
    rules.alignment = *style.alignment;
  }
  if (style.fontSize) {
    rules.sizeRule = rule_;
    rules.fontSize = *style.fontSize;
  }
  // The last rule that says the display gives it.
  if (display_) rules.display = *display_ ? 1 : 0;
}

const WebStyleSheet::ClassRules* WebStyleSheet::find(std::string_view selector) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = foundation::keyedHash(selector) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) return nullptr;
    const ClassRules& rules = rules_[slots_[i] - 1];
    if (std::string_view(keys_).substr(rules.keyAt, rules.keySize) == selector) return &rules;
  }
}

uint32_t WebStyleSheet::add(std::string_view selector) {
  if ((rules_.size() + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  size_t i = foundation::keyedHash(selector) & mask;
  for (; slots_[i] != 0; i = (i + 1) & mask) {
    const ClassRules& rules = rules_[slots_[i] - 1];
    if (std::string_view(keys_).substr(rules.keyAt, rules.keySize) == selector) return slots_[i] - 1;
  }
  ClassRules rules;
  rules.keyAt = uint32_t(keys_.size());
  rules.keySize = uint32_t(selector.size());
  keys_ += selector;
  rules_.push_back(rules);
  slots_[i] = uint32_t(rules_.size());
  return slots_[i] - 1;
}

void WebStyleSheet::grow() {
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t r = 0; r < rules_.size(); ++r) {
    size_t i = foundation::keyedHash(std::string_view(keys_).substr(rules_[r].keyAt, rules_[r].keySize)) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = uint32_t(r + 1);
  }
}

WebTextStyle WebStyleSheet::pageLook() const {
  Said page = p_;
  fillIn(page, body_);
  return page.style;
}

WebTextStyle WebStyleSheet::paragraphLook(std::string_view classAttribute) const {
  // Of the class rules that match, the later in the sheet says over the earlier, property by
  // property; what none of them says comes from the page's look.
  ClassRules latest;
  forEachClass(classAttribute, "p.", [&](std::string_view selector) {
    const ClassRules* rules = find(selector);
    if (!rules) return;
    if (rules->colorRule > latest.colorRule) {
      latest.colorRule = rules->colorRule;
      latest.color = rules->color;
    }
    if (rules->decorationRule > latest.decorationRule) {
      latest.decorationRule = rules->decorationRule;
      latest.underline = rules->underline;
    }
    if (rules->alignmentRule > latest.alignmentRule) {
      latest.alignmentRule = rules->alignmentRule;
      latest.alignment = rules->alignment;
    }
    if (rules->sizeRule > latest.sizeRule) {
      latest.sizeRule = rules->sizeRule;
      latest.fontSize = rules->fontSize;
    }
  });
  Said said;
  if (latest.colorRule) said.style.color = latest.color;
  if (latest.decorationRule) {
    said.style.underline = latest.underline;
    said.decoration = true;
  }
  if (latest.alignmentRule) said.style.alignment = latest.alignment;
  if (latest.sizeRule) said.style.fontSize = latest.fontSize;
  Said page = p_;
  fillIn(page, body_);
  fillIn(said, page);
  return said.style;
}

bool WebStyleSheet::isBlockSpan(std::string_view classAttribute) const {
  bool block = false;
  forEachClass(classAttribute, "span.", [&](std::string_view selector) {
    const ClassRules* rules = find(selector);
    block = block || (rules && rules->display == 1);
  });
  return block;
}

}  // namespace ui
