#include "wrapper/utilities/string_folding.h"

#include <algorithm>

namespace utilities {

namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes, so malformed
// text still advances one byte at a time).
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

std::vector<std::string_view> codePoints(std::string_view s) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = std::min(sequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::vector<std::string> foldStringWithCharacterSet(std::string_view text, std::string_view characterSet) {
  const std::vector<std::string_view> set = codePoints(characterSet);
  std::vector<std::string> pieces;
  std::string piece;
  for (std::string_view c : codePoints(text)) {
    if (std::find(set.begin(), set.end(), c) != set.end()) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace utilities
