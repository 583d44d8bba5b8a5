#include "platform/foundation/stored_dictionary.h"

#include <mutex>
#include <set>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

namespace foundation::stored {

namespace {

// The files whose last read failed, by path: not written over until a read of them succeeds or
// finds them missing or damaged. Stores are read from workers as well as the main thread.
std::mutex& blockedMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string>& blockedPaths() {
  static std::set<std::string> paths;
  return paths;
}

}  // namespace

std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const Store& store, bool logMissing,
                                         files::ReadOutcome* outcome) {
  const char* what = store.what;
  files::ReadOutcome met = files::ReadOutcome::kMissing;
  // readDictionary logs why the file is refused (unreadable, malformed, not a dictionary).
  std::optional<Dictionary> dictionary = plist::readDictionary(path, store.bounds, logMissing, &met);
  if (outcome) *outcome = met;
  {
    std::lock_guard<std::mutex> lock(blockedMutex());
    if (met == files::ReadOutcome::kFailed) blockedPaths().insert(path.string());
    else blockedPaths().erase(path.string());
  }
  if (met == files::ReadOutcome::kDamaged) files::keepAside(path, what);
  if (met == files::ReadOutcome::kFailed)
    log::logf("%s: %s could not be read this time; it is left as it is, and not written over until it reads", what,
              path.filename().string().c_str());
  return dictionary;
}

bool isWriteBlocked(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(blockedMutex());
  return blockedPaths().count(path.string()) != 0;
}

std::optional<std::string> xml(const Dictionary& dictionary, const std::filesystem::path& path,
                               const Store& store) {
  // The writer holds the bounds the reader holds: what it refuses would be kept aside at the next start.
  std::string why;
  auto text = plist::xml(Value(dictionary), &why, store.bounds);
  if (!text) log::logf("%s not written: it could not be read back (%s); the previous file stays", path.string().c_str(), why.c_str());
  return text;
}

WriteResult writeDictionary(const std::filesystem::path& path, const Dictionary& dictionary, const Store& store) {
  if (isWriteBlocked(path)) {
    log::logf("%s not written: it could not be read this run and may hold what was not read; it stays as it is",
              path.string().c_str());
    return {WriteResult::kBlocked};
  }
  auto text = xml(dictionary, path, store);
  if (!text) return {WriteResult::kRefused};
  return {files::writeAtomically(path, *text) ? WriteResult::kWritten : WriteResult::kFailed};
}

}  // namespace foundation::stored
