#include "platform/device/credential_store.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/held_changes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/random.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/value.h"

namespace device {
namespace {

namespace fs = std::filesystem;
using foundation::Data;
using foundation::Dictionary;
using foundation::Value;

constexpr size_t kNonceSize = 12, kTagSize = 16, kKeySize = 32;
constexpr const char* kKdfSalt = "grulkband credential store";
constexpr const char* kKdfInfo = "credential-store AES-256-GCM v1";

fs::path folder() { return foundation::paths::dataDir() / "Credentials"; }
fs::path filePath() { return folder() / "credentials.plist"; }

// The sealing key, from the device identifier (stable for the installation).
std::optional<std::array<unsigned char, kKeySize>> sealingKey() {
  // Never the run's own: what it sealed would not open on the next run.
  const std::optional<std::string> kept = DeviceProfile::current().keptIdentifier();
  if (!kept) return std::nullopt;
  const std::string& identifier = *kept;
  std::array<unsigned char, kKeySize> key{};
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  size_t length = key.size();
  bool ok = ctx && EVP_PKEY_derive_init(ctx) > 0 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) > 0 &&
            EVP_PKEY_CTX_set1_hkdf_salt(ctx, reinterpret_cast<const unsigned char*>(kKdfSalt),
                                        int(std::char_traits<char>::length(kKdfSalt))) > 0 &&
            EVP_PKEY_CTX_set1_hkdf_key(ctx, reinterpret_cast<const unsigned char*>(identifier.data()),
                                       int(identifier.size())) > 0 &&
            EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(kKdfInfo),
                                        int(std::char_traits<char>::length(kKdfInfo))) > 0 &&
            EVP_PKEY_derive(ctx, key.data(), &length) > 0 && length == key.size();
  EVP_PKEY_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return key;
}

std::string associatedData(const std::string& service, const std::string& account) {
  // Lengths first, so ("ab", "c") and ("a", "bc") differ.
  return std::to_string(service.size()) + ":" + service + std::to_string(account.size()) + ":" + account;
}

// One GCM pass; `encrypt` false also checks the tag. nullopt when anything fails.
std::optional<Data> gcm(bool encrypt, const unsigned char* key, const unsigned char* nonce, const std::string& aad,
                        const unsigned char* in, size_t inLength, unsigned char* tag) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Data out(inLength + 16);
  int n = 0, total = 0;
  bool ok = ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) > 0 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) > 0 &&
            EVP_CipherInit_ex(ctx, nullptr, nullptr, key, nonce, encrypt ? 1 : 0) > 0 &&
            EVP_CipherUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()), int(aad.size())) > 0;
  if (ok && inLength > 0) {
    ok = EVP_CipherUpdate(ctx, out.data(), &n, in, int(inLength)) > 0;
    total = n;
  }
  if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) > 0;
  if (ok) {
    ok = EVP_CipherFinal_ex(ctx, out.data() + total, &n) > 0;
    total += n;
  }
  if (ok && encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) > 0;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  out.resize(size_t(total));
  return out;
}

std::optional<Data> seal(const std::string& service, const std::string& account, const std::string& value) {
  auto key = sealingKey();
  unsigned char nonce[kNonceSize], tag[kTagSize];
  if (!key || !foundation::Random::secureBytes(nonce, sizeof nonce)) return std::nullopt;
  auto cipher = gcm(true, key->data(), nonce, associatedData(service, account),
                    reinterpret_cast<const unsigned char*>(value.data()), value.size(), tag);
  if (!cipher) return std::nullopt;
  Data sealed(nonce, nonce + kNonceSize);
  sealed.insert(sealed.end(), cipher->begin(), cipher->end());
  sealed.insert(sealed.end(), tag, tag + kTagSize);
  return sealed;
}

std::optional<std::string> open(const std::string& service, const std::string& account, const Data& sealed) {
  if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
  auto key = sealingKey();
  if (!key) return std::nullopt;
  unsigned char tag[kTagSize];
  std::copy(sealed.end() - kTagSize, sealed.end(), tag);
  auto plain = gcm(false, key->data(), sealed.data(), associatedData(service, account), sealed.data() + kNonceSize,
                   sealed.size() - kNonceSize - kTagSize, tag);
  if (!plain) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}

// The whole store; empty when there is none. A damaged one is kept aside, so that the next save
// does not write over the entries it may still hold.
Dictionary load() { return foundation::stored::readDictionary(filePath(), foundation::stored::kCredentials).value_or(Dictionary{}); }

foundation::stored::WriteResult save(const Dictionary& store) {
  using foundation::stored::WriteResult;
  std::error_code ec;
  fs::create_directories(folder(), ec);
  // Only the owner may enter the folder or read the file.
  if (::chmod(folder().c_str(), 0700) != 0) {
    FLOG("credential store: the folder cannot be made private");
    return {WriteResult::kFailed};
  }
  const WriteResult written = foundation::stored::writeDictionary(filePath(), store, foundation::stored::kCredentials);
  if (!written) {
    FLOG("credential store: the file cannot be written");
    return written;
  }
  ::chmod(filePath().c_str(), 0600);
  return written;
}

// The run's changes that the file does not hold yet, by file, service and account (nullopt for a
// removal): made while the file could not be read (it is not written over then), or a value made
// while there was no kept device identifier to seal it under. Each save writes all of them, laid
// over what the file holds, and lets go of those it wrote; the rest wait for the next save, the next
// read of the store, the identifier being kept, or the end of the run (held_changes.h).
using HeldKey = std::tuple<std::string, std::string, std::string>;
std::map<HeldKey, std::optional<std::string>>& held() {
  static std::map<HeldKey, std::optional<std::string>> entries;
  return entries;
}
HeldKey heldKey(const std::string& service, const std::string& account) {
  return {filePath().string(), service, account};
}
using HeldIterator = std::map<HeldKey, std::optional<std::string>>::iterator;
HeldIterator firstHeld() { return held().lower_bound({filePath().string(), "", ""}); }
bool isHeld(HeldIterator it) { return it != held().end() && std::get<0>(it->first) == filePath().string(); }

// Lays one change over the store; a value sealed when `sealValue` (else a stand-in of its sealed size,
// when only the room it takes is asked). False when a value could not be sealed.
bool lay(Dictionary& store, const std::string& service, const std::string& account,
         const std::optional<std::string>& value, bool sealValue) {
  if (value) {
    std::optional<Data> sealed = sealValue ? seal(service, account, *value)
                                           : std::optional<Data>(Data(kNonceSize + value->size() + kTagSize));
    if (!sealed) return false;
    store[service].mutableDictionary()[account] = Value(std::move(*sealed));
  } else if (auto entry = store.find(service); entry != store.end() && entry->second.has(account)) {
    entry->second.mutableDictionary().erase(account);
    if (entry->second.size() == 0) store.erase(entry);
  }
  return true;
}

foundation::stored::WriteResult::Outcome writeHeld();

// Tries the held changes again: the end of the run, the identifier kept. True once none are held.
bool writeHeldNow() {
  writeHeld();
  return !isHeld(firstHeld());
}

// Writes the held changes of the file: what the run changed wins over the file's entry of the same
// service and account, and a removal stays removed. kBlocked while the file cannot be read. A
// change that no longer fits beside what the file holds once it reads (each was taken within the
// bounds of what was known then) is left out, logged, so that it stops no save.
foundation::stored::WriteResult::Outcome writeHeld() {
  using foundation::stored::WriteResult;
  const Dictionary file = load();
  if (foundation::stored::isWriteBlocked(filePath())) return WriteResult::kBlocked;
  std::vector<HeldKey> applied;
  Dictionary store = file;
  for (auto it = firstHeld(); isHeld(it); ++it) {
    const auto& [path, service, account] = it->first;
    if (lay(store, service, account, it->second, true)) applied.push_back(it->first);  // else: no kept identifier yet
  }
  if (applied.empty()) return WriteResult::kWritten;
  if (!foundation::plist::xml(Value(store), nullptr, foundation::stored::kCredentials.bounds)) {
    store = file;
    for (const HeldKey& key : applied) {
      const auto& [path, service, account] = key;
      Dictionary with = store;
      lay(with, service, account, held()[key], true);
      if (foundation::plist::xml(Value(with), nullptr, foundation::stored::kCredentials.bounds)) {
        store = std::move(with);
      } else {
        FLOG("credential store: an entry of service %s kept for this run does not fit beside what the file holds; "
             "it is left out",
             service.c_str());
      }
    }
  }
  const WriteResult written = save(store);
  if (written)
    for (const HeldKey& key : applied) held().erase(key);
  if (!isHeld(firstHeld())) foundation::held::release(&held());
  return written.outcome;
}

// A change of the run: held, then written with the others. True when it is written, or kept for
// the run until it can be (logged); false, with the store as it was, when the store could not hold
// the value beside what it holds (past its bounds: refused at once, held or not, so that it never
// stops a later save) or the file could not be written.
bool change(const std::string& service, const std::string& account, std::optional<std::string> value) {
  using foundation::stored::WriteResult;
  const HeldKey key = heldKey(service, account);
  if (value) {
    // What the file would hold: what it holds now (nothing known while it cannot be read), the
    // run's held changes and this one.
    Dictionary store = load();
    for (auto it = firstHeld(); isHeld(it); ++it)
      if (it->first != key) lay(store, std::get<1>(it->first), std::get<2>(it->first), it->second, false);
    lay(store, service, account, value, false);
    if (!foundation::stored::xml(store, filePath(), foundation::stored::kCredentials)) {
      FLOG("credential store: an entry of service %s was refused: the store could not hold it", service.c_str());
      return false;
    }
  }
  std::optional<std::optional<std::string>> before;
  if (auto it = held().find(key); it != held().end()) before = it->second;
  held()[key] = std::move(value);
  const WriteResult::Outcome outcome = writeHeld();
  const auto it = held().find(key);
  if (it == held().end()) return true;
  if (outcome == WriteResult::kBlocked || !DeviceProfile::current().keptIdentifier()) {
    FLOG("credential store: an entry of service %s is kept for this run until the file can be written",
         service.c_str());
    foundation::held::hold(&held(), "credential store", writeHeldNow);
    return true;
  }
  if (outcome == WriteResult::kWritten) FLOG("credential store: an entry of service %s cannot be sealed", service.c_str());
  if (before) it->second = std::move(*before);
  else held().erase(it);
  return false;
}

}  // namespace

std::optional<std::string> CredentialStore::get(const std::string& service, const std::string& account) {
  // Once the file reads (and the identifier is kept), what the run holds for it is written.
  if (isHeld(firstHeld())) writeHeld();
  if (auto it = held().find(heldKey(service, account)); it != held().end()) return it->second;
  const Value store(load());
  const Data* sealed = store[service][account].asData();
  if (!sealed) return std::nullopt;
  auto value = open(service, account, *sealed);
  if (!value) FLOG("credential store: an entry of service %s does not open; it counts as absent", service.c_str());
  return value;
}

bool CredentialStore::set(const std::string& service, const std::string& account, const std::string& value) {
  return change(service, account, value);
}

bool CredentialStore::remove(const std::string& service, const std::string& account) {
  return change(service, account, std::nullopt);
}

}  // namespace device
