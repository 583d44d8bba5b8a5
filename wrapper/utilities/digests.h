#pragma once
// MD5 (RFC 1321) and SHA-1 (FIPS 180-4) digests, as lower-case hex text or raw bytes.
#include <string>
#include <string_view>

namespace utilities {

// The data form: the digest of every byte of `bytes`.
std::string getMD5(std::string_view bytes);
// The text form: the digest of the text's bytes up to its first NUL.
inline std::string getMD5(const char* text) { return getMD5(std::string_view(text ? text : "")); }
std::string getSHA1(std::string_view bytes);
inline std::string getSHA1(const char* text) { return getSHA1(std::string_view(text ? text : "")); }

// The raw digests (16 and 20 bytes).
std::string md5Bytes(std::string_view bytes);
std::string sha1Bytes(std::string_view bytes);

// Lower-case hex, two digits a byte.
std::string hexLower(std::string_view bytes);

}  // namespace utilities
