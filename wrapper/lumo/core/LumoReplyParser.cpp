/*
 * Parses a service reply, an XML document rooted at "orvanelumo", into a LumoResponse. The root's
 * "type" attribute selects a maker and a family from a process-wide map. The parser fills the
 * common code and message itself and passes each later element start and end to the family.
 * Element names map through a fixed table to LumoElement values and text rules, and a stack of
 * open elements pairs each end with its start. Collected text is capped per element, and a reply
 * with too many elements is refused by aborting the parse.
 */
#include "wrapper/lumo/core/LumoReplyParser.h"

#include <strings.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>

namespace lumo {
namespace {

// How an element's start treats character data.
enum class Start : uint8_t {
  kText,     // collects its text (the table's "general" start)
  kNoText,   // a record or list element: its own start handler, no text
  kDataText, // `data`: collects text in every reply but the backup check
};

struct ElementEntry {
  std::string_view name;  // with its length: the lookup of every element compares it
  Start start;
};

// In the order of LumoElement.
constexpr ElementEntry kElements[] = {
    {"orvanelumo", Start::kNoText},     {"errorcode", Start::kText},        {"errormsg", Start::kText},
    {"result", Start::kText},           {"resultmsg", Start::kText},        {"sessionkey", Start::kText},
    {"uid", Start::kText},              {"did", Start::kText},              {"email", Start::kText},
    {"nickname", Start::kText},         {"phonenumber", Start::kText},      {"country", Start::kText},
    {"cash", Start::kText},             {"birthday", Start::kText},         {"gender", Start::kText},
    {"bloodtype", Start::kText},        {"auth", Start::kText},             {"market", Start::kText},
    {"avatartype", Start::kText},       {"customdata", Start::kText},       {"errors", Start::kNoText},
    {"error", Start::kNoText},          {"tempid", Start::kText},           {"categories", Start::kNoText},
    {"category", Start::kNoText},       {"feedurl", Start::kText},          {"newsimageurl", Start::kText},
    {"pubavatar", Start::kText},        {"privavatar", Start::kText},       {"activefriends", Start::kText},
    {"friendupdates", Start::kNoText},  {"friendupdate", Start::kNoText},   {"updatetype", Start::kText},
    {"games", Start::kNoText},          {"game", Start::kNoText},           {"largelist", Start::kText},
    {"smalllist", Start::kText},        {"gamelist", Start::kText},         {"gamename", Start::kText},
    {"largeimageurl", Start::kText},    {"smallimageurl", Start::kText},    {"iconimageurl", Start::kText},
    {"linkurl", Start::kText},          {"tag", Start::kText},              {"linkmobile", Start::kText},
    {"paid", Start::kText},             {"allgame", Start::kText},          {"friendrequests", Start::kNoText},
    {"friendrequest", Start::kNoText},  {"requestfrom", Start::kText},      {"comment", Start::kText},
    {"status", Start::kText},           {"opponentuid", Start::kText},      {"registeredusers", Start::kNoText},
    {"registereduser", Start::kNoText}, {"friendtype", Start::kText},       {"friends", Start::kNoText},
    {"friend", Start::kNoText},         {"action", Start::kText},           {"publisher", Start::kText},
    {"descriptionurl", Start::kText},   {"promotionstate", Start::kText},   {"gameindex", Start::kText},
    {"promotionindex", Start::kText},   {"promotiontype", Start::kText},    {"promotioninfo", Start::kText},
    {"downloadlink", Start::kText},     {"promotionreward", Start::kText},  {"promotionjoinidx", Start::kText},
    {"gamedata", Start::kNoText},       {"data", Start::kDataText},         {"dataid", Start::kText},
    {"date", Start::kText},             {"datahash", Start::kText},
};
// Keeps the table the same length as LumoElement, so an element's value indexes its own entry.
static_assert(sizeof kElements / sizeof kElements[0] == size_t(LumoElement::kDatahash) + 1,
              "one table entry per element");

// The element table by name, for the lookup of every element start and end: an open-addressed
// table keyed by the name's length and first and last characters, checked against the full name.
class ElementIndex {
 public:
  // Uses linear probing: a colliding name takes the next free slot, wrapping at 256. The table
  // holds far fewer names than slots, so each insert finds room and no index equals 0xFF.
  ElementIndex() {
    slots_.fill(kEmpty);
    for (size_t i = 0; i < sizeof kElements / sizeof kElements[0]; ++i) {
      size_t at = slotOf(kElements[i].name);
      while (slots_[at] != kEmpty) at = (at + 1) % kSlots;
      slots_[at] = uint8_t(i);
    }
  }
  std::optional<LumoElement> find(std::string_view name) const {
    // Returns early on an empty name because slotOf reads the first and last characters.
    if (name.empty()) return std::nullopt;
    for (size_t at = slotOf(name); slots_[at] != kEmpty; at = (at + 1) % kSlots)
      if (name == kElements[slots_[at]].name) return static_cast<LumoElement>(slots_[at]);
    return std::nullopt;
  }

 private:
  static constexpr size_t kSlots = 256;
  static constexpr uint8_t kEmpty = 0xFF;
  static size_t slotOf(std::string_view name) {
    // For example, "uid" gives 3·31 + 117·7 + 100·3 = 1212, and 1212 mod 256 = 188.
    return (name.size() * 31 + uint8_t(name.front()) * 7 + uint8_t(name.back()) * 3) % kSlots;
  }
  std::array<uint8_t, kSlots> slots_;
};

const ElementIndex& elementIndex() {
  // The index is built once, on first use; a function-local static is initialised safely across
  // threads.
  static const ElementIndex index;
  return index;
}

struct ReplyType {
  LumoReplyParser::Maker maker;
  std::shared_ptr<LumoReplyFamily> family;
};

std::map<std::string, ReplyType, std::less<>>& replyTypes() {
  // std::less<> allows lookups without building a key string. "error" is present from the start,
  // so error replies parse before any module registers types.
  static std::map<std::string, ReplyType, std::less<>> types = {
      {"error", {[] { return std::make_shared<LumoResponseError>(); }, nullptr}},
  };
  return types;
}

// Treats space plus the characters \t, \n, \v, \f and \r as whitespace.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The service's names, addresses and comments are a few dozen characters and its messages a
// sentence or two; a longer text is cut (at a character boundary) before anything stores it or
// lays it out.
size_t shownTextLimit(LumoElement element) {
  switch (element) {
    case LumoElement::kNickname:
    case LumoElement::kEmail:
    case LumoElement::kPhonenumber:
    case LumoElement::kTempid:
    case LumoElement::kComment:
    case LumoElement::kGamename:
    case LumoElement::kPublisher: return LumoReplyParser::kShownNameLimit;
    case LumoElement::kErrormsg:
    case LumoElement::kResultmsg:
    case LumoElement::kError: return LumoReplyParser::kShownMessageLimit;
    default: return std::string::npos;
  }
}

}  // namespace

void LumoReplyParser::cutShownText(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  text.resize(limit);
}

void LumoReplyParser::install() {
  // Each connection gets its own parser object.
  LumoReplyReader::setFactory([](LumoConnection& c) { return std::make_unique<LumoReplyParser>(&c); });
}

void LumoReplyParser::registerReplyType(const std::string& type, Maker maker, std::shared_ptr<LumoReplyFamily> family) {
  // Registering a type again replaces its maker and family.
  replyTypes()[type] = ReplyType{std::move(maker), std::move(family)};
}

bool LumoReplyParser::isRegisteredReplyType(const std::string& type) { return replyTypes().count(type) != 0; }

std::optional<LumoElement> LumoReplyParser::elementNamed(std::string_view name) {
  return elementIndex().find(name);
}

// For example, "  -42abc" gives -42, "99999999999" clamps to INT32_MAX, and empty or non-digit
// text gives 0.
int32_t LumoReplyParser::integerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Accumulation stops just past INT32_MAX + 1, so long digit strings cannot overflow int64,
    // while "-2147483648" still reads exactly.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

std::optional<std::string> LumoReplyParser::attribute(const foundation::XMLAttributes& attributes,
                                                      std::string_view name) {
  auto value = attributes.find(name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

void LumoReplyParser::startText(size_t limit) {
  text_.clear();
  textLimit_ = limit;
  storingCharacters_ = true;
}

void LumoReplyParser::startRoot(const foundation::XMLAttributes& attributes) {
  // A missing type attribute becomes "", which matches only if "" was registered.
  replyType_ = attribute(attributes, "type").value_or("");
  auto& types = replyTypes();
  auto it = types.find(replyType_);
  if (it != types.end()) {
    // A registered type without a maker yields no response; the family is kept only when a
    // response exists.
    response_ = it->second.maker ? it->second.maker() : nullptr;
    family_ = response_ ? it->second.family : nullptr;
  }
  if (response_) {
    response_->setVersion(attribute(attributes, "ver"));
    response_->setLanguage(attribute(attributes, "lang"));
    // The response is attached at the root's start, so a reply aborted later still leaves it on
    // the connection.
    if (connection_) connection_->setResponse(response_);
  }
}

void LumoReplyParser::parser_didStartElement_namespaceURI_qualifiedName_attributes(
    foundation::XMLParser& parser, const std::string& name, const std::string&, const std::string&,
    const foundation::XMLAttributes& attributes) {
  // The reply's shape is checked before the element does any work: a reply far past the largest
  // the service sends stops here, before its records are made. (Depth and attributes are the XML
  // reading's own bounds: it refuses before the element comes here.)
  if (++elements_ > kMaxElements) refusal_ = "reply refused: more than " + std::to_string(kMaxElements) + " elements";
  // Once a refusal is set, every later start aborts again.
  if (refusal_) {
    storingCharacters_ = false;
    parser.abortParsing();
    return;
  }
  const auto element = elementNamed(name);
  // Unknown elements push kNotInTable, so their ends still pop the stack in pairs.
  open_.push_back(element ? static_cast<uint8_t>(*element) : kNotInTable);
  if (!element) return;
  switch (kElements[size_t(*element)].start) {
    case Start::kText: startText(shownTextLimit(*element)); break;
    case Start::kNoText: break;
    case Start::kDataText:
      // Inside a "dc_backup_check" reply, a data element collects no text.
      if (replyType_ != "dc_backup_check") startText(shownTextLimit(*element));
      break;
  }
  if (*element == LumoElement::kOrvanelumo) {
    // The root element's start goes only to startRoot, never to the family.
    startRoot(attributes);
    return;
  }
  if (response_ && family_) family_->didStartElement(*this, *element, attributes);
}

void LumoReplyParser::endResultMessage() {
  // The result starts as a failure. It succeeds only when the text has a bar and begins "OK" in
  // any case: "ok|Saved" succeeds with message "Saved", "Saved" fails with message "Saved", and
  // "OK" with no bar fails.
  response_->succeeded(false);
  const size_t bar = text_.find('|');
  if (bar == std::string::npos) {
    response_->setMessage(text_);
    return;
  }
  if (text_.size() > 2 && strncasecmp(text_.c_str(), "OK", 2) == 0) response_->succeeded(true);
  response_->setMessage(text_.substr(bar + 1));
}

void LumoReplyParser::parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string& name,
                                                                      const std::string&, const std::string&) {
  std::optional<LumoElement> element;
  if (open_.empty()) {
    // With no open starts left, the end is looked up by its name.
    element = elementNamed(name);  // an end whose start this parser did not see
  } else {
    if (open_.back() != kNotInTable) element = static_cast<LumoElement>(open_.back());
    open_.pop_back();
  }
  if (element && response_ && *element != LumoElement::kOrvanelumo) {
    // foundCharacters keeps up to limit + 1 bytes; cutting here brings the text back to a
    // character boundary before the common fields and the family read it.
    cutShownText(text_, shownTextLimit(*element));
    switch (*element) {
      case LumoElement::kResult:
      // Both result and errorcode set the response code, and the later element wins.
      case LumoElement::kErrorcode: response_->setCode(integerValue(text_)); break;
      case LumoElement::kErrormsg: response_->setMessage(text_); break;
      case LumoElement::kResultmsg: endResultMessage(); break;
      default: break;
    }
    if (family_) family_->didEndElement(*this, *element);
  }
  // Text collection stops at every end, so characters between elements are never collected.
  storingCharacters_ = false;
}

void LumoReplyParser::parser_parseErrorOccurred(foundation::XMLParser&, const foundation::XMLParseError& error) {
  // Only a refused parse records a reason, and an earlier refusal (such as the element count) is
  // kept.
  if (error.code == foundation::XMLParser::kRefused && !refusal_) refusal_ = "reply refused: " + error.description;
}

void LumoReplyParser::parser_foundCharacters(foundation::XMLParser&, std::string_view characters) {
  if (!storingCharacters_) return;
  if (textLimit_ != std::string::npos) {
    // Once the text runs past its limit, further characters are dropped; the one extra byte tells
    // the end that the text overflowed.
    if (text_.size() > textLimit_) return;
    characters = characters.substr(0, textLimit_ + 1 - text_.size());
  }
  text_.append(characters);
}

}  // namespace lumo
