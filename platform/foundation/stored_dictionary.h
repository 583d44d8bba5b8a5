#pragma once
// The dictionary files the program's stores keep (credentials, user defaults, the application
// state, the game's documents, the score reports): XML property lists read whole and written whole
// and atomically. A file that cannot be read back is never written, and a file that cannot be
// read is never written over: it is kept aside (files::setAside) and the store goes on as it does
// without a file.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace foundation::stored {

// The store's dictionary; nullopt when the file is missing (logged when `logMissing`). A file
// that is there but cannot be read, is refused (larger than files::kMaxReadBytes, past the
// property-list reader's bounds) or has no dictionary at its root reads as nullopt too, once it
// is kept aside and logged with `what` (files::keepAside): the store starts from empty and its
// next save writes a fresh file beside the kept one.
std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const char* what,
                                         bool logMissing = false);
// The XML property list of `dictionary` for the file at `path`; nullopt (logged) when it could not
// be read back (plist::xml: past the property lists' bounds, or a string XML cannot hold). The
// caller keeps the previous file then.
std::optional<std::string> xml(const Dictionary& dictionary, const std::filesystem::path& path);
// xml() written whole and atomically; false (logged) when it is refused or cannot be written: the
// previous file stays as it was.
bool writeDictionary(const std::filesystem::path& path, const Dictionary& dictionary);

}  // namespace foundation::stored
