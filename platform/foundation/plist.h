#pragma once
// Property lists: XML (read and written, through libplist) and binary (read by our own reader).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace foundation::plist {

// The bounds of a binary property list, held as it is read: one past any of them reads as
// malformed (with a log line saying why). An object named from several places counts at each
// place, so the counts follow every reference. Stored files hold a few thousand objects and a few
// kilobytes, nested a few levels.
// The most objects, a dictionary's keys among them.
inline constexpr size_t kMaxBinaryNodes = 250'000;
// The most bytes of strings, keys and data.
inline constexpr size_t kMaxBinaryBytes = 32u << 20;
// The deepest nesting of arrays and dictionaries.
inline constexpr size_t kMaxBinaryDepth = 512;

// Parses XML or binary property-list bytes; nullopt (with a log line) when they are malformed.
std::optional<Value> parse(const std::string& bytes);
// Renders a value as an XML property list.
std::string toXml(const Value& value);

// Reads a property-list file. A missing, unreadable or malformed file reads as nullopt with a log
// line (a missing file is logged only when `logMissing`).
std::optional<Value> readFile(const std::filesystem::path& path, bool logMissing = false);
// Reads a property-list file whose root must be a dictionary; any other root reads as nullopt.
std::optional<Dictionary> readDictionary(const std::filesystem::path& path, bool logMissing = false);
// Writes the value as an XML property list, whole and atomically: on failure the old file stays.
bool writeFile(const std::filesystem::path& path, const Value& value);

}  // namespace foundation::plist
