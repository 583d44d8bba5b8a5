#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window where there is a display,
# headless otherwise: the scripted road of a first start (screenshots of every screen go to
# ./screenshots).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${GRULK_RUN_BUILD:-build}
# Every core by default; GRULK_JOBS=N builds with N, as test.sh does.
jobs=${GRULK_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRULK_TESTS=OFF -DGRULK_BENCH=OFF >/dev/null
if [ "${1:-}" = "--service" ]; then
  shift
  # The game against the fake service: lumofake on a free port of 127.0.0.1 (also the publisher's
  # back office), the game pointed at it by an override settings file, in the window or headless on
  # the service road. The fake is stopped by its own process id when the game ends.
  cmake --build "$build" -j"$jobs" --target grulkband bundle lumofake
  run_dir="$(cd "$build" && pwd)/service-run"
  rm -rf "$run_dir"
  mkdir -p "$run_dir"
  . scripts/lumofake.sh
  trap stop_fake EXIT
  windowed=""
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--headless" ] && windowed=1
  # The window shows three notice banners; the headless road's touches would meet the banner that
  # opens over the lobby, so its list is empty there.
  banners=0
  [ -n "$windowed" ] && banners=3
  start_fake "$build/bin/lumofake" "$run_dir" --banners "$banners"
  export GRULKBAND_SETTINGS="$run_dir/settings.plist"
  echo "service: lumofake at $fake_base (its requests: $run_dir/lumofake.log)" >&2
  status=0
  if [ -n "$windowed" ]; then
    "$build/bin/grulkband" "$@" || status=$?
  else
    [ "${1:-}" = "--headless" ] && shift
    export GRULKBAND_DATA="$run_dir/data"
    rm -rf screenshots
    mkdir -p screenshots
    echo "headless service road: a screenshot of each screen and service window goes to ./screenshots" >&2
    "$build/bin/grulkband" --headless --seconds 67 --script scripts/headless-service-road.txt \
      --screenshots screenshots "$@" || status=$?
  fi
  exit "$status"
fi
cmake --build "$build" -j"$jobs" --target grulkband bundle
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
