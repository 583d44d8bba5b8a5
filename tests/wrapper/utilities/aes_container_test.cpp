/*
 * Tests the pass-phrase AES container and the MD5 and SHA-1 helpers through their public forms:
 * in-memory round trips, a golden container rebuilt from raw AES blocks, result codes of the plain
 * decrypt entry point, the file forms and standard digest vectors. Random::setSecureSource is
 * swapped for scripted, seeded or counting sources so header and dummy bytes are reproducible, and
 * each swap is undone with an empty function so later tests get the default source back. The
 * golden test pins the layout: data blocks encrypted under the 32-byte header as the key, then
 * that header encrypted under the zero-padded pass phrase.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <random>

#include "platform/foundation/files.h"
#include "platform/foundation/random.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/digests.h"

namespace {

using foundation::Random;

// A secure source that hands out a fixed script of bytes, then fails.
class ScriptedRandom {
 public:
  // The lambda captures this, so the object must stay in place and outlive every seal made while
  // it is installed.
  explicit ScriptedRandom(std::vector<uint8_t> script) : bytes_(script.begin(), script.end()) {
    Random::setSecureSource([this](uint8_t* out, size_t n) {
      // A request larger than what remains fails without consuming anything, so left() still
      // reports the whole unused tail.
      if (bytes_.size() < n) return false;
      for (size_t i = 0; i < n; ++i) {
        out[i] = bytes_.front();
        bytes_.pop_front();
      }
      return true;
    });
  }
  // An empty function removes the scripted source again.
  ~ScriptedRandom() { Random::setSecureSource({}); }
  size_t left() const { return bytes_.size(); }

 private:
  std::deque<uint8_t> bytes_;
};

// A reproducible secure source for the tests whose outcome would otherwise depend on luck.
class SeededSecureRandom {
 public:
  // Each request is filled with the low 8 bits of successive engine outputs, so a given seed
  // always yields the same header and dummy bytes.
  explicit SeededSecureRandom(uint32_t seed) : engine_(seed) {
    Random::setSecureSource([this](uint8_t* out, size_t n) {
      for (size_t i = 0; i < n; ++i) out[i] = uint8_t(engine_());
      return true;
    });
  }
  ~SeededSecureRandom() { Random::setSecureSource({}); }

 private:
  std::mt19937 engine_;
};

// One raw AES-256 block encryption.
std::string aesBlock(const std::string& key32, const std::string& block16) {
  // ECB with padding switched off encrypts exactly one 16-byte block; the key must be 32 bytes and
  // the block at least 16.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  unsigned char out[32];
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key32.data()), nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(block16.data()), 16);
  EVP_CIPHER_CTX_free(ctx);
  return std::string(reinterpret_cast<char*>(out), 16);
}

// Each int is truncated to one char, so values such as 0x5A ^ 15 become single bytes.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

TEST(AesContainerTest, RoundTripsAndSizes) {
  // These lengths cover an empty input, part of a block, exactly one block and one byte past it.
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    std::string plain;
    for (size_t i = 0; i < length; ++i) plain += char(i * 31 + 7);
    std::optional<std::string> sealed = utilities::AESEncryptWithPassphrase(plain, "pass phrase");
    ASSERT_TRUE(sealed) << length;
    // Length rounded up to whole 16-byte blocks plus 32 bytes: 0 gives 32, 16 gives 48, 17 gives
    // 64.
    EXPECT_EQ(sealed->size(), (length + 15) / 16 * 16 + 32) << length;
    EXPECT_EQ(utilities::AESDecryptWithPassphrase(*sealed, "pass phrase"), plain) << length;
  }
}

TEST(AesContainerTest, GoldenContainerFromRawBlocks) {
  // R = 0x1234 (even), c = 0x5A, mask top byte t = 0 (fill bit 0), S = A0..B7, then the drawn
  // positions 0, 1, 2, (250 is drawn again), 3, (3 again), 4 .. 14: fifteen positions for 15
  // dummy bytes.
  std::vector<uint8_t> script = {0x34, 0x12, 0x5A, 0x00};
  // S is 24 bytes, 0xA0 to 0xB7, which with the 8 bytes before it makes the 32-byte header.
  for (int i = 0; i < 24; ++i) script.push_back(uint8_t(0xA0 + i));
  for (int p : {0, 1, 2, 250, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) script.push_back(uint8_t(p));
  // The writer draws all it may need in one call; what it does not need is never looked at.
  script.resize(4 + 24 + 64, 0xEE);
  // The script is 92 bytes: 4 + 24 header bytes, then 64 position bytes padded with 0xEE.
  ScriptedRandom random(script);

  // One full block plus "g" leaves 15 bytes of the last block for dummy data.
  const std::string plain = "0123456789abcdefg";  // 17 bytes: n = 15
  const std::string pass = "golden";
  std::optional<std::string> sealed = utilities::AESEncryptWithPassphrase(plain, pass);
  ASSERT_TRUE(sealed);
  // Zero left shows the writer took all 92 bytes in its single draw.
  EXPECT_EQ(random.left(), 0u);

  // H: R little-endian; R even: c + 1, c ^ n; mask M = 0x00FFFE00 (bits 23..9 flipped to 1) LE; S.
  std::string h = bytesOf({0x34, 0x12, 0x5B, 0x5A ^ 15, 0x00, 0xFE, 0xFF, 0x00});
  for (int i = 0; i < 24; ++i) h += char(0xA0 + i);
  // The selected bytes are S[0..14].
  std::string lastBlock = "g";
  // The last block is "g" followed by the 15 selected S bytes, 16 bytes in all.
  for (int i = 0; i < 15; ++i) lastBlock += char(0xA0 + i);
  std::string key(32, '\0');
  // The key is the pass phrase copied into 32 zero bytes; "golden" fills only the first 6.
  std::memcpy(key.data(), pass.data(), pass.size());
  // Two data blocks under the header, then the header's two halves under the pass-phrase key.
  const std::string expected = aesBlock(h, plain.substr(0, 16)) + aesBlock(h, lastBlock) + aesBlock(key, h.substr(0, 16)) +
                               aesBlock(key, h.substr(16, 16));
  EXPECT_EQ(*sealed, expected);
  // Opening the hand-built bytes shows the reader agrees with this layout.
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(expected, pass), plain);
}

TEST(AesContainerTest, OneCallToTheSecureSourcePerSeal) {
  std::mt19937 engine(7);
  int calls = 0;
  // The counter is reset before each size so every seal is counted on its own.
  Random::setSecureSource([&](uint8_t* out, size_t n) {
    ++calls;
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(engine());
    return true;
  });
  for (size_t size : {size_t(0), size_t(17), size_t(1024)}) {
    calls = 0;
    ASSERT_TRUE(utilities::AESEncryptWithPassphrase(std::string(size, 'x'), "pass"));
    EXPECT_EQ(calls, 1) << size << " bytes";
  }
  // A source that keeps giving the same byte cannot make the positions: the seal fails, it does
  // not hang.
  Random::setSecureSource([](uint8_t* out, size_t n) {
    // Every byte is 5, so no set of distinct positions can ever be drawn.
    std::memset(out, 5, n);
    return true;
  });
  EXPECT_EQ(utilities::AESEncryptWithPassphrase("x", "pass"), std::nullopt);
  Random::setSecureSource({});
}

TEST(AesContainerTest, WrongPassPhraseFails) {
  // A fixed seed keeps the wrong-pass-phrase outcome the same on every run.
  SeededSecureRandom random(20240601);
  const std::string plain = "user=alice;token=t0k3n";
  std::optional<std::string> sealed = utilities::AESEncryptWithPassphrase(plain, "right pass phrase");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(*sealed, "wrong pass phrase"), std::nullopt);
  char out[64];
  // 17 is the length of "wrong pass phrase"; the plain entry point reports the same failure as -1.
  EXPECT_EQ(OV_utilAesDecrypt(out, sizeof out, sealed->data(), int(sealed->size()), "wrong pass phrase", 17), -1);
}

TEST(AesContainerTest, KeyIsTheFirst32BytesOfThePassPhrase) {
  // Both pass phrases share their first 32 bytes and differ only after them.
  const std::string a = std::string(32, 'k') + "one", b = std::string(32, 'k') + "two";
  std::optional<std::string> sealed = utilities::AESEncryptWithPassphrase("same key", a);
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(*sealed, b), "same key");
  // The second seal draws a new header, so its bytes differ even for the same input and key.
  EXPECT_NE(utilities::AESEncryptWithPassphrase("same key", a), sealed);  // a fresh header every time
}

TEST(AesContainerTest, BrokenContainersFail) {
  std::optional<std::string> sealed = utilities::AESEncryptWithPassphrase("abc", "p");
  // 31 bytes cannot hold the 32-byte header, and one extra byte breaks the whole-block length.
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(sealed->substr(0, 31), "p"), std::nullopt);
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(*sealed + "x", "p"), std::nullopt);
  // An empty input seals and opens back to an empty string.
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(*utilities::AESEncryptWithPassphrase("", "p"), "p"), "");
  EXPECT_FALSE(utilities::AESEncryptWithPassphrase("x", "p") == std::nullopt);
  // A source that reports failure makes the seal return nullopt.
  Random::setSecureSource([](uint8_t*, size_t) { return false; });
  EXPECT_EQ(utilities::AESEncryptWithPassphrase("x", "p"), std::nullopt);
  Random::setSecureSource({});
}

TEST(AesContainerTest, PlainDecryptResultCodes) {
  const std::string sealed = *utilities::AESEncryptWithPassphrase("Z", "pw");
  // "Z" takes one 16-byte block plus the 32-byte header.
  ASSERT_EQ(sealed.size(), 48u);
  const int size = int(sealed.size());
  char out[8] = {};
  struct Case {
    void* output;
    int outputSize;
    const void* container;
    int containerSize;
    const void* pass;
    int passLength;
    int result;
  } cases[] = {
      {nullptr, 0, sealed.data(), size, "pw", 2, 1},  // size query: 48 - 32 - 15
      {out, 0, sealed.data(), size, "pw", 2, 1},
      {out, 1, sealed.data(), size, "pw", 2, 1},
      {nullptr, 1, sealed.data(), size, "pw", 2, -9},
      {out, 1, nullptr, size, "pw", 2, -9},
      {out, 1, sealed.data(), 0, "pw", 2, -9},
      {out, 1, sealed.data(), size, nullptr, 2, -9},
      {out, 1, sealed.data(), size, "pw", 0, -9},
      {out, 1, sealed.data(), 20, "pw", 2, -1},
      {nullptr, 0, sealed.data(), 20, "pw", 2, -1},
  };
  // Rows with a one-byte buffer and a valid container write the 'Z' checked below.
  for (const Case& c : cases) {
    EXPECT_EQ(OV_utilAesDecrypt(c.output, c.outputSize, c.container, c.containerSize, c.pass, c.passLength), c.result);
  }
  EXPECT_EQ(out[0], 'Z');
  const std::string two = *utilities::AESEncryptWithPassphrase("ZZ", "pw");
  out[0] = '-';
  // "ZZ" needs two bytes, so a one-byte buffer gives -18 and the buffer keeps its '-'.
  EXPECT_EQ(OV_utilAesDecrypt(out, 1, two.data(), int(two.size()), "pw", 2), -18);
  EXPECT_EQ(out[0], '-');
}

TEST(AesContainerTest, FileFormsMatchTheDataForm) {
  testing_support::TempDataDir dir;
  std::string plain;
  // Each byte is i modulo 251.
  for (int i = 0; i < 70000; ++i) plain += char(i % 251);  // crosses the read chunk and ends in a short block
  const auto source = dir.write("plain.bin", plain).string();
  const std::string sealedPath = (dir.data() / "sealed.bin").string();
  const std::string openedPath = (dir.data() / "opened.bin").string();
  utilities::AESFileError error;
  ASSERT_TRUE(
      utilities::AESEncryptFile_toFile_usingPassphrase_error(source, sealedPath, std::string("file pass"), &error));
  const std::string sealed = *foundation::files::read(sealedPath);
  // The file form follows the same size rule as the data form.
  EXPECT_EQ(sealed.size(), (plain.size() + 15) / 16 * 16 + 32);
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(sealed, "file pass"), plain);
  ASSERT_TRUE(
      utilities::AESDecryptFile_toFile_usingPassphrase_error(sealedPath, openedPath, std::string("file pass"), &error));
  EXPECT_EQ(foundation::files::read(openedPath), plain);

  // A failure reports the error object and leaves an earlier destination as it was.
  foundation::files::writeAtomically(openedPath, "earlier");
  // A seeded source makes the wrong-pass-phrase failure below the same on every run.
  SeededSecureRandom seeded(7);
  const std::string other = (dir.data() / "other.bin").string();
  ASSERT_TRUE(utilities::AESEncryptFile_toFile_usingPassphrase_error(source, other, std::string("right"), &error));
  EXPECT_FALSE(utilities::AESDecryptFile_toFile_usingPassphrase_error(other, openedPath, std::string("wrong"), &error));
  EXPECT_EQ(error.domain, "AES Encryption");
  EXPECT_EQ(error.code, 1000);
  EXPECT_EQ(error.description, "Invalid dummy data");
  EXPECT_EQ(foundation::files::read(openedPath), "earlier");

  // A missing source path is reported as an invalid parameter.
  EXPECT_FALSE(
      utilities::AESEncryptFile_toFile_usingPassphrase_error(std::nullopt, openedPath, std::string("p"), &error));
  EXPECT_EQ(error.description, "Invalid Parameter");
  EXPECT_FALSE(utilities::AESDecryptFile_toFile_usingPassphrase_error((dir.data() / "missing").string(), openedPath,
                                                                      std::string("p"), &error));
  // A source that does not exist reports the system's text for ENOENT.
  EXPECT_EQ(error.description, std::strerror(ENOENT));
  const auto tiny = dir.write("tiny.bin", "short").string();
  // "short" is too small to be a container; a null error pointer is accepted.
  EXPECT_FALSE(utilities::AESDecryptFile_toFile_usingPassphrase_error(tiny, openedPath, std::string("p"), nullptr));
  EXPECT_EQ(foundation::files::read(openedPath), "earlier");
  // No temporary files stay behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.data())) files += e.is_regular_file();
  // Five regular files means no temporary file was left behind.
  EXPECT_EQ(files, 5);  // plain, sealed, opened, other, tiny
}

TEST(DigestTest, StandardVectors) {
  struct Case {
    const char* text;
    const char* md5;
    const char* sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
  };
  for (const Case& c : cases) {
    // Both helpers return lowercase hex text.
    EXPECT_EQ(utilities::getMD5(c.text), c.md5) << c.text;
    EXPECT_EQ(utilities::getSHA1(c.text), c.sha1) << c.text;
  }
  // The text form stops at the first NUL; the data form takes every byte.
  const std::string withNul("abc\0def", 7);
  // c_str() ends at the NUL, so this is the digest of "abc" alone.
  EXPECT_EQ(utilities::getMD5(withNul.c_str()), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_NE(utilities::getMD5(std::string_view(withNul)), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
