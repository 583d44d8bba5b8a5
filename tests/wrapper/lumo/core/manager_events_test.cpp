// The manager's pending registrations: callbacks, parameters and events kept until a module is
// made, then handed over; events 0 / 0x1000 when a module is made and 1 / 0x1001 when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoManager.h"

namespace {

// One delivery as a callback saw it. The data field stays null for the plain form, which has no
// data argument.
struct Heard {
  void* handle;
  int32_t event;
  void* data;
  void* param;
};
// A global, because the callbacks are bare function pointers that cannot capture state; SetUp
// clears it.
std::vector<Heard> heard;

void onEvent(void* handle, int32_t event, void* param) { heard.push_back({handle, event, nullptr, param}); }
void onEventEx(void* handle, int32_t event, void* data, void* param) { heard.push_back({handle, event, data, param}); }
// Result callbacks are only ever compared by address, so their bodies do nothing.
void onResult(void*, int32_t, int32_t, void*) {}
int32_t onResultEx(void*, int32_t, int32_t, const char**, void*) { return 0; }

// The module the fixture's maker returns for the UnifiedId kind; its constructor numbers are
// passed as they stand.
class AccountModule : public lumo::LumoCallbackImpl {
 public:
  AccountModule() : lumo::LumoCallbackImpl(10, 0x1000, 9, 0) {}
};

class ManagerEventsTest : public ::testing::Test {
 protected:
  // With the manager shared and a maker registered, initializeUnifiedId() builds an AccountModule
  // instead of a real one.
  void SetUp() override {
    heard.clear();
    manager_ = lumo::LumoManager::initWithOrientation(1);
    ASSERT_TRUE(manager_);
    lumo::LumoManager::setShared(manager_);
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::UnifiedId, [](lumo::LumoManager&, int32_t) {
      return std::make_shared<AccountModule>();
    });
  }
  // Both the maker and the shared manager are global, so they are cleared to keep tests apart.
  void TearDown() override {
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::UnifiedId, nullptr);
    lumo::LumoManager::setShared(nullptr);
  }
  testing_support::TempDataDir dirs_;
  std::shared_ptr<lumo::LumoManager> manager_;
};

TEST_F(ManagerEventsTest, EventTableSlots) {
  int p = 0;
  struct Case {
    int32_t event;
    bool hasSlot;
  };
  // Slots exist only for events 0 to 8, 0x1000 to 0x100B and 0x2000 to 0x2001. Setting any other
  // event, negative ones included, is dropped, and both getters then return null.
  const Case cases[] = {{0, true},       {8, true},       {9, false},       {0x0FFF, false},
                        {0x1000, true},  {0x100B, true},  {0x100C, false},  {0x2000, true},
                        {0x2001, true},  {0x2002, false}, {0x3000, false},  {-1, false}};
  for (const Case& c : cases) {
    manager_->setLumoEvent_callback_param(c.event, onEvent, &p);
    EXPECT_EQ(manager_->getLumoEvent(c.event) != nullptr, c.hasSlot) << c.event;
    EXPECT_EQ(manager_->getLumoEventParam(c.event), c.hasSlot ? &p : nullptr) << c.event;
  }
  // The promotion's events do not disturb the main module's last ones.
  int q = 0;
  manager_->registerEventCallback_type_param(onEvent, 0x100A, &q);
  manager_->registerEventCallback_type_param(onEvent, 0x100B, &q);
  manager_->registerEventCallbackEx_type_param(onEventEx, 0x2001, &p);
  EXPECT_EQ(manager_->getLumoEventParam(0x100A), &q);
  EXPECT_EQ(manager_->getLumoEventParam(0x100B), &q);
  // Registering the Ex form replaced the plain callback the loop had set for 0x2001, so the slot
  // holds one kind at a time.
  EXPECT_EQ(manager_->getLumoEventCallbackEx(0x2001), onEventEx);
  EXPECT_EQ(manager_->getLumoEventCallback(0x2001), nullptr);
}

TEST_F(ManagerEventsTest, RegistrationsWaitForTheModuleAndGoOverWhenItIsMade) {
  int loginParam = 0, eventParam = 0;
  // No module exists yet, so these registrations are kept pending on the manager and nothing
  // fires.
  manager_->registerCallback_type_param(onResult, 0x1005, &loginParam);
  manager_->registerCallbackEx_type_param(onResultEx, 0x1006, nullptr);
  manager_->registerEventCallback_type_param(onEvent, 0, &eventParam);
  manager_->registerEventCallbackEx_type_param(onEventEx, 8, &eventParam);
  EXPECT_EQ(manager_->pendingCallback(lumo::LumoModuleKind::UnifiedId), onResult);
  EXPECT_EQ(manager_->pendingCallbackEx(lumo::LumoModuleKind::UnifiedId), onResultEx);
  EXPECT_TRUE(heard.empty());

  // Making the module hands over the pending result callbacks, parameters and event slots, then
  // fires event 0 from the manager's own table.
  ASSERT_TRUE(manager_->initializeUnifiedId());
  lumo::LumoCallbackImpl* account = manager_->unifiedId();
  EXPECT_EQ(account->callback(), onResult);
  EXPECT_EQ(account->callbackEx(), onResultEx);
  EXPECT_EQ(account->getCallbackParam(0x1005), &loginParam);
  ASSERT_TRUE(account->getLumoEventCallback(8));
  EXPECT_EQ(account->getLumoEventCallback(8)->callbackEx, onEventEx);
  // The module announces itself with event 0, from the manager's table.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].handle, account->handle());
  EXPECT_EQ(heard[0].event, 0);
  EXPECT_EQ(heard[0].param, &eventParam);

  // Registrations now go to the module itself.
  manager_->registerEventCallback_type_param(onEvent, 1, &loginParam);
  // Once the module exists, registrations go straight to it and the manager's slot stays empty.
  EXPECT_EQ(manager_->getLumoEventParam(1), nullptr);
  EXPECT_EQ(account->getLumoEventCallback(1)->param, &loginParam);
  // A second call reports success without making a new module or announcing it again.
  EXPECT_TRUE(manager_->initializeUnifiedId());  // made already
  EXPECT_EQ(heard.size(), 1u);

  // registerCallback_byInstance returns -3 for a null instance and -4 for one the manager did not
  // make. A null callback on the real module succeeds and clears its callback.
  EXPECT_EQ(manager_->registerCallback_byInstance(onResult, nullptr), -3);
  AccountModule stranger;
  EXPECT_EQ(manager_->registerCallback_byInstance(onResult, &stranger), -4);
  EXPECT_EQ(manager_->registerCallback_byInstance(nullptr, account), 0);
  EXPECT_EQ(account->callback(), nullptr);

  // Leaving fires event 1 from the manager's table (registered there before the module existed).
  manager_->setLumoEvent_callback_param(1, onEvent, &eventParam);
  // The handle is read first because the module is gone once it is uninitialized.
  void* handle = account->handle();
  manager_->uninitializeUnifiedId();
  EXPECT_FALSE(manager_->unifiedId());
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].event, 1);
  EXPECT_EQ(heard[1].handle, handle);
}

TEST_F(ManagerEventsTest, AParameterForTheBackupModuleWaitsInItsSlot) {
  int p = 0;
  // A parameter for 0x5002 is kept in its slot even though no backup module exists.
  manager_->registerCallback_type_param(onResult, 0x5002, &p);
  EXPECT_EQ(manager_->getCallbackParam(0x5002), &p);
  // Between the account and main ranges: the main module's callback, no parameter slot.
  manager_->registerCallback_type_param(onResult, 0x100A, &p);
  EXPECT_EQ(manager_->pendingCallback(lumo::LumoModuleKind::Main), onResult);
  EXPECT_EQ(manager_->getCallbackParam(0x100A), nullptr);
}

// uninit() releases the module, firing event 1 just as uninitializeUnifiedId() does. It also drops
// the me, users and connections registries and clears the event table.
TEST_F(ManagerEventsTest, UninitReleasesTheModulesWithTheirEventsAndTheRegistries) {
  int p = 0;
  manager_->setLumoEvent_callback_param(1, onEvent, &p);
  ASSERT_TRUE(manager_->initializeUnifiedId());
  void* handle = manager_->unifiedId()->handle();
  manager_->uninit();
  EXPECT_FALSE(manager_->unifiedId());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event, 1);
  EXPECT_EQ(heard[0].handle, handle);
  EXPECT_FALSE(manager_->me());
  EXPECT_FALSE(manager_->users());
  EXPECT_FALSE(manager_->connections());
  EXPECT_EQ(manager_->getLumoEventParam(1), nullptr);
}

}  // namespace
