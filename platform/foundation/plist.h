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

// The bounds a property list is held to, as it is read and as it is written. What fits them is
// one count, kept alike by both readers and the writer, so that they cannot drift apart:
// - objects: every array, dictionary, key and value (an object named from several places of a
//   binary list counts at each place, as it is written);
// - text: the bytes of every string and key, of data as the base64 it is written in, and of
//   every number and date as it is written (a true, a false or a null counts none);
// - depth: the most arrays and dictionaries nested in one another;
// - file: the bytes of its XML as the writer writes it (its text escaped, its objects indented),
//   and the bytes of the file it is read from.
// A list fits when each is within its bound. The writer writes only what fits; the readers refuse
// only what does not, a file larger than maxFileBytes, and, in XML, a piece of markup (a name, a
// tag with its attributes, a comment, a literal) longer than maxTextBytes (4 KiB at least), which
// the writer never writes: the XML reader would have to hold it whole. A reader stops as soon as a
// count is past its bound, before it holds more.
struct Bounds {
  size_t maxFileBytes;
  size_t maxObjects;
  size_t maxTextBytes;
  size_t maxDepth;  // at most kMaxDepth: as deep as the XML reader reads
};
// The deepest a list is read: as deep as the XML reader reads (the root element and the innermost
// value are elements too). No bounds go deeper.
inline constexpr size_t kMaxDepth = XMLLimits::kMaxDepth - 2;
// The bounds of the bundle's lists (song lists, charts, sprite sheets, particle files, string
// tables, the settings and their override, the Info list) and of what the bundle generator and the
// benchmarks write for them: far above the game's own files. The text is as long as the XML reader
// reads between two tags of any document. Every file the program keeps is read and written within
// bounds of its own, sized to the largest file it writes (stored_dictionary.h, the service's
// caches); no bounds are taken by default, so that a stored file cannot be read with these.
inline constexpr Bounds kBundleListBounds{size_t(32) << 20, 100'000, XMLLimits::kMaxTextRun, kMaxDepth};

// Parses XML or binary property-list bytes; nullopt (with a log line) when they are malformed or
// past the bounds. Binary nulls read as empty strings and dates as whole seconds in the range the
// XML form holds, as they are written: what is read is what a write gives back.
std::optional<Value> parse(std::string_view bytes, const Bounds& bounds);

// The value as an XML property list, or nullopt when it would not read back within the bounds
// (why, in `why`): too many objects or bytes, nested too deep, or a string or key with a
// character XML cannot hold (a control character, U+FFFE, bytes that are not UTF-8). A null is
// written as an empty string; a date as whole seconds, the nearest the form holds.
std::optional<std::string> xml(const Value& value, std::string* why, const Bounds& bounds);
// What a value counts for against the bounds, written `depth` levels inside a list's root (0: the
// root itself, its file's bytes with the XML declaration): its objects, its text, the levels of
// arrays and dictionaries it nests and the bytes of its XML. A store that must make room counts
// what each entry it could drop takes. nullopt when XML cannot hold one of its strings or keys.
struct Tally {
  uint64_t objects = 0, textBytes = 0, fileBytes = 0;
  size_t levels = 0;
};
std::optional<Tally> tally(const Value& value, size_t depth = 0);
// Whether a list of this count fits the bounds: xml() writes it.
bool fits(const Tally& tally, const Bounds& bounds);

// xml() within the bundle's lists' bounds, or an empty text (logged) when it is refused: for a log
// line, not a file.
std::string toXml(const Value& value);

// Reads a property-list file. A missing, unreadable or malformed file reads as nullopt with a log
// line (a missing file is logged only when `logMissing`). `outcome`, when given, tells which: a
// malformed file is a damaged one.
std::optional<Value> readFile(const std::filesystem::path& path, const Bounds& bounds, bool logMissing = false,
                              files::ReadOutcome* outcome = nullptr);
// Reads a property-list file whose root must be a dictionary; any other root reads as nullopt (and
// as a damaged file).
std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const Bounds& bounds,
                                         bool logMissing = false, files::ReadOutcome* outcome = nullptr);
// Writes the value as an XML property list, whole and atomically: on failure, or when xml()
// refuses the value (logged), the old file stays.
bool writeFile(const std::filesystem::path& path, const Value& value, const Bounds& bounds);

}  // namespace foundation::plist
