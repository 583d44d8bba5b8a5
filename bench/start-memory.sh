#!/usr/bin/env bash
# Start to lobby and peak memory of the headless game road (logos, agreement, intro, tutorial,
# lobby, song select, a whole play, result, lobby): the real time from the start of the program to
# its first "screen LobyScene" line, and the largest resident set the process reached.
#
#   bench/start-memory.sh [--runs N] [--program FILE]
#
# Each figure is the median of N runs (default 5). Builds what it needs with
# bench/build-release.sh, or runs --program (a grulkband built elsewhere, with its
# bundle beside it). The last line reads "start_to_lobby=<s> peak_memory=<MB>".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$program" ] || program=$("$root/bench/build-release.sh")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lobby=()
memory=()
for ((r = 1; r <= runs; ++r)); do
  rm -rf "$work/data"
  start=$(date +%s.%N)
  reached=""
  while IFS= read -r line; do
    if [ -z "$reached" ] && [ "$line" = "screen LobyScene" ]; then reached=$(date +%s.%N); fi
  done < <(GRULKBAND_DATA="$work/data" /usr/bin/time -f "%M" -o "$work/rss" "$program" --headless --seconds 68 \
             --script "$root/scripts/headless-road.txt" 2>/dev/null)
  [ -n "$reached" ] || { echo "run $r never reached the lobby" >&2; exit 1; }
  lobby+=("$(awk -v a="$start" -v b="$reached" 'BEGIN { printf "%.3f", b - a }')")
  memory+=("$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss")")
  echo "run $r: start to lobby ${lobby[-1]} s, peak memory ${memory[-1]} MB"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "start_to_lobby=$(median "${lobby[@]}") peak_memory=$(median "${memory[@]}")"
