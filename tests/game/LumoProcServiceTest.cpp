// The game's service callback driven by the real service modules against the fake service: the
// login road as the lobby sets it up, logout, and the backup module's reports.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/DocumentsSandbox.h"
#include "game/modules/ModuleCallbacks.h"
#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/write_batch.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/main/GameDataManager.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

namespace game {
namespace {

// Fixture that drives the real service modules against the in-process fake service. SetUp pins the
// device profile, installs a world of accounts into the fake server, points the settings at it and
// initializes the service the way the lobby does. TearDown undoes each of these process-wide
// changes, so the next test starts with no shared manager, no settings store, no module makers and
// a fresh main loop.
class LumoProcServiceTest : public ::testing::Test {
 protected:
  // The pinned hardware address is the value whose MD5 the login test expects in the request's
  // macaddr field. The reachability override makes the modules see a network even though every
  // request goes to the local fake server.
  void SetUp() override {
    // Kept so TearDown can put the process-wide device profile back as the last step.
    saved_ = device::DeviceProfile::current();
    device::DeviceProfile profile;
    profile.pinnedHardwareAddress = "02:00:00:aa:bb:cc";
    device::DeviceProfile::setCurrent(profile);
    foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
    // The world is built on the server's base URL and installed as the server's service before the
    // settings point at the server, so the server can answer from the first request on.
    world_ = std::make_unique<lumofake::World>(fake_.baseURL());
    world_->install(fake_.service());
    fake_.pointSettingsHere();
    // What the lobby's service icon does.
    lumo::registerServiceModules();
    // LumoProc is registered for the four account report types only after a successful initialize,
    // with no user data; any later report of these types reaches the game's callback.
    ASSERT_EQ(LumoInitialize(1024, 1), 0);
    for (int32_t type : {0x1005, 0x1007, 0x1006, 0x1008}) LumoRegisterCallback(type, LumoProc, nullptr);
  }
  // The short main-loop run comes first, so replies and callbacks still in flight finish while the
  // shared manager exists. Only after that are the manager, the settings store, every module maker
  // and the reply reader factory cleared.
  void TearDown() override {
    foundation::RunLoop::main().runFor(0.1);
    lumo::LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    // Every kind up to kLumoModuleKinds is cleared, so a maker installed by one test can never
    // build modules in the next one.
    for (int k = 0; k < lumo::kLumoModuleKinds; ++k)
      lumo::LumoManager::setModuleMaker(static_cast<lumo::LumoModuleKind>(k), nullptr);
    lumo::LumoReplyReader::setFactory(nullptr);
    foundation::Reachability::setOverrideForTests(std::nullopt);
    // The settings are reread and the main loop reset only after the manager is gone; the saved
    // device profile is restored last.
    foundation::Settings::reload();
    foundation::RunLoop::main().reset();
    device::DeviceProfile::setCurrent(saved_);
  }
  // Builds the account module on demand and casts the manager's untyped handle to LumoUnifiedID.
  // The cast holds only because registerServiceModules in SetUp installed the maker that produces
  // that type.
  lumo::LumoUnifiedID* account() {
    lumo::LumoManager::shared()->initializeUnifiedId();
    return static_cast<lumo::LumoUnifiedID*>(lumo::LumoManager::shared()->unifiedId());
  }
  // Spins the main loop until some captured log line contains the fragment. It returns false when
  // the limit of 10 passes first, so a report that never comes fails the test instead of hanging
  // it.
  bool waitForLine(const foundation::log::Capture& capture, const std::string& fragment) {
    return foundation::RunLoop::main().runUntil([&] { return capture.contains(fragment); }, 10);
  }
  // "app.conf" read back from its file.
  static std::optional<std::string> stored(const char* key) {
    // Each call builds and initializes a store of its own before reading, and an absent key comes
    // back as an empty optional.
    auto store = utilities::ApplicationSetting::create();
    store->initialize();
    return store->getAttribute(std::string(key));
  }

  // Declared first, so it is destroyed last, after the server and the world have stopped using the
  // documents folder.
  TempDocuments docs_;
  device::DeviceProfile saved_;
  std::unique_ptr<lumofake::World> world_;  // outlives the server that calls into it
  // Members are constructed before SetUp runs, so the server already has its base URL when the
  // world is built from it.
  testing_support::FakeServiceServer fake_;
};

TEST_F(LumoProcServiceTest, TheLoginRoadSavesTheAccountValuesAndLogsNoSessionKey) {
  auto& bo = world_->addAccount("Bo", "bo@grulk.com", "secret");
  foundation::log::Capture capture;
  // A result of 0 only means the request went out. The outcome arrives later through LumoProc,
  // whose "login: 0x" line is awaited here; "error: 0" shows that LumoProc received a success
  // code.
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
  ASSERT_TRUE(waitForLine(capture, "login: 0x"));
  EXPECT_TRUE(capture.contains("error: 0"));

  // Exactly one login request must reach the service. It carries MD5 digests of the password and
  // of the pinned hardware address rather than the plain values, together with the device
  // identifier and fixed platform and device names.
  const auto logins = fake_.service().requestsOfType("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].field("password"), std::optional<std::string>(utilities::getMD5("secret")));
  EXPECT_EQ(logins[0].field("udid"), std::optional<std::string>(device::DeviceProfile::current().identifier()));
  EXPECT_EQ(logins[0].field("macaddr"), std::optional<std::string>(utilities::getMD5("02:00:00:aa:bb:cc")));
  EXPECT_EQ(logins[0].field("platform"), std::optional<std::string>("iPhone OS 4.3"));
  EXPECT_EQ(logins[0].field("device"), std::optional<std::string>("iPhone"));

  // The session key the world issued to this account. It must be saved in app.conf together with
  // the user and device ids, yet it must appear in no captured line.
  const std::string key = world_->findUid(bo.uid)->sessionKey;
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(stored("uniqueUserId"), std::optional<std::string>(bo.uid));
  EXPECT_EQ(stored("uniqueDeviceId"), std::optional<std::string>(bo.did));
  EXPECT_EQ(stored("sessionKey"), std::optional<std::string>(key));
  for (const auto& line : capture.lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;

  // Logout: the key goes, the registry empties, the last login stays.
  ASSERT_EQ(account()->logout(nullptr), 0);
  ASSERT_TRUE(waitForLine(capture, "logout: 0x"));
  // After logout the key is gone from the file, while the stored user id stays.
  EXPECT_FALSE(stored("sessionKey"));
  EXPECT_EQ(stored("uniqueUserId"), std::optional<std::string>(bo.uid));
  EXPECT_EQ(lumo::LumoManager::shared()->users()->count(), 0u);
  EXPECT_EQ(lumo::LumoManager::shared()->me()->lastLoginEmail(), std::optional<std::string>("bo@grulk.com"));
  for (const auto& line : capture.lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
  // The login made the main module (its window can be built): creating it hands that one back.
  void* handle = nullptr;
  // A create that finds a main module already made must give -5 and still fill the handle with
  // that same module.
  EXPECT_EQ(LumoCreateMain(&handle, 1, LumoProc), -5);
  EXPECT_EQ(handle, LumoGetMain());
}

TEST_F(LumoProcServiceTest, AProgramKilledRightAfterTheLoginsSaveStillHasAWholeSettingsFile) {
  auto& bo = world_->addAccount("Bo", "bo@grulk.com", "secret");
  foundation::log::Capture capture;
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
  ASSERT_TRUE(waitForLine(capture, "login: 0x"));
  const std::string key = world_->findUid(bo.uid)->sessionKey;
  ASSERT_FALSE(key.empty());
  const std::filesystem::path conf = docs_.path("app.conf");

  // The installation's first login, again and again: a child takes the login's report (which
  // saves the account's values) and is killed the moment the report returns. The writer is still
  // busy with a file queued before the login (the records of a play), as it may be in a game.
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(trial);
    foundation::WriteBatch::shared().flush();
    std::filesystem::remove(conf);
    // The forked child is a copy of the logged-in process, so its LumoProc sees the same manager,
    // account and session key.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // 16 << 20 is 16,777,216 bytes of 'r'. Queuing them keeps the shared writer busy when the
      // login report arrives.
      foundation::WriteBatch::shared().write(docs_.path("records.bin"), std::string(16 << 20, 'r'));
      LumoProc(account(), LUMO_TYPE_LOGIN, 0, nullptr);
      ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died from SIGKILL rather than by exiting normally.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The settings file must exist and read back whole, with all three account values.
    ASSERT_TRUE(std::filesystem::exists(conf));
    EXPECT_EQ(stored("sessionKey"), std::optional<std::string>(key));
    EXPECT_EQ(stored("uniqueUserId"), std::optional<std::string>(bo.uid));
    EXPECT_EQ(stored("uniqueDeviceId"), std::optional<std::string>(bo.did));
  }
}

// The login's save does not wait for the writer: a play's records queued before it are still on
// their way when the report returns, and are told by a later turn of the main loop.
TEST_F(LumoProcServiceTest, TheLoginsSaveDoesNotWaitForTheFilesQueuedBeforeIt) {
  auto& bo = world_->addAccount("Bo", "bo@grulk.com", "secret");
  foundation::log::Capture capture;
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
  ASSERT_TRUE(waitForLine(capture, "login: 0x"));
  foundation::WriteBatch::shared().flush();

  // Set by the write's completion callback, which runs on the main loop.
  bool told = false;
  foundation::WriteBatch::shared().write(docs_.path("records.bin"), std::string(16 << 20, 'r'),
                                         [&](bool) { told = true; });
  // LumoProc returns while the queued 16 MiB write is still unfinished and unreported, which shows
  // that the login's save is not queued behind it.
  LumoProc(account(), LUMO_TYPE_LOGIN, 0, nullptr);
  EXPECT_FALSE(told);
  EXPECT_TRUE(foundation::WriteBatch::shared().busy());
  // The completion arrives on a later turn of the main loop. After it, the stored values still
  // match the key the world issued.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return told; }, 10));
  EXPECT_EQ(stored("sessionKey"), std::optional<std::string>(world_->findUid(bo.uid)->sessionKey));
  EXPECT_EQ(stored("uniqueUserId"), std::optional<std::string>(bo.uid));
}

// Extends the service fixture with the backup module. LumoProc is registered for the five report
// types 0x5000 through 0x5004, the game data manager is built, and "1001" is stored as the user id
// the backups are keyed by.
class LumoProcBackupTest : public LumoProcServiceTest {
 protected:
  void SetUp() override {
    LumoProcServiceTest::SetUp();
    for (int32_t type = 0x5000; type <= 0x5004; ++type) LumoRegisterCallback(type, LumoProc, nullptr);
    ASSERT_TRUE(lumo::LumoManager::shared()->initializeGameDataManager());
    backup = static_cast<lumo::GameDataManager*>(lumo::LumoManager::shared()->gameDataManager());
    // The stored user id is the uid that the confirm requests send; without it the confirmations
    // tested below are not sent.
    OV_utilAttributeSet("uniqueUserId", "1001");
  }
  // A copy sealed under the device's identifier, as the game stores it.
  void storeCopy(const std::string& plain, bool rightDigest = true) {
    // The copy is sealed with AES under a passphrase of the device identifier, so only this device
    // profile opens it.
    auto sealed = utilities::AESEncryptWithPassphrase(plain, device::DeviceProfile::current().identifier());
    ASSERT_TRUE(sealed);
    // The world keeps the copy under ("1024", "1001", "data1000") as base64 text with the MD5 of
    // the sealed bytes. With rightDigest false the digest is that of "other", so it does not match
    // the copy.
    world_->backups()[{"1024", "1001", "data1000"}] = lumofake::Backup{
        *utilities::base64Encode(*sealed), utilities::getMD5(rightDigest ? *sealed : std::string("other"))};
  }
  // Owned by the shared manager; valid until TearDown drops the manager.
  lumo::GameDataManager* backup = nullptr;
};

TEST_F(LumoProcBackupTest, RestoreWritesTheFileWholeAndOwnerOnlyAndConfirms) {
  storeCopy("grulk save 1");
  // The earlier file is 100 bytes long and has mode 0644. Both must be gone after the restore.
  foundation::files::writeAtomically(docs_.path(kRestoredGameDataFile), std::string(100, 'x'), 0644);
  foundation::log::Capture capture;
  ASSERT_EQ(backup->restore_dataId_param("1001", "data1000", nullptr), 0);
  // The restore ends when the world marks this backup as confirmed, so the wait is on that flag
  // rather than on a log line.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return world_->backups()[{"1024", "1001", "data1000"}].confirmed; }, 10));
  // The file holds exactly the 12 plain bytes, and its permission bits are 0600 (owner read and
  // write only).
  EXPECT_EQ(foundation::files::read(docs_.path(kRestoredGameDataFile)), "grulk save 1");
  struct stat st {};
  ASSERT_EQ(::stat(docs_.path(kRestoredGameDataFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Exactly one confirmation reaches the service, naming the data id and the stored uid.
  const auto confirms = fake_.service().requestsOfType("dc_restore_confirm");
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0].field("dataid"), std::optional<std::string>("data1000"));
  EXPECT_EQ(confirms[0].field("uid"), std::optional<std::string>("1001"));
}

TEST_F(LumoProcBackupTest, ADigestMismatchIsAFailureAndChangesNoFile) {
  storeCopy("grulk save 2", false);
  foundation::files::writeAtomically(docs_.path(kRestoredGameDataFile), "earlier save");
  foundation::log::Capture capture;
  // The request is still sent (0), but LumoProc must report the restore with error -1.
  ASSERT_EQ(backup->restore_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitForLine(capture, "game data restore command"));
  EXPECT_TRUE(capture.contains("error: -1"));
  // Gives any late write or confirmation time to show up before the file and the request list are
  // checked.
  foundation::RunLoop::main().runFor(0.2);
  EXPECT_EQ(foundation::files::read(docs_.path(kRestoredGameDataFile)), "earlier save");
  EXPECT_TRUE(fake_.service().requestsOfType("dc_restore_confirm").empty());
}

TEST_F(LumoProcBackupTest, BackupIsConfirmedAndTheCheckListsIt) {
  foundation::log::Capture capture;
  // Overwrite false with five bytes under data1000; the upload must be followed by a backup
  // confirm request naming that data id.
  ASSERT_EQ(backup->backup_overwrite_dataId_data_param("1001", false, "data1000", std::string("bytes"), nullptr), 0);
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return !fake_.service().requestsOfType("dc_backup_confirm").empty(); }, 10));
  EXPECT_EQ(fake_.service().requestsOfType("dc_backup_confirm")[0].field("dataid"),
            std::optional<std::string>("data1000"));
  // The existence check then logs entry 0 with this data id and the date the world gives it.
  ASSERT_EQ(backup->checkExist_param("1001", nullptr), 0);
  ASSERT_TRUE(waitForLine(capture, "[0] dataId: data1000, date: 2026-12-14 09:00:00"));
}

}  // namespace
}  // namespace game
