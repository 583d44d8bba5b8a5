#pragma once
// Property lists: XML (read and written) and binary (read), through libplist.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace foundation::plist {

// The most objects a binary property list may expand to. An object named from several places is
// built again at each, so the count follows every reference; a stored file holds a few thousand,
// and one past this reads as malformed (with a log line saying why) before anything is built.
inline constexpr size_t kMaxBinaryNodes = 250'000;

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
