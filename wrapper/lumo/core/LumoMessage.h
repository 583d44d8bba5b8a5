#pragma once
// The common part of every service message and module: a request renders itself as one XML
// document (declaration, the family's header, one line per field, the closing root element) and
// as the HTTP POST that carries it; a response holds the reply's result; a module holds its
// service address and its result store.
//
// A request family (account, main, backup, promotion, push) derives from LumoRequest, gives its
// header through headerFor() and renders its document with renderDocument():
//
//   class PushRequest : public LumoRequest {
//     std::optional<std::string> getRequestHeaderString() const override {
//       return headerFor(typeString(), HeaderForm::WithoutRequestKey);
//     }
//     std::string getRequestString() const override {
//       if (!token_) return "";                         // a required field is missing
//       return renderDocument({{"apnstoken", *token_}});
//     }
//   };
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/url_connection.h"

namespace lumo {

class LumoManager;

// The root element of every request and reply document.
inline constexpr const char* kRootElement = "orvanelumo";
// The path between the service address and a command file.
inline constexpr const char* kServicePath = "lumo/func";

class LumoMessage {
 public:
  virtual ~LumoMessage() = default;
  int32_t type() const { return type_; }
  const std::optional<std::string>& version() const { return version_; }
  void setVersion(std::optional<std::string> version) { version_ = std::move(version); }
  const std::optional<std::string>& language() const { return language_; }
  void setLanguage(std::optional<std::string> language) { language_ = std::move(language); }

 protected:
  explicit LumoMessage(int32_t type = 0) : type_(type) {}

 private:
  int32_t type_;
  std::optional<std::string> version_, language_;
};

class LumoRequest : public LumoMessage {
 public:
  // What the request key is made of. The date text stands for the platform's description of the
  // current date; the random number comes from the system's random source. Tests fix both.
  struct KeySource {
    std::function<std::string()> dateText;
    std::function<int32_t()> randomNumber;
  };
  // Replaces the key source (an empty member keeps the default of that part). Process-wide.
  static void setKeySourceForTests(KeySource source);

  const std::optional<std::string>& host() const { return host_; }
  void setHost(std::optional<std::string> host) { host_ = std::move(host); }
  const std::optional<std::string>& path() const { return path_; }
  void setPath(std::optional<std::string> path) { path_ = std::move(path); }
  const std::optional<std::string>& command() const { return command_; }
  void setCommand(std::optional<std::string> command) { command_ = std::move(command); }

  // The base gives the XML declaration; a concrete request returns its whole document (empty
  // when a required field is missing).
  virtual std::string getRequestString() const;
  // None in the base; each family gives its opening root element.
  virtual std::optional<std::string> getRequestHeaderString() const { return std::nullopt; }
  // The closing root element.
  virtual std::string getRequestFooterString() const;
  // A fresh request key: the MD5 hex of "<date text> <random number> <hardware address>"; none
  // when the hardware address cannot be read.
  std::optional<std::string> getRequestKeyString() const;

  // The HTTP POST of this request with the given time-out; built anew on every call and kept by
  // the request.
  const foundation::URLRequest& getRequest(double seconds);
  // The address the POST goes to: host/path/command, or host/command without a path.
  std::string requestURL() const;

 protected:
  using LumoMessage::LumoMessage;
  enum class HeaderForm { WithRequestKey, WithoutRequestKey };
  // The opening root element: type, ver, lang (and reqkey) attributes; none without a type
  // string. A missing attribute value is written empty (so is the key when the hardware address
  // cannot be read: the peer then refuses the request rather than the client sending a made-up key).
  std::optional<std::string> headerFor(const std::optional<std::string>& typeString, HeaderForm form) const;
  // The whole document: declaration, CR LF, header, CR LF, one "<name>value</name>" line with
  // CR LF per field (values escaped), and the footer with nothing after it. Empty when the
  // family gives no header.
  std::string renderDocument(const std::vector<std::pair<std::string, std::string>>& fields) const;

 private:
  std::optional<std::string> host_, path_, command_;
  std::optional<foundation::URLRequest> urlRequest_;
};

class LumoResponse : public LumoMessage {
 public:
  LumoResponse() = default;
  int32_t code() const { return code_; }
  void setCode(int32_t code) { code_ = code; }
  bool isSucceeded() const { return succeeded_; }
  void succeeded(bool flag) { succeeded_ = flag; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }

 protected:
  explicit LumoResponse(int32_t type) : LumoMessage(type) {}

 private:
  int32_t code_ = 0;
  bool succeeded_ = false;
  std::optional<std::string> message_;
};

// The response of a reply whose root type is "error".
class LumoResponseError : public LumoResponse {
 public:
  LumoResponseError() : LumoResponse(1) {}
};

// The result store of one module.
class LumoInfo {
 public:
  virtual ~LumoInfo() = default;
  const std::optional<std::string>& gameCode() const { return gameCode_; }
  void setGameCode(std::optional<std::string> code) { gameCode_ = std::move(code); }
  virtual void reset() {}

 private:
  std::optional<std::string> gameCode_;
};

// The common part of every module.
class LumoBase {
 public:
  // The setting "LumoBaseURL" without its trailing slashes.
  static std::string defaultServer();

  LumoBase();
  virtual ~LumoBase() = default;
  LumoBase(const LumoBase&) = delete;
  LumoBase& operator=(const LumoBase&) = delete;

  const std::optional<std::string>& server() const { return server_; }
  void setServer(std::optional<std::string> server) { server_ = std::move(server); }
  const std::shared_ptr<LumoInfo>& info() const { return info_; }
  void setInfo(std::shared_ptr<LumoInfo> info) { info_ = std::move(info); }
  // The owning manager; not owned (the manager owns the module).
  LumoManager* manager() const { return manager_; }
  void setManager(LumoManager* manager) { manager_ = manager; }
  // Kept in the info object; none without one.
  void setGameCode(std::optional<std::string> code);
  std::optional<std::string> getGameCode() const;

 private:
  std::optional<std::string> server_;
  std::shared_ptr<LumoInfo> info_;
  LumoManager* manager_ = nullptr;
};

}  // namespace lumo
