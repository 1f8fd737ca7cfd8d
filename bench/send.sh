#!/usr/bin/env bash
# Sending a 60 MB WAV sound (16-bit stereo at 48 kHz, so that its preview is
# under ten minutes) to the order list in the window (offscreen):
# "Send to Order List >>" of an opened bank's sound and ">>" of a located loose
# sound, each against cp of the same file in the same run, and against cp
# followed by `sync FILE` (the copy flushed to disk, for a send that flushes
# its working copy). Helper bench/send_window.cpp, target vorlix-bench-send.
# Prints medians with the spread, and the median of the per-round ratios.
#   bench/send.sh [BUILD_DIR] [ROUNDS] [MB]
set -euo pipefail
build=$(cd "${1:-build/dev}" && pwd)
rounds=${2:-15}
mb=${3:-60}
cmake --build "$build" --target vorlix-bench-send >/dev/null

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/vorlix-send.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/home" "$work/cp" "$work/loose" && mkdir -m 700 "$work/run"
export QT_QPA_PLATFORM=offscreen windir="$work/WINDOWS" SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" HOME="$work/home"

python3 - "$work" "$mb" <<'PY'
import os, struct, sys
work, mb = sys.argv[1], int(sys.argv[2])
data = os.urandom(mb * 1000 * 1000 - 44)
wav = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" +
       b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, 48000, 192000, 4, 16) +
       b"data" + struct.pack("<I", len(data)) + data)
with open(f"{work}/loose/LOOSE.WAV", "wb") as f:
    f.write(wav)
entries = [(0, 0, b"REMOSTRT"), (12, len(wav), b"BIGSOUND"), (0, 0, b"REMOSTOP")]
with open(f"{work}/one.rts", "wb") as f:
    f.write(b"IWAD" + struct.pack("<II", len(entries), 12 + len(wav)))
    f.write(wav)
    for off, size, name in entries:
        f.write(struct.pack("<II", off, size) + name.ljust(8, b"\0"))
PY
sync
cd "$work/start"
"$build/vorlix-bench-send" "$work/one.rts" "$work/loose/LOOSE.WAV" "$work/cp" "$rounds" \
  >"$work/out" 2>"$work/err" || { echo "bench: the window failed:" >&2; cat "$work/err" >&2; exit 1; }
if grep -q '^box:' "$work/err"; then echo "bench: the window said:" >&2; cat "$work/err" >&2; exit 1; fi

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -g | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s-%s", lo, hi}'; }
col() { awk -v c="$1" '{print $c}' "$work/out"; }
ratios() { awk -v a="$1" -v b="$2" '{printf "%.3f\n", $a / $b}' "$work/out"; }
echo "sending a $mb MB WAV in the window, offscreen, $rounds rounds ($(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-40s %10s %16s\n' "" "median ms" "spread ms"
row() { printf '%-40s %10s %16s\n' "$1" "$(col "$2" | median)" "$(col "$2" | spread)"; }
row '"Send to Order List >>"' 2
row '">>" (located loose sound)' 3
row 'cp of the bank'"'"'s sound' 4
row 'cp of the loose sound' 5
row 'cp + sync FILE, the bank'"'"'s sound' 6
row 'cp + sync FILE, the loose sound' 7
row '"Send to Order List >>", CPU ms' 8
row '">>", CPU ms' 9
row 'cp of the bank'"'"'s sound, CPU ms' 10
row 'cp of the loose sound, CPU ms' 11
printf '%-40s %10s %16s\n' "send / cp, per round" "$(ratios 2 4 | median)x" "$(ratios 2 4 | spread)"
printf '%-40s %10s %16s\n' ">> / cp, per round" "$(ratios 3 5 | median)x" "$(ratios 3 5 | spread)"
printf '%-40s %10s %16s\n' "send / cp, CPU time, per round" "$(ratios 8 10 | median)x" "$(ratios 8 10 | spread)"
printf '%-40s %10s %16s\n' ">> / cp, CPU time, per round" "$(ratios 9 11 | median)x" "$(ratios 9 11 | spread)"
printf '%-40s %10s %16s\n' "send / (cp + sync), per round" "$(ratios 2 6 | median)x" "$(ratios 2 6 | spread)"
printf '%-40s %10s %16s\n' ">> / (cp + sync), per round" "$(ratios 3 7 | median)x" "$(ratios 3 7 | spread)"
echo "aim: each send within 1.2x of cp of the same file"
