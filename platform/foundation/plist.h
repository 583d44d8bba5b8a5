#pragma once
// Property lists: XML (read and written) and binary (read), by readers and a writer of our own that
// keep to one set of bounds, so that whatever reads can be written back and read again equal.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/files.h"
#include "platform/foundation/value.h"
#include "platform/foundation/xml_parser.h"

namespace foundation::plist {

// The bounds of every property list, held as it is read and as it is written: one past any of them
// is refused (with a log line saying why), as a damaged file when it is read. An object named from
// several places of a binary list counts at each place, so the counts follow every reference.
// The game's own files are far inside them: after long play its largest lists (a song's chart, the
// score reports) hold a few thousand objects and a few hundred kilobytes, nested four levels.
// The most objects, a dictionary's keys among them.
inline constexpr size_t kMaxObjects = 100'000;
// The most bytes of strings and keys, and of data as the base64 text it is written in: no more
// than the XML reader reads between two tags, so that any one of them can be written.
inline constexpr size_t kMaxTextBytes = XMLLimits::kMaxTextRun;
// The deepest nesting of arrays and dictionaries: as deep as the XML reader reads (the root
// element and the innermost value are elements too).
inline constexpr size_t kMaxDepth = XMLLimits::kMaxDepth - 2;
// The largest file read. Whatever keeps to the bounds above is written in fewer bytes (its text
// escaped, its objects indented), so that what is written can be read again.
inline constexpr size_t kMaxFileBytes = size_t(32) << 20;

// Parses XML or binary property-list bytes; nullopt (with a log line) when they are malformed or
// past the bounds. Binary nulls read as empty strings and dates as whole seconds in the range the
// XML form holds, as they are written: what is read is what a write gives back.
std::optional<Value> parse(std::string_view bytes);

// The value as an XML property list, or nullopt when it would not read back within the bounds
// (why, in `why`): too many objects or bytes, nested too deep, or a string or key with a
// character XML cannot hold (a control character, U+FFFE, bytes that are not UTF-8). A null is
// written as an empty string; a date as whole seconds, the nearest the form holds.
std::optional<std::string> xml(const Value& value, std::string* why = nullptr);
// xml(), or an empty text (logged) when it is refused.
std::string toXml(const Value& value);

// Reads a property-list file. A missing, unreadable or malformed file reads as nullopt with a log
// line (a missing file is logged only when `logMissing`). `outcome`, when given, tells which: a
// malformed file is a damaged one.
std::optional<Value> readFile(const std::filesystem::path& path, bool logMissing = false,
                              files::ReadOutcome* outcome = nullptr);
// Reads a property-list file whose root must be a dictionary; any other root reads as nullopt (and
// as a damaged file).
std::optional<Dictionary> readDictionary(const std::filesystem::path& path, bool logMissing = false,
                                         files::ReadOutcome* outcome = nullptr);
// Writes the value as an XML property list, whole and atomically: on failure, or when xml()
// refuses the value (logged), the old file stays.
bool writeFile(const std::filesystem::path& path, const Value& value);

}  // namespace foundation::plist
