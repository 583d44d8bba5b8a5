#!/usr/bin/env bash
# What a crafted or failing stored file costs: each case puts its file in a fresh data folder and
# the headless game runs on it, beside an ordinary start (the first line) in the same run:
# - start: processor time (user + system) and peak resident memory of a start (three seconds of
#   game time), whether it ended well and how many files were kept aside;
# - again: the same for the next start on what the first left (a file rewritten at a start costs
#   every later start, not the first);
# - road_ms: the longest frame of the game road (scripts/headless-road.txt: the lobby, song select,
#   a play, the result), from the frame log;
# - service_ms: the longest frame from the tap on the service icon on (the first 15 s of
#   scripts/headless-service-road.txt against a fresh lumofake, as ./run.sh --service starts it);
#   each frame counts with its median over the runs, as in bench/road-frames.sh.
# A case past the figure is flagged in the last column: a start (or the next) costing more than
# 0.3 s of processor or 50 MB of memory over the ordinary one ("cpu", "mem"), a frame of the road
# longer than 16 ms ("road"), or a frame of the service more than 16 ms longer than the ordinary
# one's ("service").
#
#   bench/stored-files.sh [--program FILE] [--timeout S] [--runs N] [--keep DIR] [case ...]
#
# Builds what it needs with bench/build-release.sh (and lumofake and seal_settings beside the
# game), or runs --program (a grulkband built elsewhere, with its bundle beside it; the helpers
# are taken from beside it when there, else built here). Each figure is the median of N runs
# (default 3). A run past the time-out (default 60 s) is stopped ("killed"). "load" is the
# machine's load average when the case ended. --keep leaves each case's data folder, as the case
# made it, in DIR/<case> (for bench/road-frames.sh --data, which plays the road over it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=""
timeout=60
runs=3
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ -n "$program" ] || program=$("$root/bench/build-release.sh")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
bin=$(dirname "$program")
fake=$bin/lumofake
sealer=$bin/seal_settings
if [ ! -x "$fake" ] || [ ! -x "$sealer" ]; then
  helpers=$(dirname "$("$root/bench/build-release.sh")")
  cmake --build "$(dirname "$helpers")" -j"${GRULK_JOBS:-$(nproc)}" --target lumofake seal_settings >/dev/null
  fake=$helpers/lumofake
  sealer=$helpers/seal_settings
fi

work=$(mktemp -d)
. "$root/scripts/lumofake.sh"
trap 'stop_fake; rm -rf "$work"' EXIT

# Writes case $1's files into the data folder $2 (the program's bundle is $3).
make_case() {
  SEALER="$sealer" GRULKBAND_DATA="$2" python3 - "$1" "$2" "$3" <<'EOF'
import os, plistlib, struct, subprocess, sys, zlib
case, data, bundle = sys.argv[1:]
state = os.path.join(data, "application_state.plist")
documents = os.path.join(data, "Documents")
head = b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">'

def binary(objects, top=0, ref=1, off=4):
    out = bytearray(b"bplist00")
    at = []
    for o in objects:
        at.append(len(out))
        out += o
    table = len(out)
    for a in at:
        out += a.to_bytes(off, "big")
    out += bytes(6) + bytes([off, ref]) + struct.pack(">QQQ", len(objects), top, table)
    return bytes(out)

def marker(kind, count):
    return bytes([kind << 4 | count]) if count < 15 else bytes([kind << 4 | 15, 0x12]) + count.to_bytes(4, "big")

def png(side):  # a square of one colour
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = (b"\0" + bytes([200, 120, 40, 255]) * side) * side
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

def hundred_games():
    # The games cache's folder, both lists naming the same 100 games, and a picture at the cache's
    # bounds (256 pixels a side in 64 KiB).
    cache = os.path.join(documents, "MoreGames")
    names = b"".join(b"<string>%d</string>" % (1000 + i) for i in range(100))
    for name in ("moregames.inf", "smalllist.inf"):
        write(os.path.join(cache, name), head + b"<array>" + names + b"</array></plist>")
    picture = png(256)
    return cache, picture + b"\0" * ((64 << 10) - len(picture))

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

if case == "ordinary":
    pass
elif case == "doctype-literal":  # a literal to XML, a million nested arrays to a reader that ends the type at ">"
    write(state, b"<!DOCTYPE plist SYSTEM '>" + b"<array>" * 1_000_000 + b"'><plist><dict/></plist>")
elif case == "hidden-list":  # eight million values inside the literal, behind a small list
    write(state, b"<!DOCTYPE plist SYSTEM '><plist><array>" + b"<true/>" * 8_000_000 + b"</array></plist>'><plist><dict/></plist>")
elif case == "escaped-1MB":
    write(state, head + b"<dict><key>k</key><string>" + b"&lt;" * 262_144 + b"</string></dict></plist>")
elif case == "escaped-16MB":
    write(state, head + b"<dict><key>k</key><string>" + b"&lt;" * 4_194_304 + b"</string></dict></plist>")
elif case == "comment-60MB":
    pairs = b"".join(b"<key>k%d</key><string>v</string>" % i for i in range(124_990))
    write(state, head + b"<!--" + b" " * (60_000_000 - len(pairs)) + b"--><dict>" + pairs + b"</dict></plist>")
elif case == "cdata-60MB":  # sixty strings of a megabyte of CDATA each
    cdata = b"<string><![CDATA[" + b"x" * 1_000_000 + b"]]></string>"
    write(state, head + b"<dict><key>k</key><array>" + cdata * 60 + b"</array></dict></plist>")
elif case == "offset-table-64MiB":
    n = (64 << 20) - 64
    objs = bytearray(b"bplist00\x10\x01")
    objs += b"\x08" * n
    objs += bytes(6) + bytes([1, 1]) + struct.pack(">QQQ", n, 0, 10)
    write(state, bytes(objs))
elif case == "shared-2.7KB":  # 990 references to one array of 250 references to one 128-byte string
    write(state, binary([marker(0xD, 1) + (1).to_bytes(2, "big") + (2).to_bytes(2, "big"), marker(5, 1) + b"k",
                         marker(0xA, 990) + (3).to_bytes(2, "big") * 990,
                         marker(0xA, 250) + (4).to_bytes(2, "big") * 250,
                         marker(5, 128) + b"s" * 128], ref=2))
elif case == "utf16-16M":
    n = 16_000_000
    write(state, binary([marker(0xD, 1) + bytes([1, 2]), marker(5, 1) + b"k",
                         bytes([0x6F, 0x12]) + n.to_bytes(4, "big") + "\u3042".encode("utf-16-be") * n]))
elif case == "control-character":  # reads, but XML cannot hold U+0001
    write(state, binary([marker(0xD, 1) + bytes([1, 2]), marker(5, 4) + b"note",
                         marker(5, 23) + b"restored from a backup\x01"]))
elif case == "dev-zero":
    os.symlink("/dev/zero", state)
elif case == "fifo":
    os.mkfifo(state)
elif case == "escaped-21MB":  # all but a few bytes of the 4 MiB of text, each character written "&amp;"
    write(state, head + b"<dict><key>k</key><string>" + b"&amp;" * 4_194_000 + b"</string></dict></plist>")
elif case == "binary-400KB":
    # A thousand references to one string of 4,100 "&" and 95,000 to one true, all in the innermost
    # of 28 nested arrays: read as it is, written back as 24 MB of XML (escaped and indented).
    objects = [marker(0xD, 1) + (1).to_bytes(4, "big") + (2).to_bytes(4, "big"), marker(5, 1) + b"k"]
    for level in range(27):
        objects.append(marker(0xA, 1) + (len(objects) + 1).to_bytes(4, "big"))
    text, true = len(objects) + 1, len(objects) + 2
    objects.append(marker(0xA, 96_000) + text.to_bytes(4, "big") * 1_000 + true.to_bytes(4, "big") * 95_000)
    objects += [marker(5, 4_100) + b"&" * 4_100, b"\x09"]
    write(state, binary(objects, ref=4))
elif case == "element-name-32MiB":  # the largest file read: one element name
    tail = b"/></plist>"
    write(state, head + b"<" + b"a" * ((32 << 20) - len(head) - 1 - len(tail)) + tail)
elif case == "system-literal-32MiB":  # the largest file read: a document type's SYSTEM literal
    start, tail = b"<!DOCTYPE plist SYSTEM '", b"'><plist version=\"1.0\"><dict/></plist>"
    write(state, start + b"x" * ((32 << 20) - len(start) - len(tail)) + tail)
elif case == "best-grades-20MB":  # every chart's best grade, its record behind 20 MB of comment
    record = os.path.join(documents, "best-grade")
    write(record, head + b"<!--" + b" " * 20_000_000 + b"--><dict><key>judgmentStr</key><string>A</string></dict></plist>")
    for name in ("songdata_pack1.plist", "songdata_item_pack1.plist"):
        with open(os.path.join(bundle, name), "rb") as f:
            for song in plistlib.load(f):
                for level in song["song_level"]:
                    stem = level["data"].replace(".plist", "")
                    os.link(record, os.path.join(documents, stem + "_High_Info.plist"))  # one file, many names
    os.remove(record)
elif case == "stores-at-bounds":
    # Every property-list store's file at its bounds with what costs most to read: as many entries
    # as it may hold and the rest of its text as "&", written "&amp;". The game's documents: every
    # best grade and best score the bundle's songs name, the totals, the unlock marks and the
    # volumes (not the play counter: the road of a first start is the one played).
    def full(path, file_bytes, text_bytes, objects):
        pairs = (objects - 3) // 2
        top = head + b"\n<dict>\n"
        entries = b"".join(b"\t<key>k%05d</key>\n\t<true/>\n" % i for i in range(pairs))
        tail = b"\t<key>text</key>\n\t<string>%s</string>\n</dict>\n</plist>\n"
        room = file_bytes - len(top) - len(entries) - len(tail % b"")
        write(path, top + entries + tail % (b"&amp;" * min(text_bytes - 6 * pairs - 4, room // 5)))
    k = 1024
    for name in ("UserDefaults.plist", "application_state.plist", "Credentials/credentials.plist"):
        full(os.path.join(data, name), 64 * k, 32 * k, 2048)
    names = {"total_score.plist", "total_basic.plist", "total_remix.plist", "total_pack.plist", "check_lock.plist",
             "sound_volume_data.plist"}
    for name in ("songdata_pack1.plist", "songdata_item_pack1.plist"):
        with open(os.path.join(bundle, name), "rb") as f:
            for song in plistlib.load(f):
                for level in song["song_level"]:
                    names.add(level["title"].replace(".mp3", "") + "_High_Score.plist")
                    names.add(level["data"].replace(".plist", "") + "_High_Info.plist")
    for name in names:
        full(os.path.join(documents, name), 16 * k, 4 * k, 512)
    # the score reports: as many as its objects allow, of long numbers
    report = (b"\t\t<dict>\n\t\t\t<key>category</key>\n\t\t\t<string>a</string>\n\t\t\t<key>date</key>\n"
              b"\t\t\t<real>1700000000.3333333</real>\n\t\t\t<key>value</key>\n"
              b"\t\t\t<integer>-9223372036854775808</integer>\n\t\t</dict>\n")
    write(os.path.join(data, "leaderboard_scores.plist"),
          b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n\t<key>reports</key>\n\t<array>\n' +
          report * ((12_288 - 3) // 7) + b"\t</array>\n</dict>\n</plist>\n")
elif case == "device-id-pagemap":  # a file of size 0 that reads without end
    os.symlink("/proc/self/pagemap", os.path.join(data, "device_id"))
elif case == "app-conf-60MB":  # 2.6 million entries, sealed under this data folder's identifier
    subprocess.run([os.environ["SEALER"], "2600000"], check=True, stdout=subprocess.DEVNULL)
elif case == "app-conf-largest":  # the most the settings store writes: 256 entries, 64 KiB sealed
    subprocess.run([os.environ["SEALER"], "256", "--fill"], check=True, stdout=subprocess.DEVNULL)
elif case == "games-cache-2.1MB":  # the service's games cache naming one game's folder 99,000 times
    cache = os.path.join(documents, "MoreGames")
    names = b"\t<string>42</string>\n" * 99_000
    write(os.path.join(cache, "moregames.inf"), head + b"\n<array>\n" + names + b"</array>\n</plist>\n")
    write(os.path.join(cache, "smalllist.inf"), head + b"<array><string>42</string></array></plist>")
    write(os.path.join(cache, "42", "gamedata.inf"), head + b"<dict><key>$class</key><string>LumoGame</string>"
          b"<key>gameCode</key><string>42</string><key>gameName</key><string>Grulk Golf</string>"
          b"<key>paid</key><string>0</string><key>allgame</key><string>1</string></dict></plist>")
    write(os.path.join(cache, "42", "icon.png"), png(40))  # as large as the service draws it
elif case == "games-cache-at-bounds":
    # The largest games cache the service reads (LumoManager's kMaxCached... bounds): each list
    # names 100 games of their own, each record is 4 KiB and each icon and banner a picture of 256
    # pixels a side in 64 KiB.
    cache, picture = hundred_games()
    for i in range(100):
        code = b"%d" % (1000 + i)
        record = head + b"<dict><key>$class</key><string>LumoGame</string><key>gameCode</key><string>" + code + \
            b"</string><key>gameName</key><string>"
        tail = b"</string></dict></plist>"
        folder = os.path.join(cache, code.decode())
        write(os.path.join(folder, "gamedata.inf"), record + b"x" * ((4 << 10) - len(record) - len(tail)) + tail)
        write(os.path.join(folder, "icon.png"), picture)
        write(os.path.join(folder, "smallBanner.png"), picture)
elif case == "games-cache-chained":
    # 100 games whose records of 284 bytes hold, under a key no game has, a chain of 15 arrays each
    # naming the next twice, the last a string of 107 bytes twice: 65,535 values and 3.5 MB of
    # text to a reader without a record's bounds.
    cache = os.path.join(documents, "MoreGames")
    names = b"".join(b"<string>%d</string>" % (1000 + i) for i in range(100))
    write(os.path.join(cache, "moregames.inf"), head + b"<array>" + names + b"</array></plist>")
    write(os.path.join(cache, "smalllist.inf"), head + b"<array/></plist>")
    for i in range(100):
        code = b"%d" % (1000 + i)
        keys = [b"$class", b"gameCode", b"gameName", b"chain"]
        objects = [marker(0xD, 4) + bytes(range(1, 9))]
        objects += [marker(5, len(k)) + k for k in keys]
        objects += [marker(5, 8) + b"LumoGame", marker(5, len(code)) + code, marker(5, 10) + b"Grulk Golf"]
        first = len(objects)  # the chain's first array
        objects += [marker(0xA, 2) + bytes([first + level + 1]) * 2 for level in range(15)]
        objects.append(bytes([0x5F, 0x10, 107]) + b"s" * 107)
        record = binary(objects, off=1)
        assert len(record) == 284, len(record)
        write(os.path.join(cache, code.decode(), "gamedata.inf"), record)
elif case == "games-cache-older":
    # 100 games in the older form, named in both lists: half near the record's bound (each comes
    # out past it in the new form, its indentation added), half of 1 KiB; each with an icon and a
    # banner of 256 pixels a side in 64 KiB.
    cache, picture = hundred_games()
    for i in range(100):
        code = b"%d" % (1000 + i)
        size = (4 << 10) - 16 if i % 2 == 0 else 1 << 10
        url = b"http://images.example.invalid/games/" + code
        record = head + b"<dict><key>$class</key><string>LumoMainGameInfo</string><key>gameCode</key><string>" + \
            code + b"</string><key>largeimageurl</key><string>" + url + b"/large.png</string>" + \
            b"<key>smallimageurl</key><string>" + url + b"/small.png</string><key>iconimageurl</key><string>" + \
            url + b"/icon.png</string><key>linkurl</key><string>http://games.example.invalid/" + code + \
            b"</string><key>linkmobile</key><string>http://m.games.example.invalid/" + code + \
            b"</string><key>gamename</key><string>"
        tail = b"</string></dict></plist>"
        folder = os.path.join(cache, code.decode())
        write(os.path.join(folder, "gamedata.inf"), record + b"x" * (size - len(record) - len(tail)) + tail)
        write(os.path.join(folder, "icon.png"), picture)
        write(os.path.join(folder, "smallBanner.png"), picture)
else:
    sys.exit("unknown case " + case)
EOF
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(ordinary doctype-literal hidden-list escaped-1MB escaped-16MB comment-60MB cdata-60MB
  offset-table-64MiB shared-2.7KB utf16-16M control-character dev-zero fifo escaped-21MB binary-400KB
  element-name-32MiB system-literal-32MiB stores-at-bounds best-grades-20MB device-id-pagemap app-conf-largest
  app-conf-60MB games-cache-2.1MB games-cache-at-bounds games-cache-chained games-cache-older)
# the ordinary start comes first, to compare with
[ "${cases[0]}" = ordinary ] || cases=(ordinary "${cases[@]}")

# One start on the data folder $1: "<cpu s> <peak MB> <exit status>".
start() {
  local status=0 user=- sys=- peak=-
  GRULKBAND_DATA="$1" timeout -s KILL "$timeout" /usr/bin/time -f "%U %S %M" -o "$work/time" \
    "$program" --headless --seconds 3 >/dev/null 2>"$work/log" || status=$?
  [ -s "$work/time" ] && read -r user sys peak < <(tail -n 1 "$work/time") || true
  rm -f "$work/time"
  [ "$status" = 137 ] && status=killed
  local figures
  figures=$(python3 -c "import sys; print('%.2f %d' % (float(sys.argv[1]) + float(sys.argv[2]), int(sys.argv[3]) // 1024))" \
    "$user" "$sys" "$peak" 2>/dev/null) || figures="- -"
  echo "$figures $status"
}
# The longest frame from frame $1 on, each frame's work the median over the frame logs that follow
# (one a run): a neighbour's busy moment in one run does not make a frame long. A frame missing
# from a log (the run was stopped) counts as endless; "-" when the median frame is.
longest() {
  local from=$1
  shift
  awk -v from="$from" -v runs="$#" '
    $1 ~ /^[0-9]+$/ && $1 + 0 >= from { k = $1 + 0; ms[k] = ms[k] " " $2; if (k > last) last = k }
    END {
      worst = -1
      for (k = from; k <= last; ++k) {
        n = split(ms[k], v, " ")
        for (i = n + 1; i <= runs; ++i) v[i] = "inf"
        for (i = 2; i <= runs; ++i) {  # insertion sort, "inf" last
          x = v[i]; j = i - 1
          while (j >= 1 && (v[j] == "inf" || (x != "inf" && v[j] + 0 > x + 0))) { v[j + 1] = v[j]; --j }
          v[j + 1] = x
        }
        m = v[int((runs + 1) / 2)]
        if (m == "inf") { worst = "inf"; break }
        if (m + 0 > worst) worst = m + 0
      }
      if (worst == "inf" || worst < 0) print "-"; else printf "%.1f\n", worst
    }' "$@"
}
# The game road on case $1, in a fresh data folder, into the frame log $2.
road() {
  rm -rf "$work/road" && mkdir -p "$work/road" && make_case "$1" "$work/road" "$bin/bundle"
  : >"$2"
  GRULKBAND_DATA="$work/road" timeout -s KILL "$timeout" "$program" --headless --seconds 68 \
    --script "$root/scripts/headless-road.txt" --frame-log "$2" >/dev/null 2>&1 || true
}
# The service opened on case $1, in a fresh data folder against a fresh fake, into the frame log $2.
service() {
  rm -rf "$work/service" "$work/shots" && mkdir -p "$work/service" && make_case "$1" "$work/service" "$bin/bundle"
  : >"$2"
  start_fake "$fake" "$work"
  GRULKBAND_SETTINGS="$work/settings.plist" GRULKBAND_DATA="$work/service" timeout -s KILL "$timeout" \
    "$program" --headless --seconds 15 --script "$root/scripts/headless-service-road.txt" \
    --screenshots "$work/shots" --frame-log "$2" >/dev/null 2>&1 || true
  stop_fake
}
# The median of the arguments; "-" (a run that did not end) counts as the largest.
median() {
  printf '%s\n' "$@" | sed 's/^-$/inf/' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }' |
    sed 's/^inf$/-/'
}

row='%-21s %7s %7s %8s %8s %8s %10s %7s %4s %5s  %s\n'
printf "$row" case cpu_s peak_MB again_s again_MB road_ms service_ms status kept load over
base_cpu="" base_mb="" base_service=""
for c in "${cases[@]}"; do
  cpu1=() mb1=() cpu2=() mb2=()
  for ((r = 1; r <= runs; ++r)); do
    data="$work/$c"
    rm -rf "$data" && mkdir -p "$data"
    make_case "$c" "$data" "$bin/bundle"
    if [ -n "$keep" ] && [ "$r" = 1 ]; then mkdir -p "$keep" && rm -rf "${keep:?}/$c" && cp -a "$data" "$keep/$c"; fi
    read -r a b status < <(start "$data")
    read -r d e again < <(start "$data")
    [ "$again" = 0 ] || status="$status/$again"
    kept=$(find "$data" -name '*.unreadable-*' | wc -l)
    cpu1+=("$a") mb1+=("$b") cpu2+=("$d") mb2+=("$e")
    road "$c" "$work/road-$r.log"
    service "$c" "$work/service-$r.log"
    rm -rf "$data"
  done
  cpu=$(median "${cpu1[@]}") mb=$(median "${mb1[@]}")
  cpu_again=$(median "${cpu2[@]}") mb_again=$(median "${mb2[@]}")
  road_ms=$(longest 1 "$work"/road-*.log)
  # from the service road's tap on the service icon, at 13 s
  service_ms=$(longest $((13 * 60)) "$work"/service-*.log)
  rm -f "$work"/road-*.log "$work"/service-*.log
  [ -n "$base_cpu" ] || { base_cpu=$cpu base_mb=$mb base_service=$service_ms; }
  over=$(python3 -c '
import sys
def num(text):
    try:
        return float(text)
    except ValueError:
        return float("inf")  # a run that did not end is past every figure
base_cpu, base_mb, base_service, cpu, mb, cpu2, mb2, road, service = map(num, sys.argv[1:])
over = [name for name, past in (("cpu", max(cpu, cpu2) > base_cpu + 0.3), ("mem", max(mb, mb2) > base_mb + 50),
                                 ("road", road > 16), ("service", service > base_service + 16)) if past]
print(",".join(over) or "-")' "$base_cpu" "$base_mb" "$base_service" "$cpu" "$mb" "$cpu_again" "$mb_again" "$road_ms" "$service_ms")
  load=$(cut -d' ' -f1 /proc/loadavg)  # the machine's load beside the figures: neighbours' work slows frames
  printf "$row" "$c" "$cpu" "$mb" "$cpu_again" "$mb_again" "$road_ms" "$service_ms" "$status" "$kept" "$load" "$over"
done
