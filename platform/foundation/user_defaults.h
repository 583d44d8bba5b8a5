#pragma once
// User defaults, kept as the property list "UserDefaults.plist" (dictionary root) in the data
// folder. Every change is written through, whole and atomically. A missing file is an empty
// store; a malformed one reads as empty with a log line (and is replaced by the next change). One
// that cannot be read this time is left as it is: the store works from memory, its saves do not
// write over the file (synchronize answers false), and each read or change tries the file again;
// once it reads, what the run changed is laid over what it holds (a removal stays removed) and
// written, at the latest when the program ends (held_changes.h). A value the file could not hold
// (past its bounds, or what XML cannot carry) is refused when it is set, read or not.
// The file is loaded on first use and again whenever the data folder has changed since.
#include <filesystem>
#include <string>

#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/value.h"

namespace foundation {

class UserDefaults {
 public:
  static UserDefaults& standard();
  Value objectForKey(const std::string& key);  // null value when missing
  // Writes through (atomically); a null value removes the key. A value the file could not hold is
  // refused (logged) and the defaults stay as they were.
  void setObject(const std::string& key, Value value);
  void removeObjectForKey(const std::string& key);
  // Writes the store to its file; false (with a log line) when the write failed.
  bool synchronize();
  void reload();  // forget what is in memory; the next read loads the file again (tests)
  static std::filesystem::path filePath();  // <data folder>/UserDefaults.plist

 private:
  void load();
  // While the file could not be read: reads it again, and when it reads, the values become what it
  // holds with the run's changes laid over, and are written when the run changed any.
  void settle();
  stored::WriteResult save();  // writes the values as they are now to the loaded file
  bool loaded_ = false;
  std::filesystem::path loadedFrom_;
  Dictionary values_;
  bool unread_ = false;  // the file could not be read when loaded, nor since
  Dictionary changes_;   // while unread_: what the run set, by key (a null value for a removal)
};

}  // namespace foundation
