#!/usr/bin/env bash
# The work of every frame of the headless game road (logos, agreement, intro, tutorial, lobby, song
# select, a whole play, result, lobby), as a player would feel it: each frame's milliseconds of
# work (input, timers, network, actions, drawing) with the screen changes named, the worst frames,
# and on the last line "worst=<ms> p99=<ms> mean=<ms>".
#
#   bench/road-frames.sh [--service] [--runs N] [--script FILE] [--seconds S] [--save FILE]
#                        [--against FILE] [--program FILE] [--lumofake FILE] [--compare FILE]
#                        [--data DIR]
#
# --data starts each run from a copy of DIR as its data folder (the stored files a player has,
# for example those bench/stored-files.sh --keep leaves), instead of an empty one.
#
# The road runs N times (default 3) and each frame counts with its median, so that one busy moment
# of a neighbour does not decide the figure. --save writes the digests of the drawn frames;
# --against compares this run's digests with a saved file and fails when any frame was drawn
# differently (the pictures must stay as they are when only the speed changes).
# Builds what it needs with bench/build-release.sh, or runs --program (a grulkband built
# elsewhere, with its bundle beside it: an earlier build to compare). --compare runs another
# grulkband (an earlier build, its lumofake beside it) in turn with this one, run for run, and
# gives its figures too (first, under "compared:") with the ratios of this one's to them: both
# meet the same moments of a busy machine.
#
# --service runs the service road instead (scripts/headless-service-road.txt, 67 s) against a
# fresh lumofake each run, started and pointed at by a settings override as ./run.sh --service
# does (--lumofake, default: the lumofake beside the program). The figures then cover the frames
# while a window of the view toolkit is open over the game (the service's windows), and the line
# before the last gives their number and "median=<ms>". The real time the headless host waits for
# replies from the fake is not work (a window's frames never wait for them); the frame log keeps
# it apart, and the total is reported on a line of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
script=$root/scripts/headless-road.txt
seconds=68
save=""
against=""
program=""
service=""
lumofake=""
compare=""
data=""
while [ $# -gt 0 ]; do
  case "$1" in
    --service) service=1; shift ;;
    --lumofake) lumofake=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --save) save=$2; shift 2 ;;
    --against) against=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --data) data=$(cd "$2" && pwd); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

if [ -n "$service" ]; then
  [ "$script" = "$root/scripts/headless-road.txt" ] && script=$root/scripts/headless-service-road.txt
  [ "$seconds" = 68 ] && seconds=67
fi
if [ -z "$program" ]; then
  program=$("$root/bench/build-release.sh")
  if [ -n "$service" ] && [ -z "$lumofake" ]; then
    cmake --build "$(dirname "$(dirname "$program")")" -j"${GRULK_JOBS:-$(nproc)}" --target lumofake >/dev/null
  fi
fi
[ -n "$lumofake" ] || lumofake=$(dirname "$program")/lumofake

work=$(mktemp -d)
. "$root/scripts/lumofake.sh"
trap 'stop_fake; rm -rf "$work"' EXIT
# One run of the road by a program (and, for the service road, the lumofake beside it unless
# --lumofake names one) into a frame log.
run_road() {
  local prog=$1 fake=$2 log=$3
  rm -rf "$work/data" "$work/shots"
  if [ -n "$data" ]; then cp -a "$data" "$work/data"; fi
  if [ -n "$service" ]; then
    # A fresh fake a run (the road changes its world: friends accepted, an avatar saved).
    start_fake "$fake" "$work"
    GRULKBAND_SETTINGS="$work/settings.plist" GRULKBAND_DATA="$work/data" "$prog" --headless \
      --seconds "$seconds" --script "$script" --screenshots "$work/shots" --frame-log "$log" >/dev/null 2>&1
    stop_fake
  else
    GRULKBAND_DATA="$work/data" "$prog" --headless --seconds "$seconds" --script "$script" \
      --frame-log "$log" >/dev/null 2>&1
  fi
}
for ((r = 1; r <= runs; ++r)); do
  [ -n "$compare" ] && run_road "$compare" "$(dirname "$compare")/lumofake" "$work/compared-$r.log"
  run_road "$program" "$lumofake" "$work/frames-$r.log"
done

# Digests: every run draws the same frames (virtual time), so the first run's stand for all.
awk '$1 != "screen" && $1 != "overlay" { print $1, $3 }' "$work/frames-1.log" >"$work/digests"
[ -n "$save" ] && cp "$work/digests" "$save"
status=0
if [ -n "$against" ]; then
  if cmp -s "$work/digests" "$against"; then
    echo "pictures: every frame drawn as in $against"
  else
    first=$(diff <(cat "$against") "$work/digests" | awk '/^[<>]/ { print $2; exit }' || true)
    echo "pictures: frames differ from $against (first at frame ${first:-?})"
    status=1
  fi
fi

if [ -n "$compare" ]; then
  awk '$1 != "screen" && $1 != "overlay" { print $1, $3 }' "$work/compared-1.log" >"$work/compared-digests"
  if cmp -s "$work/digests" "$work/compared-digests"; then
    echo "pictures: every frame drawn as by $compare"
  else
    first=$(diff "$work/compared-digests" "$work/digests" | awk '/^[<>]/ { print $2; exit }' || true)
    echo "pictures: frames differ from those of $compare (first at frame ${first:-?})"
    status=1
  fi
fi

# The summary of one program's runs (the logs "$work/<name>-<run>.log").
summary() {
  if [ -n "$service" ]; then
    awk '$1 ~ /^[0-9]+$/ { for (i = 4; i < NF; ++i) if ($i == "wait") w += $(i + 1) }
         END { printf "waited for replies (not counted as work): %.1f ms a run\n", w / '"$runs"' }' "$work"/$1-*.log
  fi

  # The median work of each frame over the runs, then the profile and the summary (over the frames
  # with a service window open, in service mode).
  # The screens and windows are read from this build's first run (an earlier build may not name
  # its windows), the milliseconds from every run of the program summed up.
  awk -v runs="$runs" -v service="$service" '
    FNR == 1 { file++ }
    $1 == "screen" { if (file == 1) screenAt[frames + 1] = $2; next }
    $1 == "overlay" { if (file == 1) { window = ($2 != "none"); windowAt[frames + 1] = $2 } next }
    {
      k = $1 + 0
      if (file == 1) { frames = k; fade[k] = ($4 == "fade"); open[k] = window; next }
      ms[k, file - 1] = $2 + 0
    }
    END {
      n = 0; sum = 0; worst = 0
      for (k = 1; k <= frames; ++k) {
        for (r = 1; r <= runs; ++r) v[r] = ms[k, r]
        for (i = 2; i <= runs; ++i) { x = v[i]; j = i - 1; while (j >= 1 && v[j] > x) { v[j + 1] = v[j]; --j } v[j + 1] = x }
        m = v[int((runs + 1) / 2)]
        if (k in screenAt) { shown = screenAt[k]; printf "== screen %s\n", shown }
        if (k in windowAt) { front = windowAt[k]; printf "== window %s\n", front }
        printf "frame %d %.3f%s\n", k, m, fade[k] ? " fade" : ""
        if (service && !open[k]) continue
        counted[k] = 1
        median[k] = m; where[k] = (fade[k] ? "fade from " : "") shown (service ? ", window " front : "")
        sum += m; sorted[++n] = m
      }
      if (n == 0) { print "no frames to count"; exit 1 }
      # sort the medians (shell sort) for the percentile
      for (gap = int(n / 2); gap > 0; gap = int(gap / 2))
        for (i = gap + 1; i <= n; ++i) { x = sorted[i]; j = i; while (j > gap && sorted[j - gap] > x) { sorted[j] = sorted[j - gap]; j -= gap } sorted[j] = x }
      print "worst frames:"
      for (t = 1; t <= 8; ++t) {
        best = 0; bestK = 0
        for (k = 1; k <= frames; ++k) if ((k in counted) && !(k in taken) && median[k] > best) { best = median[k]; bestK = k }
        if (!bestK) break
        taken[bestK] = 1
        printf "  frame %d %.3f ms (%s)\n", bestK, best, where[bestK] == "" ? "start" : where[bestK]
      }
      p99 = sorted[int(0.99 * n + 0.999999)]
      if (service) printf "frames with a window open: %d; median=%.3f\n", n, sorted[int((n + 1) / 2)]
      printf "worst=%.3f p99=%.3f mean=%.3f\n", sorted[n], p99, sum / n
    }' "$work/frames-1.log" "$work"/$1-*.log
}
if [ -n "$compare" ]; then
  echo "compared: $compare"
  summary compared | tee "$work/compared.txt"
  echo "this build: $program"
fi
summary frames | tee "$work/frames.txt"
if [ -n "$compare" ]; then
  awk '/^worst=/ { split($0, f, "[ =]"); if (FILENAME ~ /compared/) { w0 = f[2]; p0 = f[4]; m0 = f[6] } else { w1 = f[2]; p1 = f[4]; m1 = f[6] } }
       END { printf "ratios (this build / compared): worst=%.2f p99=%.2f mean=%.2f\n", w1 / w0, p1 / p0, m1 / m0 }' \
    "$work/compared.txt" "$work/frames.txt"
fi
exit $status
