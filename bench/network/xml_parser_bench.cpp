// Parsing a 1 MiB service reply: through the XML parser's delegate events, against expat alone
// with the same work in its handlers (collect each element's text, count elements). The parser's
// own cost on both shapes of document, element-heavy (the reply) and attribute-heavy, through a
// delegate that reads nothing against expat with empty handlers; goal at most 1.15 times expat on
// each. All run with repetitions in random interleaving (bench/bench_main.h): run one after the
// other, each once, the same pair came out anywhere from 1.06 to 1.19 times apart on a busy
// machine from one run to the next, with no change to the parser.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "bench/bench_main.h"
#include "platform/foundation/xml_parser.h"

namespace {

// Built once on first call: user records are appended while the text is under 1 MiB, so the last
// one pushes it just past that size. Each record holds an entity and a CDATA section, so an
// element's text can reach the handlers in more than one piece.
const std::string& reply() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvanelumo type=\"friends\" ver=\"1.0\" lang=\"en\">"
                    "<result>1</result><resultmsg>OK</resultmsg><friends count=\"0\">\n";
    for (int i = 0; s.size() < (1u << 20); ++i) {
      s += "<user uid=\"" + std::to_string(100000 + i) + "\" name=\"player" + std::to_string(i) +
           "\"><nickname>Drummer &amp; friend " + std::to_string(i) +
           "</nickname><level>12</level><score>987654</score><comment><![CDATA[ignored]]>hello there</comment></user>\n";
    }
    s += "</friends></orvanelumo>\n";
    return s;
  }();
  return text;
}

// The work both sides do, so that only the event path differs. start counts the element and opens
// a fresh text buffer; end adds what was gathered to textBytes and closes it. Text that follows a
// child's end, before the next start, is therefore not gathered.
struct Work {
  std::string current;
  bool collecting = false;
  size_t elements = 0, textBytes = 0;
  void start() {
    ++elements;
    current.clear();
    collecting = true;
  }
  void end() {
    textBytes += current.size();
    collecting = false;
  }
  void chars(const char* s, size_t n) {
    // Append, not assign: one element's text may arrive in several calls, for example split around
    // the &amp; entity.
    if (collecting) current.append(s, n);
  }
};

// Routes the parser's three delegate events into the same Work calls that ExpatAlone's handlers
// make.
struct Delegate : foundation::XMLParserDelegate {
  Work work;
  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser&, const std::string&,
                                                                   const std::string&, const std::string&,
                                                                   const foundation::XMLAttributes&) override {
    work.start();
  }
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string&,
                                                       const std::string&, const std::string&) override {
    work.end();
  }
  void parser_foundCharacters(foundation::XMLParser&, std::string_view c) override { work.chars(c.data(), c.size()); }
};

// A fresh parser and delegate each iteration, as ExpatAlone makes a fresh expat parser, so both
// sides pay their setup. DoNotOptimize on textBytes keeps the gathering from being dropped.
void ThroughDelegate(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) {
    foundation::XMLParser parser(text);
    Delegate d;
    parser.setDelegate(&d);
    if (!parser.parse()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(d.work.textBytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The Work reaches the handlers through expat's user-data pointer, because the handlers are
// captureless lambdas converted to plain function pointers. XML_TRUE marks the one buffer as the
// final one, so the whole document is parsed in a single call.
void ExpatAlone(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) {
    Work work;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &work);
    XML_SetElementHandler(
        p, [](void* u, const XML_Char*, const XML_Char**) { static_cast<Work*>(u)->start(); },
        [](void* u, const XML_Char*) { static_cast<Work*>(u)->end(); });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int n) { static_cast<Work*>(u)->chars(s, size_t(n)); });
    if (XML_Parse(p, text.data(), int(text.size()), XML_TRUE) != XML_STATUS_OK) state.SkipWithError("parse failed");
    XML_ParserFree(p);
    benchmark::DoNotOptimize(work.textBytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The parser's own cost: the base delegate overrides nothing, so every event is dispatched and
// then ignored. It is paired with ElementsExpatEmptyHandlers on the same bytes.
void ElementsThroughEmptyDelegate(benchmark::State& state) {
  const std::string& text = reply();
  foundation::XMLParserDelegate ignoresAll;
  for (auto _ : state) {
    foundation::XMLParser parser(text);
    parser.setDelegate(&ignoresAll);
    if (!parser.parse()) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The handlers are set even though they are empty, so expat still makes each callback, as the
// parser still dispatches each delegate event.
void ExpatEmptyHandlersOn(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    if (XML_Parse(p, text.data(), int(text.size()), XML_TRUE) != XML_STATUS_OK) state.SkipWithError("parse failed");
    XML_ParserFree(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ElementsExpatEmptyHandlers(benchmark::State& state) { ExpatEmptyHandlersOn(state, reply()); }

// Self-closing rows of ten attributes each with no text between tags, grown the same way until the
// text passes 1 MiB, so the cost falls on attributes rather than on elements.
const std::string& attributeHeavy() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n";
    for (int i = 0; s.size() < (1u << 20); ++i) {
      const std::string n = std::to_string(i);
      s += "<row id=\"" + n + "\" uid=\"" + std::to_string(100000 + i) + "\" name=\"player" + n +
           "\" country=\"KR\" lang=\"ko\" level=\"12\" score=\"987654\" rank=\"" + n +
           "\" status=\"on\" updated=\"2011-06-01 12:00:00\"/>\n";
    }
    s += "</rows>\n";
    return s;
  }();
  return text;
}

void AttributesThroughDelegate(benchmark::State& state) {
  const std::string& text = attributeHeavy();
  foundation::XMLParserDelegate ignoresAll;
  for (auto _ : state) {
    foundation::XMLParser parser(text);
    parser.setDelegate(&ignoresAll);
    if (!parser.parse()) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void AttributesExpatEmptyHandlers(benchmark::State& state) { ExpatEmptyHandlersOn(state, attributeHeavy()); }

// Each delegate run is registered beside its expat counterpart; the random interleaving set in
// bench_main.h mixes their repetitions, so each pair's ratio is taken over the same stretch of
// machine load.
BENCHMARK(ThroughDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpatAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(ElementsThroughEmptyDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(ElementsExpatEmptyHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(AttributesThroughDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(AttributesExpatEmptyHandlers)->Unit(benchmark::kMillisecond);

}  // namespace

GRULK_BENCHMARK_MAIN();
