#pragma once
// The reply parser: reads a service reply document, as the XML parser delivers it, into one
// response object and the shared data model.
//
// The root element's `type` names the reply; a table of reply types (each family of requests
// registers its own) gives the response class to make and the family reader that handles the
// reply's elements. The parser itself keeps what every reply shares: the element table (names are
// compared exactly; a name outside it has no handler, but its end still ends text collection), the
// collection of an element's character data, and the four result elements (`result`, `errorcode`,
// `errormsg`, `resultmsg`). A family reader then acts on the elements of its own reply types; in
// any other reply an element changes nothing.
//
//   LumoReplyParser::registerReplyType("login", LumoReplyParser::makerOf<LumoUIDResponseLogin>(), account);
//   LumoReplyParser parser;
//   foundation::XMLParser xml(bytes);
//   xml.setDelegate(&parser);
//   xml.parse();
//   parser.response();   // null for a reply type outside the table
//
// Connections read their replies with it once it is installed (LumoInitialize does): the
// connection's response is the one the parser makes. The connection itself reports the end of the
// exchange, once, after the parse.
//
// Character data is used as it came: white space is not trimmed; CDATA sections are not collected.
// The texts of names, addresses, comments and messages are cut to a length the service can mean
// (a long one at a character boundary) before a reader sees them.
//
// A reply whose shape goes far past the largest the service sends (too deep, too many elements or
// attributes) is refused as it is read: the parser stops the parse (the reply fails as an
// unreadable one does, with refusal() as its description) before its records cost more. The XML
// reading itself refuses what is past the bounds every document has (depth and attributes as
// here, a document type of its own, too long a text): that too is the reply's refusal.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoMessage.h"

namespace lumo {

// The element table, in table order. `kOrvanelumo` is the root.
enum class LumoElement : uint8_t {
  kOrvanelumo, kErrorcode, kErrormsg, kResult, kResultmsg, kSessionkey, kUid, kDid, kEmail, kNickname,
  kPhonenumber, kCountry, kCash, kBirthday, kGender, kBloodtype, kAuth, kMarket, kAvatartype, kCustomdata,
  kErrors, kError, kTempid, kCategories, kCategory, kFeedurl, kNewsimageurl, kPubavatar, kPrivavatar,
  kActivefriends, kFriendupdates, kFriendupdate, kUpdatetype, kGames, kGame, kLargelist, kSmalllist, kGamelist,
  kGamename, kLargeimageurl, kSmallimageurl, kIconimageurl, kLinkurl, kTag, kLinkmobile, kPaid, kAllgame,
  kFriendrequests, kFriendrequest, kRequestfrom, kComment, kStatus, kOpponentuid, kRegisteredusers,
  kRegistereduser, kFriendtype, kFriends, kFriend, kAction, kPublisher, kDescriptionurl, kPromotionstate,
  kGameindex, kPromotionindex, kPromotiontype, kPromotioninfo, kDownloadlink, kPromotionreward,
  kPromotionjoinidx, kGamedata, kData, kDataid, kDate, kDatahash,
};

class LumoReplyParser;

// What a family of requests reads of its replies. Both operations run only while the parser has a
// response made from the family's registration, after the parser's own handling of the element.
class LumoReplyFamily {
 public:
  virtual ~LumoReplyFamily() = default;
  virtual void didStartElement(LumoReplyParser& parser, LumoElement element,
                               const foundation::XMLAttributes& attributes) {}
  virtual void didEndElement(LumoReplyParser& parser, LumoElement element) {}
};

class LumoReplyParser : public LumoReplyReader {
 public:
  using Maker = std::function<std::shared_ptr<LumoResponse>()>;

  // Makes the parser the reader of every connection's reply. The parser knows no reply family:
  // whoever sends a family's requests registers its types (registerReplyType).
  static void install();

  // Registers (or replaces) a reply type: the response it makes and the reader of its elements.
  // The type "error" is registered from the start (a `LumoResponseError`, no further elements).
  static void registerReplyType(const std::string& type, Maker maker, std::shared_ptr<LumoReplyFamily> family);
  static bool isRegisteredReplyType(const std::string& type);
  // The maker of a response class.
  template <class R>
  static Maker makerOf() {
    return [] { return std::make_shared<R>(); };
  }
  // The longest text, in bytes, that an element shown to the player can carry: a name, address or
  // comment, and a message.
  static constexpr size_t kShownNameLimit = 256;
  static constexpr size_t kShownMessageLimit = 1024;
  // Cuts a shown text to at most `limit` bytes, at a character boundary.
  static void cutShownText(std::string& text, size_t limit);

  // The elements past which a reply is refused (its depth and attributes are the XML reading's
  // bounds, foundation::XMLLimits). The largest reply the service sends, a friend list of 10,000,
  // has about 70,000 elements (100,000 with every field a friend can carry), 10,000 attributes and
  // a depth of 4.
  static constexpr size_t kMaxElements = 250000;

  // The table entry of an element name; none for a name outside the table.
  static std::optional<LumoElement> elementNamed(std::string_view name);

  // The integer value of a text as the reply's numbers are read: leading white space skipped, an
  // optional sign, decimal digits up to the first other character; no digits give 0. The value
  // saturates at the 32-bit limits.
  static int32_t integerValue(std::string_view text);
  // The value of an attribute; none when the element has none.
  static std::optional<std::string> attribute(const foundation::XMLAttributes& attributes, std::string_view name);

  // A parser that hands the response it makes to `connection` (none: it only keeps it).
  explicit LumoReplyParser(LumoConnection* connection = nullptr) : connection_(connection) {}

  // The response of the reply (null before the root element, and for a reply type outside the
  // table).
  const std::shared_ptr<LumoResponse>& response() const { return response_; }
  // The reply's root type ("" before the root element).
  const std::string& replyType() const { return replyType_; }
  // The character data collected for the element being ended.
  const std::string& text() const { return text_; }
  // Starts collecting character data afresh, up to the next element end. A text shown cut to
  // `limit` bytes keeps only the byte after the cut besides (what the cut looks at), so that a
  // message of megabytes is never held whole.
  void startText(size_t limit = std::string::npos);
  // Why the parse was stopped, when the reply was refused; none otherwise.
  std::optional<std::string> refusal() const override { return refusal_; }

  // ---- the XML parser's events
  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser& parser,
                                                                   const std::string& name, const std::string& ns,
                                                                   const std::string& qname,
                                                                   const foundation::XMLAttributes& attributes) override;
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser& parser, const std::string& name,
                                                       const std::string& ns, const std::string& qname) override;
  void parser_foundCharacters(foundation::XMLParser& parser, std::string_view characters) override;
  void parser_parseErrorOccurred(foundation::XMLParser& parser, const foundation::XMLParseError& error) override;

 private:
  void startRoot(const foundation::XMLAttributes& attributes);
  void endResultMessage();

  LumoConnection* connection_;
  // The table entries of the open elements, innermost last (kNotInTable for a name outside the
  // table): an element's end is the end of the innermost open one, so its name is looked up once,
  // at its start.
  static constexpr uint8_t kNotInTable = 0xFF;
  std::vector<uint8_t> open_;
  std::shared_ptr<LumoResponse> response_;
  std::shared_ptr<LumoReplyFamily> family_;
  std::string replyType_;
  std::string text_;
  size_t textLimit_ = std::string::npos;
  bool storingCharacters_ = false;
  size_t elements_ = 0;
  std::optional<std::string> refusal_;
};

}  // namespace lumo
