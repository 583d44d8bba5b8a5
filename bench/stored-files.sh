#!/usr/bin/env bash
# What a crafted or failing stored file costs a start: each case puts its files in a fresh data
# folder, runs the headless game for three seconds of game time and prints the processor time
# (user + system), the peak resident memory, the exit status and whether the file was kept aside.
# An ordinary start is the first line, to compare with.
#
#   bench/stored-files.sh [--program FILE] [--timeout S] [--keep DIR] [case ...]
#
# Builds what it needs with bench/build-release.sh, or runs --program (a grulkband built
# elsewhere, with its bundle beside it). A run past the time-out (default 30 s) is stopped.
# --keep leaves each case's data folder, as the case made it, in DIR/<case> (for
# bench/road-frames.sh --data, which plays the road over them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=""
timeout=30
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) break ;;
  esac
done
[ -n "$program" ] || program=$("$root/bench/build-release.sh")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes case $1's file into the data folder $2 (the bundle of the program is $3).
make_case() {
  python3 - "$1" "$2" "$3" <<'EOF'
import os, re, struct, sys
case, data, bundle = sys.argv[1], sys.argv[2], sys.argv[3]
state = os.path.join(data, "application_state.plist")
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
elif case == "escaped-21MB":  # four mebibytes of "&", each written as "&amp;"
    write(state, head + b"<dict><key>k</key><string>" + b"&amp;" * ((4 << 20) - 20) + b"</string></dict></plist>")
elif case == "binary-400KB":  # 99,990 references to one string of 40 "&": 22 MB once written as XML
    write(state, binary([marker(0xD, 1) + (1).to_bytes(4, "big") + (2).to_bytes(4, "big"), marker(5, 1) + b"k",
                         marker(0xA, 99_990) + (3).to_bytes(4, "big") * 99_990, marker(5, 40) + b"&" * 40], ref=4))
elif case == "element-name-32MiB":
    write(state, b"<" + b"n" * ((32 << 20) - 8) + b"/>")  # under the generic file bound
elif case == "system-literal-32MiB":
    write(state, b"<!DOCTYPE plist SYSTEM '" + b"s" * ((32 << 20) - 64) + b"'><plist><dict/></plist>")
elif case == "stores-at-bounds":
    # Every property-list store's file at its bounds with what costs most to read: as many
    # entries as it may hold and the rest of its text as "&", written "&amp;". The game's
    # documents: every best grade and best score the bundle's songs name, the totals, the unlock
    # marks and the volumes (not the play counter: the road of a first start is the one played).
    def full(path, file_bytes, text_bytes, objects):
        pairs = (objects - 3) // 2
        top = b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
        entries = b"".join(b"\t<key>k%05d</key>\n\t<true/>\n" % i for i in range(pairs))
        tail = b"\t<key>text</key>\n\t<string>%s</string>\n</dict>\n</plist>\n"
        room = file_bytes - len(top) - len(entries) - len(tail % b"")
        n = min(text_bytes - 6 * pairs - 4, room // 5)
        write(path, top + entries + tail % (b"&amp;" * n))
    k = 1024
    for name in ("UserDefaults.plist", "application_state.plist", "Credentials/credentials.plist"):
        full(os.path.join(data, name), 64 * k, 32 * k, 2048)
    lists = b"".join(open(os.path.join(bundle, f), "rb").read() for f in ("songdata_pack1.plist", "songdata_item_pack1.plist"))
    names = {m.decode()[:-len(".plist")] + "_High_Info.plist" for m in re.findall(rb"<key>data</key>\s*<string>([^<]*)</string>", lists)}
    names |= {m.decode().replace(".mp3", "") + "_High_Score.plist" for m in re.findall(rb"<key>title</key>\s*<string>([^<]*)</string>", lists)}
    names |= {"total_score.plist", "total_basic.plist", "total_remix.plist", "total_pack.plist", "check_lock.plist",
              "sound_volume_data.plist"}
    for name in names:
        full(os.path.join(data, "Documents", name), 16 * k, 4 * k, 512)
    # the score reports: as many as its objects allow, of long numbers
    report = (b"\t\t<dict>\n\t\t\t<key>category</key>\n\t\t\t<string>a</string>\n\t\t\t<key>date</key>\n"
              b"\t\t\t<real>1700000000.3333333</real>\n\t\t\t<key>value</key>\n"
              b"\t\t\t<integer>-9223372036854775808</integer>\n\t\t</dict>\n")
    write(os.path.join(data, "leaderboard_scores.plist"),
          b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n\t<key>reports</key>\n\t<array>\n' +
          report * ((12_288 - 3) // 7) + b"\t</array>\n</dict>\n</plist>\n")
elif case == "best-grades-20MB":  # every best grade the bundle's songs name, 20 MB of text each
    lists = b"".join(open(os.path.join(bundle, f), "rb").read() for f in ("songdata_pack1.plist", "songdata_item_pack1.plist"))
    body = head + b"<dict><key>judgmentStr</key><string>a_image.png</string><key>pad</key><string>" + b"p" * 20_000_000 + \
        b"</string></dict></plist>"
    for m in set(re.findall(rb"<key>data</key>\s*<string>([^<]*)</string>", lists)):
        write(os.path.join(data, "Documents", m.decode()[:-len(".plist")] + "_High_Info.plist"), body)
elif case == "dev-zero":
    os.symlink("/dev/zero", state)
elif case == "fifo":
    os.mkfifo(state)
else:
    sys.exit("unknown case " + case)
EOF
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(ordinary doctype-literal hidden-list escaped-1MB escaped-16MB comment-60MB cdata-60MB
  offset-table-64MiB shared-2.7KB utf16-16M control-character dev-zero fifo escaped-21MB binary-400KB
  element-name-32MiB system-literal-32MiB stores-at-bounds)
printf '%-20s %10s %10s %8s %s\n' case cpu_s peak_MB status kept_aside
for c in "${cases[@]}"; do
  data="$work/$c"
  rm -rf "$data"
  mkdir -p "$data"
  make_case "$c" "$data" "$(dirname "$program")/bundle"
  if [ -n "$keep" ]; then mkdir -p "$keep" && rm -rf "${keep:?}/$c" && cp -a "$data" "$keep/$c"; fi
  status=0
  GRULKBAND_DATA="$data" timeout -s KILL "$timeout" /usr/bin/time -f "%U %S %M" -o "$work/time" \
    "$program" --headless --seconds 3 >/dev/null 2>"$work/log" || status=$?
  user=- sys=- peak=-
  [ -s "$work/time" ] && read -r user sys peak < <(tail -n 1 "$work/time") || true
  rm -f "$work/time"
  cpu=$(python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) + float(sys.argv[2])))" "$user" "$sys" 2>/dev/null || echo "-")
  mb=-
  [[ "$peak" =~ ^[0-9]+$ ]] && mb=$((peak / 1024))
  [ "$status" = 137 ] && status="killed"
  kept=$(find "$data" -name '*.unreadable-*' | grep -c . || true)
  printf '%-20s %10s %10s %8s %s\n' "$c" "$cpu" "$mb" "$status" "$kept"
done
