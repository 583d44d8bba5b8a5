// The cached game lists in Documents/MoreGames, as damaged or forged as they may come: the input
// is one game's record (a keyed archive), listed in both list files; the loader must skip what it
// cannot read and never leave the cache folder.
#include "fuzz/fuzz_support.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/files.h"
#include "platform/foundation/paths.h"
#include "wrapper/lumo/core/LumoManager.h"

namespace {
constexpr const char* kList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><string>42</string>"
    "<string>../42</string></array></plist>\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static std::shared_ptr<lumo::LumoManager> manager = [] {
    auto m = lumo::LumoManager::initWithOrientation(0);
    lumo::LumoManager::setShared(m);
    return m;
  }();
  if (!manager) return 0;
  const auto root = foundation::paths::documentsDir() / "MoreGames";
  std::filesystem::create_directories(root / "42");
  foundation::files::writeAtomically(root / "moregames.inf", kList);
  foundation::files::writeAtomically(root / "smalllist.inf", kList);
  foundation::files::writeAtomically(root / "42" / "gamedata.inf", fuzz::text(data, size));
  manager->loadCachedGames();
  // What the load handed to workers (an older record rewritten) ends before the next input.
  while (foundation::background::pending() > 0) {
    foundation::background::waitFinished();
    foundation::background::deliverFinished();
  }
  manager->unloadCachedGames();
  return 0;
}
