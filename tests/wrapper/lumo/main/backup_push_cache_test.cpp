// The game-data backup and push-registration modules against the fake service, and the cache of
// the publisher's game lists read from a fixture tree.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/foundation/background_work.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/ui/image.h"
#include "support/png_bytes.h"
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

// One callback call: the event type, the result code, and the param pointer the caller passed when
// starting the request.
struct Report {
  int32_t type, result;
  void* param;
};
std::vector<Report>& reports() {
  // A single static list shared by every module given `record` as its callback. SetUp and TearDown
  // clear it, so one test's reports never reach another.
  static std::vector<Report> list;
  return list;
}
// Matches the modules' callback signature; the first argument is not used.
void record(void*, int32_t type, int32_t result, void* param) { reports().push_back({type, result, param}); }

class BackupPushTest : public lumo_testing::ServiceFlowTest {
 protected:
  void SetUp() override {
    ServiceFlowTest::SetUp();
    // Game code 1024 appears later as the "gameindex" field and as the first part of the backup
    // keys.
    LumoManager::shared()->setGameCode(1024);
    registerGameDataReplyTypes();
    registerPushReplyTypes();
    world();
    reports().clear();
    // A fresh backup module on the shared manager for each test, reporting through `record`.
    backup_ = GameDataManager::create(LumoManager::shared().get());
    backup_->setCallback(record);
  }
  void TearDown() override {
    // The module is released and the reports are cleared before the base teardown runs.
    backup_.reset();
    reports().clear();
    ServiceFlowTest::TearDown();
  }
  bool waitFor(size_t count) {
    // Turns the main loop until `count` reports have arrived, up to a limit of 10. It returns
    // false on timeout, so the ASSERTs stop before indexing past the list.
    return foundation::RunLoop::main().runUntil([&] { return reports().size() >= count; }, 10);
  }
  std::shared_ptr<GameDataManager> backup_;
};

TEST_F(BackupPushTest, CheckBackupAndRestore) {
  int p = 0;
  // An empty data id or empty data returns -3 straight away, with no report expected.
  EXPECT_EQ(backup_->backup_overwrite_dataId_data_param("1001", false, "", "x", nullptr), -3);
  EXPECT_EQ(backup_->backup_overwrite_dataId_data_param("1001", false, "data1000", "", nullptr), -3);
  EXPECT_EQ(backup_->restore_dataId_param("1001", "", nullptr), -3);

  const std::string bytes(49, '\x07');
  // The call returns 0 when the request starts. The report arrives later with type 0x5001 and the
  // same param pointer.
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
  // datahash is the MD5 of the raw bytes, not of their base64 form.
  EXPECT_EQ(sent[0].field("datahash"), std::optional<std::string>(utilities::getMD5(std::string_view(bytes))));
  // 49 bytes: a line of 64 characters, the line break, 4 more (the fake reads the break as XML does).
  EXPECT_EQ(sent[0].field("data")->find_first_of("\r\n"), 64u);
  EXPECT_EQ(sent[0].field("data")->size() - sent[0].field("data")->find_last_of("\r\n") - 1, 4u);

  ASSERT_EQ(backup_->checkExist_param("1001", nullptr), 0);
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(reports()[1].result, 0);
  // After a successful check, the module lists one upload with the data id it was saved under and
  // a date.
  auto uploads = backup_->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_TRUE(uploads[0]);
  EXPECT_EQ(uploads[0]->dataId, "data1000");
  EXPECT_TRUE(uploads[0]->date);

  ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(reports()[2].type, 0x5003);
  EXPECT_EQ(reports()[2].result, 0);
  // Restore has type 0x5003 and returns the exact bytes that were backed up.
  EXPECT_EQ(backup_->data(), std::optional<std::string>(bytes));

  ASSERT_EQ(backup_->restoreComplete_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitFor(4));
  EXPECT_EQ(reports()[3].type, 0x5004);
  // restoreComplete (0x5004) makes the fake mark the stored backup as confirmed.
  EXPECT_TRUE((world().backups()[{"1024", "1001", "data1000"}].confirmed));
}

TEST_F(BackupPushTest, ADigestMismatchIsAFailureAndLeavesNoBytes) {
  // The stored digest is of another text, so the downloaded bytes fail verification.
  world().backups()[{"1024", "1001", "data1000"}] =
      lumofake::Backup{*utilities::base64Encode("grulk save 1"), utilities::getMD5("something else")};
  ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(reports()[0].result, -1);
  // value_or("") treats absent data and empty data alike; either passes.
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
  // This backup has a matching digest, so each round's first check and restore succeed.
  world().backups()[{"1024", "1001", "data1000"}] =
      lumofake::Backup{*utilities::base64Encode("grulk save 1"), utilities::getMD5("grulk save 1")};
  // Each way a check or a download can fail after one that succeeded.
  const lumofake::Fault faults[] = {lumofake::Fault::Status503, lumofake::Fault::CloseWithoutReply,
                                    lumofake::Fault::MalformedXML};
  char id[16], date[32], bytes[32];
  for (lumofake::Fault fault : faults) {
    SCOPED_TRACE(int(fault));
    // Each round first clears both faults and runs a good check and restore. The failing pair that
    // follows then has something to clear.
    fake_.service().setFault("dc_backup_check", lumofake::Fault::None);
    fake_.service().setFault("dc_restore", lumofake::Fault::None);
    reports().clear();
    ASSERT_EQ(backup_->checkExist_param("1001", nullptr), 0);
    ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
    ASSERT_TRUE(waitFor(2));
    // With index -1 the call returns 1 after the good check and 0 after the failed one. A failed
    // check therefore empties the list.
    EXPECT_EQ(LumoGetBackupInfoGMT(handle, -1, id, 16, date, 32), 1);
    // With no buffer the call gives the downloaded length: "grulk save 1" is 12 bytes. After a
    // failure it gives 0.
    EXPECT_EQ(LumoGetDownloadedGameData(handle, nullptr, 0), 12);

    fake_.service().setFault("dc_backup_check", fault);
    fake_.service().setFault("dc_restore", fault);
    ASSERT_EQ(backup_->checkExist_param("1001", nullptr), 0);
    ASSERT_EQ(backup_->restore_dataId_param("1001", "data1000", nullptr), 0);
    ASSERT_TRUE(waitFor(4));
    // Reports 2 and 3 belong to the failing check and restore of this round.
    EXPECT_NE(reports()[2].result, 0);
    EXPECT_NE(reports()[3].result, 0);
    EXPECT_EQ(LumoGetBackupInfoGMT(handle, -1, id, 16, date, 32), 0);
    EXPECT_EQ(LumoGetBackupInfoGMT(handle, 0, id, 16, date, 32), -9);
    EXPECT_EQ(LumoGetDownloadedGameData(handle, nullptr, 0), 0);
    EXPECT_EQ(LumoGetDownloadedGameData(handle, bytes, sizeof bytes), -12);
  }
  // Unsets the maker with nullptr so later tests are not handed this fixture's module.
  LumoManager::shared()->uninitializeGameDataManager();
  LumoManager::setModuleMaker(LumoModuleKind::GameDataManager, nullptr);
}

TEST_F(BackupPushTest, PushRegistrationCarriesTheDeviceTheGameAndTheToken) {
  auto push = LumoPushNotification::create(LumoManager::shared().get());
  push->setCallback(record);
  // An empty token and an absent token are both refused with -3.
  EXPECT_EQ(push->registerToken_param("", nullptr), -3);
  EXPECT_EQ(push->registerToken_param(std::nullopt, nullptr), -3);
  int first = 0, second = 0;
  // Two registrations are in flight together, each with its own param pointer.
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
  // Both tokens reached the fake; a set is used so the order is not assumed.
  EXPECT_EQ(tokens, (std::set<std::string>{"tok-1", "tok-2"}));
  for (const auto& r : reports()) {
    EXPECT_EQ(r.type, 0x4000);
    EXPECT_EQ(r.result, 0);  // "OK|" reads as the success it is
  }
  // The reports may arrive in either order. Whichever report does not carry `first` must carry
  // `second`.
  EXPECT_EQ(reports()[0].param == &first ? reports()[1].param : reports()[0].param, &second);
}

// ---------------------------------------------------------------- the game-list cache

class GameCacheTest : public lumo_testing::ServiceFlowTest {
 protected:
  std::filesystem::path root() { return foundation::paths::documentsDir() / "MoreGames"; }
  static void writeList(const std::filesystem::path& file, const std::vector<std::string>& names) {
    foundation::Array items;
    for (const auto& n : names) items.emplace_back(n);
    // Doubles the object limit so tests can write lists longer than the loader accepts.
    foundation::plist::Bounds room = LumoManager::kCachedListBounds;  // with room to put lists past it
    room.maxObjects *= 2;
    ASSERT_TRUE(foundation::plist::writeFile(file, foundation::Value(items), room));
  }
  // Archives a game with a code, name and paid flag, and with listOfAllGames set to "1", at
  // <root>/<folder>/gamedata.inf within the real record bounds.
  void writeGame(const std::string& folder, const std::string& name, const std::string& paid) {
    auto game = LumoGame::game();
    game->setGameCode(folder);
    game->setGameName(name);
    game->setListOfPaid(paid);
    game->setListOfAllGames(std::string("1"));
    foundation::KeyedArchiver archiver(LumoGame::kArchiveClass);
    game->encodeWithCoder(archiver);
    std::filesystem::create_directories(root() / folder);
    ASSERT_TRUE(archiver.archiveRootObject_toFile(root() / folder / "gamedata.inf", LumoManager::kCachedRecordBounds));
  }
  // Writes an older-form record, which carries a name and links but no game code.
  void writeOlderGame(const std::string& folder, const std::string& name) {
    LumoMainGameInfo info;
    info.gamename = name;
    info.linkurl = "http://games/" + folder;
    info.linkmobile = "http://m.games/" + folder;
    foundation::KeyedArchiver archiver(LumoMainGameInfo::kArchiveClass);
    info.encodeWithCoder(archiver);
    std::filesystem::create_directories(root() / folder);
    ASSERT_TRUE(archiver.archiveRootObject_toFile(root() / folder / "gamedata.inf", LumoManager::kCachedRecordBounds));
  }
  // Runs what the load handed to workers (pictures, rewritten records) and their deliveries.
  static void finishWorkers() {
    // Repeats until nothing is pending, so work queued during a delivery also runs.
    while (foundation::background::pending() > 0) {
      foundation::background::waitFinished();
      foundation::background::deliverFinished();
    }
  }
};

TEST_F(GameCacheTest, WithoutTheFolderItIsMadeAndNothingLoaded) {
  // With the folder gone, the load returns 0, makes the folder again and loads nothing.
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
  // Of these seven names only 42, 7 and 43 load, so there are 3 games. Folder 9 is unreadable, and
  // the path with "..", the name with a separator and the empty name are skipped.
  writeList(root() / "moregames.inf", {"42", "7", "9", "../MoreGames/escape", "a/b", "", "43"});
  // Only 43 is usable here, so the promotion list has one game.
  writeList(root() / "smalllist.inf", {"43", "..", "missing"});

  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
  auto lists = LumoMoregames::sharedMoregames();
  ASSERT_EQ(lists->games().size(), 3u);
  EXPECT_EQ(lists->games()[0]->gameName(), std::optional<std::string>("Grulk Band"));
  EXPECT_EQ(lists->games()[1]->gameCode(), std::optional<std::string>("7"));
  // The older record's descriptionUrl comes from its linkmobile.
  EXPECT_EQ(lists->games()[1]->descriptionUrl(), std::optional<std::string>("http://m.games/7"));
  // 42 (paid "0") is free and 43 (paid "1") is paid. The older game is in neither list.
  // allGamesList holds the two records written with listOfAllGames "1".
  EXPECT_EQ(lists->freeGames().size(), 1u);
  EXPECT_EQ(lists->paidGames().size(), 1u);
  EXPECT_EQ(lists->allGamesList().size(), 2u);
  ASSERT_EQ(lists->promotion().size(), 1u);
  EXPECT_EQ(lists->promotion()[0]->gameCode(), std::optional<std::string>("43"));
  // The older record was written back as a game (by a worker).
  finishWorkers();
  auto rewritten = foundation::KeyedUnarchiver::unarchiveObjectWithFile(root() / "7" / "gamedata.inf",
                                                                         LumoManager::kCachedRecordBounds);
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

// A record that would expand past its bounds (a few hundred bytes naming each level twice, refused
// as deeper than a record) is skipped as an unreadable one is, kept as it lies, and costs the
// other games nothing.
TEST_F(GameCacheTest, ARecordExpandingPastTheBoundIsSkippedAndKept) {
  std::filesystem::create_directories(root() / "9");
  writeGame("42", "Grulk Band", "0");
  const std::string bomb =
      *foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "foundation" / "plist_bomb_dictionaries.plist");
  ASSERT_TRUE(foundation::files::writeAtomically(root() / "9" / "gamedata.inf", bomb));
  // Keeps 42's record bytes so the test can show the load leaves them untouched.
  const std::string kept = *foundation::files::read(root() / "42" / "gamedata.inf");
  writeList(root() / "moregames.inf", {"9", "42"});
  writeList(root() / "smalllist.inf", {"9"});

  foundation::log::Capture capture;
  EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
  EXPECT_TRUE(capture.contains("nests deeper than"));
  auto lists = LumoMoregames::sharedMoregames();
  ASSERT_EQ(lists->games().size(), 1u);
  EXPECT_EQ(lists->games()[0]->gameName(), std::optional<std::string>("Grulk Band"));
  // The promotion list is empty because its only name, 9, was skipped.
  EXPECT_TRUE(lists->promotion().empty());
  EXPECT_EQ(*foundation::files::read(root() / "9" / "gamedata.inf"), bomb);
  EXPECT_EQ(*foundation::files::read(root() / "42" / "gamedata.inf"), kept);
  LumoManager::shared()->unloadCachedGames();
}

// Crafted caches, each against the bound it meets: what loads, and how often the one folder a list
// names over and over is read (its icon, not a picture, is refused once a reading).
TEST_F(GameCacheTest, CraftedCachesAreReadWithinTheirBounds) {
  const size_t entries = LumoManager::kMaxCachedListEntries;
  auto named = [](size_t times, const std::string& name) { return std::vector<std::string>(times, name); };
  // A record written with room past a record's bounds, to put crafted ones.
  foundation::plist::Bounds roomy = LumoManager::kCachedRecordBounds;
  // Doubled bounds, so crafted records past the real bounds can still be archived.
  roomy.maxFileBytes *= 2, roomy.maxObjects *= 2, roomy.maxTextBytes *= 2;
  // A game's record of exactly `bytes` bytes (its name padded), or an older one without its code.
  auto recordOf = [&](const std::string& code, size_t bytes, bool older = false) {
    auto archive = [&](size_t pad) {
      foundation::KeyedArchiver archiver(older ? LumoMainGameInfo::kArchiveClass : LumoGame::kArchiveClass);
      if (older) {
        LumoMainGameInfo info;
        info.gamename = std::string(pad, 'x');
        info.linkmobile = "http://m.games/" + code;
        info.encodeWithCoder(archiver);
      } else {
        auto game = LumoGame::game();
        game->setGameCode(code);
        game->setGameName(std::string(pad, 'x'));
        game->encodeWithCoder(archiver);
      }
      return *archiver.archivedData(roomy);
    };
    // Archives once with an empty name to measure the fixed part, then pads the name by the
    // difference. For example, a 300-byte empty archive and a target of 1000 bytes give a
    // 700-character name.
    return archive(bytes - archive(0).size());
  };
  // A picture `width` x `height` pixels, and what a game shows.
  auto pictureOf = [](int width, int height) { return testing_support::pngBytes(width, height); };
  auto shown = [](const std::shared_ptr<LumoGame>& game) {
    // Gives the size of the shown icon, or (0, 0) for no game or no picture.
    const auto image = game ? game->iconImage() : nullptr;
    return image ? std::make_pair(int(image->size().width), int(image->size().height)) : std::make_pair(0, 0);
  };
  using Side = std::pair<int, int>;
  // every naming of one folder is one game
  auto oneGame = [](const foundation::log::Capture&) {
    auto lists = LumoMoregames::sharedMoregames();
    // The first and last entries are the same object, so every naming of the folder gives one
    // shared game.
    EXPECT_EQ(lists->games().front(), lists->games().back());
  };
  // An icon `side` pixels wide, padded after its end to `bytes` bytes.
  auto iconOf = [](size_t bytes, int side = 40) {
    std::string png = testing_support::pngBytes(side);
    // Pads with zero bytes to an exact size, so the picture byte bound can be hit exactly.
    png.resize(bytes, '\0');
    return png;
  };
  auto put = [](const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(foundation::files::writeAtomically(file, bytes));
  };
  struct Case {
    const char* what;
    std::function<void()> write;
    int32_t result;
    size_t games, freeGames, promotion;
    // nullopt skips the count of log lines naming the icon.
    std::optional<size_t> iconLines;  // log lines naming the icon, where they count its readings
    bool firstHasIcon;
    std::function<void()> meanwhile = {};  // once the load has returned, before its pictures come
    std::function<void(const foundation::log::Capture&)> check = {};  // once they have come
  };
  const Case cases[] = {
      {"a folder named as often as a list may name one is read once",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         // A non-picture icon logs one line each time it is read. The expected count of 1 across
         // `entries` namings shows the folder is read once.
         put(root() / "42" / "icon.png", "not a picture");
         writeList(root() / "moregames.inf", named(entries, "42"));
         writeList(root() / "smalllist.inf", named(entries, "42"));
       },
       0, entries, entries, entries, 1, false, {}, oneGame},
      {"one naming past the bound is a damaged list",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         put(root() / "42" / "icon.png", "not a picture");
         // One naming past the bound makes the whole load fail, with nothing kept.
         writeList(root() / "moregames.inf", named(entries + 1, "42"));
         writeList(root() / "smalllist.inf", {"42"});
       },
       -1, 0, 0, 0, 0, false},
      {"a promotion list past the bound leaves the games read",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         writeList(root() / "moregames.inf", {"42"});
         // An oversized promotion list still fails the load (-1), but the games list already read
         // is kept.
         writeList(root() / "smalllist.inf", named(entries + 1, "42"));
       },
       -1, 1, 1, 0, 0, false},
      {"a list of few names but more bytes than the bound is damaged",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
         std::string list = head + "<array><string>42</string></array></plist>\n";
         // A comment of kMaxCachedListBytes spaces is inserted right after the header, so the file
         // exceeds the byte bound while naming one game.
         list.insert(head.size(), "<!--" + std::string(LumoManager::kMaxCachedListBytes, ' ') + "-->");
         put(root() / "moregames.inf", list);
         writeList(root() / "smalllist.inf", {});
       },
       -1, 0, 0, 0, 0, false},
      {"a record at its bound reads, one a byte past it is skipped",
       [&] {
         // A record of exactly kMaxCachedRecordBytes loads; 43, one byte larger, is skipped,
         // leaving 1 game.
         put(root() / "41" / "gamedata.inf", recordOf("41", LumoManager::kMaxCachedRecordBytes));
         put(root() / "43" / "gamedata.inf", recordOf("43", LumoManager::kMaxCachedRecordBytes + 1));
         writeList(root() / "moregames.inf", {"41", "43"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 1, 0, 0, false},
      {"an icon at its bound is drawn",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         put(root() / "42" / "icon.png", iconOf(LumoManager::kMaxCachedPictureBytes));
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 1, 0, 0, true},
      {"an icon a byte past its bound is left out, its game kept",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         put(root() / "42" / "icon.png", iconOf(LumoManager::kMaxCachedPictureBytes + 1));
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 1, 0, std::nullopt, false},
      {"an icon wider than a small picture is left out undecoded",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         // The side check refuses this icon before decoding, with one log line.
         put(root() / "42" / "icon.png", iconOf(4096, ui::kSmallPictureSide + 1));
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 1, 0, 1, false},
      {"an icon as wide as a small picture is drawn",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         put(root() / "42" / "icon.png", iconOf(4096, ui::kSmallPictureSide));
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 1, 0, 0, true},
      // the first naming converts the older record; the next finds it in the new form, which sorts
      {"an older record named twice is sorted from its second naming on",
       [&] {
         writeOlderGame("7", "Old Grulk");
         writeList(root() / "moregames.inf", {"7", "7"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 2, 1, 0, 0, false, {}, oneGame},
      {"an older record past the bound in the new form is used this run and kept aside, converted once",
       [&] {
         // The older record is 16 bytes under the bound, but in the new form it exceeds it. It is
         // used this run, renamed aside as gamedata.inf.unreadable-*, and logged once.
         put(root() / "7" / "gamedata.inf", recordOf("7", LumoManager::kMaxCachedRecordBytes - 16, true));
         writeList(root() / "moregames.inf", {"7", "7"});
         writeList(root() / "smalllist.inf", {"7"});
       },
       0, 2, 0, 1, 0, false, {},
       [&](const foundation::log::Capture& capture) {
         oneGame(capture);
         const auto& lines = capture.lines();
         EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("in the new form") != std::string::npos; }),
                   1);
         EXPECT_FALSE(std::filesystem::exists(root() / "7" / "gamedata.inf"));
         size_t kept = 0;
         for (const auto& entry : std::filesystem::directory_iterator(root() / "7"))
           kept += entry.path().filename().string().rfind("gamedata.inf.unreadable-", 0) == 0;
         EXPECT_EQ(kept, 1u);
         LumoManager::shared()->unloadCachedGames();
         // After an unload, a new load does not read the renamed file, so no games appear.
         EXPECT_EQ(LumoManager::shared()->loadCachedGames(), 0);
         EXPECT_TRUE(LumoMoregames::sharedMoregames()->games().empty());
       }},
      {"the largest record the service writes reads",
       [&] {
         auto game = LumoGame::game();
         // A 16-character code, a 128-character name and publisher, six 256-character URLs (the
         // 21-character prefix plus 235) and a 64-character app id.
         game->setGameCode(std::string(16, '4'));
         for (auto set : {&LumoGame::setGameName, &LumoGame::setPublisher}) (game.get()->*set)(std::string(128, 'n'));
         for (auto set : {&LumoGame::setLargeImageUrl, &LumoGame::setSmallImageUrl, &LumoGame::setIconImageUrl,
                          &LumoGame::setLinkUrl, &LumoGame::setDescriptionUrl, &LumoGame::setTags})
           (game.get()->*set)("http://games.example/" + std::string(235, 'u'));
         game->setListOfPaid(std::string("1"));
         game->setListOfAllGames(std::string("1"));
         game->setAppId(std::string(64, 'a'));
         foundation::KeyedArchiver archiver(LumoGame::kArchiveClass);
         game->encodeWithCoder(archiver);
         // The record is archived within the real record bounds, so writing it already shows it
         // fits. It is not free because listOfPaid is "1".
         put(root() / "42" / "gamedata.inf", *archiver.archivedData(LumoManager::kCachedRecordBounds));
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 0, 0, 0, false},
      {"a record of more values than a game's is skipped, within its bytes",
       [&] {
         foundation::KeyedArchiver archiver(LumoGame::kArchiveClass);
         archiver.encodeObject_forKey(std::string("42"), "gameCode");
         for (int i = 0; i < 40; ++i) archiver.encodeObject_forKey(std::string("1"), "k" + std::to_string(i));
         const std::string record = *archiver.archivedData(roomy);
         // The record stays within the byte bound, so only its 41 values cause it to be skipped;
         // 43 still loads.
         ASSERT_LE(record.size(), LumoManager::kMaxCachedRecordBytes);
         put(root() / "42" / "gamedata.inf", record);
         writeGame("43", "Grulk Golf", "0");
         writeList(root() / "moregames.inf", {"42", "43"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 1, 1, 0, 0, false},
      {"a record of a few hundred bytes naming one text past a record's text is skipped",
       [&] {
         // Binary: {"$class": "LumoGame", "gameCode": "42", "x": [s, s, ... 40 times]}, s 120 bytes.
         std::vector<std::string> objects = {"\xD3\x01\x02\x03\x04\x05\x06", "\x56$class", "\x58gameCode",
                                             "\x51x", "\x58LumoGame", "\x52" "42",
                                             "\xAF\x10\x28" + std::string(40, '\x07'),
                                             "\x5F\x10\x78" + std::string(120, 's')};
         std::string record = "bplist00", table;
         // Records each object's offset as one byte before appending the object, building the
         // offset table alongside the data.
         for (const auto& o : objects) table += char(record.size()), record += o;
         const size_t at = record.size();
         // The trailer: six unused bytes, then offset size 1 and reference size 1, followed by
         // three big-endian 64-bit values.
         record += table + std::string(6, '\0') + "\x01\x01";
         for (uint64_t v : {uint64_t(objects.size()), uint64_t(0), uint64_t(at)})
           for (int shift = 56; shift >= 0; shift -= 8) record += char(v >> shift & 0xFF);
         put(root() / "42" / "gamedata.inf", record);
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {});
       },
       0, 0, 0, 0, 0, false},
      // One registered game for both lists: the promotion list's banner, asked for last, wins.
      {"a game on both lists shows its banner, one only in the catalogue its icon",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         writeGame("43", "Grulk Band", "0");
         for (const char* code : {"42", "43"}) {
           put(root() / code / "icon.png", pictureOf(40, 40));
           put(root() / code / "smallBanner.png", pictureOf(120, 30));
         }
         writeList(root() / "moregames.inf", {"42", "43"});
         // Only 42 is on both lists; 43 is only in the catalogue.
         writeList(root() / "smalllist.inf", {"42"});
       },
       0, 2, 2, 1, 0, true, {},
       [&](const foundation::log::Capture&) {
         auto lists = LumoMoregames::sharedMoregames();
         // The promotion game shows its 120x30 banner. It is the same object as games[0], which is
         // why the first game has a picture.
         EXPECT_EQ(shown(lists->promotion()[0]), Side(120, 30));
         EXPECT_EQ(lists->games()[0], lists->promotion()[0]);
         EXPECT_EQ(shown(lists->games()[1]), Side(40, 40));
       }},
      {"a banner that cannot be read leaves the game its icon",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         put(root() / "42" / "icon.png", pictureOf(40, 40));
         // An unreadable banner leaves the game with its 40x40 icon.
         put(root() / "42" / "smallBanner.png", "not a picture");
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {"42"});
       },
       0, 1, 1, 1, 0, true, {},
       [&](const foundation::log::Capture&) {
         EXPECT_EQ(shown(LumoMoregames::sharedMoregames()->promotion()[0]), Side(40, 40));
       }},
      {"a picture given meanwhile stays",
       [&] {
         writeGame("42", "Grulk Golf", "0");
         put(root() / "42" / "icon.png", pictureOf(40, 40));
         put(root() / "42" / "smallBanner.png", pictureOf(120, 30));
         writeList(root() / "moregames.inf", {"42"});
         writeList(root() / "smalllist.inf", {"42"});
       },
       0, 1, 1, 1, 0, true,
       [&] {
         // A 10x10 icon is set after the load returns and before the workers deliver. It must
         // survive their delivery.
         const std::string png = pictureOf(10, 10);
         LumoMoregames::sharedMoregames()->games()[0]->setIconImage(
             ui::Image::imageWithData(foundation::Data(png.begin(), png.end())));
       },
       [&](const foundation::log::Capture&) {
         EXPECT_EQ(shown(LumoMoregames::sharedMoregames()->games()[0]), Side(10, 10));
       }},
  };
  // The shared lists object is fetched once and reused for every case, so each case ends with an
  // unload.
  auto lists = LumoMoregames::sharedMoregames();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty cache folder.
    std::filesystem::remove_all(root());
    std::filesystem::create_directories(root());
    c.write();
    foundation::log::Capture capture;
    EXPECT_EQ(LumoManager::shared()->loadCachedGames(), c.result);
    EXPECT_EQ(lists->games().size(), c.games);
    EXPECT_EQ(lists->freeGames().size(), c.freeGames);
    EXPECT_EQ(lists->promotion().size(), c.promotion);
    // the pictures are read and decoded on workers and given at later run-loop turns
    for (const auto* list : {&lists->games(), &lists->promotion()})
      for (const auto& game : *list) EXPECT_FALSE(game->iconImage());
    if (c.meanwhile) c.meanwhile();
    finishWorkers();
    const auto& lines = capture.lines();
    if (c.iconLines) {
      EXPECT_EQ(size_t(std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.find("icon.png") != std::string::npos; })),
                *c.iconLines);
    }
    if (!lists->games().empty()) {
      EXPECT_EQ(lists->games()[0]->iconImage() != nullptr, c.firstHasIcon);
    }
    // Checks run after the workers are done, with the log capture of this case.
    if (c.check) c.check(capture);
    LumoManager::shared()->unloadCachedGames();
  }
}

}  // namespace
