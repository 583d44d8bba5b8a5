#pragma once
// The fake service server: reads each request the way the service does, records it, and answers
// it from a table of handlers by request type (POSTed envelopes) or by path (plain GETs of pages
// and pictures). Faults can be switched on per request type or per path.
//
// Tests run it in-process behind the loopback test server (tests/support/fake_service_server.h);
// the `lumofake` program serves it on 127.0.0.1 for a person or a script.
//
//   lumofake::Service fake;
//   fake.setHandler("login", [](lumofake::Service& s, const lumofake::Request& r) {
//     return lumofake::Reply::document(lumofake::replyDocument("login", 100, "OK|welcome", {{"uid", "7"}}));
//   });
//   fake.setFault("friend_list", lumofake::Fault::Status503);
//
// Every request is handled under the service's lock; handlers may use the state of the service
// (later steps keep accounts, friends and the like in it) without locks of their own.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumofake {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request as the fake read it.
struct Request {
  std::string method;
  std::string target;   // path and query as sent
  std::string path;     // without the query
  std::string command;  // the last path component ("auth.func")
  Fields headers;
  std::string body;

  // The envelope of a POST: the declaration, CR LF lines, the root element with its attributes
  // and the fields in order. `envelopeError` says what was wrong when it could not be read.
  bool envelopeRead = false;
  std::string envelopeError;
  std::string type, ver, lang;
  std::optional<std::string> reqkey;  // present only when the header carries it
  Fields fields;

  std::optional<std::string> field(const std::string& name) const;
  std::optional<std::string> header(const std::string& name) const;
};

// Reads a POST body as the service does. Never throws; a body that is not an envelope gives
// envelopeRead false and the reason.
void readEnvelope(Request& request);

// What the server sends back.
struct Reply {
  int status = 200;
  Fields headers;
  std::string body;
  std::vector<std::string> chunks;  // sent chunked, one chunk each, instead of the body
  double chunkDelay = 0;            // seconds before each chunk
  bool hold = false;                // no answer at all (until the server stops)
  bool closeWithoutReply = false;   // close the connection instead of answering

  // A reply document, "text/xml; charset=UTF-8".
  static Reply document(std::string body, int status = 200);
  static Reply content(std::string body, std::string contentType, int status = 200);
};

// A reply document of the service: the declaration, the root element with type, ver and lang,
// result, resultmsg and the further elements in order (values escaped).
std::string replyDocument(const std::string& type, int result, const std::string& resultMessage,
                          const Fields& elements = {}, const std::string& version = "1.0.0",
                          const std::string& language = "eng");

enum class Fault {
  None,
  Status401,
  Status403,
  Status404,
  Status408,
  Status503,
  CloseWithoutReply,
  NoAnswer,          // the request is taken and never answered
  Trickle,           // a valid reply in one-byte chunks, a quarter second apart, for 40 seconds
  MalformedXML,      // a text reply that is not well formed
  ApplicationXml,    // the right document with the content type "application/xml"
};

class Service {
 public:
  using Handler = std::function<Reply(Service& service, const Request& request)>;

  Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The handler of a request type (a POSTed envelope of that type); replaces an earlier one.
  void setHandler(const std::string& type, Handler handler);
  // The handler of a path (any request to it that is not an envelope with a handled type).
  void setPathHandler(const std::string& path, Handler handler);
  // The handler of every path that starts with the prefix and has no handler of its own (the
  // longest prefix wins).
  void setPathPrefixHandler(const std::string& prefix, Handler handler);
  // A fixed page or picture at a path.
  void setPage(const std::string& path, std::string body, std::string contentType);
  // A fault for a request type or a path (None clears it).
  void setFault(const std::string& typeOrPath, Fault fault);
  void clearFaults();

  // Reads, records and answers one request.
  Reply handle(const std::string& method, const std::string& target, const Fields& headers, const std::string& body);

  // Told of every request as it is recorded (under the service's lock).
  void setObserver(std::function<void(const Request& request)> observer);

  std::vector<Request> requests() const;
  size_t requestCount() const;
  // The requests of one type, in order.
  std::vector<Request> requestsOfType(const std::string& type) const;

  // The answer to an envelope whose type no handler knows: an "error" reply.
  static Reply unknownType(const Request& request);

 private:
  Reply answer(const Request& request);
  static Reply withFault(Fault fault, Reply reply);

  mutable std::recursive_mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Handler> pathHandlers_;
  std::map<std::string, Handler> prefixHandlers_;
  std::map<std::string, Fault> faults_;
  std::vector<Request> requests_;
  std::function<void(const Request&)> observer_;
};

// One line about a request for the program's output: method, path, type and the field names.
// Values are left out: they may hold password digests and session keys.
std::string describe(const Request& request);

}  // namespace lumofake
