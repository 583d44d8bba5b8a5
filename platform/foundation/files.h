#pragma once
// Whole-file reads and atomic whole-file writes.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation::files {

// The file's bytes, or nullopt when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& path);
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
