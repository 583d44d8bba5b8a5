/*
 * Drives the service's real modules against the fake service, on top of the flow fixture. SetUp
 * switches to manual clocks, installs a fresh process-wide settings store, registers the module
 * makers, and sets window makers that always return the two recording windows; it then sets game
 * code 1024, clears the heard list and installs the fake's world. The modules report through
 * recordCallbackEx into the process-wide heard() list, and the wait helpers run the main loop
 * until enough reports have arrived. account() and mainModule() create their modules on first
 * call, so a test calls them before it expects their reports. TearDown undoes the setup and resets
 * the clocks last.
 */
#pragma once
// The service's real modules against the fake service: the module makers registered, the
// process-wide attribute store, a virtual clock, fake account and main windows that record what
// the modules do to them, and the game's callbacks recorded.
//
//   class MyTest : public lumo_testing::ServiceModulesTest {};
//   auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
//   account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr);
//   waitForResults(1);
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoTabScreens.h"
#include "wrapper/lumo/service_flow_kit.h"
#include "wrapper/utilities/application_setting.h"

namespace lumo_testing {

// What the game's callbacks heard.
struct Heard {
  void* handle;
  int32_t type, result;
  std::string message;  // the extended callback's message, when it had one
};
// A function-local static, so one list is shared by the whole process; SetUp and TearDown clear it
// so reports from one test never reach the next.
inline std::vector<Heard>& heard() {
  static std::vector<Heard> list;
  return list;
}
inline void recordCallback(void* handle, int32_t type, int32_t result, void*) {
  heard().push_back({handle, type, result, ""});
}
// A null pointer and a null text are both recorded as an empty message; the recorder always
// returns 0.
inline int32_t recordCallbackEx(void* handle, int32_t type, int32_t result, const char** message, void*) {
  heard().push_back({handle, type, result, message && *message ? *message : ""});
  return 0;
}

// Each showBusy adds one and each hideBusy takes one away, so busy is back at 0 once every shown
// indicator has been hidden.
class RecordingAccountWindow : public lumo::LumoUnifiedIDWindow {
 public:
  std::vector<std::string> errors, alerts;
  int passwordEmptied = 0, busy = 0;
  void setErrorMessage(const std::string& text) override { errors.push_back(text); }
  // Recorded as the title and the message joined by one space; the third text is dropped.
  void showAlert(const std::string& title, const std::string& message, const std::string&) override {
    alerts.push_back(title + " " + message);
  }
  void emptyAndFocusLoginPassword() override { ++passwordEmptied; }
  void showBusy(Busy) override { ++busy; }
  void hideBusy(Busy) override { --busy; }
};

// A screen on top of a tab that records what it is told.
class RecordingScreen : public lumo::ChangeBaseScreen, public lumo::FriendRootScreen {
 public:
  // A test sets dragging to choose what isTableDragging answers, and reads reloads to count
  // reloadTable calls.
  class Table : public lumo::LumoTableScreen {
   public:
    int reloads = 0;
    bool dragging = false;
    bool isTableDragging() const override { return dragging; }
    void reloadTable() override { ++reloads; }
  };
  std::vector<std::string> errorTexts;
  std::vector<std::shared_ptr<lumo::LumoUser>> profilesShown;
  // Starts true, so false means the screen was told to stop working.
  bool working = true;
  std::shared_ptr<Table> overview = std::make_shared<Table>();
  void setIsWorking(bool w) override { working = w; }
  void setErrorText(const std::string& text) override { errorTexts.push_back(text); }
  std::shared_ptr<lumo::LumoTableScreen> friendsOverview() const override { return overview; }
  void showUserProfile(const std::shared_ptr<lumo::LumoUser>& user) override { profilesShown.push_back(user); }
};

// Each tab's top screen is a fixed RecordingScreen, so a test can inspect what the home and
// friends screens were told.
class RecordingMainWindow : public lumo::LumoMainWindow {
 public:
  std::shared_ptr<RecordingScreen> home = std::make_shared<RecordingScreen>();
  std::shared_ptr<RecordingScreen> friends = std::make_shared<RecordingScreen>();
  bool friendTabVisible = true;
  int logins = 0, logouts = 0, friendTabPops = 0;
  std::vector<int32_t> tabsChanged;
  void changeTab(int32_t tab) override { tabsChanged.push_back(tab); }
  void popFriendTabToRoot() override { ++friendTabPops; }
  void onLogin() override { ++logins; }
  void onLogout() override { ++logouts; }
  bool isFriendTabVisible() const override { return friendTabVisible; }
  std::shared_ptr<lumo::LumoScreen> homeTopScreen() const override { return home; }
  std::shared_ptr<lumo::LumoScreen> friendTopScreen() const override { return friends; }
};

class ServiceModulesTest : public ServiceFlowTest {
 protected:
  void SetUp() override {
    ServiceFlowTest::SetUp();
    // Kept in clocks_ so tests can step virtual time by hand.
    clocks_ = foundation::Clocks::useManual();
    auto store = utilities::ApplicationSetting::create();
    store->initialize();
    utilities::ApplicationSetting::setProcessStore(store);
    lumo::registerServiceModules();
    accountWindow_ = std::make_shared<RecordingAccountWindow>();
    mainWindow_ = std::make_shared<RecordingMainWindow>();
    lumo::LumoUnifiedID::setWindowMaker([w = accountWindow_](lumo::LumoUnifiedID&) { return w; });
    lumo::LumoMain::setWindowMaker([w = mainWindow_](lumo::LumoMain&) { return w; });
    // The world() call installs the fake's state before any test adds accounts to it.
    lumo::LumoManager::shared()->setGameCode(1024);
    heard().clear();
    world();
  }
  void TearDown() override {
    foundation::RunLoop::main().runFor(0.1);
    // Stops the manager's update timer before the shared manager is dropped.
    if (auto m = lumo::LumoManager::shared()) m->uninitializeTimerForUpdate();
    lumo::LumoManager::setShared(nullptr);
    lumo::LumoUnifiedID::setWindowMaker(nullptr);
    lumo::LumoMain::setWindowMaker(nullptr);
    // Clears the maker of every module kind, so the next test starts without this fixture's
    // makers.
    for (int k = 0; k < lumo::kLumoModuleKinds; ++k)
      lumo::LumoManager::setModuleMaker(static_cast<lumo::LumoModuleKind>(k), nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    heard().clear();
    ServiceFlowTest::TearDown();
    // Reset after the base TearDown, so its loop run still uses the manual clocks.
    foundation::Clocks::reset();
  }

  lumo::LumoManager& manager() { return *lumo::LumoManager::shared(); }
  // The account module with its recording window and the recording callback.
  lumo::LumoUnifiedID* account() {
    // The view and the callback are set up only when the module is first created.
    if (!manager().unifiedId()) {
      manager().initializeUnifiedId();
      auto* a = static_cast<lumo::LumoUnifiedID*>(manager().unifiedId());
      a->initializeView();
      a->setCallbackEx(recordCallbackEx);
    }
    return static_cast<lumo::LumoUnifiedID*>(manager().unifiedId());
  }
  lumo::LumoMain* mainModule() {
    if (!manager().main()) {
      manager().initializeMain(1);
      manager().main()->setCallbackEx(recordCallbackEx);
    }
    return static_cast<lumo::LumoMain*>(manager().main());
  }
  // Runs the loop until the callbacks have heard `count` reports in all (false after `seconds`).
  bool waitForResults(size_t count, double seconds = 10) {
    return foundation::RunLoop::main().runUntil([&] { return heard().size() >= count; }, seconds, 1.0 / 60);
  }
  static size_t countOf(int32_t type) {
    size_t n = 0;
    for (const auto& h : heard()) n += h.type == type;
    return n;
  }
  // Searches from the newest report back; the pointer stays valid only until heard() grows or is
  // cleared.
  static const Heard* lastOf(int32_t type) {
    for (auto it = heard().rbegin(); it != heard().rend(); ++it)
      if (it->type == type) return &*it;
    return nullptr;
  }
  bool waitForType(int32_t type, size_t count, double seconds = 10) {
    return foundation::RunLoop::main().runUntil([&] { return countOf(type) >= count; }, seconds, 1.0 / 60);
  }
  // Logs the account in and waits for the login's report.
  void logIn(const std::string& name, const std::string& password) {
    // Counts the login reports that already exist, so a report from an earlier login cannot end
    // the wait; a failed ASSERT returns from this helper only, not from the test.
    const size_t before = countOf(0x1005);
    ASSERT_EQ(account()->login_password_customData_param(name, password, std::nullopt, nullptr), 0);
    ASSERT_TRUE(waitForType(0x1005, before + 1));
  }

  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<RecordingAccountWindow> accountWindow_;
  std::shared_ptr<RecordingMainWindow> mainWindow_;
};

}  // namespace lumo_testing
