/*
 * Drives URLConnection against a local LoopbackServer that answers as scripted, and checks the
 * order and content of the reports a delegate receives. A connection comes from
 * URLConnection::create, given a request and a delegate. Nothing is reported inside that call:
 * each report comes on a later turn of the main RunLoop, so each test turns the loop until its
 * recorder has seen an end, a finish or a failure. The fixture's TearDown turns the loop a little
 * more, requires that no connection is still active, and resets the test-only certificate and
 * clock settings. Timing tests swap in a manual clock advanced per turn, while URLReplyCollector
 * and sendSynchronousRequest are checked as other ways to get a whole body.
 */
#include "platform/foundation/url_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "support/loopback_server.h"

using namespace foundation;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;

namespace {

// Writes down every report, in order.
struct Recorder : URLConnectionDelegate {
  // One entry per report, in arrival order; "data" repeats once per chunk delivered.
  std::vector<std::string> events;
  URLResponse response;
  std::string body;
  URLError error;
  // Counts finish and fail together. Tests require exactly 1, so a connection ends once and only
  // once.
  int ends = 0;
  // Optional hooks run after a report is recorded, so a test can act on the connection from inside
  // a report, for example cancel it.
  std::function<void(URLConnection&)> onResponse, onData;
  std::function<std::optional<URLCredential>(const URLAuthenticationChallenge&)> onChallenge;

  void connection_didReceiveResponse(URLConnection& c, const URLResponse& r) override {
    events.push_back("response " + std::to_string(r.statusCode));
    response = r;
    if (onResponse) onResponse(c);
  }
  void connection_didReceiveData(URLConnection& c, const Data& d) override {
    events.push_back("data");
    body.append(d.begin(), d.end());
    if (onData) onData(c);
  }
  void connectionDidFinishLoading(URLConnection&) override {
    events.push_back("finish");
    ++ends;
  }
  void connection_didFailWithError(URLConnection&, const URLError& e) override {
    events.push_back("fail " + std::to_string(e.code));
    error = e;
    ++ends;
  }
  std::optional<URLCredential> connection_didReceiveAuthenticationChallenge(
      URLConnection&, const URLAuthenticationChallenge& challenge) override {
    events.push_back("challenge");
    // Without a hook the challenge is declined by returning nullopt.
    return onChallenge ? onChallenge(challenge) : std::nullopt;
  }
  // The reports without the data chunks (their number depends on the network).
  std::vector<std::string> outline() const {
    std::vector<std::string> out;
    // Consecutive "data" entries collapse into one, so response, data, data, finish becomes
    // response, data, finish.
    for (const auto& e : events)
      if (e != "data" || out.empty() || out.back() != "data") out.push_back(e);
    return out;
  }
};

// Returns false if the time passes with no end reported; callers turn that into a failed ASSERT.
bool runUntilEnded(const Recorder& r, double seconds = 20) {
  return RunLoop::main().runUntil([&] { return r.ends > 0; }, seconds);
}

// A few more turns, to show that nothing else arrives.
void settle() { RunLoop::main().runFor(0.2); }

class URLConnectionTest : public ::testing::Test {
 protected:
  // Runs after each test. A leftover connection shows in activeCount, and the trusted certificates
  // and manual clock set by one test would otherwise carry into the next.
  void TearDown() override {
    settle();
    EXPECT_EQ(URLConnection::activeCount(), 0u);
    URLConnection::setTrustedCertificatesForTests("");
    Clocks::reset();
  }
};

TEST_F(URLConnectionTest, SendsExactlyTheRequestsHeadersAndBody) {
  LoopbackServer server;
  server.reply(ScriptedReply::text("ok"));
  auto rec = std::make_shared<Recorder>();
  URLRequest request(server.url("/common/promotion/request.ovn?x=1"), 10);
  request.method = "POST";
  // 28 bytes: the literal's 27 characters, its inner NUL among them, then its terminating NUL. The
  // body thus holds bytes a C string would cut off.
  request.body = std::string("{\"appid\":\"a\", \"ver\":2}\0tail", 28);
  // The server must see exactly these headers, in this order and letter case, after Host.
  request.headers = {{"Ovn_DATA_VERIFY", "abc123"},
                     {"Content-Type", "text/xml"},
                     {"Content-Length", std::to_string(request.body.size())}};
  auto c = URLConnection::create(request, rec);
  ASSERT_TRUE(runUntilEnded(*rec));

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/common/promotion/request.ovn?x=1");
  std::vector<std::string> names;
  for (const auto& h : seen[0].headers) names.push_back(h.first);
  // Host is the only header the connection adds, and it comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Ovn_DATA_VERIFY", "Content-Type", "Content-Length"}));
  EXPECT_EQ(seen[0].header("Content-Type"), "text/xml");
  EXPECT_EQ(seen[0].header("Content-Length"), "28");
  EXPECT_EQ(seen[0].body, request.body);
  EXPECT_EQ(rec->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
}

TEST_F(URLConnectionTest, AddsNoDefaultHeadersEvenToLargeBodiesAndPlainGets) {
  LoopbackServer server;
  server.setDefault(ScriptedReply::text(""));
  auto post = std::make_shared<Recorder>(), get = std::make_shared<Recorder>();
  URLRequest big(server.url("/up"));
  big.method = "POST";
  // 2 << 20 is 2 MiB; even so large a body gets nothing besides Host and the Content-Length the
  // connection adds.
  big.body.assign(2 << 20, 'x');
  auto c1 = URLConnection::create(big, post);
  auto c2 = URLConnection::create(URLRequest(server.url("/plain")), get);
  // Both connections run at once on the same loop, and the wait lasts until both have ended.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return post->ends && get->ends; }, 30));
  for (const auto& r : server.requests()) {
    std::vector<std::string> names;
    for (const auto& h : r.headers) names.push_back(h.first);
    if (r.method == "POST") {
      EXPECT_EQ(names, (std::vector<std::string>{"Host", "Content-Length"}));
      EXPECT_EQ(r.body.size(), big.body.size());
    } else {
      // r.raw shows the whole request in the failure message.
      EXPECT_EQ(names, (std::vector<std::string>{"Host"})) << r.raw;
    }
  }
  // The reply body is empty, so no data report comes between response and finish.
  EXPECT_EQ(post->outline(), (std::vector<std::string>{"response 200", "finish"}));
}

TEST_F(URLConnectionTest, ReportsOnLaterTurnsInOrder) {
  LoopbackServer server;
  ScriptedReply reply = ScriptedReply::text("hello", 200, "text/xml; charset=UTF-8");
  reply.headers.emplace_back("X-Two", "a");
  reply.headers.emplace_back("x-two", "b");
  server.reply(reply);
  auto rec = std::make_shared<Recorder>();
  auto c = URLConnection::create(URLRequest(server.url("/r")), rec);
  EXPECT_TRUE(rec->events.empty());  // never inside the starting call
  ASSERT_TRUE(runUntilEnded(*rec));
  EXPECT_EQ(rec->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(rec->body, "hello");
  EXPECT_EQ(rec->response.valueForHTTPHeaderField("content-type"), "text/xml; charset=UTF-8");
  // Header lookup ignores letter case, and repeated names are joined in order with a comma and a
  // space.
  EXPECT_EQ(rec->response.valueForHTTPHeaderField("X-TWO"), "a, b");
  // The announced length of "hello" is 5; a chunked reply gives -1 instead.
  EXPECT_EQ(rec->response.expectedContentLength(), 5);
  EXPECT_EQ(rec->response.url, server.url("/r"));
  // Once its end is reported the connection no longer runs.
  EXPECT_FALSE(c->isRunning());
}

// A 500 status is delivered as a response with its body and a finish; failure reports are kept for
// transport problems.
TEST_F(URLConnectionTest, ErrorStatusesAreResponsesNotFailures) {
  LoopbackServer server;
  server.reply(ScriptedReply::text("oops", 500));
  auto rec = std::make_shared<Recorder>();
  auto c = URLConnection::create(URLRequest(server.url("/")), rec);
  ASSERT_TRUE(runUntilEnded(*rec));
  EXPECT_EQ(rec->outline(), (std::vector<std::string>{"response 500", "data", "finish"}));
  EXPECT_EQ(rec->body, "oops");
}

TEST_F(URLConnectionTest, JoinsAChunkedReply) {
  LoopbackServer server;
  ScriptedReply reply;
  reply.chunks = {"<orvanelumo>", "<result>1", "</result></orvanelumo>"};
  // Three chunks 20 ms apart may come in any number of data reports, so only the first and last
  // events and the joined body are checked.
  reply.chunkDelay = 0.02;
  server.reply(reply);
  auto rec = std::make_shared<Recorder>();
  auto c = URLConnection::create(URLRequest(server.url("/c")), rec);
  ASSERT_TRUE(runUntilEnded(*rec));
  EXPECT_EQ(rec->body, "<orvanelumo><result>1</result></orvanelumo>");
  EXPECT_EQ(rec->events.front(), "response 200");
  EXPECT_EQ(rec->events.back(), "finish");
  EXPECT_EQ(rec->response.valueForHTTPHeaderField("Transfer-Encoding"), "chunked");
  EXPECT_EQ(rec->response.expectedContentLength(), -1);
}

TEST_F(URLConnectionTest, HeaderLinesOfBlanksAreSkipped) {
  struct Row {
    const char* name;
    std::string headerLines;
    HeaderList headers;
  };
  // A line of only spaces or tabs after a header is skipped. A line that starts with whitespace
  // and has text continues the header before it, joined with one space.
  const Row rows[] = {
      {"a line of blanks", "X-A: one\r\n   \r\n", {{"X-A", "one"}}},
      {"a tab alone", "X-A: one\r\n\t\r\n", {{"X-A", "one"}}},
      {"a folded line after a header", "X-A: one\r\n \t two\r\n", {{"X-A", "one two"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LoopbackServer server;
    ScriptedReply reply;
    // raw is sent as is, so these exact bytes form the whole reply.
    reply.raw = "HTTP/1.1 200 OK\r\n" + row.headerLines + "Content-Length: 2\r\n\r\nok";
    server.reply(reply);
    auto rec = std::make_shared<Recorder>();
    auto c = URLConnection::create(URLRequest(server.url("/")), rec);
    ASSERT_TRUE(runUntilEnded(*rec));
    EXPECT_EQ(rec->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(rec->body, "ok");
    HeaderList expected = row.headers;
    // The response keeps these headers in order, then Content-Length.
    expected.emplace_back("Content-Length", "2");
    EXPECT_EQ(rec->response.headers, expected);
  }
}

// code is the URLError code the failure must carry. responseFirst says whether a response report
// must come before the failure, as when the headers were whole and the body then broke.
struct FailureCase {
  const char* name;
  std::function<ScriptedReply()> reply;
  int code;
  bool responseFirst;
};

// Malformed status lines, early closes, broken chunks, bare CRs and oversized headers must each
// end in one failure with a non-empty description.
TEST_F(URLConnectionTest, BadRepliesFailOnceWithAClearCode) {
  const std::vector<FailureCase> cases = {
      {"closed without a reply", [] { ScriptedReply r; r.closeWithoutReply = true; return r; },
       URLError::NetworkConnectionLost, false},
      {"not HTTP", [] { ScriptedReply r; r.raw = "hello there\r\n\r\n"; return r; }, URLError::BadServerResponse,
       false},
      {"status out of range",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 999 Odd\r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      {"status not a number",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 2x0 Odd\r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      {"closed in the body",
       [] { ScriptedReply r = ScriptedReply::text(std::string(100, 'a')); r.closeAfter = 80; return r; },
       URLError::NetworkConnectionLost, true},
      // a continued line before any header continues nothing
      {"a line of blanks before any header",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 200 OK\r\n \t \r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      {"a folded line before any header",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 200 OK\r\n X-A: one\r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      {"broken chunk",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n"; return r; },
       URLError::BadServerResponse, true},
      // a CR that ends no line, where one reader would see a line break and another none
      {"a bare CR inside a header line",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 200 OK\r\nX-A: one\rX-B: two\r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      {"a bare CR inside the status line",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 200 OK\rX-B: two\r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      {"a bare CR before a line's end",
       [] { ScriptedReply r; r.raw = "HTTP/1.1 200 OK\r\nX-A: one\r\r\nContent-Length: 0\r\n\r\n"; return r; },
       URLError::BadServerResponse, false},
      // the transfer library refuses lines and header blocks past its limits (as out of memory)
      {"a header line of 100 KB",
       [] {
         ScriptedReply r;
         r.raw = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(100 * 1024, 'a') + "\r\nContent-Length: 0\r\n\r\n";
         return r;
       },
       URLError::BadServerResponse, false},
      {"a status line of 100 KB",
       [] {
         ScriptedReply r;
         r.raw = "HTTP/1.1 200 " + std::string(100 * 1024, 'a') + "\r\nContent-Length: 0\r\n\r\n";
         return r;
       },
       URLError::BadServerResponse, false},
      {"headers of 400 KB in all",
       [] {
         std::string raw = "HTTP/1.1 200 OK\r\n";
         for (int i = 0; i < 400; ++i) raw += "X-" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
         ScriptedReply r;
         r.raw = raw + "Content-Length: 0\r\n\r\n";
         return r;
       },
       URLError::BadServerResponse, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    LoopbackServer server;
    server.reply(tc.reply());
    auto rec = std::make_shared<Recorder>();
    auto c = URLConnection::create(URLRequest(server.url("/"), 10), rec);
    ASSERT_TRUE(runUntilEnded(*rec));
    // Turning the loop after the end shows that no second end or late report follows.
    settle();
    EXPECT_EQ(rec->ends, 1);
    EXPECT_EQ(rec->error.code, tc.code) << rec->error.description;
    EXPECT_FALSE(rec->error.description.empty());
    // Even where the transfer library reports a limit as lack of memory, the description the
    // delegate gets does not mention memory.
    EXPECT_EQ(rec->error.description.find("memory"), std::string::npos) << rec->error.description;
    // rfind with position 0 tests whether the first event starts with "response".
    EXPECT_EQ(rec->events.front().rfind("response", 0) == 0, tc.responseFirst);
    EXPECT_EQ(rec->events.back(), "fail " + std::to_string(tc.code));
  }
}

// A name for ::1 before 127.0.0.1, where the server listens: the refused first attempt leaves its
// error number with the transfer, and a reply the library then refuses is still a bad reply, not a
// lost connection.
TEST_F(URLConnectionTest, AReceiveErrorAfterARefusedFirstAddressIsTheReplys) {
  LoopbackServer server;
  ScriptedReply reply;
  reply.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n";
  server.reply(reply);
  const std::string port = std::to_string(server.port());
  // Each entry gives a host, a port and the addresses to try in order; the empty list afterwards
  // lets later tests resolve names normally.
  URLConnection::setHostAddressesForTests({"six-then-four.test:" + port + ":[::1],127.0.0.1"});
  const std::string url = "http://six-then-four.test:" + port + "/";
  auto rec = std::make_shared<Recorder>();
  auto c = URLConnection::create(URLRequest(url, 10), rec);
  ASSERT_TRUE(runUntilEnded(*rec));
  EXPECT_EQ(rec->events.front(), "response 200");
  EXPECT_EQ(rec->events.back(), "fail " + std::to_string(URLError::BadServerResponse)) << rec->error.description;
  // Only one request reaches the server, through the second address.
  EXPECT_EQ(server.requests().size(), 1u);
  URLConnection::setHostAddressesForTests({});
}

TEST_F(URLConnectionTest, AddressesThatCannotBeFetchedFailOnALaterTurn) {
  int closedPort;
  {
    // The server is destroyed at the end of the block, so its port is known but nothing listens on
    // it.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  // Schemes other than HTTP(S), text that is no URL, and a port nothing listens on.
  const std::vector<std::pair<std::string, int>> cases = {
      {"ftp://127.0.0.1/file", URLError::UnsupportedURL},
      {"file:///etc/passwd", URLError::UnsupportedURL},
      {"no address at all", URLError::BadURL},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", URLError::CannotConnectToHost},
  };
  for (const auto& [url, code] : cases) {
    SCOPED_TRACE(url);
    auto rec = std::make_shared<Recorder>();
    auto c = URLConnection::create(URLRequest(url), rec);
    // Even failures known before any network traffic are reported on a later turn, not inside
    // create.
    EXPECT_TRUE(rec->events.empty());
    ASSERT_TRUE(runUntilEnded(*rec));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"fail " + std::to_string(code)}));
  }
}

TEST_F(URLConnectionTest, TimesOutOnTheRunLoopClock) {
  // The manual clock stays in place while the returned handle lives; TearDown's Clocks::reset
  // restores the normal one.
  auto clocks = Clocks::useManual();
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::text("late");
  // hold keeps the reply back until release, so only the time-out can end this connection.
  held.hold = true;
  server.reply(held);
  auto rec = std::make_shared<Recorder>();
  const double started = Clocks::monotonic().now();
  auto c = URLConnection::create(URLRequest(server.url("/slow"), 10), rec);
  ASSERT_TRUE(runUntilEnded(*rec, 60));
  // The elapsed monotonic time reaches the 10-second time-out, within a tenth of a second.
  EXPECT_GE(Clocks::monotonic().now() - started, 9.9);
  EXPECT_EQ(rec->events, (std::vector<std::string>{"fail " + std::to_string(URLError::TimedOut)}));
  server.release();  // the late reply reaches nobody
  settle();
  // The held reply, sent after the failure, brings no second end.
  EXPECT_EQ(rec->ends, 1);
}

// The time-out is a deadline from the start: bytes that keep trickling in do not put it off.
TEST_F(URLConnectionTest, TimeOutIsADeadlineFromTheStart) {
  LoopbackServer server;
  ScriptedReply trickle;
  trickle.chunks.assign(40, "x");  // 40 chunks a tenth of a second apart: 4 s in all
  trickle.chunkDelay = 0.1;
  server.reply(trickle);
  auto rec = std::make_shared<Recorder>();
  // A 0.5 s deadline ends the transfer after roughly five of the chunks. A timer restarted by each
  // chunk would never fire here, since chunks come every 0.1 s.
  auto c = URLConnection::create(URLRequest(server.url("/trickle"), 0.5), rec);
  ASSERT_TRUE(runUntilEnded(*rec));
  ASSERT_FALSE(rec->events.empty());
  EXPECT_EQ(rec->events.back(), "fail " + std::to_string(URLError::TimedOut));
  // Fewer than all 40 one-byte chunks arrived before the failure.
  EXPECT_LT(rec->body.size(), 40u);
}

// With the virtual clock, an answer the server is still working on is waited for in real time
// (however long a loaded machine takes to schedule the server), while an answer the server keeps
// back on purpose lets virtual time run on to the time-out.
TEST_F(URLConnectionTest, VirtualTimeWaitsForAnAnswerOnItsWayOnly) {
  struct Row {
    const char* what;
    bool keptBack;
    std::vector<std::string> events;
  } rows[] = {
      {"the server works 0.4 s of real time", false, {"response 200", "data", "finish"}},
      {"the server keeps the answer back 0.4 s", true, {"fail " + std::to_string(URLError::TimedOut)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets its own manual clock, reset at the end of the row.
    auto clocks = Clocks::useManual();
    LoopbackServer server;
    if (row.keptBack) {
      ScriptedReply late = ScriptedReply::text("late");
      late.delay = 0.4;
      server.reply(late);
    } else {
      // The handler itself sleeps 400 ms of real time before answering, so the answer is on its
      // way, not held back.
      server.handle("/work", [](const testing_support::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return ScriptedReply::text("done");
      });
    }
    auto rec = std::make_shared<Recorder>();
    const double started = Clocks::monotonic().now();
    // A 0.1 s time-out is 6 turns of the loop, far less real time than the server takes.
    auto c = URLConnection::create(URLRequest(server.url("/work"), 0.1), rec);
    // The third argument is the virtual time each turn adds, 1/60 s, so the 0.1 s time-out would
    // pass in 6 turns.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return rec->ends > 0; }, 10, 1.0 / 60));
    EXPECT_EQ(rec->outline(), row.events);
    // The worked answer must come while virtual time is still under the 0.1 s time-out. The
    // kept-back one fails just past it, so under 0.2.
    EXPECT_LT(Clocks::monotonic().now() - started, row.keptBack ? 0.2 : 0.1);
    settle();
    Clocks::reset();
  }
}

// An answer a server still keeps back from a transfer that has given up (timed out) hides no other
// transfer's answer: the next transfer's reply, on its way in real time, is still waited for on the
// virtual clock (on a loaded machine a later exchange of the same test once timed out so).
TEST_F(URLConnectionTest, AnAnswerKeptBackFromATransferThatGaveUpHidesNoOther) {
  auto clocks = Clocks::useManual();
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::text("never");
  held.hold = true;
  server.route("/held", held);
  server.handle("/work", [](const testing_support::RecordedRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return ScriptedReply::text("done");
  });
  auto first = std::make_shared<Recorder>();
  auto c1 = URLConnection::create(URLRequest(server.url("/held"), 0.1), first);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return first->ends > 0; }, 10, 1.0 / 60));
  // The first transfer has given up while the server still holds its answer.
  EXPECT_EQ(first->events, (std::vector<std::string>{"fail " + std::to_string(URLError::TimedOut)}));
  // The server holds that answer still; the next transfer's answer is on its way meanwhile.
  auto second = std::make_shared<Recorder>();
  auto c2 = URLConnection::create(URLRequest(server.url("/work"), 0.1), second);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return second->ends > 0; }, 10, 1.0 / 60));
  // The second transfer must still finish normally, its real-time answer waited for.
  EXPECT_EQ(second->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
  server.release();
  settle();
  Clocks::reset();
}

TEST_F(URLConnectionTest, CancelSilencesTheConnection) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::text("late");
  held.hold = true;
  server.reply(held);
  auto rec = std::make_shared<Recorder>();
  auto c = URLConnection::create(URLRequest(server.url("/held")), rec);
  // Waiting until the server has the request makes the cancel fall mid-transfer rather than before
  // sending.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 20));
  c->cancel();
  c->cancel();  // twice is harmless
  // Releasing the reply after the cancel must bring no report at all.
  server.release();
  settle();
  EXPECT_TRUE(rec->events.empty());
  EXPECT_FALSE(c->isRunning());
}

TEST_F(URLConnectionTest, CancelFromInsideAReportStopsTheRest) {
  LoopbackServer server;
  ScriptedReply reply;
  reply.chunks = {"one", "two", "three"};
  server.reply(reply);
  auto rec = std::make_shared<Recorder>();
  rec->onResponse = [](URLConnection& c) { c.cancel(); };
  auto c = URLConnection::create(URLRequest(server.url("/")), rec);
  c.reset();  // the network layer keeps it alive meanwhile
  RunLoop::main().runUntil([&] { return !rec->events.empty(); }, 20);
  settle();
  // Cancelling inside the response report stops the data and finish that the three chunks would
  // otherwise bring.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"response 200"}));
}

TEST_F(URLConnectionTest, AGoneDelegateHearsNothing) {
  LoopbackServer server;
  server.reply(ScriptedReply::text("x"));
  auto rec = std::make_shared<Recorder>();
  std::weak_ptr<Recorder> weak = rec;
  auto c = URLConnection::create(URLRequest(server.url("/")), rec);
  // The delegate is held only weakly by default, so dropping the test's last reference destroys it
  // at once.
  rec.reset();
  EXPECT_TRUE(weak.expired());
  // With its delegate gone the connection still runs to its end and stops, reporting to no one.
  RunLoop::main().runUntil([&] { return !c->isRunning(); }, 20);
  EXPECT_FALSE(c->isRunning());
}

TEST_F(URLConnectionTest, AStronglyHeldDelegateLivesUntilTheEnd) {
  LoopbackServer server;
  server.reply(ScriptedReply::text("x"));
  auto rec = std::make_shared<Recorder>();
  std::weak_ptr<Recorder> weak = rec;
  // DelegateHold::Strong makes the connection keep the delegate alive; the returned handle is
  // discarded, yet the transfer goes on.
  URLConnection::create(URLRequest(server.url("/")), rec, URLConnection::DelegateHold::Strong);
  Recorder* raw = rec.get();
  rec.reset();
  // The delegate outlives the test's own reference.
  ASSERT_FALSE(weak.expired());
  RunLoop::main().runUntil([&] { return weak.expired(); }, 20);
  EXPECT_TRUE(weak.expired());  // released after its end was reported
  (void)raw;
}

TEST_F(URLConnectionTest, FollowsRedirectsOnlyWhenAsked) {
  LoopbackServer server;
  ScriptedReply moved = ScriptedReply::text("", 302);
  moved.headers.emplace_back("Location", "/there");
  server.route("/here", moved);
  server.route("/there", ScriptedReply::text("arrived"));
  auto plain = std::make_shared<Recorder>(), follow = std::make_shared<Recorder>();
  URLRequest r(server.url("/here"));
  auto c1 = URLConnection::create(r, plain);
  // The first connection must still report the 302 as it is, without following it.
  r.followRedirects = true;
  auto c2 = URLConnection::create(r, follow);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return plain->ends && follow->ends; }, 20));
  EXPECT_EQ(plain->outline(), (std::vector<std::string>{"response 302", "finish"}));
  EXPECT_EQ(follow->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(follow->body, "arrived");
  // After a redirect the response carries the final URL.
  EXPECT_EQ(follow->response.url, server.url("/there"));
}

TEST_F(URLConnectionTest, AnswersAnAuthenticationChallengeOnce) {
  LoopbackServer server;
  ScriptedReply challenge = ScriptedReply::text("who are you", 401);
  challenge.headers.emplace_back("WWW-Authenticate", "Basic realm=\"lumo\"");
  // Queued replies go out first, in order, and the default answers any request after them. The
  // first request gets the 401, the retry the welcome, and any later request the default 401.
  server.setDefault(challenge);
  server.reply(challenge);
  server.reply(ScriptedReply::text("welcome"));
  auto rec = std::make_shared<Recorder>();
  rec->onChallenge = [](const URLAuthenticationChallenge& c) -> std::optional<URLCredential> {
    // The challenge carries the WWW-Authenticate value exactly as sent.
    EXPECT_EQ(c.authenticateHeader, "Basic realm=\"lumo\"");
    return URLCredential{"user", "secret"};
  };
  auto c = URLConnection::create(URLRequest(server.url("/auth")), rec);
  ASSERT_TRUE(runUntilEnded(*rec));
  EXPECT_EQ(rec->outline(), (std::vector<std::string>{"challenge", "response 200", "data", "finish"}));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  // Only the retry carries Authorization, holding the credential in the Basic scheme.
  EXPECT_FALSE(seen[0].header("Authorization"));
  EXPECT_EQ(seen[1].header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");

  // no credential: the 401 reply comes through as it is
  auto refused = std::make_shared<Recorder>();
  // This connection draws the default 401, and with no onChallenge hook the recorder declines it.
  auto c2 = URLConnection::create(URLRequest(server.url("/auth")), refused);
  ASSERT_TRUE(runUntilEnded(*refused));
  EXPECT_EQ(refused->outline(), (std::vector<std::string>{"challenge", "response 401", "data", "finish"}));
  EXPECT_EQ(refused->body, "who are you");
}

TEST_F(URLConnectionTest, HttpsChecksTheCertificate) {
  LoopbackServer server(LoopbackServer::Scheme::Https);
  server.setDefault(ScriptedReply::text("secure"));
  auto untrusted = std::make_shared<Recorder>();
  auto c1 = URLConnection::create(URLRequest(server.url("/")), untrusted);
  ASSERT_TRUE(runUntilEnded(*untrusted));
  // Without the server's CA certificate trusted, the handshake fails with
  // ServerCertificateUntrusted and no response report.
  EXPECT_EQ(untrusted->events, (std::vector<std::string>{"fail " + std::to_string(URLError::ServerCertificateUntrusted)}));

  // TearDown sets the trusted certificates back to empty.
  URLConnection::setTrustedCertificatesForTests(server.caCertificatePem());
  auto trusted = std::make_shared<Recorder>();
  auto c2 = URLConnection::create(URLRequest(server.url("/")), trusted);
  ASSERT_TRUE(runUntilEnded(*trusted));
  EXPECT_EQ(trusted->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(trusted->body, "secure");

  // Only the trusted connection got a request through; the failed handshake never reached the HTTP
  // layer.
  EXPECT_EQ(server.requestCount(), 1u);
}

// A reply longer than the request accepts fails (a server cannot fill the memory), whether its
// length is announced or only shows as it arrives; one of exactly that length is whole.
TEST_F(URLConnectionTest, RepliesLongerThanTheRequestAcceptsFail) {
  struct Case {
    const char* name;
    std::function<ScriptedReply()> reply;
    // Whether the reply must fail against the 100-byte limit.
    bool fails;
  } cases[] = {
      {"announced", [] { return ScriptedReply::text(std::string(101, 'a')); }, true},
      {"chunked", [] { ScriptedReply r; r.chunks = {std::string(60, 'a'), std::string(60, 'b')}; return r; }, true},
      {"exactly the limit", [] { return ScriptedReply::text(std::string(100, 'a')); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    server.reply(c.reply());
    // Two replies are queued because each case fetches twice, once with a delegate and once
    // synchronously.
    server.reply(c.reply());
    URLRequest request(server.url("/"), 10);
    // With a limit of 100 bytes, the announced 101 fails, two 60-byte chunks fail once their total
    // passes 100, and exactly 100 passes.
    request.maximumReplySize = 100;

    auto rec = std::make_shared<Recorder>();
    auto connection = URLConnection::create(request, rec);
    ASSERT_TRUE(runUntilEnded(*rec));
    settle();
    EXPECT_EQ(rec->ends, 1);
    EXPECT_EQ(rec->events.back(), c.fails ? "fail -1103" : "finish");
    // Even when the fetch fails, no more than the limit reached the delegate.
    EXPECT_LE(rec->body.size(), 100u);

    URLError error;
    // The synchronous fetch keeps the same limit and reports DataLengthExceedsMaximum.
    auto body = URLConnection::sendSynchronousRequest(request, nullptr, &error);
    EXPECT_EQ(!body, c.fails);
    if (c.fails) {
      EXPECT_EQ(error.code, URLError::DataLengthExceedsMaximum) << error.description;
    }
  }
}

// Bytes in which a piece lost, doubled or out of place shows.
std::string patterned(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  // The seed is mixed into the starting state, so each seed gives its own byte stream.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : bytes) {
    // A 32-bit linear congruential step, and each byte is its top eight bits; unsigned arithmetic
    // wraps modulo 2^32.
    x = x * 1664525u + 1013904223u;
    c = char(x >> 24);
  }
  return bytes;
}

TEST_F(URLConnectionTest, BodiesOfMegabytesArriveWholeOverTurnsThatEachTakeAMeasuredShare) {
  LoopbackServer server;
  // 3 << 20 is 3 MiB per body.
  const std::string first = patterned(3 << 20, 1), second = patterned(3 << 20, 2);
  server.route("/first", ScriptedReply::text(first, 200, "image/png"));
  server.route("/second", ScriptedReply::text(second, 200, "image/png"));
  auto a = std::make_shared<Recorder>(), b = std::make_shared<Recorder>();
  auto ca = URLConnection::create(URLRequest(server.url("/first"), 30), a);
  auto cb = URLConnection::create(URLRequest(server.url("/second"), 30), b);
  // Time for the server to fill what the sockets hold, so that a turn finds far more than its share.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // before is the bytes received so far over both bodies; most is the largest gain in any single
  // turn.
  size_t before = 0, most = 0;
  int turnsWithBytes = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((a->ends == 0 || b->ends == 0) && std::chrono::steady_clock::now() < end) {
    // Turning the loop once at a time lets each turn's delivery be measured.
    RunLoop::main().runOnce();
    const size_t got = a->body.size() + b->body.size();
    if (got > before) ++turnsWithBytes;
    most = std::max(most, got - before);
    before = got;
    // The short pause lets the server refill the sockets between turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (const auto* rec : {a.get(), b.get()})
    EXPECT_EQ(rec->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(a->body.size(), first.size());
  EXPECT_TRUE(a->body == first);
  EXPECT_EQ(b->body.size(), second.size());
  EXPECT_TRUE(b->body == second);
  // The share of all the transfers together, and at most one piece of the transfer library past it.
  EXPECT_LE(most, kBodyBytesPerTurn + (16 << 10));
  // If no turn brings more than the share plus 16 KiB, the 6 MiB together need at least their
  // total divided by that many turns with bytes.
  EXPECT_GE(turnsWithBytes, int((first.size() + second.size()) / (kBodyBytesPerTurn + (16 << 10))));
}

// The turns' share of body bytes goes round the transfers: a small reply started behind many large
// downloads comes on its first turn or the next, every download keeps getting bytes while its body
// waits, and the turns they wait for their part are not counted against their time-outs (the share
// lets all of them through only in far more turns than their time-outs last). The turns are
// stepped by hand on the run loop's manual clock, with a moment of real time between them for the
// server to fill the sockets; a hundred downloads wait with more pieces than a turn's share takes.
TEST_F(URLConnectionTest, ASmallReplyStartedBehindManyLargeOnesComesAtOnceAndNoneTimesOut) {
  // A hundred downloads of 256 KiB each, with 0.5 s time-outs.
  constexpr int kLarge = 100;
  const std::string large = patterned(256 << 10, 4), small = patterned(2 << 10, 5);
  constexpr double kLargeTimeout = 0.5;
  // At 60 turns a second the 0.5 s time-out lasts 30 turns; at 6 it lasts only 3, the harder case.
  for (const double turnsASecond : {60.0, 6.0}) {
    SCOPED_TRACE(std::to_string(turnsASecond) + " turns a second");
    auto clocks = Clocks::useManual();
    LoopbackServer server;
    ScriptedReply held = ScriptedReply::text(large, 200, "image/png");
    held.hold = true;  // until every download has asked, so that they all start together
    server.route("/large", held);
    server.route("/small", ScriptedReply::text(small));
    std::vector<std::shared_ptr<Recorder>> downloads;
    std::vector<std::shared_ptr<URLConnection>> connections;
    for (int i = 0; i < kLarge; ++i) {
      downloads.push_back(std::make_shared<Recorder>());
      connections.push_back(URLConnection::create(URLRequest(server.url("/large"), kLargeTimeout), downloads.back()));
    }
    // For each download, the turn it last got bytes on, and the most turns it went without.
    std::vector<int> lastBytes(kLarge, 0), longestWait(kLarge, 0);
    std::vector<size_t> had(kLarge, 0);
    int turns = 0;
    // One turn runs the loop once and updates each download's wait. When clockRuns is set, it then
    // moves the manual clock on by one turn's part of a second.
    auto turn = [&](bool clockRuns = true) {
      RunLoop::main().runOnce();
      ++turns;
      for (int i = 0; i < kLarge; ++i) {
        if (downloads[i]->body.size() > had[i]) lastBytes[i] = turns;
        else if (downloads[i]->ends == 0 && had[i] > 0) longestWait[i] = std::max(longestWait[i], turns - lastBytes[i]);
        had[i] = downloads[i]->body.size();
      }
      if (clockRuns) clocks.advance(1 / turnsASecond);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // The clock stands while the server, busy on a loaded machine, starts all its replies.
    while (server.requestCount() < size_t(kLarge) && turns < 1000) turn(false);
    server.release();
    // With the clock still stopped, turns run until every download has some body, so the timing
    // checks start with all of them under way.
    while (std::any_of(downloads.begin(), downloads.end(), [](const auto& d) { return d->body.empty(); }) &&
           turns < 1000)
      turn(false);
    const int clockStarted = turns;
    auto reply = std::make_shared<Recorder>();
    auto c = URLConnection::create(URLRequest(server.url("/small"), 1), reply);
    // a turn sends the request; its reply then waits in the socket
    for (int i = 0; i < 20 && !server.waitForRequests(kLarge + 1, 0.05); ++i) turn();
    ASSERT_EQ(server.requestCount(), size_t(kLarge + 1));
    // 50 ms lets the small reply reach the socket before turns are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int started = turns;
    while (reply->ends == 0 && turns < started + 100) turn();
    // The small reply completes within two turns despite the hundred downloads ahead of it.
    EXPECT_LE(turns - started, 2);
    EXPECT_EQ(reply->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_TRUE(reply->body == small);
    const auto allEnded = [&] {
      return std::all_of(downloads.begin(), downloads.end(), [](const auto& d) { return d->ends > 0; });
    };
    while (!allEnded() && turns < 5000) turn();
    for (int i = 0; i < kLarge; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(downloads[i]->outline(), (std::vector<std::string>{"response 200", "data", "finish"}));
      EXPECT_TRUE(downloads[i]->body == large);
      // No download went more than two turns without bytes.
      EXPECT_LE(longestWait[i], 2);
    }
    // far more turns than the downloads' time-outs last
    EXPECT_GT(turns - clockStarted, int(kLargeTimeout * turnsASecond) + 10);
    Clocks::reset();
  }
}

// Gathers a reply as the senders do, and writes down how it came.
struct Collector : URLReplyCollector {
  std::vector<std::string> events;
  // The capacity of the gathered buffer at finish, to show the buffer was sized only once.
  size_t capacityAtEnd = 0;
  int ends = 0;

  void connection_didReceiveResponse(URLConnection& c, const URLResponse& r) override {
    events.push_back("response " + std::to_string(r.statusCode));
    URLReplyCollector::connection_didReceiveResponse(c, r);
  }
  void connection_didReceiveData(URLConnection& c, const Data& d) override {
    events.push_back("data");
    URLReplyCollector::connection_didReceiveData(c, d);
  }
  void connection_didReceiveBody(URLConnection& c, std::string body) override {
    events.push_back("body");
    // The base class takes the whole body in one piece.
    URLReplyCollector::connection_didReceiveBody(c, std::move(body));
  }
  void connectionDidFinishLoading(URLConnection&) override {
    events.push_back("finish");
    capacityAtEnd = replyBody().capacity();
    ++ends;
  }
  void connection_didFailWithError(URLConnection&, const URLError& e) override {
    events.push_back("fail " + std::to_string(e.code));
    ++ends;
  }
};

// The expected events hold no "data": a collector gets the body once, through
// connection_didReceiveBody, before finish. An empty body brings no body report, and a reply cut
// off brings response then failure and leaves no partial body.
TEST_F(URLConnectionTest, ACollectorGetsTheBodyWholeAtTheEndGatheredInOneBuffer) {
  const std::string large = patterned(5 << 20, 3);
  const struct {
    const char* name;
    std::function<ScriptedReply()> reply;
    std::vector<std::string> events;
    std::string body;
  } cases[] = {
      {"announced", [&] { return ScriptedReply::text(large); }, {"response 200", "body", "finish"}, large},
      {"chunked",
       [&] {
         ScriptedReply r;
         // Slices of 1 << 20 bytes make five 1 MiB chunks of the 5 MiB body.
         for (size_t at = 0; at < large.size(); at += 1 << 20) r.chunks.push_back(large.substr(at, 1 << 20));
         return r;
       },
       {"response 200", "body", "finish"},
       large},
      {"empty", [] { return ScriptedReply::text(""); }, {"response 200", "finish"}, ""},
      {"cut off",
       [&] {
         ScriptedReply r = ScriptedReply::text(large);
         r.closeAfter = 2 << 20;
         return r;
       },
       {"response 200", "fail -1005"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    server.reply(c.reply());
    auto collector = std::make_shared<Collector>();
    URLRequest request(server.url("/"), 30);
    // The whole-body cases pass only if kPictureSizeLimit admits 5 MiB.
    request.maximumReplySize = kPictureSizeLimit;
    auto connection = URLConnection::create(request, collector);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->ends > 0; }, 30));
    settle();
    EXPECT_EQ(collector->events, c.events);
    EXPECT_EQ(collector->replyBody().size(), c.body.size());
    EXPECT_TRUE(collector->replyBody() == c.body);
  }
  // An announced length is room made at once: the body is copied into it once, never moved to a
  // larger buffer as it grows.
  LoopbackServer server;
  server.reply(ScriptedReply::text(large));
  auto collector = std::make_shared<Collector>();
  URLRequest request(server.url("/"), 30);
  request.maximumReplySize = kPictureSizeLimit;
  auto connection = URLConnection::create(request, collector);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->ends > 0; }, 30));
  // Capacity equal to the announced length means room was reserved once and never grown.
  EXPECT_EQ(collector->capacityAtEnd, large.size());
}

TEST_F(URLConnectionTest, SynchronousFetch) {
  LoopbackServer server;
  server.route("/img.png", ScriptedReply::text("PNGDATA", 200, "image/png"));
  URLResponse response;
  URLError error;
  // sendSynchronousRequest returns only at the end, giving the body and filling the response and
  // error through the pointers.
  auto body = URLConnection::sendSynchronousRequest(URLRequest(server.url("/img.png"), 5), &response, &error);
  ASSERT_TRUE(body);
  EXPECT_EQ(std::string(body->begin(), body->end()), "PNGDATA");
  EXPECT_EQ(response.statusCode, 200);
  // The only request header is Host.
  EXPECT_EQ(server.requests()[0].headers.size(), 1u);  // Host only

  ScriptedReply held = ScriptedReply::text("late");
  held.hold = true;
  server.reply(held);
  // A 0.3 s time-out on a held reply gives no body and TimedOut; a null response pointer is
  // accepted.
  EXPECT_FALSE(URLConnection::sendSynchronousRequest(URLRequest(server.url("/img.png"), 0.3), nullptr, &error));
  EXPECT_EQ(error.code, URLError::TimedOut);
  server.release();

  // An unsupported scheme fails synchronously too, with UnsupportedURL.
  EXPECT_FALSE(URLConnection::sendSynchronousRequest(URLRequest("ftp://127.0.0.1/x"), nullptr, &error));
  EXPECT_EQ(error.code, URLError::UnsupportedURL);
}

}  // namespace
