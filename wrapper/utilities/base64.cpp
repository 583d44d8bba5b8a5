/*
 * Encodes bytes to Base64 with CR LF line breaks, and decodes Base64 text back. Decoding tolerates
 * white space but is strict about characters and padding.
 */
#include "wrapper/utilities/base64.h"

#include <cstdint>

namespace utilities {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> base64Encode(std::string_view data) {
  if (data.empty()) return std::nullopt;
  std::string out;
  // Reserves room for 4 characters per 3 bytes plus one CR LF per 48 bytes. For 100 bytes that is
  // 136 + 4 = 140, exactly the output.
  out.reserve((data.size() + 2) / 3 * 4 + data.size() / 48 * 2);
  for (size_t i = 0; i < data.size(); i += 3) {
    // A break goes before every 48th input byte, that is after each 64 output characters, and
    // never at the start or the end.
    if (i > 0 && i % 48 == 0) out += "\r\n";
    uint32_t chunk = uint32_t(uint8_t(data[i])) << 16;
    const size_t left = data.size() - i;
    if (left > 1) chunk |= uint32_t(uint8_t(data[i + 1])) << 8;
    if (left > 2) chunk |= uint8_t(data[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

std::optional<std::string> dataFromBase64String(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t chunk = 0;
  int count = 0;    // characters in the current quantum
  int padding = 0;  // '=' seen; only more '=' and white space may follow
  for (char c : text) {
    if (isSpace(c)) continue;
    if (c == '=') {
      if (count < 2) return std::nullopt;
      ++padding;
      ++count;
    } else {
      const int v = valueOf(c);
      if (v < 0 || padding > 0) return std::nullopt;
      chunk = (chunk << 6) | uint32_t(v);
      ++count;
    }
    if (count == 4) {
      // Zeros are shifted in for the padded characters. "TQ==" gives 19<<6|16 = 1232, shifted by
      // 12, whose top byte is 77; that is one output byte.
      chunk <<= 6 * padding;
      out += char((chunk >> 16) & 0xFF);
      if (padding < 2) out += char((chunk >> 8) & 0xFF);
      if (padding < 1) out += char(chunk & 0xFF);
      chunk = 0;
      count = 0;
      // After a padded quantum, a further '=' fails at count < 2 and a letter fails on padding.
      // Empty text decodes to an empty string, not nullopt.
      if (padding > 0) padding = 3;  // the text must end here
    }
  }
  if (count != 0) return std::nullopt;
  return out;
}

}  // namespace utilities
