#include "platform/foundation/keyed_archive.h"

#include "platform/foundation/plist.h"

namespace foundation {

KeyedArchiver::KeyedArchiver(std::string className) {
  root_.mutableDictionary()[kArchiveClassKey] = Value(std::move(className));
}

void KeyedArchiver::encodeObject_forKey(const std::optional<std::string>& value, const std::string& key) {
  if (key == kArchiveClassKey) return;  // the class name is not a value
  auto& values = root_.mutableDictionary();
  if (value) values[key] = Value(*value);
  else values.erase(key);
}

std::string KeyedArchiver::archivedData() const { return plist::toXml(root_); }

bool KeyedArchiver::archiveRootObject_toFile(const std::filesystem::path& path) const {
  return plist::writeFile(path, root_);
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::fromValue(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  const Dictionary* values = value->asDictionary();
  if (!values) return std::nullopt;
  auto name = values->find(kArchiveClassKey);
  if (name == values->end() || !name->second.asString() || name->second.asString()->empty()) return std::nullopt;
  KeyedUnarchiver out;
  out.className_ = *name->second.asString();
  out.values_ = *values;
  out.values_.erase(kArchiveClassKey);
  return out;
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::unarchiveObjectWithData(const std::string& bytes) {
  return fromValue(plist::parse(bytes));
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::unarchiveObjectWithFile(const std::filesystem::path& path) {
  return fromValue(plist::readFile(path));
}

std::optional<std::string> KeyedUnarchiver::decodeObjectForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->second.asString()) return std::nullopt;
  return *it->second.asString();
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return values_.count(key) > 0; }

}  // namespace foundation
