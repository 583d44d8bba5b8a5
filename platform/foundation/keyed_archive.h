#pragma once
// Keyed archives of records: a property-list dictionary holding the record's class name under
// "$class" and its values under their keys. Only this program writes and reads them (the caches
// of the service client), so what binds is the class name and the keys. An archive is a stored
// file: it is written and read within its store's bounds, sized to the largest record it keeps.
//
//   KeyedArchiver archive("LumoGame");
//   archive.encodeObject_forKey(game.gameCode(), "gameCode");     // none: the key is left out
//   archive.archiveRootObject_toFile(path, bounds);                // whole and atomic
//
//   auto read = KeyedUnarchiver::unarchiveObjectWithFile(path, bounds);  // none: missing or not an archive
//   if (read && read->className() == "LumoGame") ... read->decodeObjectForKey("gameCode") ...
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

namespace foundation {

inline constexpr const char* kArchiveClassKey = "$class";

class KeyedArchiver {
 public:
  explicit KeyedArchiver(std::string className);
  // A text under a key; none leaves the key out (it reads back as none).
  void encodeObject_forKey(const std::optional<std::string>& value, const std::string& key);
  // The archive as a value (a dictionary) and as XML property-list bytes; none when they would not
  // read back within `bounds` (why, in `why`).
  const Value& archivedValue() const { return root_; }
  std::optional<std::string> archivedData(const plist::Bounds& bounds, std::string* why = nullptr) const;
  // Writes the archive whole and atomically within `bounds`; on failure the old file stays.
  bool archiveRootObject_toFile(const std::filesystem::path& path, const plist::Bounds& bounds) const;

 private:
  Value root_;
};

class KeyedUnarchiver {
 public:
  // None unless the bytes are a property list within `bounds` whose root is a dictionary with a
  // text "$class".
  static std::optional<KeyedUnarchiver> unarchiveObjectWithData(const std::string& bytes, const plist::Bounds& bounds);
  static std::optional<KeyedUnarchiver> unarchiveObjectWithFile(const std::filesystem::path& path,
                                                                const plist::Bounds& bounds);

  const std::string& className() const { return className_; }
  // The text under a key; none when the key is absent or holds something else.
  std::optional<std::string> decodeObjectForKey(const std::string& key) const;
  bool containsValueForKey(const std::string& key) const;

 private:
  static std::optional<KeyedUnarchiver> fromValue(const std::optional<Value>& value);
  Dictionary values_;
  std::string className_;
};

}  // namespace foundation
