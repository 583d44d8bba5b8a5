#pragma once
// A string hash keyed once per process (SipHash-1-3 under a random 128-bit key), for tables
// filled from outside data: a page's style classes, the user ids of a reply. An unkeyed hash gives
// every run the same values, so a page or a reply can be made of keys that all land in one run of
// a table's slots; under a key nobody outside the process knows, no choice of keys does better
// than chance.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// SipHash-1-3 of the bytes under the process's key.
uint64_t keyedHash(std::string_view bytes);

struct KeyedHash {
  size_t operator()(std::string_view bytes) const { return size_t(keyedHash(bytes)); }
  size_t operator()(const std::string& bytes) const { return size_t(keyedHash(bytes)); }
  // An absent text hashes apart from every present one, the empty text included.
  size_t operator()(const std::optional<std::string>& text) const {
    return text ? size_t(keyedHash(*text)) : size_t(0x9e3779b97f4a7c15ull);
  }
};

}  // namespace foundation
