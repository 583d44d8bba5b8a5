#include "platform/foundation/xml_parser.h"

#include <gtest/gtest.h>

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
