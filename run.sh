#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window where there is a display,
# headless otherwise (screenshots of every screen go to ./screenshots).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${GRULK_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRULK_TESTS=OFF -DGRULK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target grulkband
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--headless" ]; then
  exec "$build/bin/grulkband" "$@"
fi
[ "${1:-}" = "--headless" ] && shift
mkdir -p screenshots
exec "$build/bin/grulkband" --headless --seconds 60 --screenshots screenshots "$@"
