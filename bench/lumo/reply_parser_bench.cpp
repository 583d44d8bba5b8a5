// The reply parser on a friend list of 10,000 users (about 2 MiB), registry merges included,
// against expat alone with empty handlers on the same bytes. Goal: at most 1.5 times expat.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/lumo/main/LumoMainResponse.h"

namespace {

const std::string& friendListReply() {
  static const std::string text = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanelumo type=\"friend_list\" ver=\"1.0.0\" lang=\"eng\">\r\n"
        "<result>100</result>\r\n<resultmsg>OK|</resultmsg>\r\n<opponentuid>900001</opponentuid>\r\n"
        "<friends game_friends_count=\"5000\" other_friends_count=\"5000\">\r\n";
    for (int i = 0; i < 10000; ++i) {
      const std::string uid = std::to_string(100000 + i);
      s += "<friend uid=\"" + uid + "\"><nickname>Drummer " + uid + "</nickname><country>KR</country>" +
           "<pubavatar>http://avatars.example/public/" + uid + "_s.png</pubavatar>" +
           "<privavatar>http://avatars.example/private/" + uid + "_s.png</privavatar>" +
           "<comment>Playing every night &amp; day</comment><friendtype>" +
           (i % 2 ? "game_friends" : "other_friends") + "</friendtype></friend>\r\n";
    }
    s += "</friends>\r\n</orvanelumo>";
    return s;
  }();
  return text;
}

void parseRepeatedly(benchmark::State& state) {
  lumo::registerMainReplyTypes();
  const std::string& text = friendListReply();
  for (auto _ : state) {
    lumo::LumoReplyParser reader;
    foundation::XMLParser parser(text);
    parser.setDelegate(&reader);
    if (!parser.parse() || !reader.response()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(reader.response().get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The goal's measure: the records registered (merged into the registered ones after the first
// run), as a client does.
void ReplyParserFriendList(benchmark::State& state) {
  LumoInitialize(1024, 1);  // the registries live in the manager
  parseRepeatedly(state);
}

// The parser's own part: without a manager there are no registries to merge into.
void ReplyParserFriendListWithoutRegistries(benchmark::State& state) {
  lumo::LumoManager::setShared(nullptr);
  parseRepeatedly(state);
}

// The share of the platform's event-driven parser: its delegate events with nothing done in them.
void XMLParserEmptyDelegate(benchmark::State& state) {
  const std::string& text = friendListReply();
  struct Nothing : foundation::XMLParserDelegate {};
  for (auto _ : state) {
    foundation::XMLParser parser(text);
    Nothing nothing;
    parser.setDelegate(&nothing);
    if (!parser.parse()) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ExpatEmptyHandlers(benchmark::State& state) {
  const std::string& text = friendListReply();
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    if (XML_Parse(p, text.data(), int(text.size()), 1) != XML_STATUS_OK) state.SkipWithError("parse failed");
    XML_ParserFree(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(ExpatEmptyHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLParserEmptyDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserFriendListWithoutRegistries)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserFriendList)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
