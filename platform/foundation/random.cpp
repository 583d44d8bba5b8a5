#include "platform/foundation/random.h"

#include <openssl/rand.h>

#include <climits>
#include <random>

namespace foundation {

namespace {

class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint32_t seed) : engine_(seed) {}
  uint32_t next() override { return uint32_t(engine_()); }

 private:
  std::mt19937 engine_;
};

std::shared_ptr<RandomSource>& uniformSlot() {
  static std::shared_ptr<RandomSource> source;
  return source;
}

std::function<bool(uint8_t*, size_t)>& secureSlot() {
  static std::function<bool(uint8_t*, size_t)> source;
  return source;
}

bool openSslBytes(uint8_t* out, size_t length) {
  while (length > 0) {
    int chunk = length > size_t(INT_MAX) ? INT_MAX : int(length);
    if (RAND_bytes(out, chunk) != 1) return false;
    out += chunk;
    length -= size_t(chunk);
  }
  return true;
}

}  // namespace

std::shared_ptr<RandomSource> makeSeededRandom(uint32_t seed) { return std::make_shared<SeededRandom>(seed); }

RandomSource& Random::uniform() {
  auto& slot = uniformSlot();
  if (!slot) slot = makeSeededRandom(std::random_device{}());
  return *slot;
}

void Random::setUniform(std::shared_ptr<RandomSource> source) { uniformSlot() = std::move(source); }

uint32_t Random::uniformBelow(uint32_t upperBound) {
  if (upperBound < 2) return 0;
  // Values below 2^32 mod upperBound would make the low results more likely: draw again.
  const uint32_t threshold = uint32_t(-upperBound) % upperBound;
  RandomSource& source = uniform();
  for (;;) {
    uint32_t r = source.next();
    if (r >= threshold) return r % upperBound;
  }
}

bool Random::secureBytes(uint8_t* out, size_t length) {
  if (length == 0) return true;
  if (!out) return false;
  auto& source = secureSlot();
  return source ? source(out, length) : openSslBytes(out, length);
}

void Random::setSecureSource(std::function<bool(uint8_t*, size_t)> source) { secureSlot() = std::move(source); }

}  // namespace foundation
