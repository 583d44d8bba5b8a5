// The module callbacks: the result of a read reply, the callback and event tables.
#include <gtest/gtest.h>

#include "service_test_kit.h"

using namespace lumo_test;

namespace {

// Adds nothing to ServiceTest. The tests use its helpers: ping, makeModule, recordOutcome and
// Outcome.
class ModuleCallbacksTest : public ServiceTest {};

TEST_F(ModuleCallbacksTest, ReadRepliesGiveTheirResultAndMessage) {
  // Builds either an error response or a plain one, with its succeeded flag and message set, so
  // each row can pick a kind.
  auto response = [](bool error, bool succeeded, std::optional<std::string> message) {
    std::shared_ptr<lumo::LumoResponse> r;
    if (error) r = std::make_shared<lumo::LumoResponseError>();
    else r = std::make_shared<lumo::LumoResponse>();
    r->succeeded(succeeded);
    r->setMessage(std::move(message));
    return r;
  };
  // In the rows, "before" stands for the connection's message being left as it was. A plain
  // succeeded reply with "hi" overwrites it, but one with "NOT" keeps "before". A succeeded reply
  // without a message clears it to nullopt. A missing response keeps it and gives -1.
  struct Row {
    const char* what;
    std::shared_ptr<lumo::LumoResponse> response;
    int32_t result;
    bool failed;
    std::optional<std::string> message;  // the connection's message afterwards ("before" before)
  } rows[] = {
      {"an error reply", response(true, true, "broken"), -9, true, "broken"},
      {"succeeded", response(false, true, "hi"), 0, false, "hi"},
      {"succeeded with \"NOT\"", response(false, true, "NOT"), 0, false, "before"},
      {"succeeded without a message", response(false, true, std::nullopt), 0, false, std::nullopt},
      {"not succeeded", response(false, false, "no"), -1, true, "no"},
      {"no response to a request", nullptr, -1, true, "before"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh connection for each row keeps one row's message from leaking into the next.
    auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), nullptr);
    // Seeding a known message shows which rows overwrite it and which keep it.
    c->setMessage(std::string("before"));
    c->setResponse(row.response);
    // With no transport error passed, the result depends on the response alone.
    auto outcome = lumo::LumoCallbackImpl::outcomeOf(*c, std::nullopt);
    EXPECT_EQ(outcome.result, row.result);
    EXPECT_EQ(outcome.failed, row.failed);
    EXPECT_EQ(c->message(), row.message);
  }
  // error numbers outside the table, and parse errors whatever their number, are parse failures
  auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), nullptr);
  // This connection has no response set, so only the error argument decides the result.
  EXPECT_EQ(lumo::LumoCallbackImpl::outcomeOf(*c, lumo::LumoError::posix(1)).result, -65);
  for (int code : {2, 13, 45, 57, 60, 4}) {
    lumo::LumoError parse{lumo::LumoError::Domain::XMLParser, code, "not well-formed (invalid token)"};
    EXPECT_EQ(lumo::LumoCallbackImpl::outcomeOf(*c, parse).result, -65) << code;
    // A parse error also writes its text into the connection's message.
    EXPECT_EQ(c->message(), "not well-formed (invalid token)");
  }
}

TEST_F(ModuleCallbacksTest, TheExtendedCallbackWinsAndGetsTheMessage) {
  auto module = makeModule();  // its extended callback is set
  // Both records exist, but the connection's param decides which one a callback writes to.
  Outcome plain, extended;
  module->setCallback(recordOutcome);
  auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), &extended);
  c->setMessage(std::string("hello"));
  // With both callbacks set, only the extended one runs. It gets the result -12, the type 0x1001
  // and the connection's message.
  module->executeCallback_isFailed_error(*c, true, -12);
  EXPECT_EQ(extended.calls, 1);
  EXPECT_EQ(extended.result, -12);
  EXPECT_EQ(extended.type, 0x1001);
  EXPECT_EQ(extended.message, "hello");
  // Clearing the extended callback lets the plain one run. The param is switched so that its calls
  // land in `plain`.
  module->setCallbackEx(nullptr);
  c->setParam(&plain);
  module->executeCallback_isFailed_error(*c, false, 0);
  EXPECT_EQ(plain.calls, 1);
  // The extended count staying at 1 shows that the second call never reached it.
  EXPECT_EQ(extended.calls, 1);
}

TEST_F(ModuleCallbacksTest, ParameterAndEventTables) {
  TestModule account;
  int a = 0, b = 0;
  account.setCallbackParam_param(0x1000, &a);  // slot 0 is never used
  EXPECT_EQ(account.getCallbackParam(0x1000), nullptr);
  // The types 0x1001 through 0x1009 are the usable parameter slots.
  for (int32_t type = 0x1001; type <= 0x1009; ++type) account.setCallbackParam_param(type, &b);
  account.setCallbackParam_param(0x100A, &a);  // past the table
  // A type below the base is ignored too, so its lookup stays null.
  account.setCallbackParam_param(0x0FFF, &a);
  EXPECT_EQ(account.getCallbackParam(0x1001), &b);
  EXPECT_EQ(account.getCallbackParam(0x1009), &b);
  EXPECT_EQ(account.getCallbackParam(0x100A), nullptr);
  EXPECT_EQ(account.getCallbackParam(0x0FFF), nullptr);
  // The reset clears every slot, not only the ones that were just set.
  account.resetCallbackParams();
  EXPECT_EQ(account.getCallbackParam(0x1001), nullptr);

  // Event indices 9 and -1 give -3, while 8 and 0 are accepted below.
  EXPECT_EQ(account.setLumoEvent_callback_param(9, nullptr, &a), -3);
  EXPECT_EQ(account.setLumoEvent_callback_param(-1, nullptr, &a), -3);
  // Built this way the table has no events, so even index 0 gives -4 instead of -3, and lookups
  // give null.
  lumo::LumoCallbackImpl noEvents(5, 0x3000);
  EXPECT_EQ(noEvents.setLumoEvent_callback_param(0, nullptr, &a), -4);
  EXPECT_EQ(noEvents.getLumoEventCallback(0), nullptr);

  // Static so that the captureless lambdas, which must convert to plain function pointers, can
  // reach it. It is cleared so that a repeated run starts empty.
  static std::vector<std::string> fired;
  fired.clear();
  LumoEventCallback plainEvent = [](void*, int32_t e, void* p) {
    fired.push_back("plain " + std::to_string(e) + (p ? " param" : ""));
  };
  LumoEventCallbackEx extendedEvent = [](void*, int32_t e, void* data, void*) {
    fired.push_back("extended " + std::to_string(e) + (data ? " data" : ""));
  };
  EXPECT_EQ(account.setLumoEvent_callback_param(8, plainEvent, &a), 0);
  // Only the plain callback is registered, so it fires with the registered param &a.
  account.fireEvent(8);
  // Registering both for the same event replaces the entry. On firing, only the extended one runs,
  // and it gets the data pointer passed to fireEvent.
  EXPECT_EQ(account.setLumoEvent_callback_callbackEx_param(8, plainEvent, extendedEvent, &a), 0);
  int record = 0;
  account.fireEvent(8, &record);
  EXPECT_EQ(account.setLumoEvent_callbackEx_param(0, extendedEvent, nullptr), 0);
  // An extended-only registration leaves the plain callback of the entry null.
  EXPECT_EQ(account.getLumoEventCallback(0)->callback, nullptr);
  account.fireEvent(0);
  account.fireEvent(5);  // nothing registered: nothing happens
  // The exact sequence proves one call per fire, and no second plain call once both were set.
  EXPECT_EQ(fired, (std::vector<std::string>{"plain 8 param", "extended 8 data", "extended 0"}));
}

}  // namespace
