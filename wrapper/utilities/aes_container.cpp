/*
 * Seals data with AES-256-ECB under a random 32-byte header that is itself the data key; the
 * header, encrypted under a key taken from the passphrase, follows the body as a 32-byte trailer.
 * A body that does not end on a 16-byte block is filled out with dummy bytes picked from the
 * header. The header hides their count in bytes 2 and 3, and opening checks them before dropping
 * them. The in-memory form, the C entry point and the file forms all share makeHeader, wrapHeader,
 * unwrapHeader and BlockCipher. The file forms stream 64 KiB chunks into a temporary file that
 * replaces the destination only on success.
 */
#include "wrapper/utilities/aes_container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/foundation/random.h"
#include "platform/foundation/strings.h"

namespace utilities {

namespace {

constexpr size_t kBlock = 16;
constexpr size_t kHeader = 32;  // also the trailer's length
// Header bytes 8..31 are the candidates for dummy bytes, one per bit of the 24-bit mask.
constexpr size_t kMaskPositions = 24;

// Key material wiped when it goes out of scope.
struct Secret32 {
  uint8_t bytes[32] = {};
  ~Secret32() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// The key is the passphrase's first 32 bytes, and any bytes past the passphrase stay zero;
// passphrases that share their first 32 bytes give one key.
void passphraseKey(std::string_view passphrase, Secret32& key) {
  std::memcpy(key.bytes, passphrase.data(), std::min(passphrase.size(), sizeof key.bytes));
}

// AES-256-ECB, looked up once: the cipher object behind EVP_aes_256_ecb() is looked up again
// among the providers at each initialisation.
const EVP_CIPHER* aes256Ecb() {
  // Fetched once per process and never freed; if the fetch fails, the built-in cipher object is
  // used instead.
  static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  return fetched ? fetched : EVP_aes_256_ecb();
}

// Each thread keeps a cipher context a direction between calls: making and freeing one costs more
// than sealing a small file. A context is reset after use, so no key stays in it.
struct ThreadContexts {
  // Index 0 is decryption and 1 is encryption; busy marks a context lent to a live BlockCipher.
  EVP_CIPHER_CTX* ctx[2] = {};
  bool busy[2] = {};
  ~ThreadContexts() {
    for (EVP_CIPHER_CTX* c : ctx) EVP_CIPHER_CTX_free(c);
  }
};

// AES-256 on independent 16-byte blocks.
class BlockCipher {
 public:
  BlockCipher(const uint8_t key[32], bool encrypt) {
    thread_local ThreadContexts contexts;
    const int d = encrypt ? 1 : 0;
    // A free slot is borrowed and created on first use; if creation fails, ctx_ stays null and the
    // owned path below runs.
    if (!contexts.busy[d]) {
      if (!contexts.ctx[d]) contexts.ctx[d] = EVP_CIPHER_CTX_new();
      ctx_ = contexts.ctx[d];
      if (ctx_) {
        busy_ = &contexts.busy[d];
        *busy_ = true;
      }
    }
    if (!ctx_) ctx_ = owned_ = EVP_CIPHER_CTX_new();  // a second cipher of one direction at once
    // With padding off, each update gives exactly its input length, which is why run() insists on
    // written == chunk.
    ok_ = ctx_ && EVP_CipherInit_ex(ctx_, aes256Ecb(), nullptr, key, nullptr, d) == 1 &&
          EVP_CIPHER_CTX_set_padding(ctx_, 0) == 1;
  }
  // An owned context is freed; a borrowed one is reset, which wipes its key, and handed back to
  // the thread.
  ~BlockCipher() {
    if (owned_) {
      EVP_CIPHER_CTX_free(owned_);
    } else if (busy_) {
      EVP_CIPHER_CTX_reset(ctx_);
      *busy_ = false;
    }
  }
  BlockCipher(const BlockCipher&) = delete;
  BlockCipher& operator=(const BlockCipher&) = delete;

  // `length` must be a multiple of 16; `in` and `out` may be the same buffer.
  bool run(const uint8_t* in, uint8_t* out, size_t length) {
    if (!ok_) return false;
    while (length > 0) {
      // EVP_CipherUpdate takes an int length, so a long run goes in pieces of 2147483632 bytes:
      // the largest multiple of 16 not above INT_MAX, which keeps each piece whole blocks.
      const int chunk = int(std::min(length, size_t(INT_MAX) / kBlock * kBlock));
      int written = 0;
      if (EVP_CipherUpdate(ctx_, out, &written, in, chunk) != 1 || written != chunk) return false;
      in += chunk;
      out += chunk;
      length -= size_t(chunk);
    }
    return true;
  }

 private:
  EVP_CIPHER_CTX* ctx_ = nullptr;
  EVP_CIPHER_CTX* owned_ = nullptr;
  bool* busy_ = nullptr;
  bool ok_ = false;
};

// 37 bytes give 37 % 16 = 5, so 11 dummy bytes; 32 bytes give 0.
size_t dummyCountFor(uint64_t length) { return length % kBlock ? kBlock - length % kBlock : 0; }

// The dummy count as the header stores it (0..255; a writer makes only 0..15).
unsigned storedDummyCount(const uint8_t* h) {
  // The random byte c hides the count. An odd h[0] stores c^n and c-1, an even one stores c+1 and
  // c^n, and undoing the ±1 gives n back. With c = 5, n = 3 and h[0] odd: h[2] = 6, h[3] = 4, and
  // 6 ^ 5 = 3.
  if (h[0] & 1) return h[2] ^ uint8_t(h[3] + 1);
  return h[3] ^ uint8_t(h[2] - 1);
}

uint32_t readLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void dummyBytes(const uint8_t* h, size_t n, uint8_t* out) {
  // Mask bits 23..0 stand for positions 0..23. The dummy bytes are the bytes h[8 + k], taken in
  // order of k, whose bit differs from the mask's bit 0; if there are too few, the rest are zero.
  const uint32_t mask = readLE32(h + 4);
  const uint32_t bit0 = mask & 1;
  size_t j = 0;
  for (size_t k = 0; k < kMaskPositions && j < n; ++k)
    if (((mask >> (23 - k)) & 1) != bit0) out[j++] = h[8 + k];
  while (j < n) out[j++] = 0;
}

bool makeHeader(size_t n, uint8_t* h) {
  // n is at most 15 here, so 12 to 15 positions are drawn.
  const size_t wanted = std::max<size_t>(12, n);
  // One call draws the fixed part and enough bytes for the mask positions that a further call is
  // almost never needed (about 26 are used on average, turning away repeats and the values kept
  // out for uniformity). They are used in the order drawn, as one byte a call would use them, so
  // a given byte stream makes the same header; unused bytes are simply not looked at.
  constexpr size_t kPool = 64;
  uint8_t r[4 + kMaskPositions + kPool];
  if (!foundation::Random::secureBytes(r, sizeof r)) return false;
  // c hides the dummy count; t becomes the mask's top byte, and its low bit is the value that
  // undrawn positions keep.
  const uint8_t c = r[2], t = r[3];
  h[0] = r[0];
  h[1] = r[1];
  if (r[0] & 1) {
    h[2] = uint8_t(c ^ n);
    h[3] = uint8_t(c - 1);
  } else {
    h[2] = uint8_t(c + 1);
    h[3] = uint8_t(c ^ n);
  }
  const uint32_t fill = t & 1;
  bool drawn[kMaskPositions] = {};
  size_t count = 0;
  uint8_t* pool = r + 4 + kMaskPositions;
  // A source that keeps repeating itself must not hang the writer.
  for (size_t used = 0, next = 0; count < wanted; ++used, ++next) {
    if (used > 100000) return false;
    if (next == kPool) {
      if (!foundation::Random::secureBytes(pool, kPool)) return false;
      next = 0;
    }
    const uint8_t b = pool[next];
    // 240 = 10 × 24, so each position has exactly ten accepted byte values.
    if (b >= 240) continue;  // keeps the positions uniform
    const size_t p = b % kMaskPositions;
    if (drawn[p]) continue;
    drawn[p] = true;
    ++count;
  }
  // Position 0 is marked after the draw, so one more position than wanted can end up marked.
  drawn[0] = true;
  // Undrawn positions keep the fill bit and marked ones get its opposite; bits 24..31 hold t.
  uint32_t mask = uint32_t(t) << 24 | (fill ? 0x00FFFFFFu : 0u);
  for (size_t p = 0; p < kMaskPositions; ++p) {
    if (!drawn[p]) continue;
    const uint32_t bit = 1u << (23 - p);
    mask = fill ? (mask & ~bit) : (mask | bit);
  }
  for (int i = 0; i < 4; ++i) h[4 + i] = uint8_t(mask >> (8 * i));
  // The 24 candidate bytes are r[4..27], from the first draw; the whole draw is wiped next.
  std::memcpy(h + 8, r + 4, kMaskPositions);
  OPENSSL_cleanse(r, sizeof r);
  return true;
}

// ECB without padding turns any 32 bytes into a header, so a wrong passphrase gives a garbled
// header; only the count check and checkDummies look at it.
bool unwrapHeader(const uint8_t* trailer, std::string_view passphrase, uint8_t* h) {
  Secret32 key;
  passphraseKey(passphrase, key);
  return BlockCipher(key.bytes, false).run(trailer, h, kHeader);
}

bool wrapHeader(const uint8_t* h, std::string_view passphrase, uint8_t* trailer) {
  Secret32 key;
  passphraseKey(passphrase, key);
  return BlockCipher(key.bytes, true).run(h, trailer, kHeader);
}

// Checks the opened data's last block against the header. `n` is the stored count; counts 0 and
// 16 mean no dummy bytes. Gives the number of bytes to drop, or -1.
int checkDummies(const uint8_t* h, const uint8_t* plainEnd, size_t plainLength) {
  const unsigned n = storedDummyCount(h);
  if (n == 0 || n == kBlock) return 0;
  // A count above 16 is garbled, and a body shorter than the count has no room for the dummies,
  // e.g. an empty body with count 5.
  if (n > kBlock || plainLength < n) return -1;
  uint8_t expected[kBlock];
  dummyBytes(h, n, expected);
  return std::memcmp(plainEnd - n, expected, n) == 0 ? int(n) : -1;
}

}  // namespace

std::optional<std::string> AESEncryptWithPassphrase(std::string_view data, std::string_view passphrase) {
  // 37 bytes give n = 11 and a body of 48, so the container is 80 bytes: 48 sealed bytes, then the
  // 32-byte trailer.
  const size_t n = dummyCountFor(data.size());
  const size_t body = data.size() + n;
  std::string out(body + kHeader, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  Secret32 h;
  if (!makeHeader(n, h.bytes)) return std::nullopt;
  if (!wrapHeader(h.bytes, passphrase, o + body)) return std::nullopt;
  BlockCipher cipher(h.bytes, true);
  // Whole blocks are sealed straight from the input; the final partial block is built in last,
  // with the dummy bytes after its j data bytes.
  const size_t whole = data.size() - data.size() % kBlock;
  if (!cipher.run(reinterpret_cast<const uint8_t*>(data.data()), o, whole)) return std::nullopt;
  if (n > 0) {
    uint8_t last[kBlock];
    const size_t j = kBlock - n;
    std::memcpy(last, data.data() + whole, j);
    dummyBytes(h.bytes, n, last + j);
    if (!cipher.run(last, o + whole, kBlock)) return std::nullopt;
  }
  return out;
}

std::optional<std::string> AESDecryptWithPassphrase(std::string_view container, std::string_view passphrase) {
  // A container holds at least the 32-byte trailer, and its body must be whole blocks.
  if (container.size() < kHeader || (container.size() - kHeader) % kBlock != 0) return std::nullopt;
  const auto* c = reinterpret_cast<const uint8_t*>(container.data());
  const size_t body = container.size() - kHeader;
  Secret32 h;
  if (!unwrapHeader(c + body, passphrase, h.bytes)) return std::nullopt;
  if (storedDummyCount(h.bytes) > kBlock) return std::nullopt;
  std::string plain(body, '\0');
  auto* p = reinterpret_cast<uint8_t*>(plain.data());
  if (!BlockCipher(h.bytes, false).run(c, p, body)) return std::nullopt;
  const int drop = checkDummies(h.bytes, p + body, body);
  if (drop < 0) return std::nullopt;
  plain.resize(body - size_t(drop));
  return plain;
}

extern "C" int OV_utilAesDecrypt(void* output, int outputSize, const void* container, int containerSize,
                                 const void* passphrase, int passphraseLength) {
  // The codes are -9 for bad arguments, -1 for a container that will not open and -18 for output
  // that is too small; any other result is the plaintext length.
  if (!container || !passphrase || containerSize < 1 || passphraseLength < 1) return -9;
  const std::string_view sealed(static_cast<const char*>(container), size_t(containerSize));
  const std::string_view pass(static_cast<const char*>(passphrase), size_t(passphraseLength));
  // outputSize 0 asks only for the length. The count comes from the unwrapped trailer, the body is
  // not opened and the dummies are not checked. For an 80-byte container with count 11: 80 - 32 -
  // 11 = 37.
  if (outputSize == 0) {
    if (sealed.size() < kHeader) return -1;
    Secret32 h;
    if (!unwrapHeader(reinterpret_cast<const uint8_t*>(sealed.data()) + sealed.size() - kHeader, pass, h.bytes))
      return -1;
    unsigned n = storedDummyCount(h.bytes);
    // A garbled count would give a wrong (even negative) length; such a container cannot be opened.
    if (n > kBlock) return -1;
    if (n == kBlock) n = 0;
    const int length = containerSize - int(kHeader) - int(n);
    return length < 0 ? -1 : length;
  }
  if (!output) return -9;
  std::optional<std::string> plain = AESDecryptWithPassphrase(sealed, pass);
  if (!plain) return -1;
  // The plaintext is wiped on both returns, so it stays only in output.
  if (outputSize < 0 || plain->size() > size_t(outputSize)) {
    OPENSSL_cleanse(plain->data(), plain->size());
    return -18;
  }
  std::memcpy(output, plain->data(), plain->size());
  const int length = int(plain->size());
  OPENSSL_cleanse(plain->data(), plain->size());
  return length;
}

// --- File forms ---------------------------------------------------------------------------------

namespace {

// Returns false so callers can return its result; nothing is recorded when error is null.
bool fail(AESFileError* error, const std::string& message) {
  if (error) *error = AESFileError{"AES Encryption", 1000, foundation::localizedString(message)};
  return false;
}

bool failErrno(AESFileError* error, int err) { return fail(error, std::strerror(err)); }

// Returns fewer than length bytes only at end of file; EINTR is retried, and other errors give -1.
ssize_t readFull(int fd, uint8_t* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t r = ::read(fd, buffer + done, length - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += size_t(r);
  }
  return ssize_t(done);
}

bool writeFull(int fd, const uint8_t* buffer, size_t length) {
  while (length > 0) {
    const ssize_t w = ::write(fd, buffer, length);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer += w;
    length -= size_t(w);
  }
  return true;
}

// The source, and the destination written into a temporary file beside it that replaces the
// destination only when everything succeeded.
class FileJob {
 public:
  // Checks the arguments, opens the source, finds its size and makes the temporary file.
  FileJob(const std::optional<std::string>& source, const std::optional<std::string>& destination,
          const std::optional<std::string>& passphrase, AESFileError* error)
      : error_(error) {
    // Each early return leaves ok_ false, and the destructor closes or removes whatever was
    // already made.
    if (!source || !destination || !passphrase) {
      utilities::fail(error_, "Invalid Parameter");
      return;
    }
    destination_ = *destination;
    in_ = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
    if (in_ < 0) {
      failErrno(error_, errno);
      return;
    }
    struct stat st {};
    if (fstat(in_, &st) != 0) {
      failErrno(error_, errno);
      return;
    }
    sourceSize_ = uint64_t(st.st_size);
    // The temporary file is named .<name>.XXXXXX and sits in the destination's directory, so the
    // final rename stays within one filesystem.
    std::filesystem::path dir = std::filesystem::path(destination_).parent_path();
    if (dir.empty()) dir = ".";
    std::string name = ".";
    name += std::filesystem::path(destination_).filename().string();
    name += ".XXXXXX";
    temp_ = (dir / name).string();
    out_ = mkstemp(temp_.data());
    if (out_ < 0) {
      failErrno(error_, errno);
      temp_.clear();
      return;
    }
    // mkstemp creates the file with mode 0600; it is widened before it takes the destination's
    // place.
    fchmod(out_, 0644);
    ok_ = true;
  }
  ~FileJob() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  FileJob(const FileJob&) = delete;
  FileJob& operator=(const FileJob&) = delete;

  bool opened() const { return ok_; }
  uint64_t sourceSize() const { return sourceSize_; }
  int in() const { return in_; }
  int out() const { return out_; }
  bool failSystem() { return failErrno(error_, errno); }
  bool fail(const std::string& message) { return utilities::fail(error_, message); }
  bool commit() {
    // fsync runs before the rename, so the destination is replaced only by data on disk. out_ is
    // cleared before close, so the destructor never closes it twice. temp_ is cleared after the
    // rename, so the destructor keeps the new file.
    if (fsync(out_) != 0) return failSystem();
    const int fd = out_;
    out_ = -1;
    if (::close(fd) != 0) return failSystem();
    if (::rename(temp_.c_str(), destination_.c_str()) != 0) return failSystem();
    temp_.clear();
    return true;
  }

 private:
  std::string destination_;
  std::string temp_;
  AESFileError* error_;
  int in_ = -1, out_ = -1;
  uint64_t sourceSize_ = 0;
  bool ok_ = false;
};

constexpr size_t kChunk = 64 * 1024;  // a multiple of the block size

}  // namespace

bool AESEncryptFile_toFile_usingPassphrase_error(const std::optional<std::string>& sourcePath,
                                                 const std::optional<std::string>& destinationPath,
                                                 const std::optional<std::string>& passphrase,
                                                 AESFileError* error) {
  FileJob job(sourcePath, destinationPath, passphrase, error);
  if (!job.opened()) return false;
  const uint64_t length = job.sourceSize();
  const size_t n = dummyCountFor(length);
  Secret32 h;
  if (!makeHeader(n, h.bytes)) return job.fail("Failed to create private key");
  uint8_t trailer[kHeader];
  if (!wrapHeader(h.bytes, *passphrase, trailer)) return job.fail("Failed to create private key");
  BlockCipher cipher(h.bytes, true);
  std::vector<uint8_t> buffer(kChunk);
  uint64_t remaining = length;
  // Every full chunk is 64 KiB, so only the final chunk can end in a partial block. That chunk is
  // shorter than the buffer, so the dummies written after it fit. For example, 65545 bytes give n
  // = 7: one full chunk, then 9 bytes plus 7 dummies.
  while (remaining > 0) {
    const size_t want = size_t(std::min<uint64_t>(kChunk, remaining));
    const ssize_t got = readFull(job.in(), buffer.data(), want);
    if (got < 0) return job.failSystem();
    // The file changed size while it was read: the stored dummy count would be wrong.
    if (size_t(got) != want) return job.fail("Invalid dummy length");
    remaining -= want;
    size_t whole = want - want % kBlock;
    if (want % kBlock) {
      const size_t j = want % kBlock;
      // A partial block before the end, or a gap other than n, means the size changed after fstat.
      if (remaining != 0 || kBlock - j != n) return job.fail("Invalid dummy length");
      dummyBytes(h.bytes, n, buffer.data() + want);
      whole += kBlock;
    }
    if (!cipher.run(buffer.data(), buffer.data(), whole)) return job.fail("Failed to create private key");
    if (!writeFull(job.out(), buffer.data(), whole)) return job.failSystem();
  }
  // As in the in-memory form, the trailer follows the body; an empty source gives a 32-byte file.
  if (!writeFull(job.out(), trailer, sizeof trailer)) return job.failSystem();
  return job.commit();
}

bool AESDecryptFile_toFile_usingPassphrase_error(const std::optional<std::string>& sourcePath,
                                                 const std::optional<std::string>& destinationPath,
                                                 const std::optional<std::string>& passphrase,
                                                 AESFileError* error) {
  FileJob job(sourcePath, destinationPath, passphrase, error);
  if (!job.opened()) return false;
  const uint64_t size = job.sourceSize();
  // EINVAL is set so that the size error is reported through strerror like any system failure.
  if (size < kHeader || (size - kHeader) % kBlock != 0) {
    errno = EINVAL;
    return job.failSystem();
  }
  uint8_t trailer[kHeader];
  // pread does not move the file offset, so the body reads below still start at byte 0.
  if (pread(job.in(), trailer, kHeader, off_t(size - kHeader)) != ssize_t(kHeader)) {
    if (errno == 0) errno = EIO;
    return job.failSystem();
  }
  Secret32 h;
  if (!unwrapHeader(trailer, *passphrase, h.bytes)) return job.fail("Invalid dummy data");
  if (storedDummyCount(h.bytes) > kBlock) return job.fail("Invalid dummy data");
  BlockCipher cipher(h.bytes, false);
  std::vector<uint8_t> buffer(kChunk);
  uint8_t last[kBlock] = {};
  uint64_t remaining = size - kHeader;
  while (remaining > 0) {
    const size_t want = size_t(std::min<uint64_t>(kChunk, remaining));
    const ssize_t got = readFull(job.in(), buffer.data(), want);
    if (got < 0) return job.failSystem();
    if (size_t(got) != want) {
      errno = EIO;
      return job.failSystem();
    }
    if (!cipher.run(buffer.data(), buffer.data(), want)) return job.fail("Invalid dummy data");
    if (!writeFull(job.out(), buffer.data(), want)) return job.failSystem();
    // The body is written with its dummies still in it; the last opened block is kept so they can
    // be checked once everything is read.
    std::memcpy(last, buffer.data() + want - kBlock, kBlock);
    remaining -= want;
  }
  // last + 16 is one past the final block, as checkDummies expects plainEnd to be.
  const int drop = checkDummies(h.bytes, last + kBlock, size_t(size - kHeader));
  if (drop < 0) return job.fail("Invalid dummy data");
  // Cuts the dummy bytes off the written output; the file reaches the destination only through
  // commit.
  if (ftruncate(job.out(), off_t(size - kHeader - uint64_t(drop))) != 0) return job.failSystem();
  return job.commit();
}

}  // namespace utilities
