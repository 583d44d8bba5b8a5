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
// Whether a file name is one of writeAtomically's temporary files (".<name>.XXXXXX").
bool isWriteTemporaryName(std::string_view name);
// Removes the temporary files that writes cut short (the program was killed) left in `dir`;
// answers how many went.
size_t removeStaleTemporaries(const std::filesystem::path& dir);
// True when `name` is a single, ordinary path component: not empty, not "." or "..", without
// '/' or NUL. Names read from files or replies must pass this before they become paths.
bool isSafeFileName(std::string_view name);

}  // namespace foundation::files
