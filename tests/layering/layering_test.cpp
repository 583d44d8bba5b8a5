// The layers of the source tree and what each may include, read from the #include lines
// themselves, so that a new include that runs back up a layer fails the build's tests:
//   platform/  the layers the game stands on; includes only platform/
//   wrapper/   the publisher's modules; includes platform/ and wrapper/
//   game/      the rhythm game; includes platform/ and game/, and wrapper/ only from game/modules/,
//              its one door to the modules, and from game/samples/, the module samples (their own
//              program), which drive each module by hand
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

const Rule* ruleFor(const std::string& file) {
  for (const auto& rule : kRules)
    if (file.rfind(rule.from, 0) == 0) return &rule;
  return nullptr;
}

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

TEST(LayeringTest, TheTableReadsAsIntended) {
  const struct {
    const char* file;
    const char* target;
    bool ok;
  } cases[] = {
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
  };
  for (const auto& c : cases) {
    const Rule* rule = ruleFor(c.file);
    ASSERT_NE(rule, nullptr) << c.file;
    EXPECT_EQ(allowed(*rule, c.target), c.ok) << c.file << " -> " << c.target;
  }
}

}  // namespace
