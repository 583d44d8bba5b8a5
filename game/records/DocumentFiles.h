#pragma once
// The game's files in Documents: XML property-list dictionaries, read whole and written whole and
// atomically, so a failed write keeps the earlier file. Every screen reads and writes its files
// through these; a name that would not be a single file name in Documents reads as nothing and is
// never written.
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace game {

// The hand-over between song select and play: the chosen level record, written by song select and
// read by the play screen when it starts.
inline constexpr const char* kHandOverFile = "selectsong.plist";

// The dictionary of a documents file; nullopt when it is missing, broken or the name unsafe
// (`logMissing`: a missing file is logged too).
std::optional<foundation::Dictionary> readDocument(const std::string& fileName, bool logMissing = false);
// The same, with an empty dictionary for nothing.
foundation::Dictionary readDocumentDictionary(const std::string& fileName);
// Writes a documents dictionary; false with a log line ("the earlier <what> stays") on failure.
bool writeDocumentDictionary(const std::string& fileName, const foundation::Dictionary& dictionary,
                             const char* what = "file");

}  // namespace game
