#pragma once
// Reads one news feed: a GET of the feed's address with a 30-second time-out (from the start, on
// the run loop's clock), the reply cut at its first "<" and read as XML. Every child element of
// an "item" becomes an entry of that item's dictionary (elements nested deeper count as direct
// children; a repeated element keeps its last text); the first "title" outside the items is the
// feed's title. Text in CDATA sections is not read. A title (the feed's and each item's) is cut to
// the length of a name of the service, at a character boundary.
//
//   auto feed = RSSConnection::initWithURLString(address);
//   feed->requestRSS_selector(frontPage, [page = frontPage.get()](auto items, auto title) {
//     page->ResultOfRSSFeed_title(items, title);
//   });
//
// The target hears exactly once, on a later turn: the items (in document order) and the title,
// or two nones when the feed could not be had (an HTTP status of 400 or above, a failed
// connection, the time-out, a reply without "<", a document that is not well formed). The target
// is held weakly; one that has gone hears nothing. The caller owns the reader; dropping it
// (even from inside the target's call) stops it.
//
// The reply is read and its items made on a replies' worker (reply_queue.h): the main thread only
// hands them to the target, moved, so that no turn carries work in proportion to the items.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"

namespace lumo {

class RSSConnection : public std::enable_shared_from_this<RSSConnection>, public foundation::URLReplyCollector {
 public:
  using Item = std::map<std::string, std::string>;
  using Items = std::vector<Item>;
  // A list of items kept by the pages that show it, shared rather than copied; freed on a worker
  // once the last of them lets it go.
  using SharedItems = std::shared_ptr<const Items>;
  static SharedItems share(Items items);
  // The items are the target's: moved to it, never copied.
  using Selector = std::function<void(std::optional<Items> items, std::optional<std::string> title)>;
  static constexpr double kTimeout = 30;

  // `initWithURLString:`.
  static std::shared_ptr<RSSConnection> initWithURLString(std::string url);
  ~RSSConnection() override;
  RSSConnection(const RSSConnection&) = delete;
  RSSConnection& operator=(const RSSConnection&) = delete;

  // Starts the GET; the selector is called (while the target lives) when it ends.
  void requestRSS_selector(std::weak_ptr<void> target, Selector selector);
  // Stops the transfer, the parse and the time-out; the target hears nothing more.
  void cancel();

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }

  // ---- the platform's reports
  void connection_didReceiveResponse(foundation::URLConnection& c, const foundation::URLResponse& r) override;
  void connectionDidFinishLoading(foundation::URLConnection& c) override;
  void connection_didFailWithError(foundation::URLConnection& c, const foundation::URLError& e) override;

 private:
  // The feed's items and title as the reply's reading on a worker makes them.
  struct Reading;

  explicit RSSConnection(std::string url) : url_(std::move(url)) {}
  // Tells the target once: the items and title, or two nones for a failure.
  void responseComplete(std::optional<Items> items);
  void errorCallback();
  void read(Reading& reading);

  std::string url_;
  std::shared_ptr<foundation::URLConnection> connection_;
  std::weak_ptr<void> target_;
  Selector selector_;
  foundation::replies::Id reading_ = 0;  // the reply being read on a worker
  std::optional<std::string> title_;
  foundation::TimerId timer_ = 0;
  bool reported_ = false;
};

}  // namespace lumo
