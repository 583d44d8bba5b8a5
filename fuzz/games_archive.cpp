// The games cache's archives: a keyed archive read back as a game or as the older game record.
#include "fuzz/fuzz_support.h"
#include "platform/foundation/keyed_archive.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  auto archive = foundation::KeyedUnarchiver::unarchiveObjectWithData(std::string(fuzz::text(data, size)),
                                                                      lumo::LumoManager::kCachedRecordBounds);
  if (!archive) return 0;
  lumo::LumoGame::initWithCoder(*archive);
  lumo::LumoMainGameInfo::initWithCoder(*archive);
  return 0;
}
