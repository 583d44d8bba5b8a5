#include "game/records/DocumentFiles.h"

#include <cstdint>
#include <map>
#include <utility>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/write_batch.h"
#include "platform/ui/alert_view.h"

namespace game {

namespace {

struct Unsaved {
  std::map<std::string, foundation::Dictionary> documents;  // by full path: a new data folder starts clean
  bool told = false;
  // Handed to the writer and not known to be written yet, by full path, with the number of the
  // latest write of each (an older write's outcome does not settle a newer one).
  std::map<std::string, std::pair<uint64_t, foundation::Dictionary>> queued;
  uint64_t lastWrite = 0;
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

// readDocument's dictionary, with what the read met (kRead for a copy held in memory).
std::optional<foundation::Dictionary> readHeldOrStored(const std::string& fileName, bool logMissing,
                                                       foundation::files::ReadOutcome& met) {
  met = foundation::files::ReadOutcome::kMissing;
  auto path = foundation::paths::documentPath(fileName);
  if (!path) return std::nullopt;
  met = foundation::files::ReadOutcome::kRead;
  auto kept = unsaved().documents.find(path->string());
  if (kept != unsaved().documents.end()) return kept->second;
  auto queued = unsaved().queued.find(path->string());
  if (queued != unsaved().queued.end()) return queued->second.second;
  return foundation::stored::readDictionary(*path, foundation::stored::kGameDocuments, logMissing, &met);
}

}  // namespace

std::optional<foundation::Dictionary> readDocument(const std::string& fileName, bool logMissing) {
  foundation::files::ReadOutcome met;
  return readHeldOrStored(fileName, logMissing, met);
}

std::optional<foundation::Dictionary> readDocumentDictionary(const std::string& fileName) {
  foundation::files::ReadOutcome met;
  auto dictionary = readHeldOrStored(fileName, false, met);
  if (met == foundation::files::ReadOutcome::kFailed) return std::nullopt;
  return dictionary.value_or(foundation::Dictionary{});
}

bool writeDocumentDictionary(const std::string& fileName, const foundation::Dictionary& dictionary, const char* what) {
  auto path = foundation::paths::documentPath(fileName);
  if (!path) return false;  // not a plain file name: the caller's fault, not the folder's
  // A write of the same file still with the writer must not land after this one.
  if (unsaved().queued.count(path->string())) finishDocumentWrites();
  if (foundation::stored::writeDictionary(*path, dictionary, foundation::stored::kGameDocuments)) {
    unsaved().documents.erase(path->string());
    return true;
  }
  FLOG("could not write %s; the earlier %s stays, and this one is kept until the game ends", fileName.c_str(), what);
  unsaved().documents[path->string()] = dictionary;
  tellThePlayerOnce();
  return false;
}

bool writeDocumentDictionaryLater(const std::string& fileName, const foundation::Dictionary& dictionary,
                                  const char* what) {
  auto path = foundation::paths::documentPath(fileName);
  if (!path) return false;
  const std::string key = path->string();
  // A file that could not be read this run is not written over either.
  const bool blocked = foundation::stored::isWriteBlocked(*path);
  if (blocked) FLOG("%s could not be read this run; it is left as it is", fileName.c_str());
  auto text = blocked ? std::nullopt : foundation::stored::xml(dictionary, *path, foundation::stored::kGameDocuments);
  if (!text) {
    // Refused as a file that could not be read back or over: kept as a failed write is. A write of
    // it still on its way no longer decides what the file holds.
    FLOG("could not write %s; the earlier %s stays, and this one is kept until the game ends", fileName.c_str(), what);
    unsaved().queued.erase(key);
    unsaved().documents[key] = dictionary;
    tellThePlayerOnce();
    return false;
  }
  const uint64_t number = ++unsaved().lastWrite;
  unsaved().queued[key] = {number, dictionary};
  foundation::WriteBatch::shared().write(
      *path, std::move(*text),
      [key, number, fileName, what = std::string(what)](bool written) {
        auto queued = unsaved().queued.find(key);
        if (queued == unsaved().queued.end() || queued->second.first != number) return;  // a newer write decides
        foundation::Dictionary dictionary = std::move(queued->second.second);
        unsaved().queued.erase(queued);
        if (written) {
          unsaved().documents.erase(key);
          return;
        }
        FLOG("could not write %s; the earlier %s stays, and this one is kept until the game ends", fileName.c_str(),
             what.c_str());
        unsaved().documents[key] = std::move(dictionary);
        tellThePlayerOnce();
      });
  return true;
}

void finishDocumentWrites() { foundation::WriteBatch::shared().flush(); }

void resetUnsavedDocuments() {
  finishDocumentWrites();
  unsaved() = Unsaved{};
}

void tellThePlayerCannotSave() { tellThePlayerOnce(); }

}  // namespace game
