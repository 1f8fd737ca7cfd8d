#!/usr/bin/env bash
# Times vorlix-voc2wav against sox and cp (and ffmpeg when present) on one
# large VOC of 8-bit PCM in many blocks. Usage:
#   bash bench/voc2wav.sh [BUILD_DIR] [SIZE_MB] [RUNS]
# Reports the median wall time and peak memory of each, and the ratios.
set -euo pipefail

build=${1:-build/dev}
size_mb=${2:-200}
runs=${3:-5}
conv="$build/vorlix-voc2wav"
[ -x "$conv" ] || { echo "bench: $conv not built" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "bench: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "bench: python3 is needed to make the input" >&2; exit 1; }
# The tools compared against come from Debian's packages.
if ! command -v sox >/dev/null || ! command -v ffmpeg >/dev/null; then
  [ "$(id -u)" = 0 ] && apt-get install -y -q sox ffmpeg >/dev/null || true
fi
command -v sox >/dev/null || { echo "bench: sox is needed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/big.voc"

# One sound block, then continuation blocks of 64 KiB: a stepped pattern so
# the data do not compress to nothing on any file system.
python3 - "$in" "$size_mb" <<'EOF'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
block = 65536
pattern = bytes((i * 37 + (i >> 7)) & 255 for i in range(block))
hdr = b"Creative Voice File\x1a" + (26).to_bytes(2, "little") + (0x010A).to_bytes(2, "little") \
      + (0x1129).to_bytes(2, "little")
n = mb * 1024 * 1024 // block
with open(path, "wb") as f:
    f.write(hdr)
    f.write(bytes([1]) + (block + 2).to_bytes(3, "little") + bytes([131, 0]) + pattern)
    cont = bytes([2]) + block.to_bytes(3, "little")
    for i in range(1, n):
        f.write(cont)
        f.write(pattern[i % 251:] + pattern[:i % 251])
    f.write(b"\x00")
EOF
bytes=$(stat -c %s "$in")
cat "$in" >/dev/null # into the page cache, for every tool alike

# run NAME CMD... : median seconds and largest peak RSS over the runs.
declare -A secs mem
run() {
  local name=$1; shift
  local t=() m=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/out"*
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
      echo "bench: $name failed:" >&2; cat "$work/err" >&2; exit 1; }
    t1=$(date +%s%N)
    read -r k <"$work/time"
    t+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", (b - a) / 1e9}')"); ((k > m)) && m=$k
  done
  secs[$name]=$(printf '%s\n' "${t[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  mem[$name]=$m
}

run vorlix "$conv" "$in" "$work/out.wav"
# Our output must be sane before its time counts.
head -c 4 "$work/out.wav" | grep -q RIFF
run cp cp "$in" "$work/out.copy"
run sox sox "$in" "$work/out.wav"
have_ffmpeg=0
if command -v ffmpeg >/dev/null; then
  have_ffmpeg=1
  run ffmpeg ffmpeg -v error -y -i "$in" "$work/out.wav"
fi

mb=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1048576}')
echo "input: $mb MiB VOC (8-bit PCM, 64 KiB blocks), $runs runs each, median wall time"
printf '%-8s %9s %10s %12s\n' tool seconds MiB/s "peak KiB"
for name in vorlix cp sox ffmpeg; do
  [ -n "${secs[$name]:-}" ] || continue
  s=${secs[$name]}
  printf '%-8s %9s %10s %12s\n' "$name" "$s" \
    "$(awk -v b="$bytes" -v s="$s" 'BEGIN {if (s > 0) printf "%.0f", b / 1048576 / s; else print "inf"}')" \
    "${mem[$name]}"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.1f", a / b; else print "inf"}'; }
echo "sox / vorlix: $(ratio "${secs[sox]}" "${secs[vorlix]}")x   (aim: at least 20)"
echo "vorlix / cp:  $(ratio "${secs[vorlix]}" "${secs[cp]}")x   (aim: at most 2)"
if ((have_ffmpeg)); then echo "ffmpeg / vorlix: $(ratio "${secs[ffmpeg]}" "${secs[vorlix]}")x"; fi
