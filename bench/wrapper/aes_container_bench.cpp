// Sealing and opening 1 MiB through the container, against raw AES-256-ECB on the same data.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "wrapper/utilities/aes_container.h"

namespace {

constexpr size_t kSize = 1 << 20;
const std::string kPass = "0123456789abcdef0123456789abcdef";

const std::string& data() {
  static const std::string d = [] {
    std::string s(kSize, '\0');
    for (size_t i = 0; i < kSize; ++i) s[i] = char(i * 131 + 17);
    return s;
  }();
  return d;
}

void rawEcb(benchmark::State& state, bool encrypt) {
  std::string out(kSize, '\0');
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kPass.data()), nullptr,
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                     reinterpret_cast<const unsigned char*>(data().data()), int(kSize));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_RawAes256EcbEncrypt(benchmark::State& state) { rawEcb(state, true); }
void BM_RawAes256EcbDecrypt(benchmark::State& state) { rawEcb(state, false); }

void BM_ContainerSeal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AESEncryptWithPassphrase(data(), kPass));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ContainerOpen(benchmark::State& state) {
  const std::string sealed = *AESEncryptWithPassphrase(data(), kPass);
  for (auto _ : state) benchmark::DoNotOptimize(AESDecryptWithPassphrase(sealed, kPass));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

}  // namespace

BENCHMARK(BM_RawAes256EcbEncrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContainerSeal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawAes256EcbDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContainerOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
