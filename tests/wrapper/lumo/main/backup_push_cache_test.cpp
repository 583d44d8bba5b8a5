// The game-data backup and push-registration modules against the fake service, and the cache of
// the publisher's game lists read from a fixture tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/core/LumoPromotionResponse.h"
#include "wrapper/lumo/core/LumoPushNotification.h"
#include "wrapper/lumo/main/GameDataManager.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/service_flow_kit.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

using namespace lumo;

namespace {

struct Report {
  int32_t type, result;
  void* param;
};
std::vector<Report>& reports() {
  static std::vector<Report> list;
  return list;
}
void record(void*, int32_t type, int32_t result, void* param) { reports().push_back({type, result, param}); }

class BackupPushTest : public lumo_testing::ServiceFlowTest {
 protected:
  void SetUp() override {
    ServiceFlowTest::SetUp();
    LumoManager::shared()->setGameCode(1024);
    registerGameDataReplyTypes();
    registerPushReplyTypes();
    world();
    reports().clear();
    backup_ = GameDataManager::create(LumoManager::shared().get());
    backup_->setCallback(record);
  }
  void TearDown() override {
    backup_.reset();
    reports().clear();
    ServiceFlowTest::TearDown();
  }
  bool waitFor(size_t count) {
    return foundation::RunLoop::main().runUntil([&] { return reports().size() >= count; }, 10);
  }
  std::shared_ptr<GameDataManager> backup_;
};

TEST_F(BackupPushTest, CheckBackupAndRestore) {
  int p = 0;
  EXPECT_EQ(backup_->backup_overwrite_dataId_data_param("1001", false, "", "x", nullptr), -3);
  EXPECT_EQ(backup_->backup_overwrite_dataId_data_param("1001", false, "data1000", "", nullptr), -3);
  EXPECT_EQ(backup_->restore_dataId_param("1001", "", nullptr), -3);

  const std::string bytes(49, '\x07');
  ASSERT_EQ(backup_->backup_overwrite_dataId_data_param("1001", false, "data1000", bytes, &p), 0);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(reports()[0].type, 0x5001);
  EXPECT_EQ(reports()[0].result, 0);
  EXPECT_EQ(reports()[0].param, &p);
  const auto sent = fake_.service().requestsOfType("dc_backup");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/lumoext_dm/func/ext_dm_device_change.func");
  EXPECT_FALSE(sent[0].reqkey);  // the backup protocol carries no request key and no session
  EXPECT_FALSE(sent[0].field("sessionkey"));
  EXPECT_EQ(sent[0].field("datahash"), std::optional<std::string>(utilities::getMD5(std::string_view(bytes))));
  // 49 bytes: a line of 64 characters, the line break, 4 more (the fake reads the break as XML does).
  EXPECT_EQ(sent[0].field("data")->find_first_of("\r\n"), 64u);
  EXPECT_EQ(sent[0].field("data")->size() - sent[0].field("data")->find_last_of("\r\n") - 1, 4u);

  ASSERT_EQ(backup_->checkExist_param("1001", nullptr), 0);
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(reports()[1].result, 0);
  auto uploads = backup_->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_TRUE(uploads[0]);
  EXPECT_EQ(uploads[0]->dataId, "data1000");
  EXPECT_TRUE(uploads[0]->date);

  ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(reports()[2].type, 0x5003);
  EXPECT_EQ(reports()[2].result, 0);
  EXPECT_EQ(backup_->data(), std::optional<std::string>(bytes));

  ASSERT_EQ(backup_->restoreComplete_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitFor(4));
  EXPECT_EQ(reports()[3].type, 0x5004);
  EXPECT_TRUE((world().backups()[{"1024", "1001", "data1000"}].confirmed));
}

TEST_F(BackupPushTest, ADigestMismatchIsAFailureAndLeavesNoBytes) {
  world().backups()[{"1024", "1001", "data1000"}] =
      lumofake::Backup{*utilities::base64Encode("grulk save 1"), utilities::getMD5("something else")};
  ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(reports()[0].result, -1);
  EXPECT_FALSE(backup_->data().value_or("").size());
}

TEST_F(BackupPushTest, AFailedCheckOrRestoreLeavesNoListAndNoBytes) {
  // The game reads the module through the plain functions, so the module is the manager's.
  LumoManager::setModuleMaker(LumoModuleKind::GameDataManager, [this](LumoManager&, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(backup_);
  });
  ASSERT_TRUE(LumoManager::shared()->initializeGameDataManager());
  void* handle = LumoManager::shared()->gameDataManager();
  ASSERT_NE(handle, nullptr);
  backup_->setCallback(record);  // the manager gives its module the game's callback, none here
  world().backups()[{"1024", "1001", "data1000"}] =
      lumofake::Backup{*utilities::base64Encode("grulk save 1"), utilities::getMD5("grulk save 1")};
  // Each way a check or a download can fail after one that succeeded.
  const lumofake::Fault faults[] = {lumofake::Fault::Status503, lumofake::Fault::CloseWithoutReply,
                                    lumofake::Fault::MalformedXML};
  char id[16], date[32], bytes[32];
  for (lumofake::Fault fault : faults) {
    SCOPED_TRACE(int(fault));
    fake_.service().setFault("dc_backup_check", lumofake::Fault::None);
    fake_.service().setFault("dc_restore", lumofake::Fault::None);
    reports().clear();
    ASSERT_EQ(backup_->checkExist_param("1001", nullptr), 0);
    ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(LumoGetBackupInfoGMT(handle, -1, id, 16, date, 32), 1);
    EXPECT_EQ(LumoGetDownloadedGameData(handle, nullptr, 0), 12);

    fake_.service().setFault("dc_backup_check", fault);
    fake_.service().setFault("dc_restore", fault);
    ASSERT_EQ(backup_->checkExist_param("1001", nullptr), 0);
    ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
    ASSERT_TRUE(waitFor(4));
    EXPECT_NE(reports()[2].result, 0);
    EXPECT_NE(reports()[3].result, 0);
    EXPECT_EQ(LumoGetBackupInfoGMT(handle, -1, id, 16, date, 32), 0);
    EXPECT_EQ(LumoGetBackupInfoGMT(handle, 0, id, 16, date, 32), -9);
    EXPECT_EQ(LumoGetDownloadedGameData(handle, nullptr, 0), 0);
    EXPECT_EQ(LumoGetDownloadedGameData(handle, bytes, sizeof bytes), -12);
  }
  LumoManager::shared()->uninitializeGameDataManager();
  LumoManager::setModuleMaker(LumoModuleKind::GameDataManager, nullptr);
}

TEST_F(BackupPushTest, PushRegistrationCarriesTheDeviceTheGameAndTheToken) {
  auto push = LumoPushNotification::create(LumoManager::shared().get());
  push->setCallback(record);
  EXPECT_EQ(push->registerToken_param("", nullptr), -3);
  EXPECT_EQ(push->registerToken_param(std::nullopt, nullptr), -3);
  int first = 0, second = 0;
  ASSERT_EQ(push->registerToken_param("tok-1", &first), 0);
  ASSERT_EQ(push->registerToken_param("tok-2", &second), 0);
  ASSERT_TRUE(waitFor(2));
  const auto sent = fake_.service().requestsOfType("apns_token_register");
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& s : sent) {
    EXPECT_EQ(s.path, "/lumo/func/apns.func");
    EXPECT_EQ(s.field("udid"), std::optional<std::string>(lumo_testing::kUdid));
    EXPECT_EQ(s.field("gameindex"), std::optional<std::string>("1024"));
    EXPECT_FALSE(s.reqkey);
  }
  EXPECT_EQ(world().pushTokens().size(), 2u);
  std::set<std::string> tokens;
  for (const auto& s : sent) tokens.insert(s.field("apnstoken").value_or(""));
  EXPECT_EQ(tokens, (std::set<std::string>{"tok-1", "tok-2"}));
  for (const auto& r : reports()) {
    EXPECT_EQ(r.type, 0x4000);
    EXPECT_EQ(r.result, 0);  // "OK|" reads as the success it is
  }
  EXPECT_EQ(reports()[0].param == &first ? reports()[1].param : reports()[0].param, &second);
}

// ---------------------------------------------------------------- the game-list cache

class GameCacheTest : public lumo_testing::ServiceFlowTest {
 protected:
  std::filesystem::path root() { return foundation::paths::documentsDir() / "MoreGames"; }
  static void writeList(const std::filesystem::path& file, const std::vector<std::string>& names) {
    foundation::Array items;
    for (const auto& n : names) items.emplace_back(n);
    ASSERT_TRUE(foundation::plist::writeFile(file, foundation::Value(items)));
  }
  void writeGame(const std::string& folder, const std::string& name, const std::string& paid) {
    auto game = LumoGame::game();
    game->setGameCode(folder);
    game->setGameName(name);
    game->setListOfPaid(paid);
    game->setListOfAllGames(std::string("1"));
    foundation::KeyedArchiver archiver(LumoGame::kArchiveClass);
    game->encodeWithCoder(archiver);
    std::filesystem::create_directories(root() / folder);
    ASSERT_TRUE(archiver.archiveRootObject_toFile(root() / folder / "gamedata.inf"));
  }
  void writeOlderGame(const std::string& folder, const std::string& name) {
    LumoMainGameInfo info;
    info.gamename = name;
    info.linkurl = "http://games/" + folder;
    info.linkmobile = "http://m.games/" + folder;
    foundation::KeyedArchiver archiver(LumoMainGameInfo::kArchiveClass);
    info.encodeWithCoder(archiver);
    std::filesystem::create_directories(root() / folder);
    ASSERT_TRUE(archiver.archiveRootObject_toFile(root() / folder / "gamedata.inf"));
  }
};

TEST_F(GameCacheTest, WithoutTheFolderItIsMadeAndNothingLoaded) {
  std::filesystem::remove_all(root());
  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root()));
  EXPECT_EQ(LumoGames::sharedGames()->count(), 0u);
}

TEST_F(GameCacheTest, NewAndOlderRecordsUnreadableAndStrayNamesSkipped) {
  std::filesystem::create_directories(root());
  writeGame("42", "Grulk Band", "0");
  writeGame("43", "Grulk Golf", "1");
  writeOlderGame("7", "Old Grulk");
  std::filesystem::create_directories(root() / "9");
  foundation::files::writeAtomically(root() / "9" / "gamedata.inf", "not an archive");
  // A stray name that would reach outside the cache, and one with a separator.
  writeGame("escape", "Outside", "0");
  writeList(root() / "moregames.inf", {"42", "7", "9", "../MoreGames/escape", "a/b", "", "43"});
  writeList(root() / "smalllist.inf", {"43", "..", "missing"});

  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
  auto lists = LumoMoregames::sharedMoregames();
  ASSERT_EQ(lists->games().size(), 3u);
  EXPECT_EQ(lists->games()[0]->gameName(), std::optional<std::string>("Grulk Band"));
  EXPECT_EQ(lists->games()[1]->gameCode(), std::optional<std::string>("7"));
  EXPECT_EQ(lists->games()[1]->descriptionUrl(), std::optional<std::string>("http://m.games/7"));
  EXPECT_EQ(lists->freeGames().size(), 1u);
  EXPECT_EQ(lists->paidGames().size(), 1u);
  EXPECT_EQ(lists->allGamesList().size(), 2u);
  ASSERT_EQ(lists->promotion().size(), 1u);
  EXPECT_EQ(lists->promotion()[0]->gameCode(), std::optional<std::string>("43"));
  // The older record was written back as a game.
  auto rewritten = foundation::KeyedUnarchiver::unarchiveObjectWithFile(root() / "7" / "gamedata.inf");
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->className(), LumoGame::kArchiveClass);
  // A second load reads nothing.
  std::filesystem::remove(root() / "moregames.inf");
  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
  LumoManager::shared()->unloadCachedGames();
  EXPECT_EQ(LumoGames::sharedGames()->count(), 0u);
  EXPECT_TRUE(lists->games().empty());
  // Without its list file the cache reads as a failure.
  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), -1);
}

// A record that would expand past the bound (a few hundred bytes naming each level twice) is
// skipped as an unreadable one is, kept as it lies, and costs the other games nothing.
TEST_F(GameCacheTest, ARecordExpandingPastTheBoundIsSkippedAndKept) {
  std::filesystem::create_directories(root() / "9");
  writeGame("42", "Grulk Band", "0");
  const std::string bomb =
      *foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "foundation" / "plist_bomb_dictionaries.plist");
  ASSERT_TRUE(foundation::files::writeAtomically(root() / "9" / "gamedata.inf", bomb));
  const std::string kept = *foundation::files::read(root() / "42" / "gamedata.inf");
  writeList(root() / "moregames.inf", {"9", "42"});
  writeList(root() / "smalllist.inf", {"9"});

  foundation::log::Capture capture;
  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
  EXPECT_TRUE(capture.contains("expands to more than"));
  auto lists = LumoMoregames::sharedMoregames();
  ASSERT_EQ(lists->games().size(), 1u);
  EXPECT_EQ(lists->games()[0]->gameName(), std::optional<std::string>("Grulk Band"));
  EXPECT_TRUE(lists->promotion().empty());
  EXPECT_EQ(*foundation::files::read(root() / "9" / "gamedata.inf"), bomb);
  EXPECT_EQ(*foundation::files::read(root() / "42" / "gamedata.inf"), kept);
  LumoManager::shared()->unloadCachedGames();
}

}  // namespace
