#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window where there is a display,
# headless otherwise: the scripted road of a first start (screenshots of every screen go to
# ./screenshots).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${GRULK_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRULK_TESTS=OFF -DGRULK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target grulkband bundle
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--headless" ]; then
  exec "$build/bin/grulkband" "$@"
fi
[ "${1:-}" = "--headless" ] && shift
if [ $# -gt 0 ]; then
  exec "$build/bin/grulkband" --headless "$@"
fi
# The road of a first start with scripted touches and keys, in a fresh data folder: logos,
# agreement, intro, tutorial, lobby, classic mode, song select, a play, result, lobby.
export GRULKBAND_DATA="$(cd "$build" && pwd)/headless-road-data"
rm -rf "$GRULKBAND_DATA" screenshots
mkdir -p screenshots
echo "headless road: a screenshot of each screen goes to ./screenshots" >&2
exec "$build/bin/grulkband" --headless --seconds 68 --script scripts/headless-road.txt --screenshots screenshots
