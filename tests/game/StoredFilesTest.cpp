// Every file the stores keep, damaged or crafted: the store goes on as it does without its file,
// the file is kept aside under a name of its own and survives the next save, the other stores'
// files are untouched, and the copies kept of one file are capped. A file that could not be read
// this time is no damage: it stays where it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "game/front/IntroScene.h"
#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "game/records/DocumentFiles.h"
#include "game/records/ResultRecord.h"
#include "game/result/ResultRules.h"
#include "game/result/ResultScene.h"
#include "game/select/SelectRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "game/side/SideRules.h"
#include "game/side/SoundScene.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/device/application.h"
#include "platform/device/credential_store.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/write_batch.h"
#include "platform/services/leaderboard.h"
#include "platform/ui/window.h"
#include "support/failing_reads.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"

namespace {

namespace fs = std::filesystem;
using gametest::ScopedEnv;

// One store as the tests see it: the file it keeps, a value written to it (the number tells the
// writes apart; true when the store took it), the value it holds now, and how a start is redone
// (nullopt for an empty store). A store that reads its file again (at each use, or at each change)
// writes once the file reads again; the others go on from what they read at first.
struct Store {
  const char* name;
  std::function<fs::path()> file;
  std::function<bool(int)> write;
  std::function<std::optional<std::string>()> read;
  std::function<void()> restart = [] {};
  bool readsAgain = true;
  bool savesOverALink = true;
};

std::optional<std::string> restartAndRead(const Store& store) {
  store.restart();
  return store.read();
}

fs::path data() { return foundation::paths::dataDir(); }

std::shared_ptr<utilities::ApplicationSetting> settingsStore() {
  auto store = utilities::ApplicationSetting::create();
  store->initialize();
  return store;
}

std::vector<Store> stores() {
  return {
      {"credentials", [] { return data() / "Credentials" / "credentials.plist"; },
       [](int n) { return device::CredentialStore::set("twitter", "authDataGAME", std::to_string(n)); },
       [] { return device::CredentialStore::get("twitter", "authDataGAME"); }},
      {"user defaults", [] { return data() / "UserDefaults.plist"; },
       [](int n) {
         foundation::UserDefaults::standard().setObject("volume", std::to_string(n));
         return true;
       },
       []() -> std::optional<std::string> {
         auto v = foundation::UserDefaults::standard().objectForKey("volume");
         return v.isNull() ? std::nullopt : std::optional(v.stringValue());
       },
       [] { foundation::UserDefaults::standard().reload(); }},
      {"application state", [] { return data() / "application_state.plist"; },
       [](int n) {
         device::Application::shared().setApplicationIconBadgeNumber(n);
         return true;
       },
       []() -> std::optional<std::string> {
         const int badge = device::Application::shared().applicationIconBadgeNumber();
         return badge == 0 ? std::nullopt : std::optional(std::to_string(badge));
       }},
      {"high scores", [] { return data() / "Documents" / "hiscore_1.plist"; },
       [](int n) {
         const bool taken = game::writeDocumentDictionaryLater("hiscore_1.plist", {{"totalScore", std::to_string(n)}});
         game::finishDocumentWrites();
         return taken;
       },
       []() -> std::optional<std::string> {
         auto d = game::readDocument("hiscore_1.plist");
         return d ? std::optional(foundation::Value(*d)["totalScore"].stringValue()) : std::nullopt;
       },
       [] { game::resetUnsavedDocuments(); }, /*readsAgain=*/false},
      {"score reports", [] { return data() / "leaderboard_scores.plist"; },
       [](int n) {
         services::Leaderboard::reportScore("classic", n);
         foundation::WriteBatch::shared().flush();
         return true;
       },
       []() -> std::optional<std::string> {
         auto reports = services::Leaderboard::reportedScores();
         return reports.empty() ? std::nullopt : std::optional(std::to_string(reports.back().value));
       }},
      // Made afresh at each use, as at each start.
      {"settings", [] { return data() / "Documents" / "app.conf"; },
       [](int n) {
         const bool taken = settingsStore()->setAttribute_value("sessionKey", std::to_string(n));
         foundation::WriteBatch::shared().flush();
         return taken;
       },
       [] { return settingsStore()->getAttribute("sessionKey"); }, [] {}, /*readsAgain=*/true,
       /*savesOverALink=*/false},
  };
}

// What a store meets in its file's place: a damaged file, which it keeps aside; a file it cannot
// read this time, which it leaves as it is; or its file, which it reads.
enum class Met { kDamage, kFailedRead, kFile };

// What is left in the file's place, and how the store's first read runs (a failing read fails only
// there).
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> apply;
  Met met = Met::kDamage;
  std::function<void(const fs::path&, const std::function<void()>&)> during = [](const fs::path&,
                                                                                 const std::function<void()>& run) {
    run();
  };
};

void withoutFileDescriptors(const fs::path&, const std::function<void()>& run) {
  foundation::WriteBatch::shared().flush();
  testing_support::withoutFileDescriptors(run);
}

std::string fixture(const char* name) {
  return *foundation::files::read(fs::path(GRULK_FIXTURES_DIR) / "foundation" / name);
}

void replaceWith(const fs::path& file, const std::string& bytes) {
  ASSERT_TRUE(foundation::files::writeAtomically(file, bytes));
}

// A binary property list of one dictionary, {"note": text}.
std::string binaryNote(const std::string& text) {
  auto big = [](uint64_t v, int bytes) {
    std::string out;
    for (int i = bytes; i-- > 0;) out += char((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string out = "bplist00";
  std::vector<uint64_t> at;
  at.push_back(out.size());
  out += "\xD1\x01\x02";
  at.push_back(out.size());
  out += "\x54note";
  at.push_back(out.size());
  out += "\x5F\x12" + big(text.size(), 4) + text;
  const uint64_t table = out.size();
  for (uint64_t a : at) out += big(a, 4);
  return out + std::string(6, '\0') + "\x04\x01" + big(3, 8) + big(0, 8) + big(table, 8);
}

std::vector<Damage> damages() {
  return {
      {"cut to half", [](const fs::path& f) {
         const std::string bytes = *foundation::files::read(f);
         replaceWith(f, bytes.substr(0, bytes.size() / 2));
       }},
      {"one byte damaged", [](const fs::path& f) {
         std::string bytes = *foundation::files::read(f);
         char& middle = bytes[bytes.size() / 2];
         middle = middle == '\0' ? '\x01' : '\0';
         replaceWith(f, bytes);
       }},
      {"a binary property list expanding past the bound",
       [](const fs::path& f) { replaceWith(f, fixture("plist_bomb_dictionaries.plist")); }},
      {"a binary property list with a NUL in a key",
       [](const fs::path& f) { replaceWith(f, fixture("plist_nul_key_binary.plist")); }},
      // lists that read but could not be written back, which would stop every later save
      {"a binary property list holding U+0001",
       [](const fs::path& f) { replaceWith(f, binaryNote("restored from a backup\x01")); }},
      {"a binary property list holding a 5 MiB string",
       [](const fs::path& f) { replaceWith(f, binaryNote(std::string(5 << 20, 'x'))); }},
      {"larger than a stored file is read with", [](const fs::path& f) {
         fs::remove(f);
         replaceWith(f, "<?xml");
         // sparse: the size is what is refused, before anything is read
         ASSERT_EQ(::truncate(f.c_str(), off_t(foundation::files::kMaxReadBytes + 1)), 0);
       }},
      {"a folder in the file's place", [](const fs::path& f) {
         fs::remove(f);
         fs::create_directories(f / "inside");
       }},
      // Never waited on, nor read to the bound.
      {"a named pipe in the file's place", [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
       }},
      {"a link to an endless device", [](const fs::path& f) {
         fs::remove(f);
         fs::create_symlink("/dev/zero", f);
       }},
      {"a link that leads nowhere", [](const fs::path& f) {
         fs::remove(f);
         fs::create_symlink(f.filename().string() + ".gone", f);
       }},
      {"no file descriptor left when it is read", [](const fs::path&) {}, Met::kFailedRead, withoutFileDescriptors},
      {"an I/O error while it is read", [](const fs::path&) {}, Met::kFailedRead, testing_support::withReadErrors},
      {"a link to the file", [](const fs::path& f) {
         const fs::path target = f.string() + ".target";
         fs::rename(f, target);
         fs::create_symlink(target.filename(), f);
       }, Met::kFile},
  };
}

// The files' bytes (what is no file by what it is), once the writes on their way have landed.
std::string snapshot(const fs::path& file) {
  foundation::WriteBatch::shared().flush();
  const auto status = fs::symlink_status(file);
  if (fs::is_symlink(status)) return "<link to " + fs::read_symlink(file).string() + ">";
  if (fs::is_fifo(status)) return "<named pipe>";
  if (fs::is_directory(status)) return "<folder>";
  std::error_code ec;
  if (fs::file_size(file, ec) > foundation::files::kMaxReadBytes) return "<over the bound>";
  return foundation::files::read(file).value_or("<none>");
}

std::vector<fs::path> keptCopies(const fs::path& file) {
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind(file.filename().string() + ".unreadable-", 0) == 0) kept.push_back(e.path());
  std::sort(kept.begin(), kept.end());
  return kept;
}

class StoredFilesTest : public ::testing::Test {
 protected:
  ScopedEnv mac{"GRULKBAND_MAC", "00:1a:2b:3c:4d:5e"};
  void SetUp() override {
    foundation::Clocks::useManual(1765703700);  // 2025-12-14 09:15:00 UTC
    game::resetUnsavedDocuments();
    foundation::UserDefaults::standard().reload();
  }
  void TearDown() override {
    foundation::WriteBatch::shared().flush();
    game::resetUnsavedDocuments();
    foundation::UserDefaults::standard().reload();
    foundation::Clocks::reset();
  }
};

// A damaged file is kept aside and its store goes on from empty; a file that could not be read
// this time is left where it is, and its store goes on from memory without writing over it until it
// reads the file again; a link to the file is the file.
TEST_F(StoredFilesTest, WhatStandsInAFilesPlaceIsKeptAsideLeftOrRead) {
  for (const Damage& damage : damages()) {
    for (const Store& store : stores()) {
      SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
      gametest::TempDataDir fresh;
      foundation::UserDefaults::standard().reload();
      for (const Store& s : stores()) ASSERT_TRUE(s.write(1)) << s.name;
      std::vector<std::string> others;
      for (const Store& s : stores()) others.push_back(snapshot(s.file()));

      damage.apply(store.file());
      const std::string before = snapshot(store.file());
      foundation::log::Capture capture;
      std::optional<std::string> first;
      damage.during(store.file(), [&] { first = restartAndRead(store); });
      const std::vector<fs::path> kept = keptCopies(store.file());
      switch (damage.met) {
        case Met::kDamage:
          EXPECT_EQ(first, std::nullopt);
          ASSERT_EQ(kept.size(), 1u);
          EXPECT_EQ(snapshot(kept[0]), before);
          EXPECT_TRUE(capture.contains(kept[0].filename().string()));
          // The next save writes a fresh file and leaves the kept one as it is.
          EXPECT_TRUE(store.write(2));
          EXPECT_EQ(restartAndRead(store), "2");
          EXPECT_EQ(snapshot(kept[0]), before);
          EXPECT_EQ(keptCopies(store.file()), kept);
          break;
        case Met::kFailedRead:
          EXPECT_EQ(first, std::nullopt);
          EXPECT_TRUE(kept.empty());
          EXPECT_EQ(snapshot(store.file()), before);
          store.write(2);
          EXPECT_EQ(store.read(), "2");
          if (store.readsAgain) {
            EXPECT_EQ(restartAndRead(store), "2");
          } else {
            EXPECT_EQ(snapshot(store.file()), before);
            EXPECT_EQ(restartAndRead(store), "1");  // the next start reads what the file held
          }
          break;
        case Met::kFile:
          EXPECT_EQ(first, "1");
          EXPECT_TRUE(kept.empty());
          EXPECT_EQ(store.write(2), store.savesOverALink);
          EXPECT_EQ(restartAndRead(store), store.savesOverALink ? "2" : "1");
          break;
      }

      // Nothing else was lost.
      const std::vector<Store> all = stores();
      for (size_t i = 0; i < all.size(); ++i) {
        if (std::string(all[i].name) == store.name) continue;
        EXPECT_EQ(snapshot(all[i].file()), others[i]) << all[i].name;
        EXPECT_EQ(restartAndRead(all[i]), "1") << all[i].name;
      }
    }
  }
}

// A game file that could not be read is not taken for a missing or empty one: nothing worked out
// from it moves (the play's result still shows), nothing is written over it or kept in its place,
// and nothing is announced or asked from it. Each case runs starts of the game, the file failing
// to read in some of them, through the controls a player uses.
class UnreadGameFilesTest : public ::testing::Test {
 protected:
  UnreadGameFilesTest() {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    foundation::Settings::overrideForTests({{"LeaderboardPrefix", "lb"}});
    app.currentVersion = true;  // Game Center: the totals are kept and reported
  }
  ~UnreadGameFilesTest() override {
    host.runScene(nullptr);
    ui::Window::shared().reset();
    game::resetUnsavedDocuments();
    lumo::LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    foundation::Settings::reload();
    audio::AudioEngine::end();
  }

  // A play of the first classic song, its chart cut to two notes struck PERFECT with both drums,
  // to the end of the fade into its result screen.
  game::ResultScene* playToTheResult() {
    bundle.writeChart("Acacia_casual.plist", foundation::Array{"12", 0.5});
    foundation::Dictionary level = gametest::handOver("Acacia_casual.plist");
    level["title"] = "Acacia.mp3";
    EXPECT_TRUE(gametest::writeHandOver(level));
    auto play = game::GameScene::create();
    host.runScene(engine::sceneWith(play));
    host.stepSeconds(3.6);  // both notes are out
    for (auto* lane : {&play->upNoteArr, &play->downNoteArr}) {
      if (lane->empty()) return nullptr;
      lane->back()->stopAllActions();
      lane->back()->setPosition(70, lane == &play->upNoteArr ? game::kUpperLaneY : game::kLowerLaneY);
    }
    host.tap(engine::Point(146, 76));
    host.tap(engine::Point(339, 76));
    host.stepSeconds(2.5);  // the ending, then the fade
    return dynamic_cast<game::ResultScene*>(host.runningScene().get());
  }
  // The play, and what its result screen showed.
  void play() {
    game::ResultScene* result = playToTheResult();
    ASSERT_TRUE(result);
    shownScores.push_back(result->sTotalScore ? result->sTotalScore->string() : "");
    newRecords.push_back(result->outcome.newRecord);
  }
  std::string screen() const { return game::screenNameOf(host.runningScene().get()); }

  // The totals after each start, and the reports.
  std::vector<int> totals(game::Leaderboard board) const { return totalsSeen.at(int(board)); }
  void noteTotals() {
    for (auto board : {game::Leaderboard::Total, game::Leaderboard::Basic})
      totalsSeen[int(board)].push_back(game::readTotal(board).value_or(-1));
  }
  static std::vector<std::pair<std::string, int64_t>> reports() {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& r : services::Leaderboard::reportedScores()) out.emplace_back(r.category, r.value);
    return out;
  }
  static int32_t bestScore() {
    return foundation::Value(game::readDocumentDictionary("Acacia_High_Score.plist").value())["totalScore"].intValue();
  }

  gametest::OverlayBundle bundle;
  engine::TestHost host;
  game::GrulkBandAppDelegate app;
  foundation::log::Capture quiet;
  std::vector<std::string> shownScores;
  std::vector<bool> newRecords;
  std::map<int, std::vector<int>> totalsSeen;
};

TEST_F(UnreadGameFilesTest, WhatAFileThatCouldNotBeReadHoldsIsNeitherUsedNorWrittenOver) {
  using foundation::Dictionary;
  using game::Leaderboard;
  struct Case {
    const char* name;
    const char* file;            // the file that fails to read
    std::vector<bool> failing;   // one start each: whether it fails in that start
    std::function<void()> setUp;
    std::function<void()> run;   // one start, through the player's controls
    std::function<void()> then;  // once every start has run
  };
  auto held = [](std::string file, Dictionary d) {
    return [=] { ASSERT_TRUE(game::writeDocumentDictionary(file, d)); };
  };
  const std::vector<Case> cases = {
      {"the song's best score, at the result of four starts", "Acacia_High_Score.plist", {false, false, true, true},
       [] {}, [&] { play(); }, [&] {
         const int best = bestScore();
         ASSERT_GT(best, 0);
         EXPECT_EQ(totals(Leaderboard::Total), std::vector<int>(4, best));
         EXPECT_EQ(totals(Leaderboard::Basic), std::vector<int>(4, best));
         EXPECT_EQ(reports(), (std::vector<std::pair<std::string, int64_t>>{{"lb.TotalScore", best},
                                                                          {"lb.BasicSongs", best}}));
         EXPECT_EQ(newRecords, (std::vector<bool>{true, false, false, false}));
         EXPECT_EQ(shownScores, std::vector<std::string>(4, std::to_string(best)));  // the result still shows
       }},
      {"a score total, at a result", "total_basic.plist", {true, false},
       [&] {
         held("Acacia_High_Score.plist", {{"totalScore", 1}})();
         held("total_score.plist", {{"score", "1"}})();
         held("total_basic.plist", {{"score", "1"}})();
       },
       [&] { play(); }, [&] {
         // The best and both totals move together, once the total reads again.
         const int best = bestScore();
         ASSERT_GT(best, 1);
         EXPECT_EQ(totals(Leaderboard::Total), (std::vector<int>{1, best}));
         EXPECT_EQ(totals(Leaderboard::Basic), (std::vector<int>{1, best}));
         EXPECT_EQ(reports(), (std::vector<std::pair<std::string, int64_t>>{{"lb.TotalScore", best},
                                                                          {"lb.BasicSongs", best}}));
       }},
      {"the chart's best grade, at a result", "Acacia_casual_High_Info.plist", {true, false},
       held("Acacia_casual_High_Info.plist", {{"totalScore", 0}, {"judgmentStr", game::kGradeD}}),
       [&] { play(); }, [] {
         const Dictionary grade = game::readDocumentDictionary("Acacia_casual_High_Info.plist").value();
         EXPECT_EQ(foundation::Value(grade)["judgmentStr"].stringValue(), game::kGradeSA);
       }},
      {"the play counter, at a result", game::kPlayCounterFile, {true, false},
       held(game::kPlayCounterFile, {{"ReviewNum", "4"}}), [&] { play(); },
       [] { EXPECT_EQ(game::readPlayCounter(), 5); }},  // counted from what it held
      {"the play counter, at the intro", game::kPlayCounterFile, {true},
       held(game::kPlayCounterFile, {{"ReviewNum", "3"}}),
       [&] {
         host.runScene(engine::sceneWith(game::IntroScene::create()));
         host.step();
         host.tap(engine::Point(240, 160));  // the intro page, at once: no agreement
         host.stepSeconds(1.2);
         EXPECT_EQ(screen(), "LobyScene");  // no tutorial
       },
       [] {}},
      {"the unlock marks, at song select", game::kCheckLockFile, {true},
       [&] {
         // Songs 0 to 2 graded B open red, whose opening was announced.
         const foundation::Array songs = game::loadSongList(true);
         for (int32_t song = 0; song <= 2; ++song) {
           const std::string data = game::levelRecordOf(songs, song, 0)["data"].stringValue();
           held(game::bestGradeFileName(game::removingOccurrences(data, ".plist")).value(),
                {{"totalScore", 1}, {"judgmentStr", game::kGradeB}})();
         }
         held(game::kCheckLockFile, {{"red10", "yes"}, {"red101", "finish"}})();
       },
       [&] {
         ASSERT_TRUE(playToTheResult());
         host.tap(engine::Point(400, 37));  // new song
         host.stepSeconds(1.2);
         EXPECT_EQ(screen(), "SelectScene");
       },
       [] {}},
      {"the volumes, at the sound screen", game::kVolumeFile, {true},
       held(game::kVolumeFile, {{"effectMoveTo", "200.000000"}, {"soundMoveTo", "300.000000"}}),
       [&] {
         host.runScene(engine::sceneWith(game::SoundScene::create()));
         host.step();
         host.tap(engine::Point(40, 35));  // the back arrow
         host.stepSeconds(1.2);
         EXPECT_EQ(screen(), "OptionScene");
       },
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gametest::TempDataDir data;
    shownScores.clear();
    newRecords.clear();
    totalsSeen.clear();
    c.setUp();
    for (size_t start = 0; start < c.failing.size(); ++start) {
      SCOPED_TRACE("start " + std::to_string(start + 1));
      // A new start: nothing kept in memory, no screen, no alert.
      host.runScene(nullptr);
      ui::Window::shared().reset();
      game::resetUnsavedDocuments();
      const auto run = [&] {
        c.run();
        game::finishDocumentWrites();
      };
      if (c.failing[start]) {
        const std::optional<Dictionary> before = game::readDocumentDictionary(c.file);
        ASSERT_TRUE(before);
        testing_support::withReadErrors(data.documents() / c.file, run);
        // The file reads again in the same run as it was: nothing stood in for it.
        EXPECT_EQ(game::readDocumentDictionary(c.file), before);
        // Neither "Cannot save" nor anything worked out from the file was shown.
        EXPECT_FALSE(ui::Window::shared().hasModalView());
      } else {
        run();
      }
      noteTotals();
    }
    c.then();
  }
}

// A file damaged at every start fills no disk: the newest copies stay, each as it was.
TEST_F(StoredFilesTest, OnlyTheNewestCopiesOfAFileAreKept) {
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.name);
    gametest::TempDataDir fresh;
    foundation::UserDefaults::standard().reload();
    std::vector<std::string> damaged;
    for (int start = 0; start < 6; ++start) {
      // two starts in the same second, then a later one
      if (start % 2 == 0) foundation::Clocks::useManual(1765703700 + 60 * start);
      ASSERT_TRUE(store.write(start + 1));
      damaged.push_back("damaged at start " + std::to_string(start));
      replaceWith(store.file(), damaged.back());
      EXPECT_EQ(restartAndRead(store), std::nullopt);
    }
    const std::vector<fs::path> kept = keptCopies(store.file());
    ASSERT_EQ(kept.size(), foundation::files::kKeptAsideCopies);
    std::vector<std::string> held;
    for (const fs::path& k : kept) held.push_back(snapshot(k));
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, std::vector<std::string>(damaged.end() - 3, damaged.end()));
  }
}

}  // namespace
