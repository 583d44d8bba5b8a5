#include "platform/foundation/user_defaults.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"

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
  // readDictionary logs a malformed or wrongly rooted file; a missing one is simply empty
  if (auto d = plist::readDictionary(path)) values_ = std::move(*d);
}

Value UserDefaults::objectForKey(const std::string& key) {
  load();
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void UserDefaults::setObject(const std::string& key, Value value) {
  load();
  if (value.isNull()) {
    values_.erase(key);
  } else {
    values_[key] = std::move(value);
  }
  synchronize();
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, Value()); }

bool UserDefaults::synchronize() {
  load();
  if (!plist::writeFile(loadedFrom_, Value(values_))) {
    log::logf("user defaults could not be saved to %s", loadedFrom_.string().c_str());
    return false;
  }
  return true;
}

void UserDefaults::reload() {
  loaded_ = false;
  values_.clear();
}

}  // namespace foundation
