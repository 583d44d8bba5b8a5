#!/usr/bin/env bash
# The headless service road against lumofake, once with its usual pictures (avatars and game icons
# of 50 and 40 pixels, the news picture, and the back office's list of --banners notice banners,
# default 60, of 450 x 100), once with every one of them a large picture (--side, default
# 4096 x 4096, which compresses to little) and once with every one of them a picture of many
# megabytes (--heavy-side, default 1100 x 1100 with a grain that keeps it from compressing: 3.6 MB,
# within the 4 MiB a banner or an avatar reply may have): the largest resident set of the game and
# its worst frames, each as the median of N runs.
#
#   bench/service-pictures.sh [--runs N] [--side S] [--heavy-side H] [--banners B] [--program FILE]
#                             [--fake FILE]
#
# The last line reads "usual_peak=<MB> large_peak=<MB> extra=<MB> usual_worst=<ms> large_worst=<ms>
# heavy_peak=<MB> heavy_extra=<MB> heavy_worst=<ms>".
# Builds what it needs with bench/build-release.sh (and lumofake beside it), or runs --program and
# --fake built elsewhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
side=4096
heavy=1100
banners=60
program=""
fake=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --side) side=$2; shift 2 ;;
    --heavy-side) heavy=$2; shift 2 ;;
    --banners) banners=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --fake) fake=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
if [ -z "$program" ]; then
  program=$("$root/bench/build-release.sh")
  build=$(dirname "$(dirname "$program")")
  cmake --build "$build" -j"${GRULK_JOBS:-$(nproc)}" --target lumofake >/dev/null
fi
[ -n "$fake" ] || fake=$(dirname "$program")/lumofake

work=$(mktemp -d)
. "$root/scripts/lumofake.sh"
trap 'stop_fake; rm -rf "$work"' EXIT

# one run of the road against a fresh fake: "<peak MB> <worst frame ms>"
road() {
  local side_option=("$@")
  # the notice module asks the fake for its banners too (the settings point the back office at it)
  start_fake "$fake" "$work" --banners "$banners" "${side_option[@]}"
  rm -rf "$work/data" "$work/shots"
  mkdir -p "$work/shots" "$work/data/Documents"
  # The banners' promotion seen before and its banner closed: the banner shows only its tab, so the
  # road's touches reach the lobby as they always have.
  printf '{"pidDate":"2000-01-01","pidCount":"%s","pidPid":"1","lastClick":"0","blnOpen":"NO","fileVer":"1"}' \
    "$banners" >"$work/data/Documents/Ovn_Notice.dat"
  GRULKBAND_SETTINGS="$work/settings.plist" GRULKBAND_DATA="$work/data" /usr/bin/time -f "%M" -o "$work/rss" \
    "$program" --headless --seconds 67 --script "$root/scripts/headless-service-road.txt" \
    --screenshots "$work/shots" --frame-log "$work/frames.log" >/dev/null 2>&1
  stop_fake
  local avatars
  avatars=$(grep -c 'GET /avatars/\|GET /banners/\|GET /news/banner' "$work/lumofake.log" || true)
  awk -v rss="$(cat "$work/rss")" -v avatars="$avatars" '
    $1 == "screen" { shown = $2; next }
    $2 + 0 > worst { worst = $2 + 0; at = $1; where = shown }
    END { printf "%.1f %.3f %d %d %s\n", rss / 1024, worst, avatars, at, where == "" ? "start" : where }' "$work/frames.log"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/usual"
: >"$work/large"
: >"$work/heavy"
for ((r = 1; r <= runs; ++r)); do
  read -r peak worst avatars at where < <(road)
  echo "run $r usual: peak ${peak} MB, worst frame ${worst} ms (frame ${at}, ${where}), ${avatars} pictures fetched"
  echo "$peak $worst" >>"$work/usual"
  read -r peak worst avatars at where < <(road --picture-side "$side")
  echo "run $r ${side} x ${side}: peak ${peak} MB, worst frame ${worst} ms (frame ${at}, ${where}), ${avatars} pictures fetched"
  echo "$peak $worst" >>"$work/large"
  read -r peak worst avatars at where < <(road --picture-side "$heavy" --picture-grain)
  echo "run $r ${heavy} x ${heavy} grained: peak ${peak} MB, worst frame ${worst} ms (frame ${at}, ${where}), ${avatars} pictures fetched"
  echo "$peak $worst" >>"$work/heavy"
done
usual_peak=$(awk '{ print $1 }' "$work/usual" | median)
large_peak=$(awk '{ print $1 }' "$work/large" | median)
usual_worst=$(awk '{ print $2 }' "$work/usual" | median)
large_worst=$(awk '{ print $2 }' "$work/large" | median)
heavy_peak=$(awk '{ print $1 }' "$work/heavy" | median)
heavy_worst=$(awk '{ print $2 }' "$work/heavy" | median)
awk -v u="$usual_peak" -v l="$large_peak" -v uw="$usual_worst" -v lw="$large_worst" -v h="$heavy_peak" \
  -v hw="$heavy_worst" 'BEGIN { printf "usual_peak=%s large_peak=%s extra=%.1f usual_worst=%s large_worst=%s heavy_peak=%s heavy_extra=%.1f heavy_worst=%s\n", u, l, l - u, uw, lw, h, h - u, hw }'
