#include "platform/foundation/url_connection.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"

namespace foundation {

namespace {

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::optional<std::string> findHeader(const HeaderList& headers, const std::string& field, bool joinAll) {
  std::optional<std::string> found;
  for (const auto& [name, value] : headers) {
    if (!sameName(name, field)) continue;
    if (!found) {
      found = value;
      if (!joinAll) break;
    } else {
      *found += ", " + value;
    }
  }
  return found;
}

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

curl_slist*& testHostAddresses() {
  static curl_slist* entries = nullptr;
  return entries;
}

std::string& trustedPem() {
  static std::string pem;
  return pem;
}

const char* describe(int code) {
  switch (code) {
    case URLError::BadURL: return "The address is not valid.";
    case URLError::TimedOut: return "The request timed out.";
    case URLError::UnsupportedURL: return "Only http and https addresses can be fetched.";
    case URLError::CannotFindHost: return "A server with the specified host name could not be found.";
    case URLError::CannotConnectToHost: return "Could not connect to the server.";
    case URLError::NetworkConnectionLost: return "The network connection was lost.";
    case URLError::HTTPTooManyRedirects: return "There were too many redirects.";
    case URLError::DataLengthExceedsMaximum: return "The reply is larger than this request accepts.";
    case URLError::BadServerResponse: return "The server's reply could not be understood.";
    case URLError::SecureConnectionFailed: return "A secure connection to the server could not be made.";
    case URLError::ServerCertificateUntrusted: return "The server's certificate is not trusted.";
    default: return "The transfer failed.";
  }
}

URLError makeError(int code, const std::string& detail = "") {
  URLError e;
  e.code = code;
  e.description = describe(code);
  if (!detail.empty()) e.description += " (" + detail + ")";
  return e;
}

// The status of a status line ("HTTP/1.1 200 OK", "HTTP/2 204"), or 0 when it has none.
int parseStatusLine(const std::string& line) {
  size_t sp = line.find(' ');
  if (sp == std::string::npos || line.size() < sp + 4) return 0;
  int status = 0;
  for (size_t i = sp + 1; i < sp + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  if (line.size() > sp + 4 && line[sp + 4] != ' ') return 0;
  return status;
}

// Body bytes the asynchronous transfers may still take on this turn of the run loop, all together;
// a transfer that finds none left, or has taken its own part of them, pauses until it is dealt more.
size_t bodyBytesLeftThisTurn = kBodyBytesPerTurn;
// The turns that dealt body bytes so far.
uint64_t dealingTurn = 0;
// The most body bytes the transfer library hands an asynchronous transfer at once (its receive
// buffer): a turn's share is 64 pieces, so that up to 128 transfers held back with a piece each are
// all served within two turns. Smaller pieces cost more calls to the library and the socket; in
// the transfers' bench the difference from pieces of 16 KiB stayed within what a busy machine
// varies from run to run.
constexpr long kBodyPiece = long(kBodyBytesPerTurn / 64);

}  // namespace

// ---- requests and responses

void URLRequest::setValue_forHTTPHeaderField(const std::string& value, const std::string& field) {
  HeaderList kept;
  for (auto& h : headers)
    if (!sameName(h.first, field)) kept.push_back(std::move(h));
  kept.emplace_back(field, value);
  headers = std::move(kept);
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
  return findHeader(headers, field, false);
}

std::optional<std::string> URLResponse::valueForHTTPHeaderField(const std::string& field) const {
  return findHeader(headers, field, true);
}

int64_t URLResponse::expectedContentLength() const {
  auto v = findHeader(headers, "Content-Length", false);
  if (!v) return -1;
  char* end = nullptr;
  long long n = strtoll(v->c_str(), &end, 10);
  return (end == v->c_str() || n < 0) ? -1 : int64_t(n);
}

// ---- one transfer

struct URLConnection::Impl {
  enum class Kind { Response, Data, Body, Finish, Fail, Challenge };
  struct Event {
    Kind kind;
    URLResponse response;
    foundation::Data data;
    URLError error;
    std::string body;  // Kind::Body: the whole body
  };

  URLRequest request;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  std::optional<URLCredential> credential;

  // the header block being read, and the last complete one
  int blockStatus = 0;
  HeaderList blockHeaders;
  bool sawHeaders = false;
  // The transfer library's error number when the last status line came: what a connect attempt
  // that failed before another address answered left behind, not an error of this reply.
  long errnoAtReply = 0;
  std::optional<URLResponse> lastBlock;
  bool responseQueued = false;
  std::optional<URLError> abortError;  // why a callback stopped the transfer
  size_t received = 0;                 // body bytes of the reply being read

  // a 401 that asks for credentials: its reply is held until the delegate has answered
  bool challengePending = false;
  int challengeCount = 0;
  std::string authenticateHeader;
  URLResponse heldResponse;
  foundation::Data heldBody;

  std::deque<Event> events;
  // A synchronous fetch collects the body here, in one buffer, instead of queueing its pieces.
  foundation::Data* collect = nullptr;
  // A delegate that reads the body whole gets it gathered here, in one buffer, handed over at the
  // end instead of queued in pieces.
  bool gathers = false;
  std::string gathered;
  // An asynchronous transfer takes its part of each turn's body bytes (`allowance`, dealt by the
  // driver); one that has run out waits, paused, for more. The time it waits so is not the
  // server's: it is kept (run loop clock) and not counted against the time-out.
  bool metered = false;
  bool paused = false;
  size_t allowance = 0;
  uint64_t servedOnTurn = 0;  // the last turn the transfer took body bytes on
  double heldSince = 0;
  double heldBefore = 0;   // seconds held back in earlier pauses
  double heldCredited = 0;  // of those, the seconds the time-out was already put off by

  void holdBack() {
    paused = true;
    heldSince = Clocks::monotonic().now();
  }
  void goOn() {
    paused = false;
    heldBefore += Clocks::monotonic().now() - heldSince;
    curl_easy_pause(easy, CURLPAUSE_CONT);  // hands the kept piece over at once
  }
  // Seconds held back by the bound so far, the pause going on included.
  double heldBack() const { return heldBefore + (paused ? Clocks::monotonic().now() - heldSince : 0); }

  // delivery (asynchronous connections only)
  std::weak_ptr<URLConnectionDelegate> weakDelegate;
  std::shared_ptr<URLConnectionDelegate> strongDelegate;
  bool hasDelegate = false;
  TimerId timer = 0;
  bool inMulti = false;
  uint64_t sequence = 0;
  // real time of the transfer's start or of the last bytes it received
  std::chrono::steady_clock::time_point lastProgress;

  ~Impl() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  // Checks the address and sets up the handle; nullopt when ready.
  std::optional<URLError> prepare() {
    globalInit();
    CURLU* u = curl_url();
    CURLUcode uc = curl_url_set(u, CURLUPART_URL, request.url.c_str(), 0);
    std::string scheme;
    if (uc == CURLUE_OK) {
      char* s = nullptr;
      if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = s;
      curl_free(s);
    }
    curl_url_cleanup(u);
    if (uc == CURLUE_UNSUPPORTED_SCHEME) return makeError(URLError::UnsupportedURL, request.url);
    if (uc != CURLUE_OK) return makeError(URLError::BadURL, request.url);
    if (!sameName(scheme, "http") && !sameName(scheme, "https"))
      return makeError(URLError::UnsupportedURL, request.url);
    easy = curl_easy_init();
    if (!easy) return makeError(URLError::Unknown, "no transfer handle");
    configure();
    return std::nullopt;
  }

  void configure() {
    curl_easy_reset(easy);
    errorBuffer[0] = 0;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    const bool secure = strncasecmp(request.url.c_str(), "https:", 6) == 0;
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedPem().empty()) {
      curl_blob blob{trustedPem().data(), trustedPem().size(), CURL_BLOB_COPY};
      curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (testHostAddresses()) curl_easy_setopt(easy, CURLOPT_RESOLVE, testHostAddresses());
    // A proxy from the environment must never carry loopback traffic.
    std::string noProxy = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"})
      if (const char* v = getenv(var); v && *v) noProxy += std::string(",") + v;
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());

    const std::string& m = request.method;
    const bool sendsBody = m != "GET" && m != "HEAD" && !(m != "POST" && request.body.empty());
    if (m == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (m == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      if (m != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
    }
    if (sendsBody) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.data());
    }

    if (headerList) curl_slist_free_all(headerList);
    headerList = nullptr;
    for (const auto& [name, value] : request.headers) {
      // When redirects are followed, the body's length is left to the transfer library: it
      // frames the body itself and drops the length when a redirect turns a POST into a GET
      // (a length kept there would make the server wait for a body that never comes).
      if (request.followRedirects && sameName(name, "Content-Length")) continue;
      // "Name;" is how an empty value is sent; "Name:" would remove the header instead
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList = curl_slist_append(headerList, line.c_str());
    }
    // Switch off the library's own defaults unless the request gives them.
    for (const char* name : {"Accept", "Expect", "Content-Type", "Transfer-Encoding"}) {
      if (!findHeader(request.headers, name, false))
        headerList = curl_slist_append(headerList, (std::string(name) + ":").c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

    if (credential) {
      // The challenge is known already: answer Basic at once, let the library negotiate others.
      const bool basic = strncasecmp(authenticateHeader.c_str(), "Basic", 5) == 0;
      curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(basic ? CURLAUTH_BASIC : CURLAUTH_ANY));
      curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user.c_str());
      curl_easy_setopt(easy, CURLOPT_PASSWORD, credential->password.c_str());
    }

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (metered) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBodyPiece);

    blockStatus = 0;
    blockHeaders.clear();
    sawHeaders = false;
    errnoAtReply = 0;
    lastBlock.reset();
    responseQueued = false;
    abortError.reset();
    received = 0;
    challengePending = false;
    heldBody.clear();
    gathered = std::string();
    paused = false;
  }

  // The transfer library calls these through its C frames, which an exception must not cross:
  // one that escapes the reading stops the transfer with an error instead.
  static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
    try {
      return readHeaderLine(buffer, size, count, user);
    } catch (...) {
      return static_cast<Impl*>(user)->stoppedByException();
    }
  }

  static size_t onBody(char* buffer, size_t size, size_t count, void* user) {
    try {
      return readBody(buffer, size, count, user);
    } catch (...) {
      return static_cast<Impl*>(user)->stoppedByException();
    }
  }

  size_t stoppedByException() noexcept {
    try {
      abortError = makeError(URLError::Unknown, "the reply could not be read");
    } catch (...) {
      // the transfer stops all the same, as a failed write
    }
    return 0;
  }

  static size_t readHeaderLine(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = size * count;
    self->lastProgress = std::chrono::steady_clock::now();
    std::string line(buffer, n);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos) {
      // A CR that ends no line hides a line break from some readers and not from others (a
      // header inside another's value, or inside the status line): the reply is malformed.
      self->abortError = makeError(URLError::BadServerResponse, "a bare CR inside a header line");
      return 0;
    }
    if (line.rfind("HTTP/", 0) == 0) {
      self->sawHeaders = true;
      curl_easy_getinfo(self->easy, CURLINFO_OS_ERRNO, &self->errnoAtReply);
      self->blockHeaders.clear();
      self->blockStatus = parseStatusLine(line);
      if (self->blockStatus < 100 || self->blockStatus > 599) {
        self->abortError = makeError(URLError::BadServerResponse, "status line \"" + line + "\"");
        return 0;
      }
    } else if (line.empty()) {
      if (self->blockStatus >= 100 && self->blockStatus < 200) return n;  // interim reply
      auto length = findHeader(self->blockHeaders, "Content-Length", false);
      if (length && self->request.method != "HEAD") {
        // refused before the body comes, when the server says how long it is
        const unsigned long long announced = strtoull(length->c_str(), nullptr, 10);
        if (announced > self->request.maximumReplySize) return self->tooLong(announced);
      }
      URLResponse r;
      r.statusCode = self->blockStatus;
      r.headers = self->blockHeaders;
      char* url = nullptr;
      if (curl_easy_getinfo(self->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) r.url = url;
      self->challengePending = false;
      if (r.statusCode == 401 && self->challengeCount == 0 && self->hasDelegate) {
        if (auto auth = findHeader(r.headers, "WWW-Authenticate", true)) {
          self->challengePending = true;
          self->authenticateHeader = *auth;
          self->heldResponse = r;
          self->heldBody.clear();
        }
      }
      self->lastBlock = std::move(r);
    } else if (line.find_first_not_of(" \t") == std::string::npos) {
      // a line of blanks holds no header and continues none
    } else if (line[0] == ' ' || line[0] == '\t') {
      // a folded line continues the header before it; before any header it continues nothing, and
      // the reply is malformed (some transfer libraries refuse it themselves, newer ones pass it on)
      if (self->blockHeaders.empty()) {
        self->abortError = makeError(URLError::BadServerResponse, "a continued line before any header");
        return 0;
      }
      self->blockHeaders.back().second += " " + line.substr(line.find_first_not_of(" \t"));
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      size_t start = value.find_first_not_of(" \t");
      value = start == std::string::npos ? "" : value.substr(start);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      self->blockHeaders.emplace_back(line.substr(0, colon), std::move(value));
    }
    return n;
  }

  void queueResponse() {
    if (responseQueued) return;
    responseQueued = true;
    Event e{Kind::Response, {}, {}, {}};
    if (lastBlock) {
      e.response = *lastBlock;
    } else {
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      e.response.statusCode = int(code);
      e.response.url = request.url;
    }
    // Room for the announced body at once, so that it is copied once as it comes; a length past
    // what the request accepts is refused before the body anyway, and never reserved.
    const int64_t announced = request.method == "HEAD" ? -1 : e.response.expectedContentLength();
    if (announced > 0 && (collect || gathers)) {
      const size_t room = size_t(std::min<uint64_t>(uint64_t(announced), request.maximumReplySize));
      if (collect) collect->reserve(collect->size() + room);
      else gathered.reserve(room);
    }
    events.push_back(std::move(e));
  }

  size_t tooLong(unsigned long long length) {
    abortError = makeError(URLError::DataLengthExceedsMaximum,
                           std::to_string(length) + " bytes, at most " + std::to_string(request.maximumReplySize));
    return 0;  // stops the transfer
  }

  static size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = size * count;
    if (self->metered && n > 0) {
      // The transfer library keeps this piece and hands it in again when the transfer goes on.
      if (bodyBytesLeftThisTurn == 0 || self->allowance == 0) {
        self->holdBack();
        return CURL_WRITEFUNC_PAUSE;
      }
      bodyBytesLeftThisTurn -= std::min(bodyBytesLeftThisTurn, n);
      self->allowance -= std::min(self->allowance, n);
      self->servedOnTurn = dealingTurn;
    }
    self->lastProgress = std::chrono::steady_clock::now();
    self->received += n;
    if (self->received > self->request.maximumReplySize) return self->tooLong(self->received);
    if (self->challengePending) {
      self->heldBody.insert(self->heldBody.end(), buffer, buffer + n);
      return n;
    }
    self->queueResponse();
    if (n == 0) return n;
    if (self->collect) {
      self->collect->insert(self->collect->end(), buffer, buffer + n);
    } else if (self->gathers) {
      self->gathered.append(buffer, n);
    } else {
      self->events.push_back(Event{Kind::Data, {}, foundation::Data(buffer, buffer + n), {}});
    }
    return n;
  }

  bool requestSent() const {
    long bytes = 0;
    return curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &bytes) == CURLE_OK && bytes > 0;
  }

  URLError errorFor(CURLcode code) const {
    std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    switch (code) {
      case CURLE_URL_MALFORMAT: return makeError(URLError::BadURL, detail);
      case CURLE_UNSUPPORTED_PROTOCOL:
        // before any reply: our own check passed, so the server spoke something that is not HTTP
        return makeError(sawHeaders ? URLError::UnsupportedURL : URLError::BadServerResponse, detail);
      case CURLE_BAD_FUNCTION_ARGUMENT:
        // after the status line: the library refused a header it cannot file (a folded line
        // before any header)
        return makeError(sawHeaders ? URLError::BadServerResponse : URLError::Unknown, detail);
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY: return makeError(URLError::CannotFindHost, detail);
      case CURLE_COULDNT_CONNECT: return makeError(URLError::CannotConnectToHost, detail);
      case CURLE_OPERATION_TIMEDOUT: return makeError(URLError::TimedOut, detail);
      case CURLE_TOO_MANY_REDIRECTS: return makeError(URLError::HTTPTooManyRedirects, detail);
      case CURLE_WEIRD_SERVER_REPLY:
      case CURLE_BAD_CONTENT_ENCODING:
      case CURLE_HTTP2:
      case CURLE_HTTP2_STREAM: return makeError(URLError::BadServerResponse, detail);
#if LIBCURL_VERSION_NUM >= 0x080600
      case CURLE_TOO_LARGE:
        // a status or header line past the library's line limit, or a header block past its total:
        // once the request is out, what was too large is the server's reply
        if (requestSent()) return makeError(URLError::BadServerResponse, detail);
        return makeError(URLError::Unknown, detail);
#endif
      case CURLE_OUT_OF_MEMORY:
        // Libraries without a code of its own for it refuse a status or header line of more than
        // 100 KB as out of memory, and tell it from a real shortage by their message alone. Once
        // the request is sent and before the body, the few lines read there need little memory:
        // the long line is what this code means (and the reply could not be taken either way).
        if (requestSent() && !responseQueued)
          return makeError(URLError::BadServerResponse, "a header line of more than 100 KB");
        return makeError(URLError::Unknown, detail);
      case CURLE_RECV_ERROR: {
        // A socket that failed leaves its error number; a receive error without a new one is the
        // library refusing what the server sent (a broken chunked framing, and in libraries
        // without a code of its own for it a header block past the library's total). The number
        // stays from a failed connect attempt to an earlier address of the same name (::1 refused,
        // then 127.0.0.1 answering), so one already there when the reply began is not this one.
        long osError = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
        const bool socketFailed = osError != 0 && !(sawHeaders && osError == errnoAtReply);
        if (!socketFailed && requestSent()) return makeError(URLError::BadServerResponse, detail);
        return makeError(URLError::NetworkConnectionLost, detail);
      }
      case CURLE_GOT_NOTHING:
      case CURLE_PARTIAL_FILE:
      case CURLE_SEND_ERROR: return makeError(URLError::NetworkConnectionLost, detail);
      case CURLE_SSL_CONNECT_ERROR: return makeError(URLError::SecureConnectionFailed, detail);
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_ISSUER_ERROR:
      case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return makeError(URLError::ServerCertificateUntrusted, detail);
      default: return makeError(URLError::Unknown, detail);
    }
  }

  // The transfer has ended; queues what the delegate hears about its end.
  void onDone(CURLcode code) {
    paused = false;
    if (abortError) {
      gathered = std::string();
      events.push_back(Event{Kind::Fail, {}, {}, *abortError});
    } else if (code != CURLE_OK) {
      gathered = std::string();
      events.push_back(Event{Kind::Fail, {}, {}, errorFor(code)});
    } else if (challengePending) {
      events.push_back(Event{Kind::Challenge, {}, {}, {}});
    } else {
      queueResponse();
      if (!gathered.empty()) events.push_back(Event{Kind::Body, {}, {}, {}, std::move(gathered)});
      gathered = std::string();
      events.push_back(Event{Kind::Finish, {}, {}, {}});
    }
  }
};

// ---- the run-loop driver of every asynchronous transfer

// Real time a transfer may keep virtual time standing after its start or its last bytes. Far
// more than a reply from this machine needs even under heavy load; a server that has stopped
// answering costs this once, and then the transfer's time-out runs on virtual time as always.
constexpr std::chrono::seconds kAwaitedQuiet{5};

// The client ports of the answers kept back by servers in this process (0: port not known).
std::mutex keptBackMutex;
std::multiset<int> keptBackPorts;

class NetEngine {
 public:
  static NetEngine& shared() {
    // Never destroyed: connections may outlive static destruction order.
    static NetEngine* engine = new NetEngine;
    return *engine;
  }

  void start(const std::shared_ptr<URLConnection>& c) {
    auto& impl = *c->impl_;
    impl.sequence = nextSequence_++;
    active_[impl.sequence] = c;
    if (impl.easy && impl.events.empty()) addHandle(impl);
    // (re)install the poll source; a test may have reset the run loop meanwhile
    RunLoop::main().removeSource(source_);
    source_ = RunLoop::main().addSource([this] { poll(); }, [this] { return awaiting(); });
  }

  void addHandle(URLConnection::Impl& impl) {
    impl.lastProgress = std::chrono::steady_clock::now();
    if (!multi_) multi_ = curl_multi_init();
    if (curl_multi_add_handle(multi_, impl.easy) == CURLM_OK) impl.inMulti = true;
  }

  void removeHandle(URLConnection::Impl& impl) {
    if (impl.inMulti) curl_multi_remove_handle(multi_, impl.easy);
    impl.inMulti = false;
  }

  void forget(URLConnection::Impl& impl) {
    removeHandle(impl);
    active_.erase(impl.sequence);
  }

  size_t count() const { return active_.size(); }

  bool settle(double seconds) {
    int inMulti = 0;
    for (auto& [seq, c] : active_) {
      if (!c->impl_->inMulti) return true;  // already has something to report
      if (c->impl_->paused) return true;    // has bytes waiting for the next turn
      ++inMulti;
    }
    if (!multi_ || inMulti == 0) return false;
    // Real time on purpose: this is the time the transfers get, not the program's clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int running = 0;
    curl_multi_perform(multi_, &running);
    while (running >= inMulti && !anyPaused()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      curl_multi_poll(multi_, nullptr, 0, int(left.count()), nullptr);
      curl_multi_perform(multi_, &running);
    }
    return true;
  }

  bool anyPaused() const {
    for (const auto& [seq, c] : active_)
      if (c->impl_->paused) return true;
    return false;
  }

  // Whether a transfer in flight has an answer on its way: it is still being sent, or the server
  // is reading it, working on it or writing, as long as bytes keep coming. Answers a server keeps
  // back on purpose are not waited for.
  bool awaiting() const {
    std::multiset<int> keptBack;
    {
      std::lock_guard<std::mutex> lock(keptBackMutex);
      keptBack = keptBackPorts;
    }
    const auto now = std::chrono::steady_clock::now();
    size_t waiting = 0;
    for (const auto& [seq, c] : active_) {
      const auto& impl = *c->impl_;
      if (!impl.inMulti || now - impl.lastProgress >= kAwaitedQuiet) continue;
      long port = 0;
      curl_easy_getinfo(impl.easy, CURLINFO_LOCAL_PORT, &port);
      if (port > 0 && keptBack.count(int(port)) > 0) continue;  // kept back from this very transfer
      ++waiting;
    }
    return waiting > keptBack.count(0);
  }

  // Deals a new turn's share of body bytes in equal parts to the transfers in flight and lets them
  // read; each takes at least the piece the transfer library holds for it. What the first deal
  // leaves (a server slower than its part) is dealt again among those still held back, a few
  // times. The held-back transfers go on in the order of the turns they were last served on, and
  // the parts of the transfers not held back (a reply just started) are kept for them: when the
  // share runs out in kept pieces (more transfers than it has pieces), the ones left out are the
  // first to go on at the next turn, and a reply that starts behind many large ones is served on
  // its first turn.
  void dealTurnShare() {
    constexpr int kDealRounds = 3;
    bodyBytesLeftThisTurn = kBodyBytesPerTurn;
    ++dealingTurn;
    // the transfers that waited longest first (the map keeps them in the order they started)
    std::vector<URLConnection::Impl*> inTurn;
    for (auto& [seq, c] : active_)
      if (c->impl_->inMulti) inTurn.push_back(c->impl_.get());
    std::stable_sort(inTurn.begin(), inTurn.end(),
                     [](const auto* a, const auto* b) { return a->servedOnTurn < b->servedOnTurn; });
    for (int round = 0; round < kDealRounds; ++round) {
      std::vector<URLConnection::Impl*> takers;
      for (auto* impl : inTurn)
        if (round == 0 || impl->paused) takers.push_back(impl);
      if (round > 0 && (takers.empty() || bodyBytesLeftThisTurn == 0)) break;
      const size_t part = std::max<size_t>(bodyBytesLeftThisTurn / std::max<size_t>(takers.size(), 1), 1);
      size_t reading = 0;  // transfers not held back: their parts are kept for them
      for (auto* impl : takers) {
        impl->allowance = part;
        if (!impl->paused) ++reading;
      }
      for (auto* impl : takers) {
        if (!impl->paused) continue;
        if (bodyBytesLeftThisTurn <= part * reading) break;
        impl->goOn();
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
    }
  }

  void poll() {
    if (multi_) {
      dealTurnShare();
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        URLConnection::Impl* impl = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&impl));
        CURLcode result = msg->data.result;
        if (!impl) continue;
        removeHandle(*impl);
        impl->onDone(result);
      }
    }
    std::vector<std::shared_ptr<URLConnection>> snapshot;
    snapshot.reserve(active_.size());
    for (auto& [seq, c] : active_) snapshot.push_back(c);
    for (auto& c : snapshot) deliver(c);
    if (active_.empty()) {
      RunLoop::main().removeSource(source_);
      source_ = 0;
    }
  }

  void deliver(const std::shared_ptr<URLConnection>& c);
  void armTimer(const std::shared_ptr<URLConnection>& c);
  void armTimer(const std::shared_ptr<URLConnection>& c, double seconds);
  void end(URLConnection& c);

 private:
  CURLM* multi_ = nullptr;
  std::map<uint64_t, std::shared_ptr<URLConnection>> active_;
  RunLoop::SourceId source_ = 0;
  uint64_t nextSequence_ = 1;
};

void NetEngine::armTimer(const std::shared_ptr<URLConnection>& c) {
  const double interval = c->request_.timeoutInterval > 0 ? c->request_.timeoutInterval : 60;
  armTimer(c, interval);
}

// The deadline is put off by the time the transfer was held back by the turns' share of body
// bytes: that time is this side's, not the server's.
void NetEngine::armTimer(const std::shared_ptr<URLConnection>& c, double seconds) {
  auto& impl = *c->impl_;
  RunLoop::main().invalidate(impl.timer);
  std::weak_ptr<URLConnection> weak = c;
  impl.timer = RunLoop::main().performAfter(seconds, [this, weak] {
    auto c = weak.lock();
    if (!c || !c->isRunning()) return;
    auto& impl = *c->impl_;
    if (const double owed = impl.heldBack() - impl.heldCredited; owed > 0) {
      impl.heldCredited += owed;
      armTimer(c, owed);
      return;
    }
    auto d = impl.strongDelegate ? impl.strongDelegate : impl.weakDelegate.lock();
    end(*c);
    if (d) d->connection_didFailWithError(*c, makeError(URLError::TimedOut));
  });
}

void NetEngine::end(URLConnection& c) {
  auto& impl = *c.impl_;
  c.state_ = URLConnection::State::Ended;
  RunLoop::main().invalidate(impl.timer);
  impl.timer = 0;
  impl.events.clear();
  impl.gathered = std::string();
  impl.paused = false;
  forget(impl);
  impl.strongDelegate.reset();  // the caller holds its own reference while it reports
}

void NetEngine::deliver(const std::shared_ptr<URLConnection>& c) {
  auto& impl = *c->impl_;
  using Kind = URLConnection::Impl::Kind;
  while (c->isRunning() && !impl.events.empty()) {
    auto event = std::move(impl.events.front());
    impl.events.pop_front();
    std::shared_ptr<URLConnectionDelegate> d =
        impl.strongDelegate ? impl.strongDelegate : impl.weakDelegate.lock();
    if (!d && impl.hasDelegate) {  // the delegate has gone away: stop without a word
      end(*c);
      return;
    }
    switch (event.kind) {
      case Kind::Response:
        if (d) d->connection_didReceiveResponse(*c, event.response);
        break;
      case Kind::Data:
        if (d) d->connection_didReceiveData(*c, event.data);
        break;
      case Kind::Body:
        if (d) d->connection_didReceiveBody(*c, std::move(event.body));
        break;
      case Kind::Finish:
        end(*c);
        if (d) d->connectionDidFinishLoading(*c);
        break;
      case Kind::Fail:
        end(*c);
        if (d) d->connection_didFailWithError(*c, event.error);
        break;
      case Kind::Challenge: {
        URLAuthenticationChallenge challenge{impl.authenticateHeader, impl.challengeCount};
        ++impl.challengeCount;
        std::optional<URLCredential> credential;
        if (d) credential = d->connection_didReceiveAuthenticationChallenge(*c, challenge);
        if (!c->isRunning()) return;
        if (credential) {
          impl.credential = std::move(credential);
          impl.configure();
          addHandle(impl);
          return;
        }
        // no credential: the 401 reply goes through as it came
        impl.events.push_back({Kind::Response, impl.heldResponse, {}, {}});
        if (!impl.heldBody.empty()) {
          if (impl.gathers)
            impl.events.push_back({Kind::Body, {}, {}, {}, std::string(impl.heldBody.begin(), impl.heldBody.end())});
          else
            impl.events.push_back({Kind::Data, {}, std::move(impl.heldBody), {}});
        }
        impl.events.push_back({Kind::Finish, {}, {}, {}});
        impl.heldBody.clear();
        break;
      }
    }
  }
}

// ---- URLConnection

std::shared_ptr<URLConnection> URLConnection::create(const URLRequest& request,
                                                     const std::shared_ptr<URLConnectionDelegate>& delegate,
                                                     DelegateHold hold) {
  std::shared_ptr<URLConnection> c(new URLConnection);
  c->request_ = request;
  c->impl_ = std::make_unique<Impl>();
  auto& impl = *c->impl_;
  impl.request = request;
  impl.hasDelegate = delegate != nullptr;
  impl.gathers = delegate && delegate->receivesBodyWhole();
  impl.metered = true;
  impl.weakDelegate = delegate;
  if (hold == DelegateHold::Strong) impl.strongDelegate = delegate;
  if (auto error = impl.prepare()) {
    // reported on a later turn like any other failure
    impl.events.push_back({Impl::Kind::Fail, {}, {}, *error});
  }
  NetEngine::shared().start(c);
  NetEngine::shared().armTimer(c);
  return c;
}

URLConnection::~URLConnection() = default;

// ---------------------------------------------------------------- the reply collector

void URLReplyCollector::connection_didReceiveResponse(URLConnection& connection, const URLResponse& response) {
  if (!collectsFrom(connection)) return;
  replyStatus_ = response.statusCode;
  replyBody_.clear();
}

void URLReplyCollector::connection_didReceiveData(URLConnection& connection, const Data& data) {
  if (collectsFrom(connection)) replyBody_.append(data.begin(), data.end());
}

void URLReplyCollector::connection_didReceiveBody(URLConnection& connection, std::string body) {
  if (!collectsFrom(connection)) return;
  if (replyBody_.empty()) replyBody_ = std::move(body);
  else replyBody_ += body;
}

void URLConnection::cancel() {
  if (state_ != State::Running) return;
  auto keep = shared_from_this();  // forget() may drop the last other reference
  NetEngine::shared().end(*this);
}

size_t URLConnection::activeCount() { return NetEngine::shared().count(); }

bool URLConnection::settle(double seconds) { return NetEngine::shared().settle(seconds); }

void URLConnection::setTrustedCertificatesForTests(const std::string& pem) { trustedPem() = pem; }

void URLConnection::setHostAddressesForTests(const std::vector<std::string>& entries) {
  curl_slist_free_all(testHostAddresses());
  testHostAddresses() = nullptr;
  for (const auto& entry : entries) testHostAddresses() = curl_slist_append(testHostAddresses(), entry.c_str());
}

URLConnection::KeptBackAnswer::KeptBackAnswer(int clientPort) : clientPort_(clientPort) {
  std::lock_guard<std::mutex> lock(keptBackMutex);
  keptBackPorts.insert(clientPort_);
}

URLConnection::KeptBackAnswer::~KeptBackAnswer() {
  std::lock_guard<std::mutex> lock(keptBackMutex);
  keptBackPorts.erase(keptBackPorts.find(clientPort_));
}

std::optional<Data> URLConnection::sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                          URLError* error) {
  Impl impl;
  impl.request = request;
  Data body;
  impl.collect = &body;
  auto fail = [&](const URLError& e) -> std::optional<Data> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (auto e = impl.prepare()) return fail(*e);
  double seconds = request.timeoutInterval > 0 ? request.timeoutInterval : 60;
  curl_easy_setopt(impl.easy, CURLOPT_TIMEOUT_MS, long(seconds * 1000));
  CURLcode code = curl_easy_perform(impl.easy);
  impl.onDone(code);
  for (auto& e : impl.events) {
    switch (e.kind) {
      case Impl::Kind::Response:
        if (response) *response = e.response;
        break;
      case Impl::Kind::Data:
      case Impl::Kind::Body: break;  // collected as it came
      case Impl::Kind::Fail: return fail(e.error);
      case Impl::Kind::Challenge:  // nobody to ask: the 401 reply as it came
        if (response) *response = impl.heldResponse;
        return impl.heldBody;
      case Impl::Kind::Finish: break;
    }
  }
  return body;
}

}  // namespace foundation
