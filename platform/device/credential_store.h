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
  // Stores (replaces) the value. True when it is written, or kept for the rest of the run until it
  // can be (logged): while the file cannot be read, the file is left as it is; while the device
  // identifier is not on the disk (DeviceProfile::keptIdentifier), nothing is sealed under it. The
  // next save of the run that can write writes every change kept so, laid over what the file
  // holds. False, with a log line, when it could not be kept.
  static bool set(const std::string& service, const std::string& account, const std::string& value);
  // Removes the entry (nothing when absent), kept for the run as set() keeps a value while the file
  // cannot be read; a removal so kept stays removed when the next save writes. false when the file
  // could not be written.
  static bool remove(const std::string& service, const std::string& account);
};

}  // namespace device
