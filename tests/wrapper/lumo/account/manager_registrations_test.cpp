// The manager with the service's real modules: a callback registered by a module object that is
// not the current one of its kind waits for the next module of that kind, and tearing the
// manager down stops the periodic updates.
#include <gtest/gtest.h>

#include "wrapper/lumo/core/LumoPushNotification.h"
#include "wrapper/lumo/service_modules_kit.h"

using namespace lumo;

namespace {

void onResult(void*, int32_t, int32_t, void*) {}
int32_t onResultEx(void*, int32_t, int32_t, const char**, void*) { return 0; }

class ManagerRegistrationsTest : public lumo_testing::ServiceModulesTest {};

TEST_F(ManagerRegistrationsTest, ACallbackForAModuleThatIsNotTheCurrentOneWaitsForTheNext) {
  const struct {
    LumoModuleKind kind;
    std::function<std::shared_ptr<LumoCallbackImpl>(LumoManager&)> make;
  } cases[] = {
      {LumoModuleKind::UnifiedId, [](LumoManager& m) { return LumoUnifiedID::create(&m); }},
      {LumoModuleKind::PushNotification, [](LumoManager& m) { return LumoPushNotification::create(&m); }},
      {LumoModuleKind::Main, [](LumoManager& m) { return LumoMain::create(&m, 1); }},
  };
  for (const auto& c : cases) {
    const int k = static_cast<int>(c.kind);
    // No module of the kind yet: the object is a stranger to the manager.
    auto stranger = c.make(manager());
    EXPECT_EQ(manager().registerCallback_byInstance(onResult, stranger.get()), 0) << k;
    EXPECT_EQ(manager().registerCallbackEx_byInstance(onResultEx, stranger.get()), 0) << k;
    EXPECT_EQ(manager().pendingCallback(c.kind), onResult) << k;
    EXPECT_EQ(manager().pendingCallbackEx(c.kind), onResultEx) << k;
    EXPECT_EQ(stranger->callback(), nullptr) << k;
    // The next module of the kind gets them.
    bool made = false;
    if (c.kind == LumoModuleKind::UnifiedId) made = manager().initializeUnifiedId();
    if (c.kind == LumoModuleKind::PushNotification) made = manager().initializePushNotification();
    if (c.kind == LumoModuleKind::Main) made = manager().initializeMain(1);
    ASSERT_TRUE(made) << k;
    LumoCallbackImpl* current = manager().module(c.kind);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->callback(), onResult) << k;
    EXPECT_EQ(current->callbackEx(), onResultEx) << k;
    // The current module itself takes a new registration at once; the stranger still waits.
    EXPECT_EQ(manager().registerCallback_byInstance(nullptr, current), 0) << k;
    EXPECT_EQ(current->callback(), nullptr) << k;
    EXPECT_EQ(manager().registerCallback_byInstance(onResult, stranger.get()), 0) << k;
    EXPECT_EQ(current->callback(), nullptr) << k;
    EXPECT_EQ(manager().pendingCallback(c.kind), onResult) << k;
  }
}

TEST_F(ManagerRegistrationsTest, TearingTheManagerDownStopsTheUpdates) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  mainModule();
  logIn("Bo", "secret");
  ASSERT_TRUE(manager().isUpdateTimerRunning());
  foundation::RunLoop::main().runFor(0.5);
  manager().uninit();
  EXPECT_FALSE(manager().isUpdateTimerRunning());
  EXPECT_FALSE(manager().unifiedId());
  EXPECT_TRUE(manager().main());  // the main module is not the manager's to let go here
  const size_t updates = fake_.service().requestsOfType("update").size();
  foundation::RunLoop::main().runFor(31);
  EXPECT_EQ(fake_.service().requestsOfType("update").size(), updates);
}

}  // namespace
