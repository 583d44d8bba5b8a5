/*
 * Loads the application's settings once and keeps them in a function-local static. The first
 * shared() call, or the first one after reload(), reads the bundle's settings.plist and then lays
 * the keys of the file named by GRULKBAND_SETTINGS over it. The typed getters read the resulting
 * dictionary, and overrideForTests replaces it in memory until the next reload().
 */
#include "platform/foundation/settings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"

namespace foundation {

namespace {
// One Settings object lives for the whole run, so every reference shared() has handed out stays
// valid; only its values change when it reloads.
struct State {
  Settings settings;
  bool loaded = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

const Settings& Settings::shared() {
  State& s = state();
  if (!s.loaded) {
    // The flag is set before load(), so a failed or partial read still counts as loaded until
    // reload() clears it.
    s.loaded = true;
    s.settings.load();
  }
  return s.settings;
}

void Settings::reload() { state().loaded = false; }

void Settings::overrideForTests(Dictionary values) {
  State& s = state();
  s.loaded = true;
  s.settings.values_ = std::move(values);
}

void Settings::load() {
  // A reload starts from empty, so keys that were removed from the files do not survive from the
  // previous read.
  values_.clear();
  // Only file names and counts are logged here: the values may be secrets.
  auto base = paths::bundleDir() / "settings.plist";
  if (auto d = plist::readDictionary(base, plist::kBundleListBounds, /*logMissing=*/true)) values_ = std::move(*d);
  if (const char* o = std::getenv("GRULKBAND_SETTINGS"); o && *o) {
    if (auto d = plist::readDictionary(o, plist::kBundleListBounds, /*logMissing=*/true)) {
      // Each override key replaces the base value whole; keys the override lacks keep their base
      // value.
      for (auto& [key, v] : *d) values_[key] = std::move(v);
    } else {
      log::logf("settings override %s ignored", o);
    }
  }
}

const Value& Settings::value(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? Value::null() : it->second;
}

std::string Settings::string(const std::string& key, const std::string& fallback) const {
  const Value& v = value(key);
  // Numbers are accepted and converted. A missing key reads as the null value and, like any kind
  // other than string or number, gives the fallback.
  return v.isString() || v.isNumber() ? v.stringValue() : fallback;
}

int64_t Settings::integer(const std::string& key, int64_t fallback) const {
  const Value& v = value(key);
  return v.isString() || v.isNumber() ? v.longValue() : fallback;
}

bool Settings::boolean(const std::string& key, bool fallback) const {
  const Value& v = value(key);
  return v.isString() || v.isNumber() ? v.boolValue() : fallback;
}

// True even when the stored value is of a kind the typed getters refuse.
bool Settings::has(const std::string& key) const { return values_.count(key) > 0; }

// Case-insensitive suffix match: "FacebookAppSecret" lowers to "facebookappsecret", which ends in
// "secret", so true; "KeyboardLayout" does not end in any of the four, so false.
bool Settings::isSecretKey(const std::string& key) {
  std::string lower;
  for (char c : key) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* suffix : {"secret", "key", "password", "token"}) {
    std::string s(suffix);
    if (lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace foundation
