#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each for the given time, seeded from the targets' seeds (tests/fixtures, resources, the
# generated bundle). Findings land in <build>/fuzz/findings/<target>/; reproduce one with
# "<build>/bin/fuzz_<target> <file>", then keep it as a fixture named in fuzz/CMakeLists.txt.
#   fuzz/run.sh [seconds per target (default 60)] [target ...]   (targets: names without "fuzz_")
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${GRULK_FUZZ_BUILD:-build-fuzz}
jobs=${GRULK_JOBS:-$(nproc)}
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz/run.sh: clang's libFuzzer is missing (Debian: libclang-rt-14-dev or clang-14)" >&2
  exit 2
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRULK_SANITIZE=ON -DGRULK_FUZZ=ON \
  -DGRULK_TESTS=OFF -DGRULK_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
  set -- $(cd "$build/fuzz" && ls fuzz_*.seeds | sed 's/^fuzz_//; s/\.seeds$//')
fi
cmake --build "$build" -j"$jobs" --target bundle $(printf 'fuzz_%s ' "$@")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "$@"; do
  corpus="$build/fuzz/corpus/$name"
  findings="$build/fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  # the seeds: files, folders, or folder/*.ext (files of that extension below the folder)
  while IFS= read -r seed; do
    [ -z "$seed" ] && continue
    if [[ "$seed" == */\*.* ]]; then
      find "${seed%/\*.*}" -type f -name "*.${seed##*.}" -exec cp -t "$corpus" {} + 2>/dev/null || true
    elif [ -d "$seed" ]; then
      find "$seed" -type f -exec cp -t "$corpus" {} + 2>/dev/null || true
    elif [ -f "$seed" ]; then
      cp "$seed" "$corpus/"
    fi
  done < "$build/fuzz/fuzz_$name.seeds"
  echo "fuzz/run.sh: $name for ${seconds}s" >&2
  # the target's own options (a limit of its largest allocation)
  read -r -a options <"$build/fuzz/fuzz_$name.options" || true
  if ! "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
      "${options[@]}" -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>"$build/fuzz/$name.log"; then
    failed+=("$name")
    tail -n 40 "$build/fuzz/$name.log" >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: findings in ${failed[*]} (see $build/fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz/run.sh: nothing found" >&2
