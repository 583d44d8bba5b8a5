#pragma once
// User defaults, kept as the property list "UserDefaults.plist" in the data folder.
#include <string>

#include "platform/foundation/value.h"

namespace foundation {

class UserDefaults {
 public:
  static UserDefaults& standard();
  Value objectForKey(const std::string& key);  // null value when missing
  void setObject(const std::string& key, Value value);  // writes through (atomically)
  void removeObjectForKey(const std::string& key);
  bool synchronize();
  void reload();  // forget what is in memory; the next read loads the file again (tests)

 private:
  void load();
  bool loaded_ = false;
  Dictionary values_;
};

}  // namespace foundation
