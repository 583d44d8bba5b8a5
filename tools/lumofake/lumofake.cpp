/*
 * Implements the fake: handle() turns the request line into a Request and reads a POST body as an
 * envelope through EnvelopeReader. Then, under the service's recursive lock, it records the
 * request, tells the observer, picks a fault by path and then by type, and builds the reply with
 * answer() and withFault(). answer() tries a type handler, then an exact path handler, then the
 * longest matching prefix, and finally an error document or a 404. The setters and accessors take
 * the same lock, so tables and the record can change while requests are served.
 */
#include "tools/lumofake/lumofake.h"

#include <strings.h>

#include "platform/foundation/text.h"
#include "platform/foundation/xml_parser.h"

namespace lumofake {

namespace {

// A linear search that returns the first match, so with repeated names the earliest one counts.
std::optional<std::string> lookup(const Fields& fields, const std::string& name, bool ignoreCase) {
  for (const auto& [key, value] : fields)
    if (ignoreCase ? strcasecmp(key.c_str(), name.c_str()) == 0 : key == name) return value;
  return std::nullopt;
}

// Collects the root's attributes and its child elements with their text.
struct EnvelopeReader : foundation::XMLParserDelegate {
  Request& request;
  // The nesting level: 1 is the root and 2 a field. Any deeper element aborts the parse.
  int depth = 0;
  bool rootSeen = false;
  std::string error;
  // Cleared at each field's start, because the parser may deliver a field's text in several
  // pieces.
  std::string text;
  explicit EnvelopeReader(Request& r) : request(r) {}

  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser& parser,
                                                                   const std::string& name, const std::string&,
                                                                   const std::string&,
                                                                   const foundation::XMLAttributes& attributes) override {
    ++depth;
    if (depth == 1) {
      rootSeen = true;
      // Any other root name stops the parse, and the error set here is what readEnvelope reports.
      if (name != "orvanelumo") {
        error = "the root element is <" + name + ">";
        parser.abortParsing();
        return;
      }
      auto attribute = [&](const char* key) -> std::optional<std::string> {
        auto value = attributes.find(key);
        return value ? std::optional<std::string>(*value) : std::nullopt;
      };
      request.type = attribute("type").value_or("");
      request.ver = attribute("ver").value_or("");
      request.lang = attribute("lang").value_or("");
      // Unlike the other attributes, an absent reqkey stays empty rather than becoming an empty
      // string, so callers can tell that it was missing.
      request.reqkey = attribute("reqkey");
    } else if (depth == 2) {
      text.clear();
    } else {
      error = "a field holds an element <" + name + ">";
      parser.abortParsing();
    }
  }
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string& name,
                                                       const std::string&, const std::string&) override {
    // Fields are kept in document order, repeats included. Text at the root level between fields
    // is never collected.
    if (depth == 2) request.fields.emplace_back(name, text);
    --depth;
  }
  void parser_foundCharacters(foundation::XMLParser&, std::string_view characters) override {
    if (depth == 2) text.append(characters);
  }
};

}  // namespace

std::optional<std::string> Request::field(const std::string& name) const { return lookup(fields, name, false); }
std::optional<std::string> Request::header(const std::string& name) const { return lookup(headers, name, true); }

void readEnvelope(Request& request) {
  // Resets the outcome first, so a Request read twice keeps no fields or flag from the earlier
  // reading.
  request.envelopeRead = false;
  request.fields.clear();
  const std::string& body = request.body;
  if (body.empty()) {
    request.envelopeError = "empty body";
    return;
  }
  static const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";
  // The declaration must match byte for byte, including the space before "?>" and the CR LF after
  // it.
  if (body.compare(0, kDeclaration.size(), kDeclaration) != 0) {
    request.envelopeError = "the body does not start with the declaration and CR LF";
    return;
  }
  // Every LF must follow a CR. A bare LF anywhere, including at position 0, rejects the body.
  for (size_t i = body.find('\n'); i != std::string::npos; i = body.find('\n', i + 1)) {
    if (i == 0 || body[i - 1] != '\r') {
      request.envelopeError = "a line ends without CR LF";
      return;
    }
  }
  // The body must end right after the closing root tag, so a final CR LF is refused even though
  // the line rule allows it.
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) {
    request.envelopeError = "a line break after the closing root element";
    return;
  }
  EnvelopeReader reader(request);
  foundation::XMLParser parser(body);
  parser.setDelegate(&reader);
  const bool ok = parser.parse();
  // The reader's own reason is checked first, so a wrong root or a nested element is reported as
  // such and not as a generic parser failure.
  if (!reader.error.empty()) {
    request.envelopeError = reader.error;
  } else if (!ok) {
    request.envelopeError = "not well formed: " + parser.parserError().description;
  } else if (!reader.rootSeen) {
    request.envelopeError = "no root element";
  } else {
    request.envelopeRead = true;
    request.envelopeError.clear();
  }
}

Reply Reply::document(std::string body, int status) {
  return content(std::move(body), "text/xml; charset=UTF-8", status);
}

Reply Reply::content(std::string body, std::string contentType, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", std::move(contentType));
  return r;
}

std::string replyDocument(const std::string& type, int result, const std::string& resultMessage,
                          const Fields& elements, const std::string& version, const std::string& language) {
  // Reply lines end in LF only, unlike the CR LF that the request envelope needs.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<orvanelumo type=\"" + type + "\" ver=\"" + version + "\" lang=\"" + language + "\">\n";
  out += "<result>" + std::to_string(result) + "</result>\n";
  out += "<resultmsg>" + foundation::markupEscaped(resultMessage) + "</resultmsg>\n";
  for (const auto& [name, value] : elements) out += "<" + name + ">" + foundation::markupEscaped(value) + "</" + name + ">\n";
  out += "</orvanelumo>\n";
  return out;
}

// ---- the service

Service::Service() = default;

void Service::setHandler(const std::string& type, Handler handler) {
  // The mutex is recursive because handlers run inside handle() with it held and may call these
  // setters on the same service.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  handlers_[type] = std::move(handler);
}

void Service::setPathHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  pathHandlers_[path] = std::move(handler);
}

void Service::setPathPrefixHandler(const std::string& prefix, Handler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  prefixHandlers_[prefix] = std::move(handler);
}

void Service::setPage(const std::string& path, std::string body, std::string contentType) {
  setPathHandler(path, [body = std::move(body), type = std::move(contentType)](Service&, const Request&) {
    return Reply::content(body, type);
  });
}

void Service::setFault(const std::string& typeOrPath, Fault fault) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (fault == Fault::None) faults_.erase(typeOrPath);
  else faults_[typeOrPath] = fault;
}

void Service::clearFaults() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  faults_.clear();
}

Reply Service::unknownType(const Request& request) {
  // For a POST that could not be read, the reason is the read error. For an envelope with an
  // unhandled type, the reason names the type. Either way the result code is 900.
  const std::string why = request.envelopeRead ? "unknown request type " + request.type : request.envelopeError;
  return Reply::document(replyDocument("error", 900, "FAIL|" + why));
}

Reply Service::answer(const Request& request) {
  if (request.envelopeRead) {
    // A type handler is tried only for an envelope that was read, so a POST that failed to read
    // falls through to the path handlers.
    auto it = handlers_.find(request.type);
    if (it != handlers_.end()) return it->second(*this, request);
  }
  auto page = pathHandlers_.find(request.path);
  if (page != pathHandlers_.end()) return page->second(*this, request);
  const Handler* byPrefix = nullptr;
  size_t longest = 0;
  for (const auto& [prefix, handler] : prefixHandlers_)
    if (request.path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= longest) {
      byPrefix = &handler;
      longest = prefix.size();
    }
  if (byPrefix) return (*byPrefix)(*this, request);
  // A POST that no handler took gets an error document, and any other method gets a plain 404.
  if (request.method == "POST") return unknownType(request);
  return Reply::content("not found", "text/plain", 404);
}

Reply Service::withFault(Fault fault, Reply reply) {
  auto status = [](int code) {
    return Reply::content("<html><body>" + std::to_string(code) + "</body></html>", "text/html", code);
  };
  switch (fault) {
    case Fault::None: return reply;
    // Status faults discard the reply and send a small HTML page with that code.
    case Fault::Status401: {
      Reply r = status(401);
      r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"lumo\"");
      return r;
    }
    case Fault::Status403: return status(403);
    case Fault::Status404: return status(404);
    case Fault::Status408: return status(408);
    case Fault::Status503: return status(503);
    case Fault::CloseWithoutReply: {
      Reply r;
      r.closeWithoutReply = true;
      return r;
    }
    case Fault::NoAnswer: {
      Reply r;
      r.hold = true;
      return r;
    }
    case Fault::Trickle: {
      // White space before the document is allowed (the client reads from the first "<"), so
      // the reply keeps the exchange busy for 40 seconds and then completes.
      reply.chunks.assign(160, " ");
      // The real document becomes the last chunk after 160 one-space chunks, so the client has a
      // complete reply only after all the delays.
      reply.chunks.push_back(reply.body);
      reply.chunkDelay = 0.25;
      reply.body.clear();
      return reply;
    }
    case Fault::MalformedXML:
      return Reply::document("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvanelumo type=\"x\"><result>100</res");
    case Fault::ApplicationXml:
      // Every Content-Type header, matched case-insensitively, is rewritten. The body is left as
      // answer() made it.
      for (auto& [name, value] : reply.headers)
        if (strcasecmp(name.c_str(), "Content-Type") == 0) value = "application/xml";
      return reply;
  }
  return reply;
}

Reply Service::handle(const std::string& method, const std::string& target, const Fields& headers,
                      const std::string& body) {
  Request request;
  request.method = method;
  request.target = target;
  request.path = target.substr(0, target.find('?'));
  // With no "/" in the path, rfind gives npos and npos + 1 wraps to 0, so the command is the whole
  // path.
  request.command = request.path.substr(request.path.rfind('/') + 1);
  request.headers = headers;
  request.body = body;
  // The envelope is read before the lock is taken, so parsing does not hold up other requests.
  if (method == "POST") readEnvelope(request);

  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The request is recorded and reported before any fault applies, so faulted requests also show
  // up in requests().
  requests_.push_back(request);
  if (observer_) observer_(request);
  Fault fault = Fault::None;
  if (auto it = faults_.find(request.path); it != faults_.end()) fault = it->second;
  if (request.envelopeRead)
    if (auto it = faults_.find(request.type); it != faults_.end()) fault = it->second;
  // These faults ignore the handler's reply, so answer() is not called and the handler's state
  // changes never happen. Trickle and ApplicationXml alter a real reply and so still call it.
  if (fault == Fault::MalformedXML || fault == Fault::CloseWithoutReply || fault == Fault::NoAnswer ||
      (fault >= Fault::Status401 && fault <= Fault::Status503))
    return withFault(fault, Reply());
  return withFault(fault, answer(request));
}

void Service::setObserver(std::function<void(const Request&)> observer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<Request> Service::requests() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return requests_;
}

size_t Service::requestCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return requests_.size();
}

std::vector<Request> Service::requestsOfType(const std::string& type) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<Request> out;
  for (const auto& r : requests_)
    if (r.envelopeRead && r.type == type) out.push_back(r);
  return out;
}

std::string describe(const Request& request) {
  std::string line = request.method + " " + request.path;
  if (request.method == "POST") {
    if (!request.envelopeRead) return line + " (" + request.envelopeError + ")";
    line += " type=" + request.type + " ver=" + request.ver + " lang=" + request.lang;
    line += request.reqkey ? " reqkey" : "";
    line += " fields:";
    for (const auto& [name, value] : request.fields) line += " " + name;
  }
  return line;
}

}  // namespace lumofake
