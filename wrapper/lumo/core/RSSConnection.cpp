#include "wrapper/lumo/core/RSSConnection.h"

#include "platform/foundation/background_work.h"
#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoReplyParser.h"

namespace lumo {

namespace {

// The transfer's own limit on silence sits past the reader's, so the reader's time-out ends a
// stalled feed.
constexpr double kTransferSlack = 30;

// Titles are shown on a line each: one longer than a name of the service is cut as the service's
// names are, before anything stores it or lays it out.
void cutTitle(std::string& title) { LumoReplyParser::cutShownText(title, LumoReplyParser::kShownNameLimit); }

}  // namespace

// Reads the reply on a worker: every child element of an "item" becomes an entry of the item's
// dictionary, the first "title" outside the items is the feed's title.
struct RSSConnection::Reading : foundation::XMLParserDelegate {
  bool read = false;  // the reply had a "<" and was well formed
  Items items;
  std::optional<std::string> title, currentProperty, parsedString;
  std::optional<Item> currentItem;

  explicit Reading(std::string_view reply) {
    const size_t start = reply.find('<');
    if (start == std::string_view::npos) return;
    foundation::XMLParser parser(foundation::XMLParser::Unowned{reply.substr(start)});
    parser.setDelegate(this);
    read = parser.parse();
  }

  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser&, const std::string& name,
                                                                   const std::string&, const std::string&,
                                                                   const foundation::XMLAttributes&) override {
    if (name == "item") {
      currentItem = Item();
    } else if (currentItem) {
      parsedString = std::string();
      currentProperty = name;
    } else if (!title && name == "title") {
      parsedString = std::string();
      currentProperty = "title";
    }
  }

  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string& name,
                                                       const std::string&, const std::string&) override {
    if (name == "item") {
      if (currentItem) items.push_back(std::move(*currentItem));
      currentItem.reset();
    } else if (currentItem) {
      // An element that closes after a nested one has nothing left to store.
      if (currentProperty && parsedString) {
        if (*currentProperty == "title") cutTitle(*parsedString);
        (*currentItem)[*currentProperty] = std::move(*parsedString);
      }
      parsedString.reset();
      currentProperty.reset();
    } else if (!title && name == "title") {
      title = parsedString.value_or("");
      cutTitle(*title);
      parsedString.reset();
      currentProperty.reset();
    }
  }

  void parser_foundCharacters(foundation::XMLParser&, std::string_view characters) override {
    if (parsedString) parsedString->append(characters);
  }
};

std::shared_ptr<RSSConnection> RSSConnection::initWithURLString(std::string url) {
  return std::shared_ptr<RSSConnection>(new RSSConnection(std::move(url)));
}

RSSConnection::~RSSConnection() { cancel(); }

RSSConnection::SharedItems RSSConnection::share(Items items) {
  // freed on a worker once the last page lets go
  return SharedItems(new Items(std::move(items)),
                     [](const Items* gone) { foundation::background::letGo(std::shared_ptr<const Items>(gone)); });
}

void RSSConnection::requestRSS_selector(std::weak_ptr<void> target, Selector selector) {
  cancel();
  target_ = std::move(target);
  selector_ = std::move(selector);
  reported_ = false;
  title_.reset();
  resetReply();
  foundation::URLRequest request(url_, kTimeout + kTransferSlack);
  request.followRedirects = true;  // http and https only, never from https down to http
  connection_ = foundation::URLConnection::create(request, shared_from_this());
  std::weak_ptr<RSSConnection> weak = shared_from_this();
  timer_ = foundation::RunLoop::main().performAfter(kTimeout, [weak] {
    if (auto reader = weak.lock()) {
      reader->timer_ = 0;
      reader->errorCallback();
    }
  });
}

void RSSConnection::cancel() {
  foundation::RunLoop::main().invalidate(timer_);
  timer_ = 0;
  if (connection_) connection_->cancel();
  foundation::replies::drop(std::exchange(reading_, 0));
}

void RSSConnection::responseComplete(std::optional<Items> items) {
  if (reported_) return;
  reported_ = true;
  auto keep = shared_from_this();  // the target may drop the reader
  auto target = target_.lock();
  if (!target || !selector_) return;
  Selector selector = selector_;
  if (items) selector(std::move(items), title_);
  else selector(std::nullopt, std::nullopt);
}

void RSSConnection::errorCallback() {
  cancel();
  resetReply();
  responseComplete(std::nullopt);
}

void RSSConnection::connection_didReceiveResponse(foundation::URLConnection& c, const foundation::URLResponse& r) {
  auto keep = shared_from_this();
  foundation::URLReplyCollector::connection_didReceiveResponse(c, r);
  if (LumoConnection::errorNumberForStatus(replyStatus()) != 0) errorCallback();
}

void RSSConnection::connectionDidFinishLoading(foundation::URLConnection&) {
  auto keep = shared_from_this();
  foundation::RunLoop::main().invalidate(timer_);
  timer_ = 0;
  // Read on a worker, items and all, and handed to the target at a later turn in the order the
  // replies arrived. A cancel meanwhile drops it: the target hears nothing more.
  std::weak_ptr<RSSConnection> weak = shared_from_this();
  reading_ = foundation::replies::add([reply = takeReplyBody(), weak]() mutable {
    // (the queue lets its application, and so the reading, go on a worker)
    auto reading = std::make_shared<Reading>(reply);
    reply = std::string();  // the bytes go here, not on the main thread
    return foundation::replies::Apply([weak, reading](foundation::replies::Deadline) {
      if (auto reader = weak.lock()) reader->read(*reading);
      return true;
    });
  });
}

void RSSConnection::read(Reading& reading) {
  reading_ = 0;
  if (!reading.read) {
    errorCallback();
    return;
  }
  title_ = std::move(reading.title);
  // With no one to hand them to, the items stay in the reading, which is let go on a worker.
  if (target_.expired() || !selector_) {
    reported_ = true;
    return;
  }
  responseComplete(std::move(reading.items));
}

void RSSConnection::connection_didFailWithError(foundation::URLConnection&, const foundation::URLError&) {
  // Reported at once: nothing more can come of a failed connection.
  auto keep = shared_from_this();
  errorCallback();
}

}  // namespace lumo
