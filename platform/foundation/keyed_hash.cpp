/*
 * Keyed string hashing: the key is drawn once from the system's random source on first use, in a
 * function-local static. Each hash starts its four state words from the key mixed with fixed
 * constants, compresses the input as 8-byte little-endian words with one round each, then a last
 * word holding the leftover bytes and the length, and ends with three rounds.
 */
#include "platform/foundation/keyed_hash.h"

#include <cstring>
#include <random>

namespace foundation {
namespace {

struct SipKey {
  uint64_t k0, k1;
};

const SipKey& processKey() {
  static const SipKey key = [] {
    std::random_device device;
    // Two draws are joined into one 64-bit word.
    auto word = [&] { return (uint64_t(device()) << 32) | uint64_t(device()); };
    SipKey k{};
    k.k0 = word();
    k.k1 = word();
    return k;
  }();
  return key;
}

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void compress(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

inline uint64_t readLittle64(const unsigned char* p) {
  uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | p[i];
  return m;
}

}  // namespace

uint64_t keyedHash(std::string_view bytes) {
  const SipKey& key = processKey();
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // The length rounded down to a multiple of 8: 13 bytes give 8, one whole word, leaving 5.
  const size_t whole = n & ~size_t(7);
  for (size_t at = 0; at < whole; at += 8) s.compress(readLittle64(p + at));
  // The length's low byte sits in the top byte; for 13 bytes, 0x0d << 56, with the five leftover
  // bytes below it.
  uint64_t last = uint64_t(n & 0xff) << 56;
  for (size_t i = 0; i < (n & 7); ++i) last |= uint64_t(p[whole + i]) << (8 * i);
  s.compress(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace foundation
