#include "game/records/DocumentFiles.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"

namespace game {

std::optional<foundation::Dictionary> readDocument(const std::string& fileName, bool logMissing) {
  auto path = foundation::paths::documentPath(fileName);
  if (!path) return std::nullopt;
  return foundation::plist::readDictionary(*path, logMissing);
}

foundation::Dictionary readDocumentDictionary(const std::string& fileName) {
  return readDocument(fileName).value_or(foundation::Dictionary{});
}

bool writeDocumentDictionary(const std::string& fileName, const foundation::Dictionary& dictionary, const char* what) {
  auto path = foundation::paths::documentPath(fileName);
  if (path && foundation::plist::writeFile(*path, foundation::Value(dictionary))) return true;
  FLOG("could not write %s; the earlier %s stays", fileName.c_str(), what);
  return false;
}

}  // namespace game
