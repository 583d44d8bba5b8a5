#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/lumo/reply_test_kit.h"

using namespace lumo;
using lumo_testing::parseReply;

namespace {

std::string errorReply(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanelumo type=\"error\" ver=\"1.0.0\" lang=\"eng\">" + body +
         "</orvanelumo>";
}

// A family that records what reaches it, to see the parser's dispatch.
class Recorder : public LumoReplyFamily {
 public:
  void didStartElement(LumoReplyParser&, LumoElement element, const foundation::XMLAttributes&) override {
    events.push_back("start " + std::to_string(int(element)));
  }
  void didEndElement(LumoReplyParser& parser, LumoElement element) override {
    events.push_back("end " + std::to_string(int(element)) + " [" + parser.text() + "]");
  }
  std::vector<std::string> events;
};

class TestResponse : public LumoResponse {
 public:
  TestResponse() : LumoResponse(0x7777) {}
};

}  // namespace

TEST(ReplyParser, ResultMessages) {
  struct Case {
    const char* resultmsg;
    bool succeeded;
    const char* message;
  } cases[] = {
      {"OK|Welcome", true, "Welcome"},
      {"ok|lower case counts", true, "lower case counts"},
      {"Ok|", true, ""},
      {"OKAY|x", true, "x"},
      {"OK", false, "OK"},  // without a bar never a success, and the whole text is the message
      {"|after the bar", false, "after the bar"},
      {"FAIL|no|more", false, "no|more"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    auto parsed = parseReply(errorReply(std::string("<resultmsg>") + c.resultmsg + "</resultmsg>"));
    ASSERT_TRUE(parsed.response) << c.resultmsg;
    EXPECT_EQ(parsed.response->isSucceeded(), c.succeeded) << c.resultmsg;
    EXPECT_EQ(parsed.response->message(), c.message) << c.resultmsg;
  }
}

TEST(ReplyParser, NumbersOfResultAndErrorCode) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"100", 100}, {"  -7", -7}, {"+12x", 12}, {"x12", 0}, {"", 0}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(LumoReplyParser::integerValue(c.text), c.value) << c.text;
  // The later of result and errorcode wins.
  auto parsed = parseReply(errorReply("<result>100</result><errorcode> 5</errorcode><errormsg>m</errormsg>"));
  EXPECT_EQ(parsed.response->code(), 5);
  EXPECT_EQ(parsed.response->message(), "m");
  EXPECT_EQ(parsed.response->type(), 1);
  EXPECT_EQ(parsed.response->version(), "1.0.0");
}

TEST(ReplyParser, TextCollectionAndDispatch) {
  auto recorder = std::make_shared<Recorder>();
  LumoReplyParser::registerReplyType("test_reply", [] { return std::make_shared<TestResponse>(); }, recorder);
  auto parsed = parseReply(
      "<orvanelumo type=\"test_reply\">"
      "<nickname> a &amp; <![CDATA[hidden]]>b </nickname>"  // text as it came, CDATA left out
      "<unknown>u</unknown>"                                  // no handler
      "<friend uid=\"1\">inside</friend>"                     // a record element collects no text
      "<comment>c<unknown/>d</comment>"                       // any element end stops collection
      "</orvanelumo>");
  ASSERT_TRUE(parsed.wellFormed);
  ASSERT_TRUE(parsed.response);
  const std::vector<std::string> expected = {
      "start 9",  "end 9 [ a & b ]",
      "start 57", "end 57 [ a & b ]",  // the friend's end sees the last collected text
      "start 50", "end 50 [c]",
  };
  EXPECT_EQ(recorder->events, expected);
  EXPECT_EQ(LumoReplyParser::elementNamed("friend"), LumoElement::kFriend);
  EXPECT_EQ(LumoReplyParser::elementNamed("Friend"), std::nullopt);  // names compare exactly
  EXPECT_EQ(LumoReplyParser::elementNamed("datahash"), LumoElement::kDatahash);
}

// Names, addresses, comments and messages are cut to a length the service can mean before anyone
// stores or lays them out (a reply with a megabyte-long nickname once took the screens gigabytes);
// other texts (session keys, data) come whole.
TEST(ReplyParser, ShownTextsAreCutAtACharacterBoundary) {
  struct Texts : LumoReplyFamily {
    std::vector<std::pair<LumoElement, std::string>> seen;
    void didEndElement(LumoReplyParser& parser, LumoElement element) override { seen.emplace_back(element, parser.text()); }
  };
  auto texts = std::make_shared<Texts>();
  LumoReplyParser::registerReplyType("test_texts", [] { return std::make_shared<TestResponse>(); }, texts);
  std::string euros;
  for (int i = 0; i < 100000; ++i) euros += "\xE2\x82\xAC";  // 3 bytes each
  const std::string letters(1 << 20, 'n');
  const struct Row {
    const char* element;
    LumoElement id;
    std::string text;
    size_t kept;  // bytes
  } rows[] = {
      {"nickname", LumoElement::kNickname, letters, 256},
      {"nickname", LumoElement::kNickname, euros, 255},  // 85 whole characters
      {"comment", LumoElement::kComment, letters, 256},
      {"email", LumoElement::kEmail, letters, 256},
      {"errormsg", LumoElement::kErrormsg, letters, 1024},
      {"resultmsg", LumoElement::kResultmsg, "OK|" + euros, 1023},
      {"nickname", LumoElement::kNickname, "drummer", 7},
      {"sessionkey", LumoElement::kSessionkey, letters, letters.size()},
      {"data", LumoElement::kData, letters, letters.size()},
  };
  std::string body = "<orvanelumo type=\"test_texts\">";
  for (const auto& row : rows) body += std::string("<") + row.element + ">" + row.text + "</" + row.element + ">";
  auto parsed = parseReply(body + "</orvanelumo>");
  ASSERT_TRUE(parsed.wellFormed);
  ASSERT_EQ(texts->seen.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].element);
    EXPECT_EQ(texts->seen[i].first, rows[i].id);
    EXPECT_EQ(texts->seen[i].second, rows[i].text.substr(0, rows[i].kept));
  }
  EXPECT_EQ(parsed.response->message().value_or("").size(), 1020u);  // the result message after "OK|": 340 characters
}

namespace {

// A friend list shaped as the service sends it; `full` gives each friend every field a friend
// record can carry.
std::string friendList(int friends, bool full) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanelumo type=\"friend_list\" ver=\"1.0.0\" "
                  "lang=\"eng\">\r\n<result>100</result>\r\n<resultmsg>OK|</resultmsg>\r\n<opponentuid>900001"
                  "</opponentuid>\r\n<friends game_friends_count=\"5000\" other_friends_count=\"5000\">\r\n";
  for (int i = 0; i < friends; ++i) {
    const std::string uid = std::to_string(100000 + i);
    s += "<friend uid=\"" + uid + "\"><nickname>Drummer " + uid + "</nickname><country>KR</country>" +
         "<pubavatar>http://avatars.example/public/" + uid + "_s.png</pubavatar>" +
         "<privavatar>http://avatars.example/private/" + uid + "_s.png</privavatar>" +
         "<comment>Playing every night &amp; day</comment><friendtype>game_friends</friendtype>" +
         (full ? "<gender>F</gender><bloodtype>A</bloodtype><status>1</status>" : "") + "</friend>\r\n";
  }
  return s + "</friends>\r\n</orvanelumo>";
}

std::string repeated(size_t times, const std::string& piece) {
  std::string s;
  s.reserve(times * piece.size());
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// Elements nested `depth` deep, the root counted.
std::string nested(size_t depth) {
  return "<orvanelumo type=\"error\">" + repeated(depth - 1, "<a>") + repeated(depth - 1, "</a>") + "</orvanelumo>";
}

// The root and `count - 1` empty elements after it.
std::string elements(size_t count) { return "<orvanelumo>" + repeated(count - 1, "<a/>") + "</orvanelumo>"; }

// One element with `count` attributes under a root without any.
std::string attributes(size_t count) {
  std::string s = "<orvanelumo><friend";
  for (size_t i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"\"";
  return s + "/></orvanelumo>";
}

// `count` friends of nothing but their id.
std::string tinyFriends(size_t count) {
  std::string s = "<orvanelumo type=\"friend_list\"><friends>";
  for (size_t i = 0; i < count; ++i) s += "<friend uid=\"" + std::to_string(100000 + i) + "\"/>";
  return s + "</friends></orvanelumo>";
}

}  // namespace

// A reply far past the shape of the largest the service sends (a friend list of 10,000) is refused
// while it is read, before its records are made (a reply of 190,000 tiny friends once held the
// screens for seconds); the largest real ones pass with room to spare.
TEST(ReplyParser, RepliesPastTheLargestShapeAreRefused) {
  using foundation::XMLLimits;
  const std::string deep = "reply refused: nested deeper than " + std::to_string(XMLLimits::kMaxDepth);
  const std::string many =
      "reply refused: more than " + std::to_string(LumoReplyParser::kMaxElements) + " elements";
  const std::string named =
      "reply refused: more than " + std::to_string(XMLLimits::kMaxAttributes) + " attributes";
  // (a tag of them all is refused before it is held whole)
  const std::string longTag = "reply refused: markup longer than " + std::to_string(XMLLimits::kMaxMarkup) + " bytes";
  const struct Row {
    const char* what;
    std::string document;
    std::optional<std::string> refusal;  // none: read
  } rows[] = {
      {"10,000 friends", friendList(10000, false), std::nullopt},
      {"10,000 friends with every field", friendList(10000, true), std::nullopt},
      {"as deep as allowed", nested(XMLLimits::kMaxDepth), std::nullopt},
      {"one deeper", nested(XMLLimits::kMaxDepth + 1), deep},
      {"200,000 deep", nested(200000), deep},
      {"as many elements as allowed", elements(LumoReplyParser::kMaxElements), std::nullopt},
      {"one element more", elements(LumoReplyParser::kMaxElements + 1), many},
      {"as many attributes as allowed", attributes(XMLLimits::kMaxAttributes), std::nullopt},
      {"one attribute more", attributes(XMLLimits::kMaxAttributes + 1), named},
      {"400,000 attributes on one element", attributes(400000), longTag},
      {"190,000 tiny friends", tinyFriends(190000), named},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto parsed = parseReply(row.document);
    EXPECT_EQ(parsed.refusal, row.refusal);
    EXPECT_EQ(parsed.wellFormed, !row.refusal);  // a refused reply fails as a malformed one does
  }
}

TEST(ReplyParser, RepliesWithoutAResponseOrMalformed) {
  EXPECT_FALSE(parseReply("<orvanelumo type=\"nothing_known\"><result>1</result></orvanelumo>").response);
  EXPECT_FALSE(parseReply("<orvanelumo><result>1</result></orvanelumo>").response);
  EXPECT_FALSE(parseReply("<result>1</result>").response);
  auto broken = parseReply(errorReply("<result>100</result><resultmsg>OK|x</resultmsg><oops>"));
  EXPECT_FALSE(broken.wellFormed);
}
