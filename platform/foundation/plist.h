#pragma once
// Property lists: XML (read and written, through libplist) and binary (read by our own reader).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/files.h"
#include "platform/foundation/value.h"
#include "platform/foundation/xml_parser.h"

namespace foundation::plist {

// The bounds of a binary property list, held as it is read: one past any of them reads as
// malformed (with a log line saying why). An object named from several places counts at each
// place, so the counts follow every reference. Stored files hold a few thousand objects and a few
// kilobytes, nested a few levels.
// The most objects, a dictionary's keys among them.
inline constexpr size_t kMaxBinaryNodes = 250'000;
// The most bytes of strings, keys and data.
inline constexpr size_t kMaxBinaryBytes = 32u << 20;
// The deepest nesting of arrays and dictionaries: as deep as the XML reader reads an XML property
// list (its root element and the innermost value are elements too), so that whatever reads as
// binary can be written as XML and read again.
inline constexpr size_t kMaxBinaryDepth = XMLLimits::kMaxDepth - 2;

// Why an XML property list would be refused before it is read: not well formed, a document type
// of its own, nested deeper or with a longer run of text than any XML document may be (XMLLimits),
// or more objects or bytes than a binary one may hold. nullopt when it is within the bounds.
std::optional<std::string> xmlRefusal(std::string_view xml);

// Parses XML or binary property-list bytes; nullopt (with a log line) when they are malformed.
std::optional<Value> parse(const std::string& bytes);
// Renders a value as an XML property list.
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
// Writes the value as an XML property list, whole and atomically: on failure the old file stays.
bool writeFile(const std::filesystem::path& path, const Value& value);

}  // namespace foundation::plist
