// The credential store's file, as damaged or forged as it may come: reading, replacing and
// removing entries must keep to clear failures.
#include "fuzz/fuzz_support.h"
#include "platform/device/credential_store.h"
#include "platform/foundation/files.h"
#include "platform/foundation/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const auto folder = foundation::paths::dataDir() / "Credentials";
  std::filesystem::create_directories(folder);
  foundation::files::writeAtomically(folder / "credentials.plist", fuzz::text(data, size));
  device::CredentialStore::get("fuzz", "account");
  device::CredentialStore::set("fuzz", "other", "secret");
  device::CredentialStore::remove("fuzz", "account");
  return 0;
}
