#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"

namespace {

// One callback invocation, as recorded by recordA or recordB.
struct Call {
  void* handle;
  int32_t type, result;
};
// Shared by every test and emptied by reset().
std::vector<Call> calls;
void recordA(void* h, int32_t t, int32_t r, void*) { calls.push_back({h, t, r}); }
// The type is stored negated, so the record shows which of the two functions ran.
void recordB(void* h, int32_t t, int32_t r, void*) { calls.push_back({h, -t, r}); }

class FakeMain : public lumo::LumoMainModule {
 public:
  bool hasMainView() const override { return built; }
  // buildable controls whether building the view succeeds, and built then reports hasMainView().
  bool initializeView() override { return built = buildable; }
  void changeTab(int32_t tab) override { lastTab = tab; }
  void show() override { shown = true; }
  void close() override { shown = false; }
  bool hidden() const override { return !shown; }
  bool built = false, buildable = true, shown = false;
  int32_t lastTab = 0;
};

class FakeBackup : public lumo::LumoGameDataModule {
 public:
  // The list may hold empty entries, and those count in the total.
  std::vector<std::optional<lumo::LumoBackupEntry>> uploads() const override { return list; }
  std::optional<std::string> data() const override { return bytes; }
  void clearData() override { bytes.reset(); }
  // The uid string is whatever the API wrote from its integer; answer is the module's raw result
  // before mapping.
  int32_t backupComplete_dataId_param(const std::string& uid, const std::string& id, void*) override {
    last = "backup " + uid + " " + id;
    return answer;
  }
  int32_t restoreComplete_dataId_param(const std::string& uid, const std::string& id, void*) override {
    last = "restore " + uid + " " + id;
    return answer;
  }
  std::vector<std::optional<lumo::LumoBackupEntry>> list;
  std::optional<std::string> bytes;
  std::string last;
  int32_t answer = 0;
};

class LumoApiTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Clears the shared manager, store and version holder, the refusal flag of the version holder,
  // every module maker (one per kind, below kLumoModuleKinds) and the call log, so no test sees
  // another's state.
  static void reset() {
    lumo::LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    utilities::ApplicationVersion::setProcessVersion(nullptr);
    utilities::ApplicationVersion::refuseCreationForTests(false);
    for (int k = 0; k < lumo::kLumoModuleKinds; ++k)
      lumo::LumoManager::setModuleMaker(static_cast<lumo::LumoModuleKind>(k), nullptr);
    calls.clear();
  }
  testing_support::TempDataDir data_;
};

// 0 passes through and -1 stays -1. -2 and -8 become -16; -3 to -5 become -9; -6 becomes -17; -7
// becomes -18. Every other value, positive or below -8, becomes -1.
TEST(LumoMapResult, Table) {
  const struct {
    int32_t module, plain;
  } cases[] = {{0, 0},   {-1, -1},  {-2, -16}, {-8, -16}, {-3, -9},  {-4, -9},  {-5, -9},
               {-6, -17}, {-7, -18}, {5, -1},   {1, -1},   {-9, -1},  {-100, -1}};
  for (const auto& c : cases) EXPECT_EQ(LumoMapResult(c.module), c.plain) << c.module;
}

TEST_F(LumoApiTest, EverythingBeforeInitializeAnswersNotInitialised) {
  void* handle = reinterpret_cast<void*>(1);
  char buf[8];
  int64_t id = 0;
  EXPECT_EQ(LumoRegisterCallback(0x1005, recordA, nullptr), -16);
  // The handle keeps its old value, 1, rather than being cleared.
  EXPECT_EQ(LumoCreateMain(&handle, 1, recordA), -16);
  EXPECT_EQ(handle, reinterpret_cast<void*>(1));
  EXPECT_EQ(LumoShowMain(handle), -16);
  EXPECT_EQ(LumoGetMain(), nullptr);
  // Queries that answer yes or no give 0 instead of an error code.
  EXPECT_EQ(LumoIsMainShown(handle), 0);
  EXPECT_EQ(LumoIsLoggedIn(handle), 0);
  EXPECT_EQ(LumoGetUniqueUserId(handle, &id), -16);
  EXPECT_EQ(LumoGetUniqueDeviceId(handle, &id), -16);
  EXPECT_EQ(LumoGetSessionKey(handle, buf, 8), -16);
  EXPECT_EQ(LumoGetPromotionReward(handle, buf, 8), -16);
  EXPECT_EQ(LumoGetBackupInfoGMT(handle, -1, buf, 8, buf, 8), -16);
  EXPECT_EQ(LumoGetDownloadedGameData(handle, buf, 8), -16);
  EXPECT_EQ(LumoBackupComplete(handle, 1, "data1000", nullptr), -16);
  EXPECT_EQ(LumoRestoreComplete(handle, 1, "data1000", nullptr), -16);
}

TEST_F(LumoApiTest, InitializeMakesManagerAndStoreOnce) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  auto manager = lumo::LumoManager::shared();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->gameCode(), 1024);
  EXPECT_EQ(manager->orientation(), 1);
  ASSERT_TRUE(utilities::ApplicationSetting::processStore());
  EXPECT_EQ(utilities::ApplicationSetting::processStore()->fileName(), "app.conf");
  // The attribute functions now have a store.
  EXPECT_EQ(OV_utilAttributeSet("k", "v"), 0);

  // A second call succeeds but changes nothing: the game code and orientation remain those of the
  // first call.
  EXPECT_EQ(LumoInitialize(7, 4), 0);
  EXPECT_EQ(lumo::LumoManager::shared(), manager);
  EXPECT_EQ(manager->gameCode(), 1024);
  EXPECT_EQ(manager->orientation(), 1);
}

TEST_F(LumoApiTest, InitializeMakesOnlyWhatIsMissing) {
  auto store = utilities::ApplicationSetting::create();
  utilities::ApplicationSetting::setProcessStore(store);
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  // The store set up before the call is kept and not replaced.
  EXPECT_EQ(utilities::ApplicationSetting::processStore(), store);
  EXPECT_TRUE(lumo::LumoManager::shared());
}

TEST_F(LumoApiTest, CallbacksWaitForTheirModuleByTypeRange) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  auto manager = lumo::LumoManager::shared();
  int p1 = 0, p2 = 0, p3 = 0;
  // 0x1005 and 0x1007 go to the account module, 0x100A to the main module and 0x5002 to the backup
  // module. Types 0, 1 and 0x5005 fit no range; they still return 0 but are not kept.
  EXPECT_EQ(LumoRegisterCallback(0x1005, recordA, &p1), 0);
  EXPECT_EQ(LumoRegisterCallback(0, recordB, &p2), 0);  // ignored
  EXPECT_EQ(LumoRegisterCallback(1, recordB, &p2), 0);  // ignored
  EXPECT_EQ(LumoRegisterCallback(0x100A, recordB, &p2), 0);  // main's callback, no parameter slot
  EXPECT_EQ(LumoRegisterCallback(0x5002, recordA, &p3), 0);
  EXPECT_EQ(LumoRegisterCallback(0x5005, recordB, &p3), 0);  // beyond every range: ignored
  EXPECT_EQ(manager->pendingCallback(lumo::LumoModuleKind::UnifiedId), recordA);
  EXPECT_EQ(manager->pendingCallback(lumo::LumoModuleKind::Main), recordB);
  EXPECT_EQ(manager->pendingCallback(lumo::LumoModuleKind::GameDataManager), recordA);
  EXPECT_EQ(manager->getCallbackParam(0x1005), &p1);
  // The main module's type has no parameter slot, so its parameter reads back as null.
  EXPECT_EQ(manager->getCallbackParam(0x100A), nullptr);
  EXPECT_EQ(manager->getCallbackParam(0x5002), &p3);

  // The account module gets the waiting callback and parameters when it is made.
  lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::UnifiedId, [](lumo::LumoManager&, int32_t) {
    // LumoCallbackImpl(10, 0x1000) covers types 0x1000 to 0x1009, as the next test shows.
    return std::make_shared<lumo::LumoCallbackImpl>(10, 0x1000);
  });
  ASSERT_TRUE(manager->initializeUnifiedId());
  EXPECT_EQ(manager->unifiedId()->callback(), recordA);
  EXPECT_EQ(manager->unifiedId()->getCallbackParam(0x1005), &p1);
  // Later registrations go to the module itself.
  EXPECT_EQ(LumoRegisterCallback(0x1007, recordB, &p2), 0);
  EXPECT_EQ(manager->unifiedId()->callback(), recordB);
  EXPECT_EQ(manager->unifiedId()->getCallbackParam(0x1007), &p2);
}

TEST(LumoCallbackImpl, FirstTypeHasNoSlot) {
  lumo::LumoCallbackImpl account(10, 0x1000);
  int p = 0;
  account.setCallbackParam_param(0x1000, &p);
  // The first type of the range has no slot, so the module holds 9 parameters, for 0x1001 to
  // 0x1009; types outside the range are ignored too.
  EXPECT_EQ(account.getCallbackParam(0x1000), nullptr);
  for (int32_t t = 0x1001; t <= 0x1009; ++t) {
    account.setCallbackParam_param(t, &p);
    EXPECT_EQ(account.getCallbackParam(t), &p);
  }
  account.setCallbackParam_param(0x100A, &p);
  EXPECT_EQ(account.getCallbackParam(0x100A), nullptr);
  EXPECT_EQ(account.getCallbackParam(0x0FFF), nullptr);
  account.resetCallbackParams();
  EXPECT_EQ(account.getCallbackParam(0x1005), nullptr);
}

TEST_F(LumoApiTest, WithoutAMainModuleNothingOpens) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  void* handle = reinterpret_cast<void*>(1);
  // With no maker there is no main module: creation gives -17 and clears the handle. Later calls
  // with that null handle give -9.
  EXPECT_EQ(LumoCreateMain(&handle, 1, recordA), -17);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(LumoShowMain(handle), -9);
  EXPECT_EQ(LumoGetMain(), nullptr);
  EXPECT_EQ(LumoIsMainShown(handle), 0);
}

TEST_F(LumoApiTest, CreateMainArguments) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  void* handle = reinterpret_cast<void*>(1);
  // A null out-pointer, option 0 or a game code of 0 each give -9 and leave the handle as it was.
  EXPECT_EQ(LumoCreateMain(nullptr, 1, recordA), -9);
  EXPECT_EQ(LumoCreateMain(&handle, 0, recordA), -9);
  EXPECT_EQ(handle, reinterpret_cast<void*>(1));
  lumo::LumoManager::shared()->setGameCode(0);
  EXPECT_EQ(LumoCreateMain(&handle, 1, recordA), -9);
  EXPECT_EQ(handle, reinterpret_cast<void*>(1));
}

TEST_F(LumoApiTest, MainModuleCreatedOnceShownOnTabOne) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  FakeMain* made = nullptr;
  lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [&made](lumo::LumoManager&, int32_t option) {
    auto m = std::make_shared<FakeMain>();
    made = m.get();
    return m;
  });
  void* handle = nullptr;
  // The handle is the module's own address, and its view is built during creation but not shown.
  ASSERT_EQ(LumoCreateMain(&handle, 1, recordA), 0);
  ASSERT_EQ(handle, made);
  EXPECT_TRUE(made->built);
  EXPECT_EQ(LumoGetMain(), handle);
  EXPECT_EQ(LumoIsMainShown(handle), 0);

  void* second = nullptr;
  // A second create gives -5 and hands back the existing handle. The first callback stays in
  // place.
  EXPECT_EQ(LumoCreateMain(&second, 1, recordB), -5);
  EXPECT_EQ(second, handle);
  EXPECT_EQ(made->callback(), recordA);

  int other = 0;
  // Any pointer other than the main module counts as a bad handle.
  EXPECT_EQ(LumoShowMain(&other), -9);
  EXPECT_EQ(LumoShowMain(handle), 0);
  // Showing opens tab 1.
  EXPECT_EQ(made->lastTab, 1);
  EXPECT_EQ(LumoIsMainShown(handle), 1);
  EXPECT_EQ(LumoIsMainShown(&other), 0);
}

TEST_F(LumoApiTest, MainWindowThatCannotBeBuiltFailsCreation) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [](lumo::LumoManager&, int32_t) {
    auto m = std::make_shared<FakeMain>();
    m->buildable = false;
    return m;
  });
  void* handle = reinterpret_cast<void*>(1);
  // A view that cannot be built fails creation with -17, and no main module is kept.
  EXPECT_EQ(LumoCreateMain(&handle, 1, recordA), -17);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(LumoGetMain(), nullptr);
}

class LumoAccountTest : public LumoApiTest {
 protected:
  void SetUp() override {
    LumoApiTest::SetUp();
    ASSERT_EQ(LumoInitialize(1024, 1), 0);
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::UnifiedId, [](lumo::LumoManager&, int32_t) {
      return std::make_shared<lumo::LumoCallbackImpl>(10, 0x1000);
    });
    ASSERT_TRUE(lumo::LumoManager::shared()->initializeUnifiedId());
    account = lumo::LumoManager::shared()->unifiedId();
  }
  // The handle for the account entry points is the account module's address.
  void* account = nullptr;
};

TEST_F(LumoAccountTest, ReadersRefuseWhenNobodyIsLoggedIn) {
  int64_t id = 5;
  char key[16] = "x";
  int other = 0;
  EXPECT_EQ(LumoGetUniqueUserId(&other, &id), -9);
  // A bad handle gives -9 before anything is written, so id keeps 5.
  EXPECT_EQ(id, 5);
  EXPECT_EQ(LumoGetUniqueUserId(account, nullptr), -9);
  // When nobody is logged in the result is -24, and the id is set to -1.
  EXPECT_EQ(LumoGetUniqueUserId(account, &id), -24);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(LumoGetSessionKey(account, key, 0), -9);
  EXPECT_EQ(LumoGetSessionKey(account, key, sizeof key), -24);
  // The key buffer is emptied on failure.
  EXPECT_EQ(key[0], '\0');
  EXPECT_EQ(LumoIsLoggedIn(account), 0);
}

TEST_F(LumoAccountTest, ReadersGiveTheLoggedInUser) {
  lumo::LumoUserMe& me = *lumo::LumoManager::shared()->me();
  me.setLogin(true);
  me.setUniqueId(std::string("9007199254740993"));
  me.setDeviceId(std::string("not a number"));
  int64_t id = 0;
  EXPECT_EQ(LumoIsLoggedIn(account), 1);
  EXPECT_EQ(LumoGetUniqueUserId(account, &id), 0);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the id is parsed straight into 64
  // bits.
  EXPECT_EQ(id, 9007199254740993LL);
  EXPECT_EQ(LumoGetUniqueDeviceId(account, &id), 0);
  // A device id that is not a number reads as 0, yet the call still succeeds.
  EXPECT_EQ(id, 0);

  char key[32];
  EXPECT_EQ(LumoGetSessionKey(account, key, sizeof key), -12);  // no key yet
  me.setSessionKey(std::string(32, 'k'));
  // 32 characters plus the terminating zero need 33 bytes, one more than the buffer.
  EXPECT_EQ(LumoGetSessionKey(account, key, sizeof key), -18);  // its zero does not fit
  EXPECT_EQ(key[0], '\0');
  me.setSessionKey(std::string(31, 'k'));
  EXPECT_EQ(LumoGetSessionKey(account, key, sizeof key), 0);
  EXPECT_EQ(std::string(key), std::string(31, 'k'));
}

class LumoBackupTest : public LumoApiTest {
 protected:
  void SetUp() override {
    LumoApiTest::SetUp();
    ASSERT_EQ(LumoInitialize(1024, 1), 0);
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::GameDataManager, [this](lumo::LumoManager&, int32_t) {
      auto m = std::make_shared<FakeBackup>();
      backup = m.get();
      return m;
    });
    ASSERT_TRUE(lumo::LumoManager::shared()->initializeGameDataManager());
  }
  FakeBackup* backup = nullptr;
};

TEST_F(LumoBackupTest, BackupInfo) {
  backup->list = {lumo::LumoBackupEntry{"data1000", 1300000000}, std::nullopt};
  char id[16], date[32];
  // Index -1 asks for the number of entries, and the empty entry counts, so the answer is 2.
  EXPECT_EQ(LumoGetBackupInfoGMT(backup, -1, nullptr, 0, nullptr, 0), 2);
  EXPECT_EQ(LumoGetBackupInfoGMT(backup, -2, id, 16, date, 32), -9);
  EXPECT_EQ(LumoGetBackupInfoGMT(backup, 2, id, 16, date, 32), -9);
  // An unknown locale or an unknown time zone is refused with -9.
  EXPECT_EQ(LumoGetBackupInfo(backup, 0, "xx_YY", "GMT", nullptr, id, 16, date, 32), -9);
  EXPECT_EQ(LumoGetBackupInfo(backup, 0, "en_US", "Mars/Olympus", nullptr, id, 16, date, 32), -9);
  ASSERT_EQ(LumoGetBackupInfoGMT(backup, 0, id, 16, date, 32), 0);
  EXPECT_STREQ(id, "data1000");
  EXPECT_STREQ(date, "2011-03-13 07:06:40");
  // Asia/Seoul is nine hours ahead of GMT, so 07:06 becomes 4:06 PM.
  ASSERT_EQ(LumoGetBackupInfo(backup, 0, "en_US", "Asia/Seoul", "yy/M/d 'at' h:mm a", id, 16, date, 32), 0);
  EXPECT_STREQ(date, "11/3/13 at 4:06 PM");
  // The locale names the day periods.
  ASSERT_EQ(LumoGetBackupInfo(backup, 0, "ko_KR", "Asia/Seoul", "a h:mm", id, 16, date, 32), 0);
  EXPECT_STREQ(date, "\xEC\x98\xA4\xED\x9B\x84 4:06");
  // The empty entry gives -12.
  EXPECT_EQ(LumoGetBackupInfoGMT(backup, 1, id, 16, date, 32), -12);
  EXPECT_EQ(LumoGetBackupInfoGMT(backup, 0, id, 8, date, 32), -18);  // "data1000" needs 9
  // "yyyy-MM-dd HH:mm:ss" text has 19 characters and needs 20 bytes with its zero.
  EXPECT_EQ(LumoGetBackupInfoGMT(backup, 0, id, 16, date, 19), -18);
  // A failed call leaves the id buffer empty.
  EXPECT_EQ(id[0], '\0');
}

TEST_F(LumoBackupTest, DownloadedDataIsTakenOnce) {
  backup->bytes = std::string("\x01\x02\x00\x03", 4);
  char buf[8];
  // A null buffer with length 0 asks for the size, 4; a null buffer with any other length is -9.
  EXPECT_EQ(LumoGetDownloadedGameData(backup, nullptr, 0), 4);
  EXPECT_EQ(LumoGetDownloadedGameData(backup, nullptr, 8), -9);
  EXPECT_EQ(LumoGetDownloadedGameData(backup, buf, 3), -18);
  EXPECT_EQ(LumoGetDownloadedGameData(backup, buf, 8), 4);
  // The zero byte inside the data is copied as well: it is bytes, not a string.
  EXPECT_EQ(std::memcmp(buf, "\x01\x02\x00\x03", 4), 0);
  // A successful read clears the data, so the size is then 0 and a second read gives -12.
  EXPECT_EQ(LumoGetDownloadedGameData(backup, nullptr, 0), 0);
  EXPECT_EQ(LumoGetDownloadedGameData(backup, buf, 8), -12);
}

TEST_F(LumoBackupTest, CompletionsWriteTheIdInDecimalAndMapTheResult) {
  int other = 0;
  EXPECT_EQ(LumoBackupComplete(&other, 1, "data1000", nullptr), -9);
  EXPECT_EQ(LumoBackupComplete(backup, 1, nullptr, nullptr), -9);
  // The integer id is written in decimal, sign included, as the module's uid string.
  EXPECT_EQ(LumoBackupComplete(backup, -42, "data1000", nullptr), 0);
  EXPECT_EQ(backup->last, "backup -42 data1000");
  backup->answer = -8;
  // The module's -8 comes back as -16 through LumoMapResult.
  EXPECT_EQ(LumoRestoreComplete(backup, 77, "data1000", nullptr), -16);
  EXPECT_EQ(backup->last, "restore 77 data1000");
}

}  // namespace

namespace {

TEST_F(LumoApiTest, InitializeFailsWhenTheManagerCannotBeMade) {
  // This flag is not cleared by reset(), so the test turns it off again itself.
  lumo::LumoManager::refuseCreationForTests(true);
  EXPECT_EQ(LumoInitialize(1024, 1), -17);
  lumo::LumoManager::refuseCreationForTests(false);
  EXPECT_FALSE(lumo::LumoManager::shared());
  // With no manager, calls still answer "not initialised".
  EXPECT_EQ(LumoRegisterCallback(0x1005, recordA, nullptr), -16);
}

TEST_F(LumoApiTest, InitializeMakesTheVersionHolderOnce) {
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  auto version = utilities::ApplicationVersion::processVersion();
  ASSERT_TRUE(version);
  // The two values are the defaults a freshly made version holder reports for keys 0 and 3.
  EXPECT_EQ(version->getVersion(0), 0x0103001Au);
  EXPECT_EQ(version->getVersion(3), 0x01000006u);
  EXPECT_EQ(LumoInitialize(1024, 1), 0);
  EXPECT_EQ(utilities::ApplicationVersion::processVersion(), version);

  // One made before is kept.
  reset();
  auto mine = utilities::ApplicationVersion::create();
  mine->setVersion_version(1, 0x02000000);
  utilities::ApplicationVersion::setProcessVersion(mine);
  ASSERT_EQ(LumoInitialize(1024, 1), 0);
  EXPECT_EQ(utilities::ApplicationVersion::processVersion(), mine);
}

TEST_F(LumoApiTest, InitializeFailsWhenTheVersionHolderCannotBeMadeAndMakesItNextTime) {
  utilities::ApplicationVersion::refuseCreationForTests(true);
  // The manager and store are made before the version holder and stay in place when it fails.
  EXPECT_EQ(LumoInitialize(1024, 1), -17);
  EXPECT_TRUE(lumo::LumoManager::shared());
  EXPECT_TRUE(utilities::ApplicationSetting::processStore());
  EXPECT_FALSE(utilities::ApplicationVersion::processVersion());
  utilities::ApplicationVersion::refuseCreationForTests(false);
  // The manager and the store exist, but the call is not done until the holder exists too.
  EXPECT_EQ(LumoInitialize(1024, 1), 0);
  EXPECT_TRUE(utilities::ApplicationVersion::processVersion());
}

}  // namespace
