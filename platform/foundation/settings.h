#pragma once
// The application's settings: server addresses, game codes, leaderboard prefix, application keys
// and secrets. Read from the bundle's "settings.plist" (a dictionary), with the keys of an optional
// override file named by GRULKBAND_SETTINGS laid over it. Keys are UpperCamelCase names
// ("StatisticsURL", "LeaderboardPrefix"); a secret's key ends in "Secret", "Key", "Password"
// or "Token" ("FacebookAppSecret", "AnalyticsAppKey"). Secrets default to empty, never sit in the
// repository's settings file and are never logged. A missing or malformed file is logged (by
// name, never by content) and contributes nothing.
#include <string>

#include "platform/foundation/value.h"

namespace foundation {

class Settings {
 public:
  // The settings, read on first use after start-up or after reload().
  static const Settings& shared();
  static void reload();  // the next shared() reads the files again (tests)

  std::string string(const std::string& key, const std::string& fallback = "") const;
  int64_t integer(const std::string& key, int64_t fallback = 0) const;
  bool boolean(const std::string& key, bool fallback = false) const;
  const Value& value(const std::string& key) const;  // null value when missing
  bool has(const std::string& key) const;
  const Dictionary& all() const { return values_; }
  static bool isSecretKey(const std::string& key);

  // Test helper: replaces the values in memory until the next reload().
  static void overrideForTests(Dictionary values);

 private:
  void load();
  Dictionary values_;
};

}  // namespace foundation
