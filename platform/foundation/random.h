#pragma once
// Random sources: an injectable uniform 32-bit source (gameplay) and a secure byte source
// (OpenSSL), which tests can replace with a fixed one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint32_t next() = 0;  // uniform over 0 .. 2^32-1
};

// A seeded, reproducible source (std::mt19937).
std::shared_ptr<RandomSource> makeSeededRandom(uint32_t seed);

struct Random {
  static RandomSource& uniform();  // default: seeded from the system's entropy
  static void setUniform(std::shared_ptr<RandomSource> source);  // null restores the default
  // uniform value below `upperBound` without modulo bias (0 for an upper bound of 0)
  static uint32_t uniformBelow(uint32_t upperBound);

  // Fills `out` with cryptographically secure bytes; false when the source fails.
  static bool secureBytes(uint8_t* out, size_t length);
  // Replaces the secure source (tests); an empty function restores OpenSSL's.
  static void setSecureSource(std::function<bool(uint8_t*, size_t)> source);
};

}  // namespace foundation
