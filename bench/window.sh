#!/usr/bin/env bash
# The window opening a 600 MB bank (ten VOC sounds of 60 MB, 8-bit PCM in
# 64 KiB blocks), offscreen: from "Return in the dialog" to the first paint of
# the filled contents list, and the longest stretch in which the window did not
# paint although it was asked to every 5 ms (from the click on "Locate RTS..."
# to the list shown, so the deletion of the previous bank's sounds counts).
# Every opening replaces the previous bank's sounds. Prints medians and the
# worst round.
#   bench/window.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build/dev}" && pwd)
rounds=${2:-10}
cmake --build "$build" --target vorlix-bench-window >/dev/null

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/vorlix-window.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/home" && mkdir -m 700 "$work/run"
export QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" HOME="$work/home"

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
block = 64 * 1024
def voc(total):
    out = bytearray(b"Creative Voice File\x1a" + struct.pack("<HHH", 26, 0x010A, 0x1129))
    body = bytes([0x80]) * block
    while len(out) + 6 + block < total:
        out += bytes([1]) + struct.pack("<I", block + 2)[:3] + bytes([165, 0]) + body
    out += b"\x00"
    return bytes(out)
sound = voc(60_000_000)
for bank, prefix in (("A.rts", "A"), ("B.rts", "B")):
    entries = [(0, 0, b"REMOSTRT")]
    with open(f"{work}/{bank}", "wb") as f:
        f.write(b"\0" * 12)
        for i in range(10):
            entries.append((f.tell(), len(sound), f"{prefix}SND{i}".encode()))
            f.write(sound)
        entries.append((0, 0, b"REMOSTOP"))
        directory = f.tell()
        for off, size, name in entries:
            f.write(struct.pack("<II", off, size) + name.ljust(8, b"\0"))
        f.seek(0)
        f.write(b"IWAD" + struct.pack("<II", len(entries), directory))
PY
sync
cd "$work/start"
"$build/vorlix-bench-window" "$work/A.rts" "$work/B.rts" "$rounds" >"$work/out" 2>"$work/err" || {
  echo "bench: the window failed:" >&2; cat "$work/err" >&2; exit 1; }
if grep -q '^box:' "$work/err"; then echo "bench: the window said:" >&2; cat "$work/err" >&2; exit 1; fi

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "opening a 600 MB bank, offscreen, $rounds rounds ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
echo "Return in the dialog -> list shown: median $(cut -d' ' -f2 "$work/out" | median) ms," \
  "worst $(cut -d' ' -f2 "$work/out" | sort -n | tail -1) ms"
echo "longest stretch without a paint:    median $(cut -d' ' -f3 "$work/out" | median) ms," \
  "worst $(cut -d' ' -f3 "$work/out" | sort -n | tail -1) ms"
echo "aim: the window paints at least every 100 ms throughout"
