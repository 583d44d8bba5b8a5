#include "platform/foundation/user_defaults.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/stored_dictionary.h"

namespace foundation {

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults;
  return defaults;
}

std::filesystem::path UserDefaults::filePath() { return paths::dataDir() / "UserDefaults.plist"; }

void UserDefaults::load() {
  auto path = filePath();
  if (loaded_ && path == loadedFrom_) return;
  loaded_ = true;
  loadedFrom_ = path;
  values_.clear();
  // a missing file is simply empty; a damaged one is kept aside and empty too
  if (auto d = stored::readDictionary(path, stored::kUserDefaults)) values_ = std::move(*d);
}

Value UserDefaults::objectForKey(const std::string& key) {
  load();
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void UserDefaults::setObject(const std::string& key, Value value) {
  load();
  std::optional<Value> previous;
  if (auto it = values_.find(key); it != values_.end()) previous = it->second;
  if (value.isNull()) {
    values_.erase(key);
  } else {
    values_[key] = std::move(value);
  }
  // A value the file could not hold is refused (logged) and the defaults stay as they were, so
  // that it does not stop every later save.
  if (save().outcome == stored::WriteResult::kRefused) {
    if (previous) values_[key] = std::move(*previous);
    else values_.erase(key);
  }
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, Value()); }

bool UserDefaults::synchronize() {
  load();
  return bool(save());
}

stored::WriteResult UserDefaults::save() {
  const stored::WriteResult written = stored::writeDictionary(loadedFrom_, values_, stored::kUserDefaults);
  if (!written) log::logf("user defaults could not be saved to %s", loadedFrom_.string().c_str());
  return written;
}

void UserDefaults::reload() {
  loaded_ = false;
  values_.clear();
}

}  // namespace foundation
