#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test program.
#   ./test.sh          the gcc build in build-test/, every test
#   ./test.sh --fuzz   the fuzz targets alone, built with clang (whose sanitizers check more, such
#                      as float-to-integer conversions) in build-fuzz-replay/, each replaying its
#                      seeds and the reproducers of earlier findings
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${GRULK_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ "${1:-}" = "--fuzz" ]; then
  build=${GRULK_FUZZ_REPLAY_BUILD:-build-fuzz-replay}
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRULK_SANITIZE=ON \
    -DGRULK_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target fuzz_replay
  cd "$build"
  ctest --output-on-failure -j"$jobs" --timeout 600 -R '^fuzz_'
  exit
fi
build=${GRULK_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRULK_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 600
