// The layers of the source tree and what each may include, read from the #include lines
// themselves, so that a new include that runs back up a layer fails the build's tests:
//   platform/  the layers the game stands on; includes only platform/
//   wrapper/   the publisher's modules; includes platform/ and wrapper/
//   game/      the rhythm game; includes platform/ and game/, and wrapper/ only from game/modules/,
//              its one door to the modules, and from game/samples/, the module samples (their own
//              program), which drive each module by hand
// Inside the service client, wrapper/lumo/, the rooms stand one over another and a room includes
// only itself and the rooms beneath it:
//   social/, home/   the Friend tab's social searches; the Home and Game tabs (both over friends/)
//   friends/         the Friend tab
//   account/         the account module and its window (over main/: it makes the main module too)
//   main/            the main module, its window and tabs, its requests and replies
//   model/           the shared data model: users, the registry, the logged-in user, games, avatars
//   core/            the manager, the modules' base, connections, the reply parser, the plain functions
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string file;    // relative to the source root
  int line;
  std::string target;  // as written between the quotes
};

struct Rule {
  const char* from;                  // the folder of the including file (a path prefix)
  std::vector<std::string> allowed;  // the folders it may include from
};

// The first matching prefix decides, so the narrower rows come first.
const std::vector<Rule> kRules = {
    {"platform/", {"platform/"}},
    {"wrapper/", {"platform/", "wrapper/"}},
    {"game/modules/", {"platform/", "wrapper/", "game/"}},
    // The module samples exist to drive each module by hand.
    {"game/samples/", {"platform/", "wrapper/", "game/"}},
    {"game/", {"platform/", "game/"}},
};

// The service client's rooms, each with the rooms it may include (itself and those beneath it).
const std::vector<Rule> kLumoRooms = {
    {"wrapper/lumo/core/", {"wrapper/lumo/core/"}},
    {"wrapper/lumo/model/", {"wrapper/lumo/model/", "wrapper/lumo/core/"}},
    {"wrapper/lumo/main/", {"wrapper/lumo/main/", "wrapper/lumo/model/", "wrapper/lumo/core/"}},
    {"wrapper/lumo/account/",
     {"wrapper/lumo/account/", "wrapper/lumo/main/", "wrapper/lumo/model/", "wrapper/lumo/core/"}},
    {"wrapper/lumo/friends/",
     {"wrapper/lumo/friends/", "wrapper/lumo/account/", "wrapper/lumo/main/", "wrapper/lumo/model/",
      "wrapper/lumo/core/"}},
    {"wrapper/lumo/home/",
     {"wrapper/lumo/home/", "wrapper/lumo/friends/", "wrapper/lumo/account/", "wrapper/lumo/main/",
      "wrapper/lumo/model/", "wrapper/lumo/core/"}},
    {"wrapper/lumo/social/",
     {"wrapper/lumo/social/", "wrapper/lumo/friends/", "wrapper/lumo/account/", "wrapper/lumo/main/",
      "wrapper/lumo/model/", "wrapper/lumo/core/"}},
};
const std::string kLumo = "wrapper/lumo/";

const fs::path kRoot = GRULK_SOURCE_DIR;

std::vector<Include> projectIncludes(const std::string& folder) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      std::smatch m;
      if (std::regex_search(text, m, kInclude))
        found.push_back({fs::relative(entry.path(), kRoot).generic_string(), line, m[1]});
    }
  }
  return found;
}

const Rule* firstMatch(const std::vector<Rule>& rules, const std::string& file) {
  for (const auto& rule : rules)
    if (file.rfind(rule.from, 0) == 0) return &rule;
  return nullptr;
}

const Rule* ruleFor(const std::string& file) { return firstMatch(kRules, file); }
const Rule* roomFor(const std::string& file) { return firstMatch(kLumoRooms, file); }

bool isLumo(const std::string& path) { return path.rfind(kLumo, 0) == 0; }

bool allowed(const Rule& rule, const std::string& target) {
  for (const auto& folder : rule.allowed)
    if (target.rfind(folder, 0) == 0) return true;
  return false;
}

TEST(LayeringTest, EveryIncludeStaysWithinWhatItsLayerMayReach) {
  size_t read = 0;
  for (const char* folder : {"platform", "wrapper", "game"}) {
    for (const auto& inc : projectIncludes(folder)) {
      ++read;
      const Rule* rule = ruleFor(inc.file);
      ASSERT_NE(rule, nullptr) << inc.file;
      EXPECT_TRUE(allowed(*rule, inc.target))
          << inc.file << ":" << inc.line << " includes \"" << inc.target << "\", outside what " << rule->from
          << " may include";
    }
  }
  EXPECT_GT(read, 500u) << "the source tree was not found at " << kRoot;
}

// Only includes from one room of the service client into another are read against the rooms; the
// layers above still decide what else a room may include.
TEST(LayeringTest, EveryIncludeInTheServiceClientRunsDownItsRooms) {
  size_t read = 0;
  for (const auto& inc : projectIncludes(kLumo)) {
    if (!isLumo(inc.target)) continue;
    ++read;
    const Rule* room = roomFor(inc.file);
    ASSERT_NE(room, nullptr) << inc.file << " is in no room of the table: place its folder among the rooms";
    EXPECT_TRUE(allowed(*room, inc.target))
        << inc.file << ":" << inc.line << " includes \"" << inc.target << "\", above or beside " << room->from;
  }
  EXPECT_GT(read, 500u) << "the service client was not found at " << kRoot / kLumo;
}

// A new folder in the service client is a new room: it must be placed in the table.
TEST(LayeringTest, EveryFolderOfTheServiceClientIsARoom) {
  for (const auto& entry : fs::directory_iterator(kRoot / kLumo)) {
    if (!entry.is_directory()) continue;
    const std::string folder = kLumo + entry.path().filename().string() + "/";
    EXPECT_NE(roomFor(folder + "x.h"), nullptr) << folder;
  }
}

// One row of a table check: whether `file` may include `target`.
struct Case {
  const char* file;
  const char* target;
  bool ok;
};

void expectCases(const std::vector<Case>& cases, const Rule* (*lookup)(const std::string&)) {
  for (const auto& c : cases) {
    const Rule* rule = lookup(c.file);
    ASSERT_NE(rule, nullptr) << c.file;
    EXPECT_EQ(allowed(*rule, c.target), c.ok) << c.file << " -> " << c.target;
  }
}

TEST(LayeringTest, TheRoomsReadAsIntended) {
  expectCases({
      {"wrapper/lumo/core/LumoManager.cpp", "wrapper/lumo/core/LumoConnection.h", true},
      {"wrapper/lumo/core/LumoManager.cpp", "wrapper/lumo/model/LumoUserMe.h", false},
      {"wrapper/lumo/core/LumoManager.cpp", "wrapper/lumo/main/LumoMain.h", false},
      {"wrapper/lumo/core/image/LumoImage.cpp", "wrapper/lumo/core/LumoManager.h", true},
      {"wrapper/lumo/model/LumoUserMe.cpp", "wrapper/lumo/core/LumoManager.h", true},
      {"wrapper/lumo/model/LumoUserMe.cpp", "wrapper/lumo/main/LumoTabScreens.h", false},
      {"wrapper/lumo/main/LumoMain.cpp", "wrapper/lumo/model/LumoUsers.h", true},
      {"wrapper/lumo/main/LumoMain.cpp", "wrapper/lumo/account/LumoUnifiedID.h", false},
      {"wrapper/lumo/account/LumoServiceModules.cpp", "wrapper/lumo/main/LumoMain.h", true},
      {"wrapper/lumo/account/LumoUnifiedID.cpp", "wrapper/lumo/friends/FriendTabScreens.h", false},
      {"wrapper/lumo/friends/FriendRootViewController.cpp", "wrapper/lumo/account/LumoUnifiedID.h", true},
      {"wrapper/lumo/friends/FriendRootViewController.cpp", "wrapper/lumo/social/SocialPopupPanel.h", false},
      {"wrapper/lumo/friends/FriendRootViewController.cpp", "wrapper/lumo/home/HomeScreens.h", false},
      {"wrapper/lumo/home/HomeScreens.cpp", "wrapper/lumo/friends/FriendTabScreens.h", true},
      {"wrapper/lumo/home/HomeScreens.cpp", "wrapper/lumo/social/SocialTexts.h", false},
      {"wrapper/lumo/social/SocialTexts.cpp", "wrapper/lumo/friends/FriendTabScreens.h", true},
      {"wrapper/lumo/social/SocialTexts.cpp", "wrapper/lumo/home/HomeTexts.h", false},
  }, roomFor);
}

TEST(LayeringTest, TheTableReadsAsIntended) {
  expectCases({
      {"platform/engine/sprite.cpp", "platform/foundation/log.h", true},
      {"platform/engine/sprite.cpp", "wrapper/sns/OV_sns.h", false},
      {"platform/ui/view.cpp", "game/shell/Screens.h", false},
      {"wrapper/sns/OV_sns.cpp", "platform/foundation/log.h", true},
      {"wrapper/sns/OV_sns.cpp", "game/modules/ModuleCallbacks.h", false},
      {"game/modules/LobbyModules.cpp", "wrapper/sns/OV_sns.h", true},
      {"game/modules/LobbyModules.cpp", "game/modules/ModuleCallbacks.h", true},
      {"game/front/LobyScene.cpp", "wrapper/sns/OV_sns.h", false},
      {"game/front/LobyScene.cpp", "game/modules/LobbyModules.h", true},
      {"game/front/LobyScene.cpp", "platform/engine/scene.h", true},
  }, ruleFor);
}

}  // namespace
