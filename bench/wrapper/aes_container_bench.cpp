// Sealing and opening through the container at 1 KiB (the size of the real settings file) and
// 1 MiB, against raw AES-256-ECB on the same data that also allocates its output. Run with
// repetitions and random interleaving (the defaults of bench/bench_main.h), so that the ratios
// come from one run. Goal: sealing and opening at 1 KiB at most 2 times the raw cipher's time.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "bench/bench_main.h"
#include "wrapper/utilities/aes_container.h"

namespace {

const std::string kPass = "0123456789abcdef0123456789abcdef";

const std::string& data(size_t size) {
  static std::string d;
  if (d.size() != size) {
    d.assign(size, '\0');
    for (size_t i = 0; i < size; ++i) d[i] = char(i * 131 + 17);
  }
  return d;
}

void rawEcb(benchmark::State& state, bool encrypt) {
  const size_t size = size_t(state.range(0));
  const std::string& in = data(size);
  for (auto _ : state) {
    std::string out(size, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kPass.data()), nullptr,
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                     reinterpret_cast<const unsigned char*>(in.data()), int(size));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_RawAes256EcbEncrypt(benchmark::State& state) { rawEcb(state, true); }
void BM_RawAes256EcbDecrypt(benchmark::State& state) { rawEcb(state, false); }

void BM_ContainerSeal(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  const std::string& in = data(size);
  for (auto _ : state) benchmark::DoNotOptimize(utilities::AESEncryptWithPassphrase(in, kPass));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_ContainerOpen(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  const std::string sealed = *utilities::AESEncryptWithPassphrase(data(size), kPass);
  for (auto _ : state) benchmark::DoNotOptimize(utilities::AESDecryptWithPassphrase(sealed, kPass));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

}  // namespace

BENCHMARK(BM_RawAes256EcbEncrypt)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContainerSeal)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawAes256EcbDecrypt)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContainerOpen)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
GRULK_BENCHMARK_MAIN();
