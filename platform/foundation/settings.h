#pragma once
// The application's settings: server addresses, game codes, leaderboard prefix, application keys
// and secrets. Read from the bundle's "settings.plist" (a dictionary), with the keys of an optional
// override file named by GRULKBAND_SETTINGS laid over it. Secrets (keys ending in "Secret",
// "Key" or "Password") default to empty and are never logged.
#include <string>

#include "platform/foundation/value.h"

namespace foundation {

class Settings {
 public:
  static const Settings& shared();
  static void reload();  // reads the files again (tests)

  std::string string(const std::string& key, const std::string& fallback = "") const;
  int64_t integer(const std::string& key, int64_t fallback = 0) const;
  bool has(const std::string& key) const;
  const Dictionary& all() const { return values_; }
  static bool isSecretKey(const std::string& key);

  // Test helper: replaces the values in memory.
  static void overrideForTests(Dictionary values);

 private:
  Dictionary values_;
};

}  // namespace foundation
