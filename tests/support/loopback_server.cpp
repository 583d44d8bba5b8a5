/*
 * Serves scripted HTTP or HTTPS on a loopback socket. The constructor binds the socket, sets up
 * TLS from a certificate authority made once per process, and then starts an accept thread. Each
 * accepted connection gets a Peer and a thread of its own, which parses requests, picks a reply
 * through choose() under mutex_, records the request and writes the reply in timed pieces. One
 * condition variable, changed_, carries every wake-up: requests recorded, release() calls and the
 * stop flag. The destructor must stop accepting before it shuts connections down, and must join
 * their threads before closing their descriptors.
 */
#include "loopback_server.h"

#include "platform/foundation/url_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

// The phrase used when a scripted reply leaves `reason` empty; codes not listed here get the
// placeholder "Status".
const char* reasonFor(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// A case-insensitive scan, so that a header the script gives itself keeps the serving loop from
// adding its own under any spelling.
bool hasHeader(const std::vector<std::pair<std::string, std::string>>& headers, const char* name) {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name) == 0) return true;
  return false;
}

// A throwaway certificate authority and a server certificate it signed, made once per process.
struct Credentials {
  // The keys and certificates are made with `new` in credentials() and kept for the life of the
  // process, so every server shares them.
  EVP_PKEY* caKey = nullptr;
  X509* ca = nullptr;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string caPem;
};

// Builds the extension from its config text with both certificates in the context, which the
// "hash" and "keyid:always" values need; a bad value throws instead of leaving the certificate
// without it.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                             0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  // A self-signed certificate is its own issuer, so the extension context points at the
  // certificate itself.
  X509* signer = issuer ? issuer : cert;
  if (!issuer) {
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
  }
  // The caller passes the authority's key for both certificates, so the authority signs itself and
  // the server certificate alike.
  if (!X509_sign(cert, issuerKey, EVP_sha256())) throw std::runtime_error("certificate signature");
  return cert;
}

const Credentials& credentials() {
  // A function-local static runs this once even when several servers start on different threads;
  // if it throws, the static stays unset and the next call tries again.
  static Credentials* made = [] {
    auto* c = new Credentials;
    c->caKey = EVP_EC_gen("P-256");
    c->key = EVP_EC_gen("P-256");
    if (!c->caKey || !c->key) throw std::runtime_error("key generation");
    c->ca = makeCertificate(c->caKey, "Loopback Test Authority", nullptr, c->caKey, 1);
    c->cert = makeCertificate(c->key, "127.0.0.1", c->ca, c->caKey, 2);
    // The authority is written to a memory BIO so that caCertificatePem() can hand clients the PEM
    // text.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, c->ca);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    c->caPem.assign(data, size_t(n));
    BIO_free(bio);
    return c;
  }();
  return *made;
}

}  // namespace

// Returns the first match, so a repeated header yields only its first value.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
  return std::nullopt;
}

// An empty content type adds no Content-Type header at all.
ScriptedReply ScriptedReply::text(std::string body, int status, std::string contentType) {
  ScriptedReply r;
  r.status = status;
  r.body = std::move(body);
  if (!contentType.empty()) r.headers.emplace_back("Content-Type", std::move(contentType));
  return r;
}

// One accepted connection.
struct LoopbackServer::Peer {
  // Closed only by the destructor, after the server has ended; shutdownBoth() merely stops
  // traffic.
  int fd = -1;
  int clientPort = 0;  // the client's end of the connection, for the answers kept back from it
  SSL* ssl = nullptr;
  // Points at the owning server's flag, so every wait on this connection ends when the server
  // stops.
  std::atomic<bool>* stopping = nullptr;

  ~Peer() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) close(fd);
  }
  // Waits for input while the server runs; false on stop.
  bool waitReadable() {
    // TLS may already hold decrypted bytes that poll() cannot see on the socket, so those count as
    // input first.
    if (ssl && SSL_pending(ssl) > 0) return true;
    while (!*stopping) {
      pollfd p{fd, POLLIN, 0};
      // The 50 ms timeout lets the loop notice the stop flag; a timeout polls again and an error
      // gives up.
      int r = poll(&p, 1, 50);
      if (r > 0) return true;
      if (r < 0) return false;
    }
    return false;
  }
  // Some bytes (appended); false at the end of the stream or on stop.
  bool readSome(std::string& into) {
    if (!waitReadable()) return false;
    char buffer[16384];
    // Zero or a negative count covers the peer's orderly close as well as errors, and ends the
    // connection either way.
    int n = ssl ? SSL_read(ssl, buffer, sizeof buffer) : int(::recv(fd, buffer, sizeof buffer, 0));
    if (n <= 0) return false;
    into.append(buffer, size_t(n));
    return true;
  }
  bool writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      int n = ssl ? SSL_write(ssl, bytes.data() + done, int(bytes.size() - done))
                  : int(::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  // Unblocks any read or write on this socket in another thread without freeing the descriptor
  // number.
  void shutdownBoth() { ::shutdown(fd, SHUT_RDWR); }
};

LoopbackServer::LoopbackServer(Scheme scheme, uint16_t port) : scheme_(scheme) {
  // A client that hangs up (a refused certificate, a cancelled request) must not kill the test
  // program when the server then writes to its side of the socket.
  std::signal(SIGPIPE, SIG_IGN);
  // The fallback reply for requests that nothing else answers, until setDefault() replaces it.
  default_ = ScriptedReply::text("not found", 404);
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  int one = 1;
  // Lets a fixed port be bound again soon after an earlier server on it has closed.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 64) != 0)
    throw std::runtime_error("bind/listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  // With port 0 the kernel picked the port, and only getsockname() tells which one.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (scheme_ == Scheme::Https) {
    const auto& c = credentials();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, c.cert);
    SSL_CTX_use_PrivateKey(ctx, c.key);
    sslContext_ = ctx;
  }
  // The accept thread starts last, once every field it reads has been set.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The stop flag comes first: the poll loops see it within 50 ms, and the notify wakes held replies
// and sleeps. Joining the accept thread before touching peers_ and threads_ means no entries are
// added to them while they are walked.
LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  changed_.notify_all();
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& p : peers_) p->shutdownBoth();
  }
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  // Dropping the Peers here closes their descriptors, now that no thread can still use them.
  peers_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  if (sslContext_) SSL_CTX_free(static_cast<SSL_CTX*>(sslContext_));
}

std::string LoopbackServer::url(const std::string& path) const {
  return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

const std::string& LoopbackServer::caCertificatePem() const { return credentials().caPem; }

// Queued replies are used in order, one per request, ahead of every route and handler.
void LoopbackServer::reply(ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(reply));
}

// Erasing the handler for the same path makes the later of route() and handle() win.
void LoopbackServer::route(const std::string& path, ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_.erase(path);
  routes_[path] = std::move(reply);
}

void LoopbackServer::handle(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_.erase(path);
  handlers_[path] = std::move(handler);
}

void LoopbackServer::setDefaultHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultHandler_ = std::move(handler);
}

void LoopbackServer::setDefault(ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_ = std::move(reply);
}

void LoopbackServer::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A counter, not a flag: each held reply compares it with the value seen when it was chosen, so
  // one call lets go every reply held so far, while later holds wait for the next call.
  ++releases_;
  changed_.notify_all();
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

bool LoopbackServer::waitForRequests(size_t count, double seconds) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Woken by the notify in serveRequests() that follows each recorded request.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
}

bool LoopbackServer::sleepFor(double seconds, int clientPort) {
  foundation::URLConnection::KeptBackAnswer pause(clientPort);  // the client need not wait in real time for it
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits on changed_ instead of sleeping so that the destructor's notify cuts the pause short;
  // the return value reports whether that happened.
  changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_.load(); });
  return !stopping_;
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // A timeout or error just polls again, which is how the loop checks the stop flag every 50 ms.
    if (poll(&p, 1, 50) <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    auto peer = std::make_shared<Peer>();
    peer->fd = fd;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The client's port identifies this connection to KeptBackAnswer; both address families are
    // read, although the socket is IPv4.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      peer->clientPort = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                                       : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    peer->stopping = &stopping_;
    std::lock_guard<std::mutex> lock(mutex_);
    peers_.push_back(peer);
    threads_.emplace_back([this, peer] { serve(peer); });
  }
}

// Called with mutex_ held. Example: with X queued and route "/a" set to Y, the first request to /a
// gets X and the second gets Y, because routes are copied and never used up. Handlers are copied
// out so that they can run after the lock is released.
std::optional<ScriptedReply> LoopbackServer::choose(const RecordedRequest& request, Handler* handler) {
  if (!queue_.empty()) {
    ScriptedReply r = std::move(queue_.front());
    queue_.pop_front();
    return r;
  }
  auto it = routes_.find(request.path());
  if (it != routes_.end()) return it->second;
  auto h = handlers_.find(request.path());
  if (h != handlers_.end()) {
    *handler = h->second;
    return std::nullopt;
  }
  if (defaultHandler_) {
    *handler = defaultHandler_;
    return std::nullopt;
  }
  return default_;
}

void LoopbackServer::serve(std::shared_ptr<Peer> peer) {
  serveRequests(*peer);
  // the descriptor itself stays open until the server ends, so that its number is not reused
  if (peer->ssl && SSL_is_init_finished(peer->ssl) && !stopping_) SSL_shutdown(peer->ssl);
  peer->shutdownBoth();
}

void LoopbackServer::serveRequests(Peer& peerRef) {
  Peer* peer = &peerRef;
  if (sslContext_) {
    peer->ssl = SSL_new(static_cast<SSL_CTX*>(sslContext_));
    SSL_set_fd(peer->ssl, peer->fd);
    // Waiting for input first means a stop can interrupt a handshake that is still waiting on the
    // client.
    if (!peer->waitReadable() || SSL_accept(peer->ssl) != 1) {
      ERR_clear_error();  // e.g. a client that rejected the certificate
      return;
    }
  }
  std::string pending;
  while (!stopping_) {
    // the request head
    size_t headEnd;
    // `pending` can already hold bytes of a pipelined next request, left over from the erase
    // below.
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos)
      if (!peer->readSome(pending)) return;
    RecordedRequest request;
    std::string head = pending.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // Example: "GET /a?b=1 HTTP/1.1" gives method GET, target /a?b=1 and version HTTP/1.1. A line
    // with a single space has s1 == s2 and drops the connection.
    size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return;
    request.method = requestLine.substr(0, s1);
    request.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    request.version = requestLine.substr(s2 + 1);
    // Lines without a colon are skipped. Leading blanks are trimmed from values, but trailing ones
    // are kept.
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t e = head.find("\r\n", pos);
      if (e == std::string::npos) e = head.size();
      std::string line = head.substr(pos, e - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        size_t v = line.find_first_not_of(" \t", colon + 1);
        request.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
      }
      pos = e + 2;
    }
    size_t length = 0;
    // A missing or unparsable Content-Length means no body; chunked request bodies are not
    // decoded.
    if (auto cl = request.header("Content-Length")) length = size_t(std::strtoull(cl->c_str(), nullptr, 10));
    // Example: a head ending at offset 100 with Content-Length 5 needs 100 + 4 + 5 = 109 bytes in
    // `pending`.
    size_t total = headEnd + 4 + length;
    while (pending.size() < total)
      if (!peer->readSome(pending)) return;
    request.body = pending.substr(headEnd + 4, length);
    request.raw = pending.substr(0, total);
    pending.erase(0, total);

    ScriptedReply reply;
    Handler handler;
    uint64_t releasesBefore;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::optional<ScriptedReply> chosen = choose(request, &handler);
      if (chosen) reply = std::move(*chosen);
      // Read under the same lock as the choice, so a release() that comes after the choice lets
      // this reply go.
      releasesBefore = releases_;
    }
    // the handler runs outside the server's lock: it may take locks of its own
    if (handler) reply = handler(request);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The request is recorded before any hold or delay, so waitForRequests() returns while its
      // reply is still kept back.
      requests_.push_back(request);
      changed_.notify_all();
    }
    if (reply.hold) {
      foundation::URLConnection::KeptBackAnswer held(peer->clientPort);
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || releases_ != releasesBefore; });
    }
    // A failed sleep means the server is stopping, and returning lets serve() shut the connection.
    if (reply.delay > 0 && !sleepFor(reply.delay, peer->clientPort)) return;
    if (reply.closeWithoutReply) return;

    // the reply, as pieces with the pause before each
    std::vector<std::pair<double, std::string>> pieces;
    if (reply.raw) {
      pieces.emplace_back(0, *reply.raw);
    } else {
      std::string headText = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                             (reply.reason.empty() ? reasonFor(reply.status) : reply.reason) + "\r\n";
      const bool chunked = !reply.chunks.empty();
      for (const auto& [name, value] : reply.headers) headText += name + ": " + value + "\r\n";
      if (chunked && !hasHeader(reply.headers, "Transfer-Encoding")) headText += "Transfer-Encoding: chunked\r\n";
      if (!chunked && reply.contentLength && !hasHeader(reply.headers, "Content-Length"))
        headText += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      if (reply.close && !hasHeader(reply.headers, "Connection")) headText += "Connection: close\r\n";
      headText += "\r\n";
      if (!chunked) {
        // A HEAD reply keeps its Content-Length but drops the body.
        pieces.emplace_back(0, headText + (request.method == "HEAD" ? "" : reply.body));
      } else {
        pieces.emplace_back(0, headText);
        for (const auto& chunk : reply.chunks) {
          char size[32];
          // Sizes are hex, so a 26-byte chunk starts with "1a\r\n".
          snprintf(size, sizeof size, "%zx\r\n", chunk.size());
          pieces.emplace_back(reply.chunkDelay, size + chunk + "\r\n");
        }
        pieces.emplace_back(reply.chunkDelay, "0\r\n\r\n");
      }
    }
    // The budget counts bytes across all pieces. Example: with closeAfter 10 and a 40-byte head,
    // only the first 10 bytes go out and the connection closes.
    size_t budget = reply.closeAfter ? *reply.closeAfter : SIZE_MAX;
    for (auto& [pause, bytes] : pieces) {
      if (pause > 0 && !sleepFor(pause, peer->clientPort)) return;
      if (bytes.size() > budget) {
        peer->writeAll(bytes.substr(0, budget));
        return;
      }
      budget -= bytes.size();
      if (!peer->writeAll(bytes)) return;
    }
    // Without Content-Length the client can only find the end of the reply by the connection
    // closing, so that case, like raw replies and explicit closes, ends the connection.
    if (reply.raw || reply.close || reply.closeAfter || !reply.contentLength) return;
    if (auto c = request.header("Connection"); c && strcasecmp(c->c_str(), "close") == 0) return;
  }
}

}  // namespace testing_support
