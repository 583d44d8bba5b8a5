#!/usr/bin/env bash
# What a crafted or failing stored file costs a start: each case puts one file in a fresh data
# folder, runs the headless game for three seconds of game time and prints the processor time
# (user + system), the peak resident memory, the exit status and whether the file was kept aside.
# An ordinary start is the first line, to compare with. The cases of the service's settings store
# ("service", "app-conf-...") run the road on to the lobby's service icon instead (14 s), since the
# store is read when the service opens; "service" is their ordinary line. All runs have the same
# device identifier and hardware address, so that a settings file sealed here opens there.
#
#   bench/stored-files.sh [--program FILE] [--timeout S] [case ...]
#
# Builds what it needs with bench/build-release.sh, or runs --program (a grulkband built
# elsewhere, with its bundle beside it). A run past the time-out (default 30 s) is stopped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=""
timeout=30
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) break ;;
  esac
done
[ -n "$program" ] || program=$("$root/bench/build-release.sh")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes case $1's file into the data folder $2.
make_case() {
  python3 - "$1" "$2" <<'EOF'
import os, struct, sys
case, data = sys.argv[1], sys.argv[2]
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

def seal(plain):  # the settings store's container under this device's pass phrase, no dummy bytes
    import hashlib, subprocess
    phrase = hashlib.md5((os.environ["BENCH_DEVICE_ID"] + os.environ["GRULKBAND_MAC"]).encode()).hexdigest()
    plain += b" " * (-len(plain) % 16)
    header = bytes([0, 0, 1, 0]) + bytes(28)
    aes = lambda key, data: subprocess.run(["openssl", "enc", "-aes-256-ecb", "-nopad", "-K", key.hex()],
                                          input=data, capture_output=True, check=True).stdout
    return aes(header, plain) + aes(phrase.encode(), header)

def settings(entries, value=b"v"):
    rows = b"".join(b"<k%d>%s</k%d>\r\n" % (i, value, i) for i in range(entries))
    return seal(b'<?xml version="1.0" encoding="UTF-8" ?>\r\n<vizerozer>\r\n' + rows + b"</vizerozer>")

write(os.path.join(data, "device_id"), (os.environ["BENCH_DEVICE_ID"] + "\n").encode())
conf = os.path.join(data, "Documents", "app.conf")
if case in ("ordinary", "service"):
    pass
elif case == "device-id-pagemap":  # a size-0 file that grows as it is read, then refuses a part of a record
    os.remove(os.path.join(data, "device_id"))
    os.symlink("/proc/self/pagemap", os.path.join(data, "device_id"))
elif case == "app-conf-largest":  # the most the store writes: 256 entries, 64 KiB sealed
    write(conf, settings(256, b"v" * 200))
elif case == "app-conf-60MB":  # 2.6 million entries
    write(conf, settings(2_600_000))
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
else:
    sys.exit("unknown case " + case)
EOF
}

export GRULKBAND_MAC=00:1a:2b:3c:4d:5e BENCH_DEVICE_ID=00112233445566778899aabbccddeeff00112233
# The road to the lobby's service icon, which opens the service.
sed -n '/^[0-9]/p' "$root/scripts/headless-service-road.txt" | awk '$1 <= 13.0' >"$work/service.txt"

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(ordinary doctype-literal hidden-list escaped-1MB escaped-16MB comment-60MB cdata-60MB
  offset-table-64MiB shared-2.7KB utf16-16M control-character dev-zero fifo device-id-pagemap
  service app-conf-largest app-conf-60MB)
printf '%-20s %10s %10s %8s %s\n' case cpu_s peak_MB status kept_aside
for c in "${cases[@]}"; do
  data="$work/$c"
  rm -rf "$data"
  mkdir -p "$data"
  make_case "$c" "$data"
  status=0
  run=(--seconds 3)
  case "$c" in service | app-conf-*) run=(--seconds 14 --script "$work/service.txt") ;; esac
  GRULKBAND_DATA="$data" timeout -s KILL "$timeout" /usr/bin/time -f "%U %S %M" -o "$work/time" \
    "$program" --headless "${run[@]}" >"$work/out" 2>"$work/log" || status=$?
  user=- sys=- peak=-
  [ -s "$work/time" ] && read -r user sys peak < <(tail -n 1 "$work/time") || true
  rm -f "$work/time"
  cpu=$(python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) + float(sys.argv[2])))" "$user" "$sys" 2>/dev/null || echo "-")
  mb=-
  [[ "$peak" =~ ^[0-9]+$ ]] && mb=$((peak / 1024))
  [ "$status" = 137 ] && status="killed"
  kept=$(find "$data" -maxdepth 2 -name '*.unreadable-*' | wc -l)
  printf '%-20s %10s %10s %8s %s\n' "$c" "$cpu" "$mb" "$status" "$kept"
done
