#pragma once
// Asynchronous HTTP(S) connections on the main run loop, and a blocking fetch.
//
// A connection starts when it is made and reports to its delegate on later turns of
// RunLoop::main(), in this order: one response (status and headers), the body in chunks (or whole,
// for a delegate that reads it only at the end), then exactly one end: finished or failed. A turn
// takes at most kBodyBytesPerTurn of body bytes from the network over all connections, dealt round
// them in equal parts: the rest waits in the transfer's socket for the next turns, so a large reply
// costs many short turns instead of one long one, and a reply started behind many large ones is
// still served within a turn or two. The time a transfer waits so does not count against its
// time-out. Nothing is ever reported inside the call that started the connection, and nothing
// after cancel(). Only http and https addresses are fetched; TLS
// certificate and host checks are always on. Exactly the request's own headers are sent (plus the
// Host and Content-Length framing the protocol needs): no Accept, Expect, User-Agent or
// Content-Type defaults are added (so replies are not compressed either). HTTP/1.1 is spoken.
// Redirects are followed only when the request asks for it, and only to http and https (from an
// https address only to https); nothing is cached, no cookies kept.
//
// Lifetime: a running connection is kept alive by the network layer until its end, so a caller
// may drop its pointer (fire and forget). The delegate is held weakly unless the connection is
// made with DelegateHold::Strong; a weakly held delegate that has gone away cancels the
// connection silently, so a late reply never reaches a dead object. The delegate sees each
// report while a reference to the connection is held, so it may drop its own reference inside.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace foundation {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Reply sizes a use accepts: a service or module reply, and a picture.
inline constexpr size_t kReplySizeLimit = size_t(4) << 20;
inline constexpr size_t kPictureSizeLimit = size_t(16) << 20;
// Body bytes the asynchronous connections take from the network on one turn of the run loop, all
// together (the last piece the transfer library hands over, 4 KiB here, may go past it). Measured
// in the transfers' bench (bench/network/url_connection_bench.cpp), the turns cost 1.4 to 6 ms of
// the processor for each MiB they take, the most where it is gathered into fresh memory (a megabyte
// was 5 ms of a 16 ms frame): a quarter MiB keeps a turn's share near a millisecond, and 60 turns a
// second still take 15 MiB a second.
inline constexpr size_t kBodyBytesPerTurn = size_t(256) << 10;

struct URLRequest {
  std::string url;
  std::string method = "GET";
  HeaderList headers;  // sent as given, in this order
  std::string body;    // bytes; sent for every method but GET and HEAD
  // Seconds from the start after which a connection that has not ended fails with
  // URLError::TimedOut: a deadline for the whole exchange, so a server that trickles its reply
  // cannot hold a connection open past it. Measured on the run loop's clock, less the time the
  // turns' share of body bytes held the reply back. 0 or less: 60 seconds.
  double timeoutInterval = 60;
  bool followRedirects = false;
  // The most body bytes the reply may have: a longer one (by its Content-Length, or as it
  // arrives) fails with URLError::DataLengthExceedsMaximum, so a server cannot fill the memory.
  size_t maximumReplySize = kReplySizeLimit;

  URLRequest() = default;
  explicit URLRequest(std::string u, double timeout = 60) : url(std::move(u)), timeoutInterval(timeout) {}
  // Replaces every header of that name (letter case ignored) by one with this value.
  void setValue_forHTTPHeaderField(const std::string& value, const std::string& field);
  // First value of a header (letter case ignored), if present.
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
};

struct URLResponse {
  int statusCode = 0;
  std::string url;      // the address that answered (after redirects)
  HeaderList headers;   // as received, in order
  // The value of a header (letter case ignored); several of one name are joined by ", ".
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
  // Content-Length, or -1 when the length is not known.
  int64_t expectedContentLength() const;
};

struct URLError {
  // Codes of the failures a connection reports (the platform's own numbering).
  enum Code : int {
    Unknown = -1,
    Cancelled = -999,  // never reported to a delegate: cancel() silences the connection
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,     // not http or https
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,  // closed before the reply was complete (or without one)
    HTTPTooManyRedirects = -1007,
    NotConnectedToInternet = -1009,  // the network cannot be reached at all (web view)
    DataLengthExceedsMaximum = -1103,  // the reply is longer than the request's maximumReplySize
    BadServerResponse = -1011,  // malformed reply, or a status outside 100-599
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,  // certificate or host name check failed
  };
  int code = Unknown;
  std::string description;  // a sentence, with the transfer library's detail in parentheses
  std::string localizedDescription() const { return description; }
};

struct URLCredential {
  std::string user;
  std::string password;
};

struct URLAuthenticationChallenge {
  std::string authenticateHeader;  // the server's WWW-Authenticate value
  int previousFailureCount = 0;
};

class URLConnection;

// The delegate protocol; every operation is optional.
class URLConnectionDelegate {
 public:
  virtual ~URLConnectionDelegate() = default;
  virtual void connection_didReceiveResponse(URLConnection& connection, const URLResponse& response) {}
  virtual void connection_didReceiveData(URLConnection& connection, const Data& data) {}
  // A delegate that reads the body only at its end answers true (asked once, when the connection
  // is made). The connection then gathers the body where it arrives, in one buffer reserved from
  // the announced length (at most the request's maximumReplySize), and hands it over whole, moved,
  // in one connection_didReceiveBody after the response and before connectionDidFinishLoading, in
  // place of a connection_didReceiveData for each piece. An empty body is not handed over, and a
  // failed reply hands over nothing.
  virtual bool receivesBodyWhole() const { return false; }
  virtual void connection_didReceiveBody(URLConnection& connection, std::string body) {}
  virtual void connectionDidFinishLoading(URLConnection& connection) {}
  virtual void connection_didFailWithError(URLConnection& connection, const URLError& error) {}
  // A 401 reply that asks for credentials. A credential makes the connection try once more with
  // it (not stored anywhere); none lets the 401 reply through as the response.
  virtual std::optional<URLCredential> connection_didReceiveAuthenticationChallenge(
      URLConnection& connection, const URLAuthenticationChallenge& challenge) {
    return std::nullopt;
  }
};

// A delegate that gathers a reply whole: the status of its response and the body that follows it
// (a new response starts the body anew). The senders that read a reply only at its end derive from
// it and answer connectionDidFinishLoading and connection_didFailWithError. Its connections hand it
// the body whole at the end, so the body is there only from then on.
class URLReplyCollector : public URLConnectionDelegate {
 public:
  void connection_didReceiveResponse(URLConnection& connection, const URLResponse& response) override;
  // Pieces handed in by hand are appended.
  void connection_didReceiveData(URLConnection& connection, const Data& data) override;
  bool receivesBodyWhole() const override { return true; }
  void connection_didReceiveBody(URLConnection& connection, std::string body) override;

  // The status of the last response (0 before one) and the body since it.
  int replyStatus() const { return replyStatus_; }
  const std::string& replyBody() const { return replyBody_; }
  // Hands the body over, leaving it empty for the next request.
  std::string takeReplyBody() { return std::exchange(replyBody_, std::string()); }
  // Forgets status and body.
  void resetReply() {
    replyStatus_ = 0;
    replyBody_.clear();
  }

 protected:
  // Whether `connection` carries the reply being gathered; a sender that replaced its connection
  // answers false for the one it gave up.
  virtual bool collectsFrom(const URLConnection& connection) const { return true; }

 private:
  int replyStatus_ = 0;
  std::string replyBody_;
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
 public:
  enum class DelegateHold { Weak, Strong };

  // Starts the request at once. Never null; a request that cannot start (bad or unsupported
  // address) fails on a later turn like any other.
  static std::shared_ptr<URLConnection> create(const URLRequest& request,
                                               const std::shared_ptr<URLConnectionDelegate>& delegate,
                                               DelegateHold hold = DelegateHold::Weak);
  ~URLConnection();
  URLConnection(const URLConnection&) = delete;
  URLConnection& operator=(const URLConnection&) = delete;

  // Stops the transfer; the delegate hears nothing more. Safe at any time, also from inside a
  // report and after the end.
  void cancel();
  const URLRequest& originalRequest() const { return request_; }
  bool isRunning() const { return state_ == State::Running; }

  // Blocks until the reply is complete, failed, or timeoutInterval seconds of real time have
  // passed (a whole-exchange limit here). Gives the body; the response and error, when asked for,
  // are filled in. A status of 400 or above is a response like any other.
  static std::optional<Data> sendSynchronousRequest(const URLRequest& request, URLResponse* response = nullptr,
                                                    URLError* error = nullptr);

  // Connections started and not yet ended.
  static size_t activeCount();
  // Waits up to `seconds` of real time for the transfers in flight to move on, and returns as soon
  // as one of them has finished (true) or the time is up (false). Nothing is reported here: the
  // reports come on the run loop's next turn as always. For hosts whose clock is not real time.
  static bool settle(double seconds);
  // Tests: trust this PEM certificate authority (besides nothing else) for https; empty restores
  // the system's authorities. Checks stay on.
  static void setTrustedCertificatesForTests(const std::string& pem);
  // Tests: made-up names that resolve to loopback addresses, tried in the order given, for the
  // transfers started from now on; each entry "name:port:address[,address...]" (an IPv6 address
  // in brackets). A name once resolved so stays resolved for the process: use names of your own.
  static void setHostAddressesForTests(const std::vector<std::string>& entries);
  // Held by a server in this process (the test servers) while it keeps an answer back on purpose:
  // a held or delayed reply, the pause before a chunk. With a virtual clock the run loop waits in
  // real time for the answers of transfers in flight, but not for those kept back. The server names
  // the client's end of the connection it keeps the answer from (its local port), so that an
  // answer still kept back from a transfer that has given up (timed out, cancelled) never hides
  // another transfer's answer on its way, however late the server notices; 0 (not known) stands
  // for any one transfer.
  class KeptBackAnswer {
   public:
    explicit KeptBackAnswer(int clientPort = 0);
    ~KeptBackAnswer();
    KeptBackAnswer(const KeptBackAnswer&) = delete;
    KeptBackAnswer& operator=(const KeptBackAnswer&) = delete;

   private:
    int clientPort_;
  };

  struct Impl;  // the transfer, in url_connection.cpp

 private:
  URLConnection() = default;
  enum class State { Running, Ended };
  URLRequest request_;
  State state_ = State::Running;
  std::unique_ptr<Impl> impl_;
  friend struct Impl;
  friend class NetEngine;
};

}  // namespace foundation
