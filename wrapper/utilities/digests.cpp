/*
 * Computes MD5 and SHA-1 digests with OpenSSL's one-shot EVP_Digest and returns either the raw
 * digest bytes or their lower-case hex text. The hex forms run the raw forms through hexLower.
 */
#include "wrapper/utilities/digests.h"

#include <openssl/evp.h>

namespace utilities {

namespace {

std::string digest(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // On failure the result is an empty string, so the hex forms also give empty text instead of a
  // digest.
  if (EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

std::string hexLower(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // The high nibble comes first: byte 0xA5 gives "a5".
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string md5Bytes(std::string_view bytes) { return digest(EVP_md5(), bytes); }
std::string sha1Bytes(std::string_view bytes) { return digest(EVP_sha1(), bytes); }
std::string getMD5(std::string_view bytes) { return hexLower(md5Bytes(bytes)); }
std::string getSHA1(std::string_view bytes) { return hexLower(sha1Bytes(bytes)); }

}  // namespace utilities
