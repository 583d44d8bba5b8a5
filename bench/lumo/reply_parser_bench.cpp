// The reply parser on a friend list (10,000 users are about 2 MiB), against expat alone with empty
// handlers on the same bytes:
// - ReplyParserFriendList: the records registered (merged into the registered ones after the first
//   run), as a client does; goal at most 1.5 times expat;
// - ReplyParserLoggedInFriendList (1,000 and 10,000 friends, and as many as make a 4 MiB reply,
//   argument -1): the logged-in user's own list, which also fills the user's friend lists, in one
//   call on the main thread; goal at most 2 times expat at 10,000 friends, and at most 12 times the
//   1,000-friend figure (the cost grows with the friends, not with their square);
// - ReplyParserLoggedInFriendListInTurns (10,000 friends, and 4 MiB): the same reply as a connection
//   reads it, on a worker and handed to the reader at turns of the main loop; the counters give the
//   main thread's worst turn ("worst_turn_ms", the goal: no frame over 16 ms), its whole share
//   ("main_ms") and the turns it took. The time is the whole wall time, the worker's included.
// - ReplyParserLargeEventInTurns: the twins of the last, a reply of about the same size made of
//   one large event, read the same way: one text node of 4 MiB (argument 0) and one element of
//   39,990 attributes (argument 1); the goal, on a quiet machine: no turn over 8 ms of processor
//   ("worst_turn_cpu_ms").
// - FeedInTurns: the news feed as the front page reads it, 13,500 ordinary items (3.8 MiB,
//   argument 0) and 240,000 tiny ones ("<item><a/></item>", argument 1): read on a worker, then
//   handed to the front page at turns of the main loop; the same counters and goal, and the
//   growth of the process's peak memory over the first run ("peak_growth_mb").
//
// - JSONReplyInTurns: a JSON reply as the notice list and Facebook read it (parsed on a worker,
//   its top looked at on the main thread, let go when applied): an ordinary 4 MiB reply of
//   records (argument 0) and the deepest 1 MB reply there is, 1,960 arrays 255 deep, 499,800
//   values (argument 1). "worst_turn_cpu_ms" is the main thread's processor time in its worst turn
//   (the goal: none over 8 ms).
// - ReplyQueueReadAhead: 100 friend lists of 4 MiB and 1,000 small replies added at once and
//   read through the queue (empty delegates: what waits read ahead is the parsers' records).
//   "peak_mb" is the peak of the process's resident memory over what it was before, less the
//   replies' own bytes (the goal: within the read-ahead bound's few hundred MB); "small_done_s"
//   when the last small reply was applied.
//
// Fairness. The logged-in run starts from empty lists and an empty registry each time (the first
// friend list after a login), so it frees its thousands of records between runs, with the timing
// paused, and the two sides run interleaved (bench/bench_main.h). glibc's malloc gives the free
// top of its heap back to the system beyond its trim threshold (128 KiB), and big blocks (expat's
// copy of the reply) come from mmap until the threshold has risen: either would make a run fault
// its memory in again and charge the page faults to whichever side frees most. The counter
// "faults" gives each run's minor page faults: it stays at about 0 on both sides here, and
// GRULK_BENCH_NO_TRIM=1 (no trimming, no mmap-ed blocks, for both sides) gives the same figures
// within the noise. What the freeing does cost the logged-in side is malloc sorting the freed
// chunks at its first large requests (a few percent of its run); that stays in, a client pays it
// after letting go of its lists too.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/json.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/lumo/core/RSSConnection.h"
#include "wrapper/lumo/home/HomeFrontPageTableController.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace {

constexpr const char* kLoggedInUid = "900001";

const std::string& friendListReply(int friends);

// The friends of a reply at the size limit of a reply (4 MiB).
int friendsOf4MiB() {
  static const int friends = [] {
    const size_t perFriend = (friendListReply(2000).size() - friendListReply(1000).size()) / 1000;
    return int(((size_t(4) << 20) - friendListReply(0).size()) / perFriend);
  }();
  return friends;
}

const std::string& friendListReply(int friends) {
  if (friends < 0) friends = friendsOf4MiB();
  static std::map<int, std::string> texts;
  std::string& s = texts[friends];
  if (!s.empty()) return s;
  s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanelumo type=\"friend_list\" ver=\"1.0.0\" lang=\"eng\">\r\n"
      "<result>100</result>\r\n<resultmsg>OK|</resultmsg>\r\n<opponentuid>";
  s += kLoggedInUid;
  s += "</opponentuid>\r\n<friends game_friends_count=\"" + std::to_string(friends / 2) + "\" other_friends_count=\"" +
       std::to_string(friends - friends / 2) + "\">\r\n";
  for (int i = 0; i < friends; ++i) {
    const std::string uid = std::to_string(100000 + i);
    s += "<friend uid=\"" + uid + "\"><nickname>Drummer " + uid + "</nickname><country>KR</country>" +
         "<pubavatar>http://avatars.example/public/" + uid + "_s.png</pubavatar>" +
         "<privavatar>http://avatars.example/private/" + uid + "_s.png</privavatar>" +
         "<comment>Playing every night &amp; day</comment><friendtype>" + (i % 2 ? "game_friends" : "other_friends") +
         "</friendtype></friend>\r\n";
  }
  s += "</friends>\r\n</orvanelumo>";
  return s;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Minor page faults a run, beside the time.
struct FaultCounter {
  benchmark::State& state;
  long start = minorFaults();
  ~FaultCounter() {
    state.counters["faults"] = benchmark::Counter(double(minorFaults() - start), benchmark::Counter::kAvgIterations);
  }
};

bool parseReply(const std::string& text) {
  lumo::LumoReplyParser reader;
  // As the connection does: the reply is parsed where it is kept.
  foundation::XMLParser parser(foundation::XMLParser::Unowned{text});
  parser.setDelegate(&reader);
  const bool ok = parser.parse() && reader.response();
  benchmark::DoNotOptimize(reader.response().get());
  return ok;
}

void parseRepeatedly(benchmark::State& state) {
  lumo::registerMainReplyTypes();
  const std::string& text = friendListReply(10000);
  FaultCounter faults{state};
  for (auto _ : state)
    if (!parseReply(text)) state.SkipWithError("parse failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The goal's measure: the records registered (merged into the registered ones after the first
// run), as a client does. The reply is not the logged-in user's.
void ReplyParserFriendList(benchmark::State& state) {
  LumoInitialize(1024, 1);  // the registries live in the manager
  parseRepeatedly(state);
}

// The parser's own part: without a manager there are no registries to merge into.
void ReplyParserFriendListWithoutRegistries(benchmark::State& state) {
  lumo::LumoManager::setShared(nullptr);
  parseRepeatedly(state);
}

// The logged-in user, whose friend list the reply is, for the length of a bench: each run reads
// the reply into empty lists and an empty registry.
struct LoggedInUser {
  std::shared_ptr<lumo::LumoUserMe> me;
  std::shared_ptr<lumo::LumoUsers> users;
  LoggedInUser() {
    LumoInitialize(1024, 1);
    lumo::registerMainReplyTypes();
    me = lumo::LumoUserMe::me();
    users = lumo::LumoUsers::sharedUsers();
    me->setUniqueId(std::string(kLoggedInUid));
  }
  ~LoggedInUser() {
    me->removeAllFriends();
    users->removeAll();
    lumo::LumoManager::setShared(nullptr);
  }
  void emptyLists() {
    me->removeAllFriends();
    users->removeAll();
    users->add(me);
  }
};

// The logged-in user's own friend list, each run into empty lists and an empty registry.
void ReplyParserLoggedInFriendList(benchmark::State& state) {
  LoggedInUser user;
  const int friends = state.range(0) < 0 ? friendsOf4MiB() : int(state.range(0));
  const std::string& text = friendListReply(friends);
  FaultCounter faults{state};
  for (auto _ : state) {
    state.PauseTiming();
    user.emptyLists();
    state.ResumeTiming();
    if (!parseReply(text)) state.SkipWithError("parse failed");
  }
  if (user.me->numberOfFriends() != size_t(friends)) state.SkipWithError("the friends did not reach the lists");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The main thread's turns of a bench: each turn's wall and processor time, the worker's time (it
// is waited for between turns) in no turn.
struct Turns {
  benchmark::State& state;
  // A turn that only hands the workers' results over and applies replies, as the loop's turn does,
  // leaving the loop's other work alone (a stand-in connection's failure).
  bool repliesOnly = false;
  double worst = 0, worstProcessor = 0, mainSeconds = 0;
  int64_t turns = 0;

  // Runs the turns until `over`.
  template <class Over>
  void runUntil(const Over& over) {
    using Clock = std::chrono::steady_clock;
    while (!over()) {
      foundation::background::waitFinished();  // the worker's time is no frame's
      const auto start = Clock::now();
      const double processor = threadSeconds();
      if (repliesOnly) {
        foundation::background::deliverFinished();
        foundation::replies::applyTurn();
      } else {
        foundation::RunLoop::main().runOnce();
      }
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      worst = std::max(worst, took);
      worstProcessor = std::max(worstProcessor, threadSeconds() - processor);
      mainSeconds += took;
      ++turns;
    }
  }
  ~Turns() {
    state.counters["worst_turn_ms"] = worst * 1000;
    state.counters["worst_turn_cpu_ms"] = worstProcessor * 1000;
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
  }
};

// A reply read as a connection reads it: on a worker, then handed to the reader at turns of the
// main loop, each given the share of a turn replies have.
void parseReplyInTurns(benchmark::State& state, const std::string& text, Turns& turns) {
  lumo::LumoReplyParser reader;
  foundation::XMLParser parser(text);
  parser.setDelegate(&reader);
  bool done = false;
  parser.parseInBackground([&](bool read) {
    done = true;
    if (!read || !reader.response()) state.SkipWithError("parse failed");
  });
  turns.runUntil([&] { return done; });
}

// The logged-in user's own friend list as a connection reads it: on a worker, then handed to the
// reader at turns of the main loop, each given the share of a turn replies have.
// The reply read in turns at each iteration, the logged-in user's lists emptied before.
void repliesInTurns(benchmark::State& state, LoggedInUser& user, const std::string& text) {
  {
    Turns turns{state};
    for (auto _ : state) {
      state.PauseTiming();
      user.emptyLists();
      state.ResumeTiming();
      parseReplyInTurns(state, text, turns);
    }
  }
  state.counters["reply_kib"] = double(text.size()) / 1024;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ReplyParserLoggedInFriendListInTurns(benchmark::State& state) {
  LoggedInUser user;
  const int friends = state.range(0) < 0 ? friendsOf4MiB() : int(state.range(0));
  repliesInTurns(state, user, friendListReply(friends));
  if (user.me->numberOfFriends() != size_t(friends)) state.SkipWithError("the friends did not reach the lists");
}

// A reply of the size of a friend list made of one large event: a text node of 4 MiB (0), or an
// element of 39,990 attributes (1).
const std::string& largeEventReply(int which) {
  static std::map<int, std::string> texts;
  std::string& s = texts[which];
  if (!s.empty()) return s;
  s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanelumo type=\"friend_list\" ver=\"1.0.0\" lang=\"eng\">\r\n"
      "<result>100</result>\r\n<resultmsg>OK|";
  if (which == 0) s.append(foundation::XMLLimits::kMaxTextRun - 3, 'x');
  s += "</resultmsg>\r\n<opponentuid>";
  s += kLoggedInUid;
  s += "</opponentuid>\r\n<friends game_friends_count=\"0\" other_friends_count=\"0\"";
  if (which == 1)
    for (int i = 0; i < 39990; ++i) s += " attribute" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"";
  s += ">\r\n</friends>\r\n</orvanelumo>";
  return s;
}

void ReplyParserLargeEventInTurns(benchmark::State& state) {
  LoggedInUser user;
  repliesInTurns(state, user, largeEventReply(int(state.range(0))));
}

// A news feed of ordinary items (0, 3.8 MiB) or tiny ones (1).
const std::string& feedReply(int which) {
  static std::map<int, std::string> texts;
  std::string& s = texts[which];
  if (!s.empty()) return s;
  s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Orvane News</title>"
      "<link>http://news.example/</link>\n";
  if (which == 1) {
    for (int i = 0; i < 240000; ++i) s += "<item><a/></item>";
  } else {
    for (int i = 0; i < 13500; ++i) {
      const std::string n = std::to_string(100000 + i);
      s += "<item><title>News " + n + ": a new song pack for the drums</title><link>http://news.example/articles/" +
           n + ".html</link><description>The maker's news number " + n +
           ", with a short text about the songs and the charts of the week.</description>"
           "<pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate></item>\n";
    }
  }
  s += "</channel></rss>";
  return s;
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The feed as the front page reads it: the reply reaches the reader whole, as its connection hands
// it over, and the items reach the page at turns of the main loop.
void FeedInTurns(benchmark::State& state) {
  const std::string& text = feedReply(int(state.range(0)));
  const size_t expected = state.range(0) == 1 ? 240000 : 13500;
  // A connection to a closed port stands for the one that carried the reply; the turns only apply
  // replies, so that the reader's own connection to it never fails.
  auto connection = foundation::URLConnection::create(foundation::URLRequest("http://127.0.0.1:9/"), nullptr);
  connection->cancel();
  foundation::URLResponse response;
  response.statusCode = 200;
  response.url = "http://127.0.0.1:9/feed.rss";
  const long peakBefore = peakKiB();
  double peakGrowth = -1;
  {
    Turns turns{state, true};
    for (auto _ : state) {
      state.PauseTiming();
      auto page = lumo::HomeFrontPageTableController::create(nullptr);
      auto reader = lumo::RSSConnection::initWithURLString("http://127.0.0.1:9/feed.rss");
      bool heard = false;
      reader->requestRSS_selector(page, [&heard, page = page.get()](auto items, auto title) {
        heard = true;
        page->ResultOfRSSFeed_title(std::move(items), std::move(title));
      });
      reader->connection_didReceiveResponse(*connection, response);
      std::string bytes = text;
      state.ResumeTiming();
      reader->connection_didReceiveBody(*connection, std::move(bytes));
      reader->connectionDidFinishLoading(*connection);
      turns.runUntil([&] { return heard; });
      state.PauseTiming();
      if (!page->rssItems() || page->rssItems()->size() != expected) state.SkipWithError("the items did not arrive");
      if (peakGrowth < 0) peakGrowth = double(peakKiB() - peakBefore) / 1024;
      reader->cancel();
      reader.reset();
      page.reset();
      foundation::background::waitFinished();  // the items are freed on a worker
      foundation::background::deliverFinished();
      state.ResumeTiming();
    }
  }
  state.counters["peak_growth_mb"] = peakGrowth;
  state.counters["reply_kib"] = double(text.size()) / 1024;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The share of the platform's event-driven parser: its delegate events with nothing done in them.
void XMLParserEmptyDelegate(benchmark::State& state) {
  const std::string& text = friendListReply(10000);
  struct Nothing : foundation::XMLParserDelegate {};
  FaultCounter faults{state};
  for (auto _ : state) {
    foundation::XMLParser parser(text);
    Nothing nothing;
    parser.setDelegate(&nothing);
    if (!parser.parse()) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ExpatEmptyHandlers(benchmark::State& state) {
  const std::string& text = friendListReply(int(state.range(0)));
  FaultCounter faults{state};
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    if (XML_Parse(p, text.data(), int(text.size()), 1) != XML_STATUS_OK) state.SkipWithError("parse failed");
    XML_ParserFree(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}


// ---- JSON replies and the read-ahead through the reply queue

// Records of a friend list up to 4 MiB, as a JSON service sends them.
const std::string& ordinaryJSONReply() {
  static const std::string text = [] {
    std::string s = "[";
    for (int i = 0; s.size() < (size_t(4) << 20) - 200; ++i) {
      if (i) s += ",";
      const std::string uid = std::to_string(100000 + i);
      s += "{\"uid\":" + uid + ",\"name\":\"Drummer " + uid + "\",\"pic_square\":\"http://avatars.example/" + uid +
           "_s.png\",\"sex\":\"" + (i % 2 ? "female" : "male") + "\"}";
    }
    return s + "]";
  }();
  return text;
}

// 1,960 arrays nested 255 deep in one array: 499,800 values in 1 MB, as deep and as many as a reply
// may hold.
const std::string& deepJSONReply() {
  static const std::string text = [] {
    const std::string nest = std::string(255, '[') + std::string(255, ']');
    std::string s = "[";
    for (int i = 0; i < 1960; ++i) s += (i ? "," : "") + nest;
    return s + "]";
  }();
  return text;
}

void JSONReplyInTurns(benchmark::State& state) {
  const std::string& text = state.range(0) == 1 ? deepJSONReply() : ordinaryJSONReply();
  Turns turns{state};
  for (auto _ : state) {
    bool done = false;
    size_t values = 0;
    foundation::replies::add(
        [&text, &done, &values] {
          auto tree = std::make_shared<std::optional<foundation::Value>>(foundation::json::parse(text));
          return foundation::replies::Apply([tree, &done, &values](foundation::replies::Deadline) {
            if (*tree)
              if (const foundation::Array* top = (*tree)->asArray()) values = top->size();
            done = true;
            return true;
          });
        },
        {}, foundation::json::treeBytesAtMost(text.size()));
    turns.runUntil([&] { return done; });
    if (values == 0) state.SkipWithError("the reply did not read");
    foundation::background::waitFinished();  // the tree let go
    foundation::background::deliverFinished();
  }
  state.counters["reply_kib"] = double(text.size()) / 1024;
}

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void ReplyQueueReadAhead(benchmark::State& state) {
  struct Nothing : foundation::XMLParserDelegate {};
  const std::string& large = friendListReply(-1);
  const std::string& small = friendListReply(2);
  double peak = 0, smallDone = 0, allDone = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const long before = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    Nothing nothing;
    std::vector<std::unique_ptr<foundation::XMLParser>> parsers;
    size_t own = 0, left = 0, smallLeft = 0;
    auto addReply = [&](const std::string& text, bool isSmall) {
      parsers.push_back(std::make_unique<foundation::XMLParser>(text));
      own += text.size();
      ++left;
      if (isSmall) ++smallLeft;
      parsers.back()->setDelegate(&nothing);
      parsers.back()->parseInBackground([&, isSmall](bool read) {
        if (!read) state.SkipWithError("parse failed");
        --left;
        if (isSmall && --smallLeft == 0)
          smallDone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      });
    };
    for (int i = 0; i < 100; ++i) addReply(large, false);
    for (int i = 0; i < 1000; ++i) addReply(small, true);
    while (left > 0) {
      foundation::RunLoop::main().runOnce();
      peak = std::max(peak, double(residentBytes() - before) - double(own));
      std::this_thread::sleep_for(std::chrono::microseconds(500));  // a frame's other work
    }
    allDone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    parsers.clear();
    foundation::background::waitFinished();
    foundation::background::deliverFinished();
  }
  state.counters["peak_mb"] = peak / 1e6;
  state.counters["small_done_s"] = smallDone;
  state.counters["all_done_s"] = allDone;
}

}  // namespace

BENCHMARK(ExpatEmptyHandlers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(XMLParserEmptyDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserFriendListWithoutRegistries)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserFriendList)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserLoggedInFriendList)->Arg(1000)->Arg(10000)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserLoggedInFriendListInTurns)->Arg(10000)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyParserLargeEventInTurns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FeedInTurns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JSONReplyInTurns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplyQueueReadAhead)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  if (const char* v = std::getenv("GRULK_BENCH_NO_TRIM"); v && *v == '1') {
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_MAX, 0);
  }
  return benchsupport::runBenchmarks(argc, argv);
}
