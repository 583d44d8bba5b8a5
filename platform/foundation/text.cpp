/*
 * Escapes text for markup, measures and cuts UTF-8 text in UTF-16 units or whole characters,
 * checks text for XML, copies text into C buffers and fixed fields, and converts base64. The
 * private stepAt decodes one character at a time, giving its byte length and UTF-16 width, and
 * isXmlText, utf16Length and utf16Prefix all walk text through it, so they treat a malformed byte
 * the same way. markupEscapedSize must add exactly what appendMarkupEscaped writes, and
 * copyIntoField cuts through utf8Prefix.
 */
#include "platform/foundation/text.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace foundation {

void appendMarkupEscaped(std::string& out, std::string_view text, unsigned extras) {
  out.reserve(out.size() + text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (extras & kEscapeQuotes) out += "&quot;";
        else out += c;
        break;
      case '\'':
        if (extras & kEscapeQuotes) out += (extras & kEscapeNamedApostrophe) ? "&apos;" : "&#39;";
        else out += c;
        break;
      case '\r':
        if (extras & kEscapeCarriageReturn) out += "&#13;";
        else out += c;
        break;
      default: out += c;
    }
  }
}

// Each case adds the entity's length minus the one byte it replaces: "&amp;" 5-1=4, "&lt;" 4-1=3,
// "&quot;" and "&apos;" 6-1=5, "&#39;" and "&#13;" 5-1=4.
size_t markupEscapedSize(std::string_view text, unsigned extras) {
  size_t size = text.size();
  for (char c : text) {
    switch (c) {
      case '&': size += 4; break;
      case '<':
      case '>': size += 3; break;
      case '"':
        if (extras & kEscapeQuotes) size += 5;
        break;
      case '\'':
        if (extras & kEscapeQuotes) size += (extras & kEscapeNamedApostrophe) ? 5 : 4;
        break;
      case '\r':
        if (extras & kEscapeCarriageReturn) size += 4;
        break;
      default: break;
    }
  }
  return size;
}

std::string markupEscaped(std::string_view text, unsigned extras) {
  std::string out;
  appendMarkupEscaped(out, text, extras);
  return out;
}

namespace {

// One character at `i`: its length in bytes and in UTF-16 units. A malformed sequence (bad lead
// byte, missing or wrong continuation bytes, an overlong form, a surrogate, past U+10FFFF) is one
// byte long and one unit wide.
struct Step {
  size_t bytes;
  size_t units;
};

// Requires i < s.size(). E2 82 AC gives n=3 and cp=0x20AC, so 3 bytes and 1 unit; F0 9F 98 80
// gives cp=0x1F600, so 4 bytes and 2 units.
Step stepAt(std::string_view s, size_t i) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) return {1, 1};
  size_t n;
  uint32_t cp;
  if ((b0 & 0xE0) == 0xC0) { n = 2; cp = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { n = 3; cp = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { n = 4; cp = b0 & 0x07; }
  else return {1, 1};
  // A sequence cut off by the end of the text counts as one malformed byte.
  if (i + n > s.size()) return {1, 1};
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {1, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  // For example, C0 80 decodes to cp 0 with n=2, below 0x80, so it is rejected as overlong.
  const bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {1, 1};
  return {n, cp > 0xFFFF ? size_t(2) : size_t(1)};
}

}  // namespace

bool isXmlText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    // ASCII is checked here without stepAt; only tab, line feed and carriage return pass below
    // 0x20.
    if (b0 < 0x80) {
      if (b0 < 0x20 && b0 != '\t' && b0 != '\n' && b0 != '\r') return false;
      ++i;
      continue;
    }
    const Step step = stepAt(text, i);
    // A byte of 0x80 or more that steps as one byte is malformed UTF-8.
    if (step.bytes == 1) return false;
    // U+FFFE and U+FFFF are the only characters of three bytes past U+FFFD
    if (step.bytes == 3 && b0 == 0xEF && static_cast<uint8_t>(text[i + 1]) == 0xBF &&
        static_cast<uint8_t>(text[i + 2]) >= 0xBE)
      return false;
    i += step.bytes;
  }
  return true;
}

size_t utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const Step step = stepAt(utf8, i);
    units += step.units;
    i += step.bytes;
  }
  return units;
}

std::string_view utf16Prefix(std::string_view utf8, size_t maxUnits) {
  size_t units = 0, i = 0;
  while (i < utf8.size()) {
    const Step step = stepAt(utf8, i);
    // With maxUnits 3 and "ab😀", a and b take 2 units and the emoji would make 4, so the result is
    // "ab".
    if (units + step.units > maxUnits) break;
    units += step.units;
    i += step.bytes;
  }
  return utf8.substr(0, i);
}

std::string_view utf8Prefix(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  // Moves back from the byte just past the cut while it is a continuation byte; with "é" (C3 A9)
  // and maxBytes 1, byte 1 is A9, so n drops to 0 and the result is empty.
  size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return utf8.substr(0, n);
}

bool copyIfFits(std::string_view text, char* buffer, size_t size) {
  // One byte stays for the terminating zero: a buffer of 5 bytes takes at most 4.
  if (!buffer || text.size() >= size) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

void copyIntoField(char* field, size_t width, std::string_view text) {
  if (width == 0) return;
  // Zeroing the whole field first leaves the terminator and zero padding after the cut text.
  std::memset(field, 0, width);
  std::string_view fitted = utf8Prefix(text, width - 1);
  std::memcpy(field, fitted.data(), fitted.size());
}

void appendBase64(std::string& out, const void* bytes, size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.reserve(out.size() + base64Length(size));
  size_t i = 0;
  // Each three bytes become four 6-bit alphabet indices.
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes remain. For example, a single 0x4D gives indices 19 and 16, written as
  // "TQ==".
  if (i < size) {
    const uint32_t v = uint32_t(p[i]) << 16 | (i + 1 < size ? uint32_t(p[i + 1]) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < size ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
}

// Collects 6 bits per character and writes a byte whenever 8 are collected. Fewer than 8 bits left
// at the end are dropped, and "=" and white space are skipped wherever they appear.
std::optional<std::string> base64Decoded(std::string_view text) {
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else if (c == '=' || std::isspace(c)) continue;
    else return std::nullopt;
    // Only the low `bits` + 8 bits are ever read, so high bits shifted out of the 32-bit buffer do
    // not matter.
    buffer = (buffer << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace foundation
