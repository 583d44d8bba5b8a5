#pragma once
// Shared pieces of the service core's tests: two request families (one whose header carries a
// request key, one without), a module that records what reaches the game's callback, and a
// fixture with a manager, a reachable network, virtual time and the fake service.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url_connection.h"
#include "support/fake_service_server.h"
#include "wrapper/lumo/core/LumoCallbackImpl.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoMessage.h"

namespace lumo_test {

// A family with a request key: type 0x1001 is "ping", fields "name" (required) and "note".
class KeyedRequest : public lumo::LumoRequest {
 public:
  explicit KeyedRequest(int32_t type = 0x1001) : LumoRequest(type) {}
  std::optional<std::string> name, note;
  std::optional<std::string> getRequestHeaderString() const override {
    return headerFor(type() == 0x1001 ? std::optional<std::string>("ping") : std::nullopt,
                     HeaderForm::WithRequestKey);
  }
  std::string getRequestString() const override {
    if (!name) return "";
    std::vector<std::pair<std::string, std::string>> fields{{"name", *name}};
    if (note) fields.emplace_back("note", *note);
    return renderDocument(fields);
  }
};

// A family without a request key: type 0x4000 is "token_register", field "token".
class PlainRequest : public lumo::LumoRequest {
 public:
  PlainRequest() : LumoRequest(0x4000) {}
  std::optional<std::string> token;
  std::optional<std::string> getRequestHeaderString() const override {
    return headerFor(std::string("token_register"), HeaderForm::WithoutRequestKey);
  }
  std::string getRequestString() const override { return token ? renderDocument({{"token", *token}}) : ""; }
};

// A stand-in for the service's reply parser: the root type "error" gives a LumoResponseError, any
// other a LumoResponse; "result" and "resultmsg" fill code, success and message.
class ResultReader : public lumo::LumoReplyReader {
 public:
  explicit ResultReader(lumo::LumoConnection& c) : connection_(c) {}
  static void install() {
    lumo::LumoReplyReader::setFactory([](lumo::LumoConnection& c) { return std::make_unique<ResultReader>(c); });
  }
  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser&, const std::string& name,
                                                                   const std::string&, const std::string&,
                                                                   const foundation::XMLAttributes& a) override {
    text_.clear();
    if (name != "orvanelumo") return;
    auto type = a.find("type");
    if (!type) return;
    if (*type == "error") response_ = std::make_shared<lumo::LumoResponseError>();
    else response_ = std::make_shared<lumo::LumoResponse>();
    connection_.setResponse(response_);
  }
  void parser_foundCharacters(foundation::XMLParser&, std::string_view c) override { text_.append(c); }
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string& name,
                                                       const std::string&, const std::string&) override {
    if (!response_) return;
    if (name == "result") response_->setCode(std::atoi(text_.c_str()));
    if (name == "resultmsg") {
      size_t bar = text_.find('|');
      response_->succeeded(bar != std::string::npos && text_.size() > 2 && strncasecmp(text_.c_str(), "OK", 2) == 0);
      response_->setMessage(bar == std::string::npos ? text_ : text_.substr(bar + 1));
    }
  }

 private:
  lumo::LumoConnection& connection_;
  std::shared_ptr<lumo::LumoResponse> response_;
  std::string text_;
};

// What reached the game's callback, with the virtual time it arrived at.
struct Outcome {
  int32_t type = 0;
  int32_t result = 1;  // 1: nothing arrived
  std::optional<std::string> message;
  double at = -1;
  int calls = 0;
};

inline void recordOutcome(void*, int32_t type, int32_t result, void* param) {
  auto* o = static_cast<Outcome*>(param);
  o->type = type;
  o->result = result;
  o->at = foundation::Clocks::monotonic().now();
  ++o->calls;
}

inline int32_t recordOutcomeEx(void*, int32_t type, int32_t result, const char** message, void* param) {
  auto* o = static_cast<Outcome*>(param);
  recordOutcome(nullptr, type, result, param);
  if (message && *message) o->message = *message;
  return 0;
}

// A module of the account family's shape: 10 types from 0x1000, 9 events from 0.
class TestModule : public lumo::LumoCallbackImpl {
 public:
  TestModule() : lumo::LumoCallbackImpl(10, 0x1000, 9, 0) { setCallbackEx(recordOutcomeEx); }
  std::vector<std::string> hooks;
  void beforeExecuteCallback_isFailed(lumo::LumoConnection&, bool failed) override {
    hooks.push_back(failed ? "before failed" : "before");
  }
  void afterExecuteCallback_isFailed(lumo::LumoConnection&, bool failed) override {
    hooks.push_back(failed ? "after failed" : "after");
  }
};

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
    lumo::LumoManager::setShared(lumo::LumoManager::initWithOrientation(0));
    lumo::LumoRequest::setKeySourceForTests({[] { return std::string("2026-12-14 09:00:00 +0000"); },
                                             [] { return int32_t(-12345); }});
  }
  void TearDown() override {
    foundation::RunLoop::main().runFor(0.1);
    lumo::LumoManager::setShared(nullptr);
    lumo::LumoRequest::setKeySourceForTests({});
    lumo::LumoReplyReader::setFactory(nullptr);
    foundation::Reachability::setOverrideForTests(std::nullopt);
    foundation::URLConnection::setTrustedCertificatesForTests("");
    foundation::Settings::reload();
    foundation::Clocks::reset();
    foundation::RunLoop::main().reset();
  }

  // A module made after the settings point at the fake, so it posts there.
  static std::shared_ptr<TestModule> makeModule() { return std::make_shared<TestModule>(); }

  static std::shared_ptr<KeyedRequest> ping(std::string name = "bob") {
    auto r = std::make_shared<KeyedRequest>();
    r->name = std::move(name);
    return r;
  }

  static bool runUntilCalled(const Outcome& o, double seconds = 40, double step = 1.0 / 60) {
    return foundation::RunLoop::main().runUntil([&] { return o.calls > 0; }, seconds, step);
  }

  static size_t registered() { return lumo::LumoConnections::connectionManager()->count(); }
};

}  // namespace lumo_test
