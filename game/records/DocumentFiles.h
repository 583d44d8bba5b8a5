#pragma once
// The game's files in Documents: XML property-list dictionaries, read whole and written whole and
// atomically, so a failed write keeps the earlier file. Every screen reads and writes its files
// through these; a name that would not be a single file name in Documents reads as nothing and is
// never written.
//
// A dictionary that could not be read back (foundation::stored::xml) is not written: it is kept as
// an unwritten one is. A full or read-only data folder must not stop the game: what could not be written is kept in
// memory for the rest of the run, so later reads (the play screen's hand-over, scores, unlocks,
// volumes) see it and play goes on, and the player is told once a run, in an alert, that the game
// cannot save.
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace game {

// The hand-over between song select and play: the chosen level record, written by song select and
// read by the play screen when it starts.
inline constexpr const char* kHandOverFile = "selectsong.plist";

inline constexpr const char* kCannotSaveTitle = "Cannot save";
inline constexpr const char* kCannotSaveMessage =
    "The game cannot write to its data folder (it may be full or read-only). You can go on playing, "
    "but scores and settings are kept only until the game ends.";

// The dictionary of a documents file (the copy kept in memory when its last write failed); nullopt
// when it is missing, broken, could not be read or the name unsafe (`logMissing`: a missing file is
// logged too). A broken file is kept aside under a name of its own (foundation::stored), never
// written over.
std::optional<foundation::Dictionary> readDocument(const std::string& fileName, bool logMissing = false);
// The same, with an empty dictionary for a file that is missing, broken or unsafely named; nullopt
// only when the file could not be read this time (no descriptor, an I/O error, no permission). The
// file may then hold what the game could not see: nothing is worked out from it or written over it,
// and what would have been stays as it is until the file reads again.
std::optional<foundation::Dictionary> readDocumentDictionary(const std::string& fileName);
// Writes a documents dictionary; false with a log line ("the earlier <what> stays") on failure:
// the dictionary is then kept in memory in the file's place, and the first such failure of the
// run shows the alert.
bool writeDocumentDictionary(const std::string& fileName, const foundation::Dictionary& dictionary,
                             const char* what = "file");
// The same, written by the writer thread (foundation::WriteBatch) so that the frame that saves
// does not wait for the disk: reads see the dictionary at once; a write that fails is handled as
// above once it is known. True when the write was queued.
bool writeDocumentDictionaryLater(const std::string& fileName, const foundation::Dictionary& dictionary,
                                  const char* what = "file");
// Waits for the documents written later to be on the disk (or kept in memory when they could not be).
void finishDocumentWrites();
// Forgets what was kept in memory and that the player was told (a new run; tests), once the
// writes under way are over.
void resetUnsavedDocuments();
// Shows the "Cannot save" alert unless the player was told this run already: for files written
// elsewhere (the modules' settings store) that could not be saved either.
void tellThePlayerCannotSave();

}  // namespace game
