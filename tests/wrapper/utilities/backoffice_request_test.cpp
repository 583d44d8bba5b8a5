/*
 * Checks the back-office request helpers: filling templates, the SHA-1 body digest, the request
 * built against the configured base address, and a BackOfficeSender subclass driven against a
 * loopback server on the main run loop. The sender tests point the base address at their server in
 * SetUp, send one body, and spin the run loop until the sender stops sending. They then compare
 * the callbacks it recorded. TearDown spins once more and requires that no URL connection is left
 * open.
 */
#include "wrapper/utilities/backoffice_request.h"

#include <gtest/gtest.h>

#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

using foundation::RunLoop;
using foundation::URLConnection;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;

namespace {

// Placeholders take values from the list left to right: %@ takes a text and %d a number. Spaces
// between fields are kept exactly as written in the template.
TEST(BackOfficeForm, FillsTemplatesInOrderWithTheirSpacing) {
  EXPECT_EQ(backoffice::fillTemplate(R"({"appid":"%@", "udid":"%@","id":"%d"})", {"a.b", "0f", 17}),
            R"({"appid":"a.b", "udid":"0f","id":"17"})");
  // %% uses no value, so "x" goes to %@ and %d is left without one; the space before %d still
  // appears in the output.
  EXPECT_EQ(backoffice::fillTemplate("100%% %@ %d", {"x"}), "100% x ");  // a missing value is empty
  // Identifiers go in as they are; a value can never close its string.
  EXPECT_EQ(backoffice::fillTemplate(R"({"t":"%@"})", {"a\"}\\\n"}), R"({"t":"a\"}\\\u000a"})");
}

// The first two are the fixed SHA-1 digests of "abc" and of the empty text. The last two show that
// the digest is the same for the same body and changes when the body changes.
TEST(BackOfficeForm, DigestIsTheBodysSha1InLowerCaseHex) {
  EXPECT_EQ(backoffice::digest("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(backoffice::digest(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(backoffice::digest("{\"id\":\"1\"}"), backoffice::digest("{\"id\":\"1\"}"));
  EXPECT_NE(backoffice::digest("{\"id\":\"1\"}"), backoffice::digest("{\"id\":\"2\"}"));
}

TEST(BackOfficeForm, RequestGoesToTheBaseAddressWithTheFormsHeaders) {
  testing_support::TempDataDir dir;
  // Overriding the setting makes makeRequest use this base address, so the URL below is that
  // address followed by the promotion path.
  foundation::Settings::overrideForTests({{"BackOfficeURL", "http://127.0.0.1:9/"}});
  auto r = backoffice::makeRequest(backoffice::kPromotionOpenPath, "{}");
  EXPECT_EQ(r.url, "http://127.0.0.1:9/common/promotion/open.ovn");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.timeoutInterval, 10);
  EXPECT_EQ(r.body, "{}");
  // Headers are compared as an ordered list: the digest comes first, then the content type, then
  // Content-Length, which is the byte count of the body (2 for "{}").
  EXPECT_EQ(r.headers, (foundation::HeaderList{{"Ovn_DATA_VERIFY", "bf21a9e8fbc5a3846fb05b4fa0859e0917b2202f"},
                                               {"Content-Type", "text/xml"},
                                               {"Content-Length", "2"}}));
}

// A sender as the modules make them, writing down what it hears.
class RecordingSender : public backoffice::BackOfficeSender {
 public:
  // Hands the sender out in a shared_ptr; ASenderThatGoesAwayHearsNothing resets that pointer
  // while a request is still outstanding.
  static std::shared_ptr<RecordingSender> create() { return std::shared_ptr<RecordingSender>(new RecordingSender); }
  // Every body goes to the send-log path; these tests look only at the callbacks, not at the
  // route.
  void send(const std::string& body) { sendRequest(backoffice::kRecommendSendLogPath, body); }
  // Callbacks append here in the order they arrive, so a test can check that the status comes
  // before finish or fail.
  std::vector<std::string> events;

 private:
  void didReceiveStatus(int32_t status) override { events.push_back("status " + std::to_string(status)); }
  void didFinish(const std::string& text) override { events.push_back("finish [" + text + "]"); }
  // Only the numeric code of the error is kept; the cut-short case expects -1005.
  void didFail(const foundation::URLError& error) override { events.push_back("fail " + std::to_string(error.code)); }
};

class BackOfficeSenderTest : public ::testing::Test {
 protected:
  // Each test points the base address at its own loopback server, so the requests its senders make
  // reach that server.
  void SetUp() override { foundation::Settings::overrideForTests({{"BackOfficeURL", server.url("")}}); }
  void TearDown() override {
    // Gives late callbacks and connection teardown a tenth of a second on the main loop before
    // requiring that no connection is still open.
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(URLConnection::activeCount(), 0u);
  }
  // Runs the main loop until the sender no longer reports sending, giving up after 20; false means
  // the limit was reached.
  bool finish(RecordingSender& s) { return RunLoop::main().runUntil([&] { return !s.isSending(); }, 20); }
  testing_support::TempDataDir dir;
  LoopbackServer server;
};

TEST_F(BackOfficeSenderTest, ReplyIsSeenWholeOnceWithItsStatusFirst) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::vector<std::string> events;
  };
  // A 404 sent in three pieces 0.02 apart. The sender must join the pieces and still report the
  // status before the whole body.
  ScriptedReply chunks;
  chunks.status = 404;
  chunks.chunks = {"{\"a\":", "1", "}"};
  chunks.chunkDelay = 0.02;
  // Announces 100 bytes but the server closes after 80, so the status arrives and the transfer
  // then fails instead of finishing.
  ScriptedReply cut = ScriptedReply::text(std::string(100, 'a'));
  cut.closeAfter = 80;
  const Case cases[] = {
      {"empty", ScriptedReply::text(""), {"status 200", "finish []"}},
      {"chunks", chunks, {"status 404", "finish [{\"a\":1}]"}},
      {"cut short", cut, {"status 200", "fail -1005"}},
  };
  for (const auto& c : cases) {
    server.reply(c.reply);
    auto s = RecordingSender::create();
    s->send("{}");
    ASSERT_TRUE(finish(*s)) << c.name;
    // An extra spin so that any callback arriving after isSending turns false is still recorded
    // and shows up in the comparison.
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(s->events, c.events) << c.name;
  }
}

TEST_F(BackOfficeSenderTest, NothingIsCached) {
  // Two identical requests with the same default reply must both reach the server; a cached answer
  // would leave the count at 1.
  server.setDefault(ScriptedReply::text("same"));
  for (int i = 0; i < 2; ++i) {
    auto s = RecordingSender::create();
    s->send("{}");
    ASSERT_TRUE(finish(*s));
  }
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(BackOfficeSenderTest, ASenderThatGoesAwayHearsNothing) {
  ScriptedReply held = ScriptedReply::text("late");
  held.hold = true;
  server.reply(held);
  auto s = RecordingSender::create();
  s->send("{}");
  // Waits until the server holds the request, so the reset below happens while the held reply is
  // still outstanding.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 20));
  s.reset();  // cancels its request
  // The reply is released only after the sender is gone. The zero connection count shows that the
  // dropped sender's request was closed.
  server.release();
  RunLoop::main().runFor(0.2);
  EXPECT_EQ(URLConnection::activeCount(), 0u);
}

}  // namespace
