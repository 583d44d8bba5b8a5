#pragma once
// The platform's secure credential storage: small secrets (session keys, OAuth access data) kept
// per service and account.
//
// Kept in the data folder, in "Credentials/credentials.plist": the folder is the owner's alone
// (0700) and the file too (0600), and no secret is written in clear: each value is sealed with
// AES-256-GCM under a key derived (HKDF-SHA256) from the device identifier, with a fresh random
// nonce per write and the service and account bound in as associated data, so a value cannot be
// moved to another entry and any change to the file is detected. The file is written whole and
// atomically. A damaged file or an entry that does not open reads as absent, with a log line;
// the entry is replaced by the next write. Values and keys are never logged.
#include <optional>
#include <string>

namespace device {

class CredentialStore {
 public:
  // The value stored for service and account, or nullopt.
  static std::optional<std::string> get(const std::string& service, const std::string& account);
  // Stores (replaces) the value. false, with a log line, when it could not be kept. While the file
  // cannot be read, or the device identifier cannot (DeviceProfile::keptIdentifier), the file is
  // left as it is and the value is kept in memory for the rest of the run (logged).
  static bool set(const std::string& service, const std::string& account, const std::string& value);
  // Removes the entry (nothing when absent); while the file cannot be read, in memory only for the
  // rest of the run. false when the file could not be written.
  static bool remove(const std::string& service, const std::string& account);
};

}  // namespace device
