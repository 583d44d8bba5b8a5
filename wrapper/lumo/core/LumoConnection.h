#pragma once
// One exchange with the service (the POST of a request) or a plain GET, and the registry that
// keeps every exchange alive until its delegates are done with it.
//
//   auto c = LumoConnection::connectionWithRequest_param(request, param);
//   c->addDelegate(module);                       // hears requestSending / responseComplete
//   LumoConnections::connectionManager()->add(c);
//   if (!c->sendRequest(30)) { ... }              // refused: no network, or nothing to send
//
// Every exchange ends exactly once, on a later turn of the main run loop: the reply handed over
// as bytes (not a text content type), the reply read, a parse failure, an HTTP status failure, a
// connection failure or the time-out. Each delegate then hears responseComplete_error once, and
// exchanges end in the order their replies (or failures) arrived: a failure waits for the replies
// that arrived before it, still being read. The
// time-out counts from the start on the run loop's clock, however the reply trickles in.
//
// Failures arrive as a LumoError: an error number of the table below (the numbering the service's
// clients have always used, whatever the system's own numbers are), or the XML parser's error.
//    1  a text reply without any "<"          2  HTTP status 400-499 but 401, 403, 408
//   13  HTTP status 401 or 403               45  HTTP status 500 or above
//   57  the connection failed                60  the time-out, or HTTP status 408
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/core/LumoMessage.h"

namespace utilities {
class Mutex;
}  // namespace utilities

namespace lumo {

class LumoConnection;

struct LumoError {
  enum class Domain { Posix, XMLParser };
  enum Number : int {
    kNoXMLStart = 1,
    kClientStatus = 2,
    kAccessRefused = 13,
    kServerStatus = 45,
    kNotConnected = 57,
    kTimedOut = 60,
  };
  Domain domain = Domain::Posix;
  int code = 0;
  std::string description;  // the parser's description; empty for an error number

  static LumoError posix(int number) { return LumoError{Domain::Posix, number, ""}; }
  // The system's standard text for an error number of the table (its name's text on this system);
  // none for a number outside it.
  static std::optional<std::string> standardText(int number);
};

// What a connection tells its delegates. Every operation but the completion is optional (a body
// that does nothing); the module callbacks implement them all.
class LumoConnectionDelegate {
 public:
  virtual ~LumoConnectionDelegate() = default;
  virtual void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) = 0;
  virtual void requestSending_error(LumoConnection& connection, const std::optional<LumoError>& error) {}
  virtual void responseReceived_error(LumoConnection& connection, const std::optional<LumoError>& error) {}
  // Kept for the modules' sake; a connection never hands credentials to a server (see
  // LumoConnection), so it never asks these.
  virtual std::optional<std::string> authenticationChallengeWithUser(LumoConnection& connection) {
    return std::nullopt;
  }
  virtual std::optional<std::string> authenticationChallengeWithPassword(LumoConnection& connection) {
    return std::nullopt;
  }
  // The hooks a module runs around the game's callback when an exchange has ended.
  virtual void beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) {}
  virtual int32_t executeCallback_isFailed_error(LumoConnection& connection, bool failed, int32_t result) {
    return 0;
  }
  virtual void afterExecuteCallback_isFailed(LumoConnection& connection, bool failed) {}
};

// Reads a reply document into its connection while the connection parses it: the service's reply
// parser. The connection reports the end (or the failure) itself, once, after the parse.
class LumoReplyReader : public foundation::XMLParserDelegate {
 public:
  using Factory = std::function<std::unique_ptr<LumoReplyReader>(LumoConnection& connection)>;
  // The reader every connection uses from now on; an empty factory goes back to none, with which
  // a well-formed reply leaves the connection without a response.
  static void setFactory(Factory factory);
  static std::unique_ptr<LumoReplyReader> make(LumoConnection& connection);
  // Why the reader stopped the parse, when it refused the reply (one past anything the service
  // sends): the description of the parse failure the connection reports. None otherwise.
  virtual std::optional<std::string> refusal() const { return std::nullopt; }
};

// The reply's bytes gather in the URL connection's reply collector; data() hands them over once
// the reply is complete.
class LumoConnection : public std::enable_shared_from_this<LumoConnection>,
                       public foundation::URLReplyCollector,
                       private foundation::XMLParserDelegate {
 public:
  // `connectionWithURL:param:`: a GET of the address (none or empty: sendRequest refuses).
  static std::shared_ptr<LumoConnection> connectionWithURL_param(std::optional<std::string> url, void* param);
  // `connectionWithRequest:param:`: the POST of a request.
  static std::shared_ptr<LumoConnection> connectionWithRequest_param(std::shared_ptr<LumoRequest> request,
                                                                     void* param);
  ~LumoConnection() override;
  LumoConnection(const LumoConnection&) = delete;
  LumoConnection& operator=(const LumoConnection&) = delete;

  // The number of delegates afterwards (0 for none); a delegate already present is not added twice.
  size_t addDelegate(const std::shared_ptr<LumoConnectionDelegate>& delegate);
  // The number left; a caller that gets 0 drops the connection from the registry.
  size_t removeDelegate(const LumoConnectionDelegate* delegate);
  size_t delegateCount() const { return delegates_.size(); }

  // -1 not reachable; 2 reachable directly (no gateway); 1 reachable otherwise. A mobile network
  // is never reported (0): on this system it is just another way out.
  static int getDeviceActiveConnect();
  // Starts the exchange; false when refused (no network, nothing to send). No delegate hears of
  // a refusal.
  bool sendRequest(uint32_t seconds);
  // Stops the transfer and the parse. The time-out stays: a cancelled exchange still ends with
  // number 60 when it comes, so its delegates leave and the registry lets it go.
  void cancel();

  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  const std::shared_ptr<LumoRequest>& request() const { return request_; }
  void setRequest(std::shared_ptr<LumoRequest> request) { request_ = std::move(request); }
  const std::shared_ptr<LumoResponse>& response() const { return response_; }
  // The reply reader fills the response.
  void setResponse(std::shared_ptr<LumoResponse> response) { response_ = std::move(response); }
  // The received bytes once the reply is complete; none before a reply and after a failure.
  const std::optional<std::string>& data() const { return data_; }
  // The received bytes for a delegate to keep, asked during its responseComplete_error: handed
  // over, moved, when it is the last delegate to be told (the connection keeps none afterwards);
  // copied for one told before others, so that each of them still finds them.
  std::optional<std::string> takeData(const LumoConnectionDelegate& reader);
  bool isXmlData() const { return xmlData_; }
  uint32_t timeout() const { return timeout_; }
  void* param() const { return param_; }
  void setParam(void* param) { param_ = param; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }

  // ---- the platform's reports (public for the network layer; nothing else calls them)
  void connection_didReceiveResponse(foundation::URLConnection& c, const foundation::URLResponse& r) override;
  void connection_didReceiveData(foundation::URLConnection& c, const foundation::Data& d) override;
  void connectionDidFinishLoading(foundation::URLConnection& c) override;
  void connection_didFailWithError(foundation::URLConnection& c, const foundation::URLError& e) override;
  std::optional<foundation::URLCredential> connection_didReceiveAuthenticationChallenge(
      foundation::URLConnection& c, const foundation::URLAuthenticationChallenge& challenge) override;

  // The HTTP status failure of a status (0 below 400).
  static int errorNumberForStatus(int status);

 protected:
  // Kinds of connection with more to say about their exchange (an avatar download) derive.
  explicit LumoConnection(void* param) : param_(param) {}

 private:
  // Tells every delegate, walking by index: a delegate that removes itself during its call
  // leaves its successor at the same index.
  void notifyDelegates(const std::function<void(LumoConnectionDelegate&)>& call);
  // The one end of the exchange: cancels the transfer and the time-out, then tells every delegate.
  void finish(const std::optional<LumoError>& error);
  // The end at the turn where the replies that arrived before it are done.
  void endInOrder(const std::optional<LumoError>& error);
  // Cancels the transfer and the time-out and ends with the error, in order.
  void errorCallback(int number);
  void timeoutCallback();
  void parseReply();
  void parsed(bool read);

  // the parser's events, passed to the reply reader
  void parserDidStartDocument(foundation::XMLParser& p) override;
  void parserDidEndDocument(foundation::XMLParser& p) override;
  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser& p,
                                                                   const std::string& name, const std::string& ns,
                                                                   const std::string& qname,
                                                                   const foundation::XMLAttributes& attributes) override;
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser& p, const std::string& name,
                                                       const std::string& ns, const std::string& qname) override;
  void parser_foundCharacters(foundation::XMLParser& p, std::string_view characters) override;
  void parser_foundCDATA(foundation::XMLParser& p, std::string_view data) override;
  void parser_parseErrorOccurred(foundation::XMLParser& p, const foundation::XMLParseError& error) override;

  std::vector<std::shared_ptr<LumoConnectionDelegate>> delegates_;
  std::shared_ptr<foundation::URLConnection> transfer_;
  std::optional<std::string> url_;
  std::shared_ptr<LumoRequest> request_;
  std::shared_ptr<LumoResponse> response_;
  std::optional<std::string> data_;
  bool xmlData_ = false;
  uint32_t timeout_ = 0;
  void* param_ = nullptr;
  std::unique_ptr<foundation::XMLParser> parser_;
  std::unique_ptr<LumoReplyReader> reader_;
  foundation::replies::Id ending_ = 0;  // an end (a failure, a reply of bytes) waiting for its turn
  std::optional<std::string> message_;
  foundation::TimerId timer_ = 0;
  bool running_ = false;  // started and not yet ended
};

// The registry of in-flight connections, keyed by the connection's identity. Every operation
// holds the registry's recursive lock for its whole run.
class LumoConnections {
 public:
  static std::shared_ptr<LumoConnections> create();
  // The shared manager's registry; null without a manager.
  static std::shared_ptr<LumoConnections> connectionManager();
  ~LumoConnections();
  LumoConnections(const LumoConnections&) = delete;
  LumoConnections& operator=(const LumoConnections&) = delete;

  // The connection (null for null); a connection already registered is kept once.
  std::shared_ptr<LumoConnection> add(const std::shared_ptr<LumoConnection>& connection);
  std::shared_ptr<LumoConnection> find(const LumoConnection* connection) const;
  size_t count() const;
  // 1; 0 for null.
  int remove(const LumoConnection* connection);
  void removeAll();

 private:
  LumoConnections();
  std::shared_ptr<utilities::Mutex> mutex_;
  std::map<uintptr_t, std::shared_ptr<LumoConnection>> connections_;
};

}  // namespace lumo
