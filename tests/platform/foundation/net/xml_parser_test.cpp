#include "platform/foundation/xml_parser.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/background_work.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"

using namespace foundation;

namespace {

// Collects the events as text; character data pieces are joined per run and counted.
struct Events : XMLParserDelegate {
  std::vector<std::string> log;
  std::string text;  // the current run of characters
  int pieces = 0;
  std::string cdata;
  XMLParseError error;
  std::function<void(XMLParser&, const std::string&)> onStart;

  void flush() {
    if (!text.empty()) log.push_back("text " + text);
    text.clear();
  }
  void parserDidStartDocument(XMLParser&) override { log.push_back("begin"); }
  void parserDidEndDocument(XMLParser&) override {
    flush();
    log.push_back("end");
  }
  void parser_didStartElement_namespaceURI_qualifiedName_attributes(XMLParser& p, const std::string& name,
                                                                   const std::string& ns, const std::string& qname,
                                                                   const XMLAttributes& attributes) override {
    flush();
    std::string line = "<" + name;
    for (const auto& [k, v] : attributes) line.append(" ").append(k).append("=").append(v);
    log.push_back(line);
    EXPECT_EQ(qname, name);
    EXPECT_TRUE(ns.empty());
    if (onStart) onStart(p, name);
  }
  void parser_didEndElement_namespaceURI_qualifiedName(XMLParser&, const std::string& name, const std::string&,
                                                       const std::string&) override {
    flush();
    log.push_back("</" + name);
  }
  void parser_foundCharacters(XMLParser&, std::string_view chars) override {
    text.append(chars);
    ++pieces;
  }
  void parser_foundCDATA(XMLParser&, std::string_view data) override { cdata.append(data); }
  void parser_parseErrorOccurred(XMLParser&, const XMLParseError& e) override {
    log.push_back("error");
    error = e;
  }
};

TEST(XMLParserTest, ReportsElementsAttributesAndTextInOrder) {
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<orvanelumo type=\"login\" ver=\"1.0\" lang=\"ko\"><result>1</result><errormsg>a &amp; b</errormsg>"
      "<user uid=\"7\" name=\"J&#246;\"/></orvanelumo>";
  // Bytes of its own, or read where they are (a connection's reply): the same events.
  XMLParser own(document);
  XMLParser unowned(XMLParser::Unowned{document});
  for (XMLParser* parser : {&own, &unowned}) {
    Events e;
    parser->setDelegate(&e);
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(e.log, (std::vector<std::string>{"begin", "<orvanelumo type=login ver=1.0 lang=ko", "<result", "text 1",
                                               "</result", "<errormsg", "text a & b", "</errormsg",
                                               "<user uid=7 name=J\xC3\xB6", "</user", "</orvanelumo", "end"}));
    EXPECT_EQ(parser->parserError().code, 0);
  }
}

TEST(XMLParserTest, AttributeLookupsDuringTheElementsStart) {
  struct Lookups : XMLParserDelegate {
    std::vector<std::string> seen;
    void parser_didStartElement_namespaceURI_qualifiedName_attributes(XMLParser&, const std::string& name,
                                                                     const std::string&, const std::string&,
                                                                     const XMLAttributes& a) override {
      auto uid = a.find("uid");
      seen.push_back(name + " size=" + std::to_string(a.size()) + " empty=" + (a.empty() ? "1" : "0") +
                     " uid=" + (uid ? std::string(*uid) : "none") + " name?" + (a.contains("name") ? "1" : "0"));
    }
  };
  XMLParser parser("<list><user uid=\"7\" name=\"\"/><user name=\"x\"/><user uid=\"\"/></list>");
  Lookups d;
  parser.setDelegate(&d);
  ASSERT_TRUE(parser.parse());
  EXPECT_EQ(d.seen, (std::vector<std::string>{"list size=0 empty=1 uid=none name?0", "user size=2 empty=0 uid=7 name?1",
                                              "user size=1 empty=0 uid=none name?1",
                                              "user size=1 empty=0 uid= name?0"}));
}

TEST(XMLParserTest, CharacterDataMayComeInPiecesAndCDATAIsSeparate) {
  // entities and line breaks split a run of text into several deliveries
  XMLParser parser("<a>one &lt;two&gt;\nthree<![CDATA[<raw> & more]]>four</a>");
  Events e;
  parser.setDelegate(&e);
  ASSERT_TRUE(parser.parse());
  EXPECT_GT(e.pieces, 1);
  EXPECT_EQ(e.log[2], "text one <two>\nthreefour");  // the CDATA text is not among the characters
  EXPECT_EQ(e.cdata, "<raw> & more");

  // a delegate that does not take CDATA loses nothing else
  struct Plain : XMLParserDelegate {
    std::string text;
    void parser_foundCharacters(XMLParser&, std::string_view c) override { text.append(c); }
  } plain;
  XMLParser again("<a>x<![CDATA[hidden]]>y</a>");
  again.setDelegate(&plain);
  EXPECT_TRUE(again.parse());
  EXPECT_EQ(plain.text, "xy");
}

TEST(XMLParserTest, MalformedDocumentsReportOneErrorWithPosition) {
  struct Case {
    const char* xml;
    int line, column;
  };
  const std::vector<Case> cases = {
      {"<a>\n  <b></a>", 2, 8},   // mismatched tag
      {"", 1, 1},                  // no element
      {"<a>text", 1, 8},          // unclosed
      {"<a x=\"1\" x=\"2\"/>", 1, 10},  // duplicate attribute
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    XMLParser parser(c.xml);
    Events e;
    parser.setDelegate(&e);
    EXPECT_FALSE(parser.parse());
    EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "error"), 1);
    EXPECT_EQ(e.log.back(), "error");  // no document end after an error
    EXPECT_GT(e.error.code, 0);
    EXPECT_FALSE(e.error.description.empty());
    EXPECT_EQ(e.error.line, c.line);
    EXPECT_EQ(e.error.column, c.column);
  }
}

TEST(XMLParserTest, EntityExpansionAndExternalEntitiesAreRefused) {
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">";
  char prev = 'a';
  for (char n = 'b'; n <= 'k'; ++n, ++prev)
    bomb += std::string("<!ENTITY ") + n + " \"&" + prev + ";&" + prev + ";&" + prev + ";&" + prev + ";&" + prev +
            ";&" + prev + ";&" + prev + ";&" + prev + ";&" + prev + ";&" + prev + ";\">";
  bomb += "]><x>&k;</x>";
  XMLParser parser(bomb);
  Events e;
  parser.setDelegate(&e);
  EXPECT_FALSE(parser.parse());
  EXPECT_LT(e.text.size(), 100000000u);

  XMLParser external("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><x>&e;</x>");
  Events e2;
  external.setDelegate(&e2);
  external.parse();
  for (const auto& line : e2.log) EXPECT_EQ(line.find("text"), std::string::npos) << line;
}

// `count` elements nested in one another.
std::string nested(size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += "<a>";
  for (size_t i = 0; i < count; ++i) s += "</a>";
  return s;
}

// One element with `count` attributes.
std::string attributes(size_t count) {
  std::string s = "<a";
  for (size_t i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"\"";
  return s + "/>";
}

// A document type of its own is refused before anything it declares is used (a few hundred bytes
// of entities or default attributes otherwise cost seconds and gigabytes), as is a document past
// the bounds every reader has; a document type that only names an outside definition is read.
TEST(XMLParserTest, DocumentsPastTheBoundsAreRefused) {
  const std::string ownType = "a document type with declarations of its own";
  const std::string deep = "nested deeper than " + std::to_string(XMLLimits::kMaxDepth);
  const std::string named = "more than " + std::to_string(XMLLimits::kMaxAttributes) + " attributes";
  const std::string longText = "a text longer than " + std::to_string(XMLLimits::kMaxTextRun) + " bytes";
  const struct Row {
    const char* what;
    std::string document;
    std::optional<std::string> refusal;  // none: read
  } rows[] = {
      {"an entity", "<!DOCTYPE x [<!ENTITY e \"eeee\">]><x>&e;&e;</x>", ownType},
      {"a default attribute", "<!DOCTYPE x [<!ATTLIST y a CDATA \"aaaa\">]><x><y/><y/></x>", ownType},
      {"an element declaration alone", "<!DOCTYPE x [<!ELEMENT x ANY>]><x/>", ownType},
      {"an outside definition", "<!DOCTYPE rss PUBLIC \"-//x//y\" \"http://127.0.0.1:9/rss.dtd\"><rss/>", std::nullopt},
      {"as deep as allowed", nested(XMLLimits::kMaxDepth), std::nullopt},
      {"one deeper", nested(XMLLimits::kMaxDepth + 1), deep},
      {"as many attributes as allowed", attributes(XMLLimits::kMaxAttributes), std::nullopt},
      {"one attribute more", attributes(XMLLimits::kMaxAttributes + 1), named},
      {"as long a text as allowed", "<a>" + std::string(XMLLimits::kMaxTextRun - 1, 'x') + "&amp;" + "</a>",
       std::nullopt},
      {"a text one byte longer", "<a>" + std::string(XMLLimits::kMaxTextRun, 'x') + "&amp;" + "</a>", longText},
      {"a long text in pieces", "<a>" + std::string(XMLLimits::kMaxTextRun / 2, 'x') + "<![CDATA[" +
                                    std::string(XMLLimits::kMaxTextRun / 2 + 1, 'y') + "]]></a>",
       longText},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    XMLParser parser(row.document);
    Events e;
    parser.setDelegate(&e);
    EXPECT_EQ(parser.parse(), !row.refusal);
    if (!row.refusal) continue;
    EXPECT_EQ(parser.parserError().code, XMLParser::kRefused);
    EXPECT_EQ(parser.parserError().description, *row.refusal);
    EXPECT_EQ(e.log.back(), "error");
    // nothing declared in the document type reached the delegate
    for (const auto& line : e.log) EXPECT_EQ(line.find("eeee"), std::string::npos) << line;
    for (const auto& line : e.log) EXPECT_EQ(line.find("aaaa"), std::string::npos) << line;
  }
}

// Runs turns of the main loop until `done`, waiting for the workers between them; the turns it
// took.
int runTurnsUntil(const bool& done) {
  int turns = 0;
  while (!done && turns < 100000) {
    background::waitFinished();
    RunLoop::main().runOnce();
    ++turns;
  }
  return turns;
}

// A parse on a worker hands the delegate the same events as one in a call, over as many turns as
// the slices need, on the main thread; the bytes come back to the parser.
TEST(XMLParserTest, ABackgroundParseGivesTheSameEventsOverSeveralTurns) {
  std::string document = "<?xml version=\"1.0\"?><list n=\"1\">";
  for (int i = 0; i < 500; ++i)
    document += "<user uid=\"" + std::to_string(i) + "\">a &amp; b<![CDATA[c]]>d&#246;</user>";
  document += "</list>";
  XMLParser inOneCall(document);
  Events expected;
  inOneCall.setDelegate(&expected);
  ASSERT_TRUE(inOneCall.parse());

  replies::setSliceSeconds(0);
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "own bytes" : "bytes read where they are");
    auto parser = owned ? std::make_unique<XMLParser>(document) : std::make_unique<XMLParser>(XMLParser::Unowned{document});
    Events e;
    parser->setDelegate(&e);
    bool done = false, read = false;
    const auto mainThread = std::this_thread::get_id();
    parser->parseInBackground([&](bool r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      done = true;
      read = r;
    });
    EXPECT_TRUE(e.log.empty());  // never inside the call
    EXPECT_GT(runTurnsUntil(done), 10);
    EXPECT_TRUE(read);
    EXPECT_EQ(e.log, expected.log);
    EXPECT_EQ(e.cdata, expected.cdata);
    EXPECT_EQ(parser->takeBytes(), document);
  }
  replies::setSliceSeconds(replies::kSliceSeconds);
}

// A refused or malformed document reaches the delegate of a background parse as the same one error;
// an abort stops the events; a parser that goes takes its parse with it.
TEST(XMLParserTest, BackgroundParsesFailAbortAndGoAsParsesInOneCallDo) {
  const struct Row {
    const char* what;
    std::string document;
    int code;
  } rows[] = {
      {"an entity", "<!DOCTYPE x [<!ENTITY e \"eeee\">]><x>&e;</x>", XMLParser::kRefused},
      {"too deep", nested(XMLLimits::kMaxDepth + 1), XMLParser::kRefused},
      {"malformed", "<a><b></a>", 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    XMLParser parser(row.document);
    Events e;
    parser.setDelegate(&e);
    bool done = false, read = true;
    parser.parseInBackground([&](bool r) {
      done = true;
      read = r;
    });
    runTurnsUntil(done);
    EXPECT_FALSE(read);
    EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "error"), 1);
    EXPECT_EQ(e.log.back(), "error");
    EXPECT_EQ(e.error.code, row.code);
  }

  replies::setSliceSeconds(0);
  std::string many = "<a>";
  for (int i = 0; i < 1000; ++i) many += "<b/>";
  many += "</a>";
  XMLParser aborted(many);
  Events e;
  bool done = false, read = true;
  e.onStart = [&](XMLParser& p, const std::string&) {
    if (e.log.size() > 100) p.abortParsing();
  };
  aborted.setDelegate(&e);
  aborted.parseInBackground([&](bool r) {
    done = true;
    read = r;
  });
  runTurnsUntil(done);
  EXPECT_FALSE(read);
  EXPECT_EQ(e.log.size(), 101u);  // begin, <a, then 49 <b and </b, and the <b that aborted
  EXPECT_EQ(aborted.parserError().code, XMLParser::kAborted);

  {
    Events gone;
    auto parser = std::make_unique<XMLParser>(many);
    parser->setDelegate(&gone);
    bool heard = false;
    parser->parseInBackground([&](bool) { heard = true; });
    background::waitFinished();
    RunLoop::main().runOnce();
    EXPECT_FALSE(gone.log.empty());
    parser.reset();
    const size_t events = gone.log.size();
    RunLoop::main().runFor(0.1);
    EXPECT_FALSE(heard);
    EXPECT_EQ(gone.log.size(), events);
    EXPECT_EQ(replies::pending(), 0u);
  }
  replies::setSliceSeconds(replies::kSliceSeconds);
}

// A long run of text reaches the delegate of a background parse in pieces over several turns, each
// piece whole characters, joined the same as in one call; the document's end and `done` each come
// at a turn of their own when the turn before has used its share.
TEST(XMLParserTest, ABackgroundParseSpreadsALongTextAndItsEndOverTurns) {
  std::string euros;
  for (int i = 0; i < 200000; ++i) euros += "\xE2\x82\xAC";  // three bytes each
  const std::string document = "<a>" + euros + "<b>x</b></a>";
  struct Pieces : Events {
    int turn = 0, textTurns = 0, lastTextTurn = -1, endTurn = -1;
    void parser_foundCharacters(XMLParser& p, std::string_view chars) override {
      Events::parser_foundCharacters(p, chars);
      EXPECT_NE(static_cast<unsigned char>(chars.front()) & 0xC0, 0x80) << "a piece begins inside a character";
      if (lastTextTurn != turn) ++textTurns;
      lastTextTurn = turn;
    }
    void parserDidEndDocument(XMLParser& p) override {
      Events::parserDidEndDocument(p);
      endTurn = turn;
    }
  } e;
  XMLParser parser(document);
  parser.setDelegate(&e);
  replies::setSliceSeconds(0);
  bool done = false;
  int doneTurn = -1;
  parser.parseInBackground([&](bool read) {
    EXPECT_TRUE(read);
    done = true;
    doneTurn = e.turn;
  });
  for (; !done && e.turn < 1000; ++e.turn) {
    background::waitFinished();
    RunLoop::main().runOnce();
  }
  replies::setSliceSeconds(replies::kSliceSeconds);
  ASSERT_TRUE(done);
  EXPECT_EQ(e.log, (std::vector<std::string>{"begin", "<a", "text " + euros, "<b", "text x", "</b", "</a", "end"}));
  EXPECT_GT(e.textTurns, 5);
  EXPECT_GT(e.endTurn, e.lastTextTurn);
  EXPECT_GT(doneTurn, e.endTurn);
}

// A delegate may let its background parser go inside any of its calls, the document's end and the
// error included, as it may in a parse in one call: nothing more comes, `done` neither.
TEST(XMLParserTest, ADelegateMayLetItsBackgroundParserGoInsideItsCalls) {
  struct Dropping : Events {
    std::unique_ptr<XMLParser> parser;
    std::string after;  // the event (its line in the log) after which the parser goes
    void dropAfter(const std::string& line) {
      if (line == after) parser.reset();
    }
    void parserDidEndDocument(XMLParser& p) override {
      Events::parserDidEndDocument(p);
      dropAfter("end");
    }
    void parser_parseErrorOccurred(XMLParser& p, const XMLParseError& e) override {
      Events::parser_parseErrorOccurred(p, e);
      dropAfter("error");
    }
    void parser_didStartElement_namespaceURI_qualifiedName_attributes(XMLParser& p, const std::string& name,
                                                                     const std::string& ns, const std::string& qname,
                                                                     const XMLAttributes& attributes) override {
      Events::parser_didStartElement_namespaceURI_qualifiedName_attributes(p, name, ns, qname, attributes);
      dropAfter(log.back());
    }
    void parser_foundCharacters(XMLParser& p, std::string_view chars) override {
      Events::parser_foundCharacters(p, chars);
      dropAfter("characters");
    }
  };
  const std::string longText = "<a>" + std::string(size_t(1) << 20, 'x') + "</a>";
  const struct Row {
    const char* after;
    std::string document;
  } rows[] = {
      {"end", "<a><b/>text</a>"},
      {"error", "<a><b></a>"},
      {"error", nested(XMLLimits::kMaxDepth + 1)},
      {"<b", "<a><b/><b/></a>"},
      {"characters", longText},
  };
  for (double slice : {0.0, replies::kSliceSeconds}) {
    replies::setSliceSeconds(slice);
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.after) + (slice > 0 ? ", a whole share" : ", the least share"));
      Dropping e;
      e.after = row.after;
      e.parser = std::make_unique<XMLParser>(row.document);
      e.parser->setDelegate(&e);
      bool heard = false;
      e.parser->parseInBackground([&](bool) { heard = true; });
      for (int turns = 0; e.parser && turns < 1000; ++turns) {
        background::waitFinished();
        RunLoop::main().runOnce();
      }
      EXPECT_FALSE(e.parser);
      const auto events = e.log.size();
      RunLoop::main().runFor(0.05);
      EXPECT_FALSE(heard);
      EXPECT_EQ(e.log.size(), events);
      EXPECT_EQ(replies::pending(), 0u);
    }
  }
  replies::setSliceSeconds(replies::kSliceSeconds);
}

TEST(XMLParserTest, AbortStopsWithoutFurtherEvents) {
  XMLParser parser("<a><b/><c/><d/></a>");
  Events e;
  e.onStart = [](XMLParser& p, const std::string& name) {
    if (name == "b") p.abortParsing();
  };
  parser.setDelegate(&e);
  EXPECT_FALSE(parser.parse());
  EXPECT_EQ(e.log, (std::vector<std::string>{"begin", "<a", "<b"}));
  EXPECT_EQ(parser.parserError().code, XMLParser::kAborted);
}

}  // namespace
