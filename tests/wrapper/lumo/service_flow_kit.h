#pragma once
// Exchanges with the fake service through the real connections and the reply parser: a fixed
// request key and device, a reachable network, a manager, the fake behind a loopback server.
//
//   class MyTest : public lumo_testing::ServiceFlowTest {};
//   fake_.service().setHandler("login", ...);   // or world().install(...)
//   auto response = exchange(request, "auth.func", "1.0.1");
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/reachability.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/core/LumoCallbackImpl.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoPromotionResponse.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/lumo/request_test_kit.h"

namespace lumo_testing {

// A module that keeps the response and the result of every exchange it hears the end of.
class RecordingModule : public lumo::LumoCallbackImpl {
 public:
  RecordingModule() : lumo::LumoCallbackImpl(28, 0x1000) {}
  std::vector<std::shared_ptr<lumo::LumoResponse>> responses;
  std::vector<int32_t> results;
  void beforeExecuteCallback_isFailed(lumo::LumoConnection& connection, bool) override {
    responses.push_back(connection.response());
  }
  int32_t executeCallback_isFailed_error(lumo::LumoConnection&, bool, int32_t result) override {
    results.push_back(result);
    return 0;
  }
};

class ServiceFlowTest : public FixedEnvelopeTest {
 protected:
  void SetUp() override {
    FixedEnvelopeTest::SetUp();
    foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
    lumo::LumoManager::setShared(lumo::LumoManager::initWithOrientation(0));
    fake_.pointSettingsHere();
    lumo::LumoReplyParser::install();
    lumo::registerPromotionReplyTypes();
    lumo::registerPushReplyTypes();
    module_ = std::make_shared<RecordingModule>();
  }
  void TearDown() override {
    foundation::RunLoop::main().runFor(0.1);
    module_.reset();
    lumo::LumoManager::setShared(nullptr);
    lumo::LumoReplyReader::setFactory(nullptr);
    foundation::Reachability::setOverrideForTests(std::nullopt);
    foundation::Settings::reload();
    foundation::RunLoop::main().reset();
    FixedEnvelopeTest::TearDown();
  }

  // Sends the request as a module does and runs the loop until the exchange has ended; the
  // response the parser made (null when it made none). The module result is in lastResult().
  std::shared_ptr<lumo::LumoResponse> exchange(const std::shared_ptr<lumo::LumoRequest>& request,
                                               const std::string& command, const std::string& version) {
    if (!request->language()) request->setLanguage("eng");
    const size_t before = module_->results.size();
    EXPECT_EQ(module_->sendRequest(request, command, version, nullptr, 30), 0);
    foundation::RunLoop::main().runUntil([&] { return module_->results.size() > before; }, 10, 1.0 / 60);
    if (module_->results.size() == before) {
      ADD_FAILURE() << "no end of the exchange";
      return nullptr;
    }
    return module_->responses.back();
  }
  int32_t lastResult() const { return module_->results.empty() ? 1 : module_->results.back(); }

  // The fake's own state, installed on first use.
  lumofake::World& world() {
    if (!world_) {
      world_ = std::make_unique<lumofake::World>(fake_.baseURL());
      world_->install(fake_.service());
    }
    return *world_;
  }

  std::unique_ptr<lumofake::World> world_;  // outlives the server that calls into it
  testing_support::FakeServiceServer fake_;
  std::shared_ptr<RecordingModule> module_;
};

}  // namespace lumo_testing
