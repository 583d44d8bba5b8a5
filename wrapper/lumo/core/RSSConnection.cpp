#include "wrapper/lumo/core/RSSConnection.h"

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

std::shared_ptr<RSSConnection> RSSConnection::initWithURLString(std::string url) {
  return std::shared_ptr<RSSConnection>(new RSSConnection(std::move(url)));
}

RSSConnection::~RSSConnection() { cancel(); }

void RSSConnection::requestRSS_selector(std::weak_ptr<void> target, Selector selector) {
  cancel();
  target_ = std::move(target);
  selector_ = std::move(selector);
  reported_ = false;
  items_.clear();
  title_.reset();
  currentProperty_.reset();
  parsedString_.reset();
  currentItem_.reset();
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
  if (parser_) parser_->abortParsing();
}

void RSSConnection::responseComplete(bool failed) {
  if (reported_) return;
  reported_ = true;
  auto keep = shared_from_this();  // the target may drop the reader
  auto target = target_.lock();
  if (!target || !selector_) return;
  Selector selector = selector_;
  if (failed) selector(std::nullopt, std::nullopt);
  else selector(items_, title_);
}

void RSSConnection::errorCallback() {
  cancel();
  resetReply();
  responseComplete(true);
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
  const std::string reply = takeReplyBody();
  const size_t start = reply.find('<');
  if (start == std::string::npos) {
    errorCallback();
    return;
  }
  // Read on a background worker and handed to the reader over later turns (no frame carries a
  // whole feed). A cancel meanwhile stops it: the target hears nothing more.
  parser_ = std::make_unique<foundation::XMLParser>(reply.substr(start));
  parser_->setDelegate(static_cast<foundation::XMLParserDelegate*>(this));
  parser_->parseInBackground([this](bool read) {
    auto keep = shared_from_this();
    if (parser_->parserError().code == foundation::XMLParser::kAborted) return;
    if (read) {
      responseComplete(false);
    } else {
      // One report of the failure.
      cancel();
      responseComplete(true);
    }
  });
}

void RSSConnection::connection_didFailWithError(foundation::URLConnection&, const foundation::URLError&) {
  // Reported at once: nothing more can come of a failed connection.
  auto keep = shared_from_this();
  errorCallback();
}

void RSSConnection::parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser&,
                                                                                const std::string& name,
                                                                                const std::string&, const std::string&,
                                                                                const foundation::XMLAttributes&) {
  if (name == "item") {
    currentItem_ = Item();
  } else if (currentItem_) {
    parsedString_ = std::string();
    currentProperty_ = name;
  } else if (!title_ && name == "title") {
    parsedString_ = std::string();
    currentProperty_ = "title";
  }
}

void RSSConnection::parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string& name,
                                                                    const std::string&, const std::string&) {
  if (name == "item") {
    if (currentItem_) items_.push_back(std::move(*currentItem_));
    currentItem_.reset();
  } else if (currentItem_) {
    // An element that closes after a nested one has nothing left to store.
    if (currentProperty_ && parsedString_) {
      if (*currentProperty_ == "title") cutTitle(*parsedString_);
      (*currentItem_)[*currentProperty_] = *parsedString_;
    }
    parsedString_.reset();
    currentProperty_.reset();
  } else if (!title_ && name == "title") {
    title_ = parsedString_.value_or("");
    cutTitle(*title_);
    parsedString_.reset();
    currentProperty_.reset();
  }
}

void RSSConnection::parser_foundCharacters(foundation::XMLParser&, std::string_view characters) {
  if (parsedString_) parsedString_->append(characters);
}

}  // namespace lumo
