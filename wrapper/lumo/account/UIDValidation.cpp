#include "wrapper/lumo/account/UIDValidation.h"

#include <cstdint>
#include <vector>

namespace lumo {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a part's leading characters: optional white space and sign, then decimal digits up
// to the first other byte; no digits give 0. The value saturates instead of overflowing, so a long
// run of digits is simply too large.
int64_t leadingInteger(std::string_view part) {
  size_t i = 0;
  while (i < part.size() && isCSpace(part[i])) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  int64_t value = 0;
  for (; i < part.size() && isAsciiDigit(part[i]); ++i) {
    if (value < INT64_C(1) << 40) value = value * 10 + (part[i] - '0');
  }
  return negative ? -value : value;
}

// The text between the brackets of "[a.b.c.d]" as a dotted quad. A valid quad needs at most 15
// bytes there; anything longer is refused before it is looked at, so no work area can overflow.
bool isDottedQuad(std::string_view inner) {
  constexpr size_t kLongestQuad = 15;  // "255.255.255.255"
  if (inner.size() > kLongestQuad) return false;
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t dot = inner.find('.', start);
    parts.push_back(inner.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 4) return false;
  const int64_t first = leadingInteger(parts[0]);
  if (first < 1 || first > 255) return false;
  for (size_t k = 1; k < 4; ++k)
    if (leadingInteger(parts[k]) > 255) return false;
  return true;
}

}  // namespace

bool isValidEmailAddress(std::string_view text) {
  if (text.empty() || text.front() == '.') return false;
  const size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  const std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
  if (domain.empty() || domain.find('@') != std::string_view::npos) return false;
  if (domain.front() == '-' || domain.front() == '.' || domain.back() == '.') return false;
  const size_t lastDot = domain.rfind('.');
  if (lastDot == std::string_view::npos || domain.size() - lastDot - 1 < 2) return false;
  if (domain.find(' ') != std::string_view::npos) return false;

  if (text.front() == '"') {
    // The quotes enclose the whole local part: the next quote stands right before the "@".
    if (local.find('"', 1) != at - 1) return false;
  } else if (local.find('"', 1) != std::string_view::npos || text.find(' ') != std::string_view::npos) {
    return false;
  }

  if (domain.front() != '[') return true;
  if (domain.back() != ']') return false;
  return isDottedQuad(domain.substr(1, domain.size() - 2));
}

bool isValidUsername(std::string_view text) {
  for (char c : text)
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-' && c != '.' && c != '_') return false;
  return true;
}

bool isValidPhoneNumber(std::string_view text) {
  for (char c : text)
    if (!isAsciiDigit(c) && c != ' ' && c != '(' && c != ')' && c != '-') return false;
  return true;
}

}  // namespace lumo
