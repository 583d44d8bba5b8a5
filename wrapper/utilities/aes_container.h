#pragma once
// The sealed container: data encrypted with AES-256 under a fresh random 32-byte header, the header
// itself encrypted under the pass-phrase key and stored at the end. The layout is a stored format
// (settings files, blobs kept on the service) and must not change:
//
//   [16 * ceil(L/16) bytes] the plaintext plus n dummy bytes, each 16-byte block encrypted on its
//                           own (ECB) under the header H as key; n = (16 - L % 16) % 16
//   [32 bytes]              H[0..15] and H[16..31], each encrypted under K, where K is the first
//                           32 bytes of the pass phrase, zero-padded
//
//   H: [0..1] R little-endian; [2],[3] encode n with a random byte c (R odd: c^n, c-1;
//      R even: c+1, c^n); [4..7] selection mask M little-endian; [8..31] S, 24 random bytes.
//   Dummy bytes: S[k] for each k (ascending) whose mask bit (23 - k) differs from mask bit 0,
//   the first n of them, zero bytes where the list runs short.
//
// The random values come from foundation::Random::secureBytes in this order: R (2 bytes), c, the
// mask's top byte t (its lowest bit is the fill bit), S (24 bytes), then one byte per drawn mask
// position (bytes of 240 and above are drawn again; the position is the byte mod 24) until
// max(12, n) distinct positions are drawn.
#include <optional>
#include <string>
#include <string_view>

namespace utilities {

// A new container sealing `data`; nullopt only when the secure random source fails.
std::optional<std::string> AESEncryptWithPassphrase(std::string_view data, std::string_view passphrase);
// The plaintext of `container`; nullopt when it cannot be opened under the pass phrase (too short,
// not a whole number of blocks, or dummy bytes that do not match, which is how a wrong pass phrase
// is normally found; a garbled count of 0 or 16 gives garbage instead).
std::optional<std::string> AESDecryptWithPassphrase(std::string_view container, std::string_view passphrase);

// The error object of the file forms: domain "AES Encryption", code 1000, and the text of the
// user-info entry "description".
struct AESFileError {
  std::string domain;
  int code = 0;
  std::string description;
};

// The streaming forms of the same format. True when the destination holds the sealed (opened)
// bytes of the source. The destination is written through a temporary file and renamed into
// place, so on any failure an earlier destination file stays as it was.
bool AESEncryptFile_toFile_usingPassphrase_error(const std::optional<std::string>& sourcePath,
                                                 const std::optional<std::string>& destinationPath,
                                                 const std::optional<std::string>& passphrase,
                                                 AESFileError* error);
bool AESDecryptFile_toFile_usingPassphrase_error(const std::optional<std::string>& sourcePath,
                                                 const std::optional<std::string>& destinationPath,
                                                 const std::optional<std::string>& passphrase,
                                                 AESFileError* error);

}  // namespace utilities

extern "C" {
// Opens a container into `output`. outputSize 0 asks only for the plaintext's length (output may
// then be null). Returns the bytes written (no terminating zero), the length asked for, -9 for a
// bad argument, -1 when the container cannot be opened, -18 when `output` is too small.
int OV_utilAesDecrypt(void* output, int outputSize, const void* container, int containerSize,
                      const void* passphrase, int passphraseLength);
}
