// The AES container of settings files and kept blobs: opened in memory and as a file, and every
// input sealed and opened again, which must give it back.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/foundation/files.h"
#include "wrapper/utilities/aes_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = fuzz::text(data, size);
  const char* pass = "fuzz pass phrase";
  utilities::AESDecryptWithPassphrase(bytes, pass);
  int length = OV_utilAesDecrypt(nullptr, 0, bytes.data(), int(bytes.size()), pass, 16);
  if (length > 0 && length < (1 << 20)) {
    std::string plain(size_t(length), '\0');
    OV_utilAesDecrypt(plain.data(), length, bytes.data(), int(bytes.size()), pass, 16);
  }
  if (auto sealed = utilities::AESEncryptWithPassphrase(bytes, pass)) {
    auto opened = utilities::AESDecryptWithPassphrase(*sealed, pass);
    if (!opened || *opened != bytes) std::abort();
  }
  const auto folder = fuzz::setUp().parent_path();
  foundation::files::writeAtomically(folder / "sealed.bin", bytes);
  utilities::AESDecryptFile_toFile_usingPassphrase_error((folder / "sealed.bin").string(),
                                                         (folder / "opened.bin").string(), pass, nullptr);
  return 0;
}
