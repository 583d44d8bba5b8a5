#pragma once
// A scripted HTTP/1.1 (or HTTPS) server on 127.0.0.1 for tests. It listens on a free port from
// construction until destruction, answers on its own threads and records every request exactly as
// it arrived.
//
//   LoopbackServer server;                                   // or LoopbackServer(Scheme::Https)
//   server.reply(ScriptedReply::text("1"));                   // the next request gets this
//   server.route("/app/boot/", ScriptedReply::text("OK"));    // every request to this path
//   server.handle("/echo", [](const RecordedRequest& r) {     // a reply computed from the request
//     return ScriptedReply::text(r.body);
//   });
//   ... foundation::URLRequest r(server.url("/app/boot/")) ...
//   server.requests()[0].header("Content-Type")
//
// Reply choice: the queue of reply() first, then a route or handler for the request's path (the
// later of route() and handle() for a path wins), then the default handler, then the default
// reply (404 "not found" unless setDefault() changes it). Handlers run on the server's threads,
// one request at a time per connection; they must be safe to call from there.
// With HTTPS the server's certificate is signed by a throwaway certificate authority made at run
// time; caCertificatePem() is the PEM a client must trust (valid for 127.0.0.1 and localhost).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;
  std::string raw;  // every byte of the request (head and body)

  std::string path() const { return target.substr(0, target.find('?')); }
  // The first header of that name (letter case ignored).
  std::optional<std::string> header(const std::string& name) const;
};

struct ScriptedReply {
  int status = 200;
  std::string reason;  // empty: the usual phrase for the status
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Sent with Transfer-Encoding: chunked, one chunk each, instead of `body`.
  std::vector<std::string> chunks;
  bool contentLength = true;      // add Content-Length (unless chunked or given in headers)
  double delay = 0;               // real seconds before the reply starts
  double chunkDelay = 0;          // real seconds before each chunk
  bool hold = false;              // wait for release() (or the server's end) before replying
  std::optional<std::string> raw;     // these bytes instead of a formed reply
  bool closeWithoutReply = false;     // close the connection instead of answering
  std::optional<size_t> closeAfter;   // close after this many bytes of the reply
  bool close = false;                 // close the connection after the reply

  static ScriptedReply text(std::string body, int status = 200, std::string contentType = "text/plain");
};

class LoopbackServer {
 public:
  enum class Scheme { Http, Https };
  using Handler = std::function<ScriptedReply(const RecordedRequest& request)>;
  // Port 0 takes a free port; another port must be free (the constructor throws otherwise).
  explicit LoopbackServer(Scheme scheme = Scheme::Http, uint16_t port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(const std::string& path = "/") const;
  const std::string& caCertificatePem() const;

  void reply(ScriptedReply reply);
  void route(const std::string& path, ScriptedReply reply);
  void setDefault(ScriptedReply reply);
  // Every request to this path gets the handler's reply.
  void handle(const std::string& path, Handler handler);
  // Requests that nothing else answers get the handler's reply (an empty handler removes it).
  void setDefaultHandler(Handler handler);
  void release();  // lets held replies go

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  // Waits (real time) until at least `count` requests have arrived.
  bool waitForRequests(size_t count, double seconds = 10) const;
  // Connections accepted so far.
  size_t connectionCount() const { return connections_; }

 private:
  struct Peer;
  void acceptLoop();
  void serve(std::shared_ptr<Peer> peer);
  void serveRequests(Peer& peer);
  // The reply, or none with the handler that computes it.
  std::optional<ScriptedReply> choose(const RecordedRequest& request, Handler* handler);
  bool sleepFor(double seconds, int clientPort);  // false when the server is stopping

  Scheme scheme_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  void* sslContext_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> connections_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<ScriptedReply> queue_;
  std::map<std::string, ScriptedReply> routes_;
  std::map<std::string, Handler> handlers_;
  Handler defaultHandler_;
  ScriptedReply default_;
  std::vector<RecordedRequest> requests_;
  uint64_t releases_ = 0;
  std::vector<std::shared_ptr<Peer>> peers_;
  std::vector<std::thread> threads_;
  std::thread acceptThread_;
};

}  // namespace testing_support
