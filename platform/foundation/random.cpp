#include "platform/foundation/random.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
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

// OpenSSL's bytes drawn a block at a time for each thread: the callers ask for a few dozen bytes
// (a container's header, a nonce), and each call into the generator costs more than such bytes
// do. A byte handed out is wiped from the pool. A child process starts with a copy of its
// parent's pools, whose bytes the parent still hands out: after a fork every pool is thrown away
// unused and drawn afresh.
constexpr size_t kPoolBytes = 2048;
constexpr size_t kLargestPooled = 256;  // larger requests go to the generator directly
std::atomic<uint64_t> forks{0};

struct SecurePool {
  uint8_t bytes[kPoolBytes];
  size_t next = kPoolBytes;  // all used
  uint64_t forksSeen = 0;
  ~SecurePool() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool pooledOpenSslBytes(uint8_t* out, size_t length) {
  static const bool forksCounted = pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1); }) == 0;
  if (!forksCounted || length > kLargestPooled) return openSslBytes(out, length);
  thread_local SecurePool pool;
  const uint64_t forksNow = forks.load();
  if (pool.forksSeen != forksNow) {
    OPENSSL_cleanse(pool.bytes, sizeof pool.bytes);
    pool.next = kPoolBytes;
    pool.forksSeen = forksNow;
  }
  while (length > 0) {
    if (pool.next == kPoolBytes) {
      if (!openSslBytes(pool.bytes, kPoolBytes)) return false;
      pool.next = 0;
    }
    const size_t n = std::min(length, kPoolBytes - pool.next);
    std::memcpy(out, pool.bytes + pool.next, n);
    OPENSSL_cleanse(pool.bytes + pool.next, n);
    pool.next += n;
    out += n;
    length -= n;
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
  return source ? source(out, length) : pooledOpenSslBytes(out, length);
}

void Random::setSecureSource(std::function<bool(uint8_t*, size_t)> source) { secureSlot() = std::move(source); }

}  // namespace foundation
