#include "platform/foundation/user_defaults.h"

#include "platform/foundation/held_changes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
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
  held::release(this);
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
  // What the run changed wins over the file's value of the same key; a removal stays removed. A
  // change that no longer fits beside what the file holds (each was taken within what was known
  // then) is left out, logged, so that it stops no save.
  Dictionary merged = read.value_or(Dictionary{});
  for (auto& [key, value] : changes_) {
    Dictionary with = merged;
    if (value.isNull()) with.erase(key);
    else with[key] = std::move(value);
    if (plist::xml(Value(with), nullptr, stored::kUserDefaults.bounds)) merged = std::move(with);
    else log::logf("user defaults: the value of \"%s\" set this run does not fit beside what the file holds; it is left out",
                   key.c_str());
  }
  values_ = std::move(merged);
  const bool hadChanges = !changes_.empty();
  changes_.clear();
  unread_ = false;
  held::release(this);
  // What the run held for the file is written as soon as it reads.
  if (hadChanges) save();
}

Value UserDefaults::objectForKey(const std::string& key) {
  load();
  settle();
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void UserDefaults::setObject(const std::string& key, Value value) {
  load();
  settle();
  Dictionary changed = values_;
  if (value.isNull()) changed.erase(key);
  else changed[key] = value;
  // A value the file could not hold (past its bounds, or what XML cannot carry) is refused at once,
  // held or not, and the defaults stay as they were, so that it stops no later save.
  if (!stored::xml(changed, loadedFrom_, stored::kUserDefaults)) {
    log::logf("user defaults: the value of \"%s\" was refused: the file could not hold it", key.c_str());
    return;
  }
  values_ = std::move(changed);
  if (unread_) {
    changes_[key] = std::move(value);
    held::hold(this, "user defaults", [this] {
      synchronize();
      return !unread_;
    });
  }
  save();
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
  held::release(this);
  loaded_ = false;
  values_.clear();
  changes_.clear();
  unread_ = false;
}

}  // namespace foundation
