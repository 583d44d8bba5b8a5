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
#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

namespace foundation::stored {

// A store: what its log lines call it, and the bounds its file is read and written within, sized
// to the largest file it writes with room to spare, so that no file it would refuse to write costs
// a start or a frame more than a file it writes. The text bound is the text of one value too.
struct Store {
  const char* what;
  plist::Bounds bounds;
};
// The user preferences: a few logins' ids and dates, page positions and a language list, a few
// kilobytes at most.
inline constexpr Store kUserDefaults{"user defaults", {size_t(64) << 10, 2'048, size_t(32) << 10, 8}};
// The application's badge and scheduled notifications: the game keeps one notification scheduled at
// a time, about a kilobyte; room for a few dozen.
inline constexpr Store kApplicationState{"application state", {size_t(64) << 10, 2'048, size_t(32) << 10, 8}};
// The sealed logins of the social networks and the service: a few entries of a few hundred bytes.
inline constexpr Store kCredentials{"credential store", {size_t(64) << 10, 2'048, size_t(32) << 10, 8}};
// One file of the game's documents: a best score or grade, a total, a counter, the volumes, the
// unlock marks, the play's result, or the hand-over of one level record of the bundle's song list
// (about 50 objects and a kilobyte). Song select reads the best grade of every chart within a frame.
inline constexpr Store kGameDocuments{"game documents", {size_t(16) << 10, 512, size_t(4) << 10, 8}};
// The score reports at their cap: the newest reports and each board's best, about 1,000 of about
// 200 bytes each (7,000 objects, 70 KB of text, 200 KB of XML), with room to spare; read, and
// written twice, within the result screen's first frame.
inline constexpr Store kScoreReports{"score reports", {size_t(384) << 10, 12'288, size_t(128) << 10, 8}};
// The composers' outbox (services::Outbox): every message sent or saved, attachments included,
// kept for people and tests to read and never trimmed; the bounds it has always been read with.
inline constexpr Store kOutbox{"outbox", {size_t(32) << 20, 100'000, size_t(4) << 20, plist::kMaxDepth}};

// The store's dictionary; nullopt when the file is missing (logged when `logMissing`). A damaged
// file (files::ReadOutcome::kDamaged: not a regular file, larger than the store's file bound, past
// its other bounds, no dictionary at its root) reads as nullopt too, once it is
// kept aside and logged with `what` (files::keepAside): the store starts from empty and its next
// save writes a fresh file beside the kept one. A file that could not be read this time
// (files::ReadOutcome::kFailed) reads as nullopt and is left as it is (logged): writeDictionary
// refuses to write over it until a later read of it succeeds or finds it missing or damaged, and
// isWriteBlocked tells so meanwhile. `outcome`, when given, tells which of these it met.
std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const Store& store,
                                         bool logMissing = false, files::ReadOutcome* outcome = nullptr);
// True while the last readDictionary of `path` failed: the file may hold what its store could not
// read, so nothing is written over it.
bool isWriteBlocked(const std::filesystem::path& path);
// The XML property list of `dictionary` for the file at `path`; nullopt (logged) when it could not
// be read back (plist::xml: past the store's bounds, or a string XML cannot hold). The caller
// keeps the previous file then.
std::optional<std::string> xml(const Dictionary& dictionary, const std::filesystem::path& path,
                               const Store& store);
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
WriteResult writeDictionary(const std::filesystem::path& path, const Dictionary& dictionary, const Store& store);

}  // namespace foundation::stored
