#pragma once
// The dictionary files the program's stores keep (credentials, user defaults, the application
// state, the game's documents, the score reports): XML property lists read whole and written whole
// and atomically. A file that cannot be read back is never written, and a file that cannot be
// read is never written over: a damaged one is kept aside (files::setAside) and the store goes on
// as it does without a file; one that could not be read this time is left where it is.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/files.h"
#include "platform/foundation/value.h"

namespace foundation::stored {

// The store's dictionary; nullopt when the file is missing (logged when `logMissing`). A damaged
// file (files::ReadOutcome::kDamaged: not a regular file, larger than plist::kMaxFileBytes, past
// the property-list reader's bounds, no dictionary at its root) reads as nullopt too, once it is
// kept aside and logged with `what` (files::keepAside): the store starts from empty and its next
// save writes a fresh file beside the kept one. A file that could not be read this time
// (files::ReadOutcome::kFailed) reads as nullopt and is left as it is (logged): writeDictionary
// refuses to write over it until a later read of it succeeds or finds it missing or damaged, and
// isWriteBlocked tells so meanwhile. `outcome`, when given, tells which of these it met.
std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const char* what,
                                         bool logMissing = false, files::ReadOutcome* outcome = nullptr);
// True while the last readDictionary of `path` failed: the file may hold what its store could not
// read, so nothing is written over it.
bool isWriteBlocked(const std::filesystem::path& path);
// The XML property list of `dictionary` for the file at `path`; nullopt (logged) when it could not
// be read back (plist::xml: past the property lists' bounds, or a string XML cannot hold). The
// caller keeps the previous file then.
std::optional<std::string> xml(const Dictionary& dictionary, const std::filesystem::path& path);
// What writeDictionary did; true when it wrote.
struct WriteResult {
  enum Outcome {
    kWritten,
    kRefused,  // xml() refused the dictionary: it could not be read back
    kBlocked,  // the file's last read failed (isWriteBlocked): the store keeps the dictionary in memory
    kFailed,   // the disk refused the write
  } outcome;
  explicit operator bool() const { return outcome == kWritten; }
};
// xml() written whole and atomically; anything but kWritten (logged) leaves the previous file as it
// was.
WriteResult writeDictionary(const std::filesystem::path& path, const Dictionary& dictionary);

}  // namespace foundation::stored
