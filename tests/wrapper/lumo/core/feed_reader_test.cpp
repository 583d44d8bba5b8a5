// The feed reader against the fake service's pages.
#include <gtest/gtest.h>

#include "platform/foundation/reply_queue.h"
#include "service_test_kit.h"
#include "wrapper/lumo/core/RSSConnection.h"

using namespace lumo_test;
using lumo::RSSConnection;
using lumofake::Fault;

namespace {

// What the target heard.
struct Heard {
  // calls catches repeated deliveries. at is the monotonic time of the last call, and -1 means it
  // never came.
  int calls = 0;
  std::optional<RSSConnection::Items> items;
  std::optional<std::string> title;
  double at = -1;
};

class FeedReaderTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // Manual clocks make the 30-second timeout and the timing checks run in virtual time.
    clocks_ = foundation::Clocks::useManual();
    target_ = std::make_shared<Heard>();
  }
  // Reads the feed at a path of the fake; runs until the target heard (or 40 s of virtual time),
  // then a little longer to show that nothing more arrives.
  void read(const std::string& path) {
    auto reader = RSSConnection::initWithURLString(fake_.url(path));
    // The closure holds the target only weakly, so reading a feed never keeps it alive.
    std::weak_ptr<Heard> weak = target_;
    reader->requestRSS_selector(target_, [weak](const auto& items, const auto& title) {
      auto heard = weak.lock();
      ++heard->calls;
      heard->items = items;
      heard->title = title;
      heard->at = foundation::Clocks::monotonic().now();
    });
    // Taken after the request is made; the timing rows measure at - start_ from here.
    start_ = foundation::Clocks::monotonic().now();
    // Polls in 0.1 s steps for up to 40 s, which is longer than the 30 s no-answer case.
    foundation::RunLoop::main().runUntil([&] { return target_->calls > 0; }, 40, 0.1);
    // An extra second in which a second, unwanted call would show up in calls.
    foundation::RunLoop::main().runFor(1, 0.25);
  }
  foundation::Clocks::ManualPair clocks_;
  testing_support::FakeServiceServer fake_;
  std::shared_ptr<Heard> target_;
  double start_ = 0;
};

// The document does not begin with "<", yet the reader still parses it. The channel's image has a
// title of its own, which must not replace the channel title. The second item mixes nesting, a
// repeated element and an empty element.
constexpr const char* kFeed =
    "\xef\xbb\xbf  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rss version=\"2.0\"><channel><title>Grulk News</title><link>http://x/</link>"
    "<image><title>logo title</title></image>"
    "<item><title>First</title><link>http://x/1</link><pubDate>Mon</pubDate></item>"
    "<item><title>Second</title><description><b>bold</b></description><title>Second again</title><empty/></item>"
    "</channel></rss>";

TEST_F(FeedReaderTest, ItemsAndTheChannelTitle) {
  fake_.service().setPage("/feed.xml", kFeed, "text/xml");
  read("/feed.xml");
  EXPECT_EQ(target_->calls, 1);
  EXPECT_EQ(target_->title, "Grulk News");
  ASSERT_TRUE(target_->items);
  ASSERT_EQ(target_->items->size(), 2u);
  // Each item maps element names to their text.
  EXPECT_EQ((*target_->items)[0], (RSSConnection::Item{{"title", "First"}, {"link", "http://x/1"}, {"pubDate", "Mon"}}));
  // nested elements count as children; a repeated element keeps its last text; an empty one is ""
  EXPECT_EQ((*target_->items)[1], (RSSConnection::Item{{"title", "Second again"}, {"b", "bold"}, {"empty", ""}}));
  // The reader fetches with GET.
  EXPECT_EQ(fake_.service().requests().back().method, "GET");
}

TEST_F(FeedReaderTest, AFeedWithoutItems) {
  fake_.service().setPage("/empty.xml", "<rss><channel><title>Quiet</title></channel></rss>", "application/rss+xml");
  read("/empty.xml");
  EXPECT_EQ(target_->calls, 1);
  EXPECT_EQ(target_->title, "Quiet");
  ASSERT_TRUE(target_->items);
  // A channel without items gives an empty list, not none; none is kept for failures.
  EXPECT_TRUE(target_->items->empty());
}

// Titles show a line each: the feed's and each item's are cut to the length of a name at a
// character boundary (300,000 combining accents never fill a line); other entries come whole.
TEST_F(FeedReaderTest, TitlesAreCutAtACharacterBoundary) {
  std::string marks = "a";
  // "a" plus 300,000 two-byte accents.
  for (int i = 0; i < 300000; ++i) marks += "\xCC\x81";
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xE2\x82\xAC";  // 3 bytes each
  fake_.service().setPage("/feed.xml",
                          "<rss><channel><title>" + marks + "</title><item><title>" + wide + "</title><description>" +
                              marks + "</description></item><item><title>Short</title></item></channel></rss>",
                          "text/xml");
  read("/feed.xml");
  EXPECT_EQ(target_->calls, 1);
  // 255 bytes: 1 byte for "a" plus 127 × 2.
  EXPECT_EQ(target_->title, marks.substr(0, 255));  // "a" and 127 whole accents
  ASSERT_TRUE(target_->items);
  ASSERT_EQ(target_->items->size(), 2u);
  // The 300-byte title is cut to 255 bytes, 85 whole three-byte characters. The description is not
  // cut.
  EXPECT_EQ((*target_->items)[0], (RSSConnection::Item{{"title", wide.substr(0, 255)}, {"description", marks}}));
  EXPECT_EQ((*target_->items)[1], (RSSConnection::Item{{"title", "Short"}}));
}

TEST_F(FeedReaderTest, FailuresReachTheTargetOnceWithTwoNones) {
  fake_.service().setPage("/feed.xml", kFeed, "text/xml");
  fake_.service().setPage("/nothing.xml", "no markup at all", "text/plain");
  fake_.service().setPage("/entities.xml",
                          "<!DOCTYPE rss [<!ENTITY e \"eeeeeeee\">]><rss><channel><title>&e;&e;</title></channel></rss>",
                          "text/xml");
  // 40 nested items, deep enough for the reader to refuse.
  std::string deep = "<rss><channel>";
  for (int i = 0; i < 40; ++i) deep += "<item>";
  for (int i = 0; i < 40; ++i) deep += "</item>";
  deep += "</channel></rss>";
  fake_.service().setPage("/deep.xml", deep, "text/xml");
  struct Row {
    const char* what;
    std::string path;
    Fault fault;
    // These are virtual seconds. Only the no-answer row waits, for the 30 s timeout; every other
    // failure arrives within a second.
    double atLeast, atMost;  // virtual seconds from the start
  } rows[] = {
      {"404 at once", "/feed.xml", Fault::Status404, 0, 1},
      {"503 at once", "/feed.xml", Fault::Status503, 0, 1},
      {"a failed connection at once", "/feed.xml", Fault::CloseWithoutReply, 0, 1},
      {"no answer at 30 s", "/feed.xml", Fault::NoAnswer, 30, 30.2},
      {"malformed, reported once", "/feed.xml", Fault::MalformedXML, 0, 1},
      {"no \"<\"", "/nothing.xml", Fault::None, 0, 1},
      {"a document type with entities, refused", "/entities.xml", Fault::None, 0, 1},
      {"nested too deep, refused", "/deep.xml", Fault::None, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Faults from the previous row are cleared first, so each row tests only its own.
    fake_.service().clearFaults();
    fake_.service().setFault(row.path, row.fault);
    *target_ = Heard();
    read(row.path);
    EXPECT_EQ(target_->calls, 1);
    EXPECT_FALSE(target_->items);
    EXPECT_FALSE(target_->title);
    // The small tolerance covers time accumulated in 0.1 s steps, which can fall just short of 30.
    EXPECT_GE(target_->at - start_, row.atLeast - 1e-3);  // virtual time adds up in small steps
    EXPECT_LE(target_->at - start_, row.atMost);
  }
}

TEST_F(FeedReaderTest, AGoneTargetHearsNothingAndTheReaderMayBeDroppedInItsCall) {
  fake_.service().setPage("/feed.xml", kFeed, "text/xml");
  std::shared_ptr<RSSConnection> reader = RSSConnection::initWithURLString(fake_.url("/feed.xml"));
  int calls = 0;
  reader->requestRSS_selector(target_, [&](const auto& items, const auto&) {
    ++calls;
    EXPECT_TRUE(items);
    // Dropping the last owner of the reader inside its own call must not break delivery; the call
    // still counts once.
    reader.reset();  // the caller lets go of the reader inside the call
  });
  foundation::RunLoop::main().runUntil([&] { return calls > 0; }, 20, 0.25);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(reader);

  auto second = RSSConnection::initWithURLString(fake_.url("/feed.xml"));
  auto gone = std::make_shared<int>(0);
  int heard = 0;
  second->requestRSS_selector(gone, [&](const auto&, const auto&) { ++heard; });
  // The target is gone before the loop runs, so the reply finds nothing to call.
  gone.reset();
  foundation::RunLoop::main().runFor(3, 0.25);
  EXPECT_EQ(heard, 0);

  // cancelled, or dropped, once the reply is in but while it is read on a worker
  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped" : "cancelled");
    auto third = RSSConnection::initWithURLString(fake_.url("/feed.xml"));
    third->requestRSS_selector(target_, [&](const auto&, const auto&) { ++heard; });
    // A cancelled connection serves only as the argument to the callbacks fed by hand below.
    auto carrier = foundation::URLConnection::create(foundation::URLRequest(fake_.url("/feed.xml")), nullptr);
    carrier->cancel();
    foundation::URLResponse response;
    response.statusCode = 200;
    third->connection_didReceiveResponse(*carrier, response);
    third->connection_didReceiveBody(*carrier, kFeed);
    third->connectionDidFinishLoading(*carrier);
    // Once loading finishes, one reply waits on the queue: the document is being read on a worker.
    EXPECT_EQ(foundation::replies::pending(), 1u);
    if (drop) third.reset();
    else third->cancel();
    foundation::RunLoop::main().runFor(3, 0.25);
    EXPECT_EQ(heard, 0);
    // Cancelling or dropping the reader discards the queued reply without calling the target.
    EXPECT_EQ(foundation::replies::pending(), 0u);
  }
}

}  // namespace
