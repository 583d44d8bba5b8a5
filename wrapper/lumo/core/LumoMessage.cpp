/*
 * Renders a service request as one XML document and as the HTTP POST that carries it, and gives
 * modules their default server address and game code. A concrete request's getRequestString calls
 * renderDocument, which asks the family for its header, built by headerFor and possibly carrying a
 * fresh key from getRequestKeyString, then joins the declaration, the header, the escaped fields
 * and the footer. getRequest wraps the result and sends it to the address from requestURL. The
 * key's date and random parts come from one process-wide KeySource; an empty member falls back to
 * the wall clock or the system random source.
 */
#include "wrapper/lumo/core/LumoMessage.h"

#include <cstdio>
#include <ctime>

#include "platform/foundation/clock.h"
#include "platform/foundation/random.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
constexpr const char* kLineEnd = "\r\n";

// The date as the platform describes it by default: "2026-12-14 09:11:34 +0000".
std::string defaultDateText() {
  // The offset is written as a literal "+0000" because gmtime_r always gives UTC.
  time_t t = static_cast<time_t>(foundation::Clocks::wall().now());
  struct tm tm {};
  gmtime_r(&t, &tm);
  char text[40];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
  return text;
}

int32_t defaultRandomNumber() {
  uint32_t value = 0;
  // When the secure source fails, the uniform generator supplies the number instead, so a key can
  // still be made.
  if (!foundation::Random::secureBytes(reinterpret_cast<uint8_t*>(&value), sizeof value))
    value = foundation::Random::uniform().next();
  // The cast can give a negative number, so the key text may read "... -42 ...".
  return static_cast<int32_t>(value);
}

LumoRequest::KeySource& keySource() {
  // A function-local static, so there is one source for the whole process, set only through
  // setKeySourceForTests.
  static LumoRequest::KeySource source;
  return source;
}

}  // namespace

// ---- LumoRequest

void LumoRequest::setKeySourceForTests(KeySource source) { keySource() = std::move(source); }

std::string LumoRequest::getRequestString() const { return kDeclaration; }

// Gives "</orvanelumo>".
std::string LumoRequest::getRequestFooterString() const { return std::string("</") + kRootElement + ">"; }

std::optional<std::string> LumoRequest::getRequestKeyString() const {
  char address[20] = {0};
  // A negative result means the address can't be read, and no key is made.
  if (OV_utilGetMacAddress(address, sizeof address) < 0) return std::nullopt;
  const auto& source = keySource();
  std::string date = source.dateText ? source.dateText() : defaultDateText();
  int32_t number = source.randomNumber ? source.randomNumber() : defaultRandomNumber();
  std::string text = date + " " + std::to_string(number) + " " + address;
  // Example: a fixed date text "D" and number 7 hash the text "D 7 <address>".
  return utilities::getMD5(std::string_view(text));
}

std::optional<std::string> LumoRequest::headerFor(const std::optional<std::string>& typeString,
                                                  HeaderForm form) const {
  if (!typeString) return std::nullopt;
  auto attribute = [](const char* name, const std::optional<std::string>& value) {
    return std::string(" ") + name + "=\"" + value.value_or("") + "\"";
  };
  std::string header = std::string("<") + kRootElement;
  header += attribute("type", typeString);
  header += attribute("ver", version());
  header += attribute("lang", language());
  if (form == HeaderForm::WithRequestKey) header += attribute("reqkey", getRequestKeyString());
  header += ">";
  return header;
}

std::string LumoRequest::renderDocument(const std::vector<std::pair<std::string, std::string>>& fields) const {
  std::optional<std::string> header = getRequestHeaderString();
  if (!header) return "";
  // The qualified call gives the base declaration. An unqualified call would reach the concrete
  // override, which calls renderDocument again.
  std::string document = LumoRequest::getRequestString();
  document += kLineEnd;
  document += *header;
  document += kLineEnd;
  for (const auto& [name, value] : fields) {
    document += "<" + name + ">" + foundation::markupEscaped(value) + "</" + name + ">";
    document += kLineEnd;
  }
  document += getRequestFooterString();
  return document;
}

std::string LumoRequest::requestURL() const {
  const std::string host = host_.value_or("");
  const std::string command = command_.value_or("");
  if (path_) return host + "/" + *path_ + "/" + command;
  return host + "/" + command;
}

const foundation::URLRequest& LumoRequest::getRequest(double seconds) {
  foundation::URLRequest request(requestURL(), seconds);
  request.method = "POST";
  // An unrenderable request still goes out, empty: the peer answers it with its own refusal.
  request.body = getRequestString();
  // Content-Length is the body's size in bytes, counted after the body is set.
  request.headers = {{"Content-Type", "text/xml"}, {"Content-Length", std::to_string(request.body.size())}};
  // The returned reference points into urlRequest_, and the next call replaces its contents.
  urlRequest_ = std::move(request);
  return *urlRequest_;
}

// ---- LumoBase

std::string LumoBase::defaultServer() {
  std::string server = foundation::Settings::shared().string("LumoBaseURL");
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server;
}

LumoBase::LumoBase() : server_(defaultServer()) {}

void LumoBase::setGameCode(std::optional<std::string> code) {
  // Without an info object the code is dropped, and getGameCode then gives none.
  if (info_) info_->setGameCode(std::move(code));
}

std::optional<std::string> LumoBase::getGameCode() const { return info_ ? info_->gameCode() : std::nullopt; }

}  // namespace lumo
