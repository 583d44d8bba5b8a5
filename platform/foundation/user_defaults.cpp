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
  changes_.clear();
  // a missing file is simply empty; a damaged one is kept aside and empty too
  files::ReadOutcome outcome = files::ReadOutcome::kMissing;
  if (auto d = stored::readDictionary(path, stored::kUserDefaults, false, &outcome)) values_ = std::move(*d);
  unread_ = outcome == files::ReadOutcome::kFailed;
}

void UserDefaults::settle() {
  if (!unread_) return;
  files::ReadOutcome outcome = files::ReadOutcome::kMissing;
  std::optional<Dictionary> read = stored::readDictionary(loadedFrom_, stored::kUserDefaults, false, &outcome);
  if (outcome == files::ReadOutcome::kFailed) return;
  // What the run changed wins over the file's value of the same key; a removal stays removed.
  Dictionary merged = read.value_or(Dictionary{});
  for (auto& [key, value] : changes_) {
    if (value.isNull()) merged.erase(key);
    else merged[key] = std::move(value);
  }
  values_ = std::move(merged);
  changes_.clear();
  unread_ = false;
}

Value UserDefaults::objectForKey(const std::string& key) {
  load();
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void UserDefaults::setObject(const std::string& key, Value value) {
  load();
  settle();
  std::optional<Value> previous, previousChange;
  if (auto it = values_.find(key); it != values_.end()) previous = it->second;
  if (auto it = changes_.find(key); it != changes_.end()) previousChange = it->second;
  if (unread_) changes_[key] = value;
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
    if (previousChange) changes_[key] = std::move(*previousChange);
    else changes_.erase(key);
  }
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, Value()); }

bool UserDefaults::synchronize() {
  load();
  settle();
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
  changes_.clear();
  unread_ = false;
}

}  // namespace foundation
