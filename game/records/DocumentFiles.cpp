#include "game/records/DocumentFiles.h"

#include <map>

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/ui/alert_view.h"

namespace game {

namespace {

struct Unsaved {
  std::map<std::string, foundation::Dictionary> documents;  // by full path: a new data folder starts clean
  bool told = false;
};

Unsaved& unsaved() {
  static Unsaved state;
  return state;
}

void tellThePlayerOnce() {
  if (unsaved().told) return;
  unsaved().told = true;
  ui::AlertView::create(kCannotSaveTitle, kCannotSaveMessage, {}, "OK", {})->show();
}

}  // namespace

std::optional<foundation::Dictionary> readDocument(const std::string& fileName, bool logMissing) {
  auto path = foundation::paths::documentPath(fileName);
  if (!path) return std::nullopt;
  auto kept = unsaved().documents.find(path->string());
  if (kept != unsaved().documents.end()) return kept->second;
  return foundation::plist::readDictionary(*path, logMissing);
}

foundation::Dictionary readDocumentDictionary(const std::string& fileName) {
  return readDocument(fileName).value_or(foundation::Dictionary{});
}

bool writeDocumentDictionary(const std::string& fileName, const foundation::Dictionary& dictionary, const char* what) {
  auto path = foundation::paths::documentPath(fileName);
  if (!path) return false;  // not a plain file name: the caller's fault, not the folder's
  if (foundation::plist::writeFile(*path, foundation::Value(dictionary))) {
    unsaved().documents.erase(path->string());
    return true;
  }
  FLOG("could not write %s; the earlier %s stays, and this one is kept until the game ends", fileName.c_str(), what);
  unsaved().documents[path->string()] = dictionary;
  tellThePlayerOnce();
  return false;
}

void resetUnsavedDocuments() { unsaved() = Unsaved{}; }

void tellThePlayerCannotSave() { tellThePlayerOnce(); }

}  // namespace game
