// Every file the stores keep, damaged or crafted: the store goes on as it does without its file,
// the file is kept aside under a name of its own and survives the next save, the other stores'
// files are untouched, and the copies kept of one file are capped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "game/records/DocumentFiles.h"
#include "platform/device/application.h"
#include "platform/device/credential_store.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/write_batch.h"
#include "platform/services/leaderboard.h"
#include "wrapper/utilities/application_setting.h"

namespace {

namespace fs = std::filesystem;
using gametest::ScopedEnv;

// One store as the tests see it: the file it keeps, a value written to it (the number tells the
// writes apart), the value read back after a restart (nullopt for an empty store).
struct Store {
  const char* name;
  std::function<fs::path()> file;
  std::function<void(int)> write;
  std::function<std::optional<std::string>()> restartAndRead;
};

fs::path data() { return foundation::paths::dataDir(); }

std::shared_ptr<utilities::ApplicationSetting> settingsStore() {
  auto store = utilities::ApplicationSetting::create();
  store->initialize();
  return store;
}

std::vector<Store> stores() {
  return {
      {"credentials", [] { return data() / "Credentials" / "credentials.plist"; },
       [](int n) { ASSERT_TRUE(device::CredentialStore::set("twitter", "authDataGAME", std::to_string(n))); },
       [] { return device::CredentialStore::get("twitter", "authDataGAME"); }},
      {"user defaults", [] { return data() / "UserDefaults.plist"; },
       [](int n) { foundation::UserDefaults::standard().setObject("volume", std::to_string(n)); },
       []() -> std::optional<std::string> {
         foundation::UserDefaults::standard().reload();
         auto v = foundation::UserDefaults::standard().objectForKey("volume");
         return v.isNull() ? std::nullopt : std::optional(v.stringValue());
       }},
      {"application state", [] { return data() / "application_state.plist"; },
       [](int n) { device::Application::shared().setApplicationIconBadgeNumber(n); },
       []() -> std::optional<std::string> {
         const int badge = device::Application::shared().applicationIconBadgeNumber();
         return badge == 0 ? std::nullopt : std::optional(std::to_string(badge));
       }},
      {"high scores", [] { return data() / "Documents" / "hiscore_1.plist"; },
       [](int n) {
         ASSERT_TRUE(game::writeDocumentDictionaryLater("hiscore_1.plist", {{"totalScore", std::to_string(n)}}));
         game::finishDocumentWrites();
       },
       []() -> std::optional<std::string> {
         game::resetUnsavedDocuments();
         auto d = game::readDocument("hiscore_1.plist");
         return d ? std::optional(foundation::Value(*d)["totalScore"].stringValue()) : std::nullopt;
       }},
      {"score reports", [] { return data() / "leaderboard_scores.plist"; },
       [](int n) {
         services::Leaderboard::reportScore("classic", n);
         foundation::WriteBatch::shared().flush();
       },
       []() -> std::optional<std::string> {
         auto reports = services::Leaderboard::reportedScores();
         return reports.empty() ? std::nullopt : std::optional(std::to_string(reports.back().value));
       }},
      {"settings", [] { return data() / "Documents" / "app.conf"; },
       [](int n) {
         ASSERT_TRUE(settingsStore()->setAttribute_value("sessionKey", std::to_string(n)));
         foundation::WriteBatch::shared().flush();
       },
       [] { return settingsStore()->getAttribute("sessionKey"); }},
  };
}

// What a damage leaves in the file's place: its bytes, or how to check what is not a file.
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> apply;
};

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
  };
}

// The files' bytes (a folder as "<folder>"), once the writes on their way have landed.
std::string snapshot(const fs::path& file) {
  foundation::WriteBatch::shared().flush();
  if (fs::is_directory(file)) return "<folder>";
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

TEST_F(StoredFilesTest, ADamagedFileIsKeptAsideAndItsStoreGoesOnFromEmpty) {
  for (const Damage& damage : damages()) {
    for (const Store& store : stores()) {
      SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
      gametest::TempDataDir fresh;
      foundation::UserDefaults::standard().reload();
      for (const Store& s : stores()) s.write(1);
      std::vector<std::string> others;
      for (const Store& s : stores()) others.push_back(snapshot(s.file()));

      damage.apply(store.file());
      const std::string damaged = snapshot(store.file());
      foundation::log::Capture capture;
      EXPECT_EQ(store.restartAndRead(), std::nullopt);
      const std::vector<fs::path> kept = keptCopies(store.file());
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(snapshot(kept[0]), damaged);
      EXPECT_TRUE(capture.contains(kept[0].filename().string()));

      // The next save writes a fresh file and leaves the kept one as it is.
      store.write(2);
      EXPECT_EQ(store.restartAndRead(), "2");
      EXPECT_EQ(snapshot(kept[0]), damaged);
      EXPECT_EQ(keptCopies(store.file()), kept);

      // Nothing else was lost.
      const std::vector<Store> all = stores();
      for (size_t i = 0; i < all.size(); ++i) {
        if (std::string(all[i].name) == store.name) continue;
        EXPECT_EQ(snapshot(all[i].file()), others[i]) << all[i].name;
        EXPECT_EQ(all[i].restartAndRead(), "1") << all[i].name;
      }
    }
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
      store.write(start + 1);
      damaged.push_back("damaged at start " + std::to_string(start));
      replaceWith(store.file(), damaged.back());
      EXPECT_EQ(store.restartAndRead(), std::nullopt);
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
