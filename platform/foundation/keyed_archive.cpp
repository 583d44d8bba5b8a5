/*
 * Keyed archives: the archiver keeps a dictionary with the class name under kArchiveClassKey and
 * sets or erases text values in it, leaving the XML and the atomic file write to the property-list
 * code under the caller's bounds. The unarchiver reads a list through the same code, then
 * fromValue checks the root and splits the class name off from the values.
 */
#include "platform/foundation/keyed_archive.h"

#include "platform/foundation/plist.h"

namespace foundation {

KeyedArchiver::KeyedArchiver(std::string className) {
  root_.mutableDictionary()[kArchiveClassKey] = Value(std::move(className));
}

void KeyedArchiver::encodeObject_forKey(const std::optional<std::string>& value, const std::string& key) {
  // A value under that key would overwrite the class name.
  if (key == kArchiveClassKey) return;  // the class name is not a value
  auto& values = root_.mutableDictionary();
  // Erasing means a later none takes out a text encoded earlier.
  if (value) values[key] = Value(*value);
  else values.erase(key);
}

std::optional<std::string> KeyedArchiver::archivedData(const plist::Bounds& bounds, std::string* why) const {
  return plist::xml(root_, why, bounds);
}

bool KeyedArchiver::archiveRootObject_toFile(const std::filesystem::path& path, const plist::Bounds& bounds) const {
  return plist::writeFile(path, root_, bounds);
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::fromValue(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  const Dictionary* values = value->asDictionary();
  if (!values) return std::nullopt;
  auto name = values->find(kArchiveClassKey);
  // A root without a non-empty text class name is not an archive.
  if (name == values->end() || !name->second.asString() || name->second.asString()->empty()) return std::nullopt;
  KeyedUnarchiver out;
  out.className_ = *name->second.asString();
  out.values_ = *values;
  // Removed so that neither containsValueForKey nor decodeObjectForKey sees the class name as a
  // value.
  out.values_.erase(kArchiveClassKey);
  return out;
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::unarchiveObjectWithData(const std::string& bytes,
                                                                         const plist::Bounds& bounds) {
  return fromValue(plist::parse(bytes, bounds));
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::unarchiveObjectWithFile(const std::filesystem::path& path,
                                                                         const plist::Bounds& bounds) {
  return fromValue(plist::readFile(path, bounds));
}

std::optional<std::string> KeyedUnarchiver::decodeObjectForKey(const std::string& key) const {
  auto it = values_.find(key);
  // A value of another type, such as an integer, reads as none, the same as an absent key.
  if (it == values_.end() || !it->second.asString()) return std::nullopt;
  return *it->second.asString();
}

// Counts a value of any type, so this can be true where decodeObjectForKey gives none.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return values_.count(key) > 0; }

}  // namespace foundation
