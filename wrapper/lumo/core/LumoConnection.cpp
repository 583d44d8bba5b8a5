#include "wrapper/lumo/core/LumoConnection.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/foundation/reachability.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/mutex.h"

namespace lumo {

namespace {

// The transfer's own limit on silence sits past the exchange's limit, so that the exchange's
// time-out (number 60) is always the one that ends a stalled exchange.
constexpr double kTransferSlack = 30;

LumoReplyReader::Factory& readerFactory() {
  static LumoReplyReader::Factory factory;
  return factory;
}

bool containsIgnoringCase(const std::string& text, const char* part) {
  const size_t n = std::strlen(part);
  if (text.size() < n) return false;
  for (size_t i = 0; i + n <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, part, n) == 0) return true;
  return false;
}

uintptr_t keyOf(const LumoConnection* connection) { return reinterpret_cast<uintptr_t>(connection); }

}  // namespace

// ---- errors

std::optional<std::string> LumoError::standardText(int number) {
  // The numbers are the service clients' own; the texts are this system's for the same errors.
  int local;
  switch (number) {
    case kNoXMLStart: local = EPERM; break;
    case kClientStatus: local = ENOENT; break;
    case kAccessRefused: local = EACCES; break;
    case kServerStatus: local = EOPNOTSUPP; break;
    case kNotConnected: local = ENOTCONN; break;
    case kTimedOut: local = ETIMEDOUT; break;
    default: return std::nullopt;
  }
  return std::string(strerrordesc_np(local));
}

// ---- reply reader

void LumoReplyReader::setFactory(Factory factory) { readerFactory() = std::move(factory); }

std::unique_ptr<LumoReplyReader> LumoReplyReader::make(LumoConnection& connection) {
  return readerFactory() ? readerFactory()(connection) : nullptr;
}

// ---- LumoConnection

std::shared_ptr<LumoConnection> LumoConnection::connectionWithURL_param(std::optional<std::string> url,
                                                                        void* param) {
  std::shared_ptr<LumoConnection> c(new LumoConnection(param));
  c->url_ = std::move(url);
  return c;
}

std::shared_ptr<LumoConnection> LumoConnection::connectionWithRequest_param(std::shared_ptr<LumoRequest> request,
                                                                            void* param) {
  std::shared_ptr<LumoConnection> c(new LumoConnection(param));
  c->request_ = std::move(request);
  return c;
}

LumoConnection::~LumoConnection() {
  foundation::RunLoop::main().invalidate(timer_);
  if (transfer_) transfer_->cancel();
  foundation::replies::drop(ending_);
}

size_t LumoConnection::addDelegate(const std::shared_ptr<LumoConnectionDelegate>& delegate) {
  if (!delegate) return 0;
  for (const auto& d : delegates_)
    if (d == delegate) return delegates_.size();
  delegates_.push_back(delegate);
  return delegates_.size();
}

size_t LumoConnection::removeDelegate(const LumoConnectionDelegate* delegate) {
  if (!delegate) return 0;
  for (auto it = delegates_.begin(); it != delegates_.end(); ++it) {
    if (it->get() == delegate) {
      delegates_.erase(it);
      break;
    }
  }
  return delegates_.size();
}

std::optional<std::string> LumoConnection::takeData(const LumoConnectionDelegate& reader) {
  if (!data_ || delegates_.empty() || delegates_.back().get() != &reader) return data_;
  return std::exchange(data_, std::nullopt);
}

void LumoConnection::notifyDelegates(const std::function<void(LumoConnectionDelegate&)>& call) {
  // Walk by index; step on only when the list kept its length, so that a delegate that leaves
  // during its call does not make its successor miss the call. A delegate is told at most once
  // per walk, even when the list grows or shrinks around it.
  std::set<const LumoConnectionDelegate*> told;
  size_t index = 0;
  while (index < delegates_.size()) {
    const size_t before = delegates_.size();
    std::shared_ptr<LumoConnectionDelegate> delegate = delegates_[index];
    if (told.insert(delegate.get()).second) call(*delegate);
    if (delegates_.size() == before) ++index;
  }
}

int LumoConnection::getDeviceActiveConnect() {
  using Status = foundation::Reachability::Status;
  switch (foundation::Reachability::currentStatus()) {
    case Status::NotReachable: return -1;
    case Status::ReachableDirect: return 2;
    case Status::ReachableViaWWAN:
    case Status::ReachableViaGateway: return 1;
  }
  return -1;
}

bool LumoConnection::sendRequest(uint32_t seconds) {
  if (getDeviceActiveConnect() == -1) return false;
  if ((!url_ || url_->empty()) && !request_) return false;
  timeout_ = seconds;
  auto keep = shared_from_this();
  notifyDelegates([&](LumoConnectionDelegate& d) { d.requestSending_error(*this, std::nullopt); });

  if (transfer_) transfer_->cancel();
  transfer_.reset();
  foundation::RunLoop::main().invalidate(timer_);
  foundation::URLRequest request;
  if (url_ && !url_->empty()) {
    request = foundation::URLRequest(*url_, seconds);
  } else {
    request = request_->getRequest(seconds);
  }
  request.timeoutInterval = seconds + kTransferSlack;
  request.followRedirects = true;  // http and https only, never from https down to http
  data_.reset();
  resetReply();
  response_.reset();
  reader_.reset();
  parser_.reset();
  foundation::replies::drop(std::exchange(ending_, 0));
  running_ = true;
  transfer_ = foundation::URLConnection::create(request, keep);
  std::weak_ptr<LumoConnection> weak = keep;
  timer_ = foundation::RunLoop::main().performAfter(seconds, [weak] {
    if (auto c = weak.lock()) c->timeoutCallback();
  });
  return true;
}

void LumoConnection::cancel() {
  if (transfer_) transfer_->cancel();
  if (parser_) parser_->abortParsing();
}

int LumoConnection::errorNumberForStatus(int status) {
  if (status >= 500) return LumoError::kServerStatus;
  if (status == 408) return LumoError::kTimedOut;
  if (status == 401 || status == 403) return LumoError::kAccessRefused;
  if (status >= 400) return LumoError::kClientStatus;
  return 0;
}

void LumoConnection::finish(const std::optional<LumoError>& error) {
  if (!running_) return;
  running_ = false;
  foundation::RunLoop::main().invalidate(timer_);
  timer_ = 0;
  auto keep = shared_from_this();  // a delegate may drop the registry's reference
  notifyDelegates([&](LumoConnectionDelegate& d) { d.responseComplete_error(*this, error); });
}

void LumoConnection::endInOrder(const std::optional<LumoError>& error) {
  // Every exchange ends in the order its reply (or its failure) arrived: behind the documents that
  // arrived before it, still being read or applied.
  foundation::RunLoop::main().invalidate(timer_);
  timer_ = 0;
  std::weak_ptr<LumoConnection> weak = shared_from_this();
  ending_ = foundation::replies::addRead([weak, error](foundation::replies::Deadline) {
    if (auto c = weak.lock()) {
      c->ending_ = 0;
      c->finish(error);
    }
    return true;
  });
}

void LumoConnection::errorCallback(int number) {
  if (!running_ || ending_) return;  // ended, or its end already waits for its turn
  cancel();
  data_.reset();
  resetReply();
  endInOrder(LumoError::posix(number));
}

void LumoConnection::timeoutCallback() {
  timer_ = 0;
  errorCallback(LumoError::kTimedOut);
}

void LumoConnection::connection_didReceiveResponse(foundation::URLConnection& c, const foundation::URLResponse& r) {
  auto keep = shared_from_this();
  foundation::URLReplyCollector::connection_didReceiveResponse(c, r);
  if (int number = errorNumberForStatus(replyStatus())) {
    errorCallback(number);
    return;
  }
  // Only a text content type is read as a document ("text/xml", also in capitals and with a
  // charset); any other reply (even "application/xml") is handed over as bytes.
  xmlData_ = containsIgnoringCase(r.valueForHTTPHeaderField("Content-Type").value_or(""), "text/");
  data_ = std::string();  // a reply has come; its bytes gather in the collector until the end
}

void LumoConnection::connection_didReceiveData(foundation::URLConnection& c, const foundation::Data& d) {
  foundation::URLReplyCollector::connection_didReceiveData(c, d);
  if (!data_) data_ = std::string();
}

void LumoConnection::connectionDidFinishLoading(foundation::URLConnection&) {
  auto keep = shared_from_this();
  if (!running_ || ending_) return;  // a failure already waits for its turn
  foundation::RunLoop::main().invalidate(timer_);
  if (data_) data_ = takeReplyBody();
  if (!xmlData_) {
    endInOrder(std::nullopt);  // a reply of bytes has nothing to read
    return;
  }
  const size_t start = data_ ? data_->find('<') : std::string::npos;
  if (start == std::string::npos) {
    errorCallback(LumoError::kNoXMLStart);
    return;
  }
  // Whatever precedes the document (white space, a byte order mark) is dropped.
  data_->erase(0, start);
  parseReply();
}

void LumoConnection::connection_didFailWithError(foundation::URLConnection&, const foundation::URLError&) {
  auto keep = shared_from_this();
  errorCallback(LumoError::kNotConnected);
}

std::optional<foundation::URLCredential> LumoConnection::connection_didReceiveAuthenticationChallenge(
    foundation::URLConnection&, const foundation::URLAuthenticationChallenge&) {
  // No credentials ever go to a server that asks: the 401 reply comes through as the refusal it is.
  return std::nullopt;
}

void LumoConnection::parseReply() {
  // The reply is read on a background worker and handed to the reader over later turns, so that no
  // frame carries a whole reply; replies reach their readers, and the exchanges end, in the order
  // they arrived. The parser holds the bytes meanwhile and gives them back before the end.
  parser_ = std::make_unique<foundation::XMLParser>(std::move(*data_));
  data_ = std::string();
  reader_ = LumoReplyReader::make(*this);
  parser_->setDelegate(static_cast<foundation::XMLParserDelegate*>(this));
  // The connection stays alive until its reply is read, as it did while the parse was one call;
  // the parser drops the call when it goes with a connection that is sent again.
  parser_->parseInBackground([this, keep = shared_from_this()](bool read) { parsed(read); });
}

void LumoConnection::parsed(bool read) {
  auto keep = shared_from_this();
  data_ = parser_->takeBytes();
  if (read) {
    finish(std::nullopt);
    return;
  }
  // One report of the failure, whatever the reader did on the parser's error: every delegate
  // hears exactly one completion. A reply the reader refused fails as an unreadable one does,
  // with the reader's reason as its description.
  foundation::XMLParseError e = parser_->parserError();
  if (reader_)
    if (auto why = reader_->refusal()) e.description = *why;
  cancel();
  finish(LumoError{LumoError::Domain::XMLParser, e.code, e.description});
}

void LumoConnection::parserDidStartDocument(foundation::XMLParser& p) {
  if (reader_) reader_->parserDidStartDocument(p);
}

void LumoConnection::parserDidEndDocument(foundation::XMLParser& p) {
  if (reader_) reader_->parserDidEndDocument(p);
}

void LumoConnection::parser_didStartElement_namespaceURI_qualifiedName_attributes(
    foundation::XMLParser& p, const std::string& name, const std::string& ns, const std::string& qname,
    const foundation::XMLAttributes& attributes) {
  if (reader_) reader_->parser_didStartElement_namespaceURI_qualifiedName_attributes(p, name, ns, qname, attributes);
}

void LumoConnection::parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser& p,
                                                                     const std::string& name, const std::string& ns,
                                                                     const std::string& qname) {
  if (reader_) reader_->parser_didEndElement_namespaceURI_qualifiedName(p, name, ns, qname);
}

void LumoConnection::parser_foundCharacters(foundation::XMLParser& p, std::string_view characters) {
  if (reader_) reader_->parser_foundCharacters(p, characters);
}

void LumoConnection::parser_foundCDATA(foundation::XMLParser& p, std::string_view data) {
  if (reader_) reader_->parser_foundCDATA(p, data);
}

void LumoConnection::parser_parseErrorOccurred(foundation::XMLParser& p, const foundation::XMLParseError& error) {
  if (reader_) reader_->parser_parseErrorOccurred(p, error);
}

// ---- LumoConnections

std::shared_ptr<LumoConnections> LumoConnections::create() {
  return std::shared_ptr<LumoConnections>(new LumoConnections());
}

std::shared_ptr<LumoConnections> LumoConnections::connectionManager() {
  auto manager = LumoManager::shared();
  return manager ? manager->connections() : nullptr;
}

LumoConnections::LumoConnections() : mutex_(utilities::Mutex::create()) {}

LumoConnections::~LumoConnections() {
  std::map<uintptr_t, std::shared_ptr<LumoConnection>> dropped;
  {
    utilities::MutexHold hold(*mutex_);
    dropped.swap(connections_);
  }
}

std::shared_ptr<LumoConnection> LumoConnections::add(const std::shared_ptr<LumoConnection>& connection) {
  if (!connection) return nullptr;
  utilities::MutexHold hold(*mutex_);
  if (!find(connection.get())) connections_[keyOf(connection.get())] = connection;
  return connection;
}

std::shared_ptr<LumoConnection> LumoConnections::find(const LumoConnection* connection) const {
  if (!connection) return nullptr;
  utilities::MutexHold hold(*mutex_);
  auto it = connections_.find(keyOf(connection));
  return it == connections_.end() ? nullptr : it->second;
}

size_t LumoConnections::count() const {
  utilities::MutexHold hold(*mutex_);
  return connections_.size();
}

int LumoConnections::remove(const LumoConnection* connection) {
  if (!connection) return 0;
  std::shared_ptr<LumoConnection> dropped;  // released after the lock, outside the map
  {
    utilities::MutexHold hold(*mutex_);
    auto it = connections_.find(keyOf(connection));
    if (it != connections_.end()) {
      dropped = std::move(it->second);
      connections_.erase(it);
    }
  }
  return 1;
}

void LumoConnections::removeAll() {
  std::map<uintptr_t, std::shared_ptr<LumoConnection>> dropped;
  utilities::MutexHold hold(*mutex_);
  dropped.swap(connections_);
}

}  // namespace lumo
