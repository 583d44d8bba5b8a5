#pragma once
// Whole-file reads and atomic whole-file writes.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation::files {

// The most bytes a file is read whole with. The largest file the program writes (its scores
// reports after years of play, the settings store) stays under a few megabytes; a larger one is
// damaged or crafted, and reading it would cost its size in memory at every start.
inline constexpr size_t kMaxReadBytes = size_t(64) << 20;

// What a whole-file read met. A store tells its damaged file, which it keeps aside, from a file it
// could not read this time, which it must leave as it is.
enum class ReadOutcome {
  kRead,     // the bytes are there
  kMissing,  // nothing in the file's place
  // Something no store writes: not a regular file (a folder, a named pipe, a device, a socket, a
  // link that leads nowhere) or larger than the read's bound; refused (logged) without being read.
  kDamaged,
  // The file could not be opened or read now (no descriptors left, an I/O error, no permission):
  // not the file's fault, and it may read later.
  kFailed,
};
struct ReadResult {
  ReadOutcome outcome = ReadOutcome::kMissing;
  std::string bytes;  // kRead only
  int error = 0;      // errno, kFailed only
};
// Reads the file whole. Its type is checked before anything is read, and without waiting: a named
// pipe or a device in the file's place never holds the reader up. A link to a regular file reads
// as that file. A file larger than `maxBytes` is damaged.
ReadResult readWhole(const std::filesystem::path& path, size_t maxBytes = kMaxReadBytes);
// readWhole's bytes; nullopt for any other outcome.
std::optional<std::string> read(const std::filesystem::path& path);

// How many copies of one stored file setAside keeps.
inline constexpr size_t kKeptAsideCopies = 3;
// Keeps a stored file that cannot be read, or whose contents were refused, out of its store's
// way without losing it: renamed, in its folder, to "<name>.unreadable-<UTC yyyymmdd-hhmmss>"
// ("-2", "-3"... after it when a copy of the same second is there), so that the store starts from
// empty and its next save writes a fresh file beside the kept one. Only the newest
// kKeptAsideCopies copies of a file stay (the oldest are removed), so that a file damaged at every
// start cannot fill the disk. With `keepInPlace` the kept copy is a second link to the file (or a
// copy), which stays at `path` too. The kept name, or nullopt when it could not be kept.
std::optional<std::string> setAside(const std::filesystem::path& path, bool keepInPlace = false);
// setAside with the log line a store's damaged file gets ("<what>: <file> cannot be read or was
// refused; it is kept as <name> and counts as empty"). True when the file was kept aside.
bool keepAside(const std::filesystem::path& path, const char* what);
// Writes to a temporary file in the same folder, flushes it and renames it over `path`.
// On any failure the old file (if any) is left as it was and false is returned. The file is the
// owner's alone unless `mode` says otherwise: what the program keeps (settings, keys, records) is
// no other local account's business.
bool writeAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);
// writeAtomically's two steps, for a writer that puts a file in its place before it is flushed
// (WriteBatch::putInPlace): the bytes whole in a new temporary file beside `path` (owner-only
// unless `mode` says otherwise), flushed to the disk when `sync`, and its path; nullopt on failure
// (logged, nothing left behind).
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& path, std::string_view bytes,
                                                   mode_t mode, bool sync);
// The temporary file renamed over `path`; on failure it is removed (logged) and the old file stays.
bool renameTemporary(const std::filesystem::path& temporary, const std::filesystem::path& path);
// Whether a file name is one of writeAtomically's temporary files (".<name>.XXXXXX").
bool isWriteTemporaryName(std::string_view name);
// Removes the temporary files that writes cut short (the program was killed) left in `dir`;
// answers how many went.
size_t removeStaleTemporaries(const std::filesystem::path& dir);
// True when `name` is a single, ordinary path component: not empty, not "." or "..", without
// '/' or NUL. Names read from files or replies must pass this before they become paths.
bool isSafeFileName(std::string_view name);

}  // namespace foundation::files
