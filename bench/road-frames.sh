#!/usr/bin/env bash
# The work of every frame of the headless game road (logos, agreement, intro, tutorial, lobby, song
# select, a whole play, result, lobby), as a player would feel it: each frame's milliseconds of
# work (input, timers, network, actions, drawing) with the screen changes named, the worst frames,
# and on the last line "worst=<ms> p99=<ms> mean=<ms>".
#
#   bench/road-frames.sh [--runs N] [--script FILE] [--seconds S] [--save FILE] [--against FILE]
#                        [--program FILE]
#
# The road runs N times (default 3) and each frame counts with its median, so that one busy moment
# of a neighbour does not decide the figure. --save writes the digests of the drawn frames;
# --against compares this run's digests with a saved file and fails when any frame was drawn
# differently (the pictures must stay as they are when only the speed changes).
# Builds what it needs with bench/build-release.sh, or runs --program (a grulkband built
# elsewhere, with its bundle beside it: an earlier build to compare).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
script=$root/scripts/headless-road.txt
seconds=68
save=""
against=""
program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --save) save=$2; shift 2 ;;
    --against) against=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

[ -n "$program" ] || program=$("$root/bench/build-release.sh")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((r = 1; r <= runs; ++r)); do
  rm -rf "$work/data"
  GRULKBAND_DATA="$work/data" "$program" --headless --seconds "$seconds" --script "$script" \
    --frame-log "$work/frames-$r.log" >/dev/null 2>&1
done

# Digests: every run draws the same frames (virtual time), so the first run's stand for all.
awk '$1 != "screen" { print $1, $3 }' "$work/frames-1.log" >"$work/digests"
[ -n "$save" ] && cp "$work/digests" "$save"
status=0
if [ -n "$against" ]; then
  if cmp -s "$work/digests" "$against"; then
    echo "pictures: every frame drawn as in $against"
  else
    first=$(diff <(cat "$against") "$work/digests" | awk '/^[<>]/ { print $2; exit }')
    echo "pictures: frames differ from $against (first at frame ${first:-?})"
    status=1
  fi
fi

# The median work of each frame over the runs, then the profile and the summary.
awk -v runs="$runs" '
  FNR == 1 { file++ }
  $1 == "screen" { if (file == 1) screenAt[frames + 1] = $2; next }
  {
    k = $1 + 0
    if (file == 1) { frames = k; fade[k] = ($4 == "fade") }
    ms[k, file] = $2 + 0
  }
  END {
    n = 0; sum = 0; worst = 0
    for (k = 1; k <= frames; ++k) {
      for (r = 1; r <= runs; ++r) v[r] = ms[k, r]
      for (i = 2; i <= runs; ++i) { x = v[i]; j = i - 1; while (j >= 1 && v[j] > x) { v[j + 1] = v[j]; --j } v[j + 1] = x }
      m = v[int((runs + 1) / 2)]
      if (k in screenAt) { shown = screenAt[k]; printf "== screen %s\n", shown }
      printf "frame %d %.3f%s\n", k, m, fade[k] ? " fade" : ""
      median[k] = m; where[k] = (fade[k] ? "fade from " : "") shown
      sum += m; sorted[++n] = m
    }
    # sort the medians (shell sort) for the percentile
    for (gap = int(n / 2); gap > 0; gap = int(gap / 2))
      for (i = gap + 1; i <= n; ++i) { x = sorted[i]; j = i; while (j > gap && sorted[j - gap] > x) { sorted[j] = sorted[j - gap]; j -= gap } sorted[j] = x }
    print "worst frames:"
    for (t = 1; t <= 8; ++t) {
      best = 0; bestK = 0
      for (k = 1; k <= frames; ++k) if (!(k in taken) && median[k] > best) { best = median[k]; bestK = k }
      if (!bestK) break
      taken[bestK] = 1
      printf "  frame %d %.3f ms (%s)\n", bestK, best, where[bestK] == "" ? "start" : where[bestK]
    }
    p99 = sorted[int(0.99 * n + 0.999999)]
    printf "worst=%.3f p99=%.3f mean=%.3f\n", sorted[n], p99, sum / n
  }' "$work"/frames-*.log
exit $status
