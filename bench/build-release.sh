#!/usr/bin/env bash
# Builds the game and its bundle for measuring, in a release folder without sanitizers
# (GRULK_BENCH_BUILD, default build-bench), and prints the program's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GRULK_BENCH_BUILD:-$root/build-bench}
jobs=${GRULK_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRULK_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target grulkband bundle >/dev/null
echo "$build/bin/grulkband"
