#!/usr/bin/env bash
# Times vorlix-voc2wav against cp, sox and ffmpeg on three large VOCs: 8-bit
# PCM, 4-bit ADPCM and 16-bit CT ADPCM, each in 64 KiB blocks. Usage:
#   bash bench/voc2wav.sh [BUILD_DIR] [SIZE_MB] [RUNS]
# Needs hyperfine, sox, ffmpeg, GNU time and python3; as root it installs
# the missing ones from Debian's packages. Prints the median wall time of
# each tool (hyperfine, after a warm-up run), its peak memory (one run under
# GNU time) and the ratios. A tool that cannot read a case is left out of it.
set -euo pipefail

build=${1:-build/dev}
size_mb=${2:-200}
runs=${3:-7}
conv="$build/vorlix-voc2wav"
[ -x "$conv" ] || { echo "bench: $conv not built" >&2; exit 1; }

need=()
for tool in hyperfine sox ffmpeg python3; do command -v "$tool" >/dev/null || need+=("$tool"); done
[ -x /usr/bin/time ] || need+=(time)
if ((${#need[@]})) && [ "$(id -u)" = 0 ]; then
  apt-get install -y -q "${need[@]}" >/dev/null || true
fi
for tool in hyperfine sox ffmpeg python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One sound block, then continuation blocks of 64 KiB of a stepped pattern,
# so that the data do not compress to nothing on any file system.
make_voc() {
  python3 - "$1" "$size_mb" "$2" <<'EOF'
import sys
path, mb, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
block = 65536
pattern = bytes((i * 37 + (i >> 7)) & 255 for i in range(block))
hdr = b"Creative Voice File\x1a" + (26).to_bytes(2, "little") + (0x0114).to_bytes(2, "little") \
      + (0x111F).to_bytes(2, "little")
def first(data):
    if kind == "pcm8":   # block 1, 8-bit unsigned at 8000 Hz
        return bytes([1]) + (len(data) + 2).to_bytes(3, "little") + bytes([131, 0]) + data
    if kind == "adpcm4": # block 1, 4-bit ADPCM at 8000 Hz
        return bytes([1]) + (len(data) + 2).to_bytes(3, "little") + bytes([131, 1]) + data
    # block 9, 16-bit CT ADPCM, mono at 22050 Hz
    fields = (22050).to_bytes(4, "little") + bytes([16, 1]) + (0x0200).to_bytes(2, "little") + bytes(4)
    return bytes([9]) + (len(data) + 12).to_bytes(3, "little") + fields + data
n = mb * 1024 * 1024 // block
with open(path, "wb") as f:
    f.write(hdr)
    f.write(first(pattern))
    cont = bytes([2]) + block.to_bytes(3, "little")
    for i in range(1, n):
        f.write(cont)
        f.write(pattern[i % 251:] + pattern[:i % 251])
    f.write(b"\x00")
EOF
}

echo "machine: $(nproc) processors, $(lscpu | sed -n 's/^Model name: *//p' | head -1), kernel $(uname -r)"
echo "input: $size_mb MiB VOCs in 64 KiB blocks; $runs runs each after a warm-up; median wall time"

median() { # hyperfine's JSON: the median of the command's times, in seconds
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}'; }

for kind in pcm8 adpcm4 adpcm16; do
  in="$work/$kind.voc"
  make_voc "$in" "$kind"
  cat "$in" >/dev/null # into the page cache, for every tool alike
  declare -A secs=() mem=()
  tools=(vorlix cp sox ffmpeg)
  declare -A cmd=(
    [vorlix]="$conv $in $work/out.wav"
    [cp]="cp $in $work/out.copy"
    [sox]="sox $in $work/out.wav"
    [ffmpeg]="ffmpeg -v error -y -i $in $work/out.wav"
  )
  for t in "${tools[@]}"; do
    # shellcheck disable=SC2086
    if ! ${cmd[$t]} >/dev/null 2>"$work/err"; then
      echo "  ($t cannot convert this case: $(head -1 "$work/err"))"
      continue
    fi
    rm -f "$work/out"*
    hyperfine -N -r "$runs" -w 1 --export-json "$work/$t.json" \
      --prepare "rm -f $work/out.wav $work/out.copy" "${cmd[$t]}" >/dev/null 2>&1
    secs[$t]=$(median "$work/$t.json")
    # shellcheck disable=SC2086
    /usr/bin/time -f '%M' -o "$work/time" ${cmd[$t]} >/dev/null 2>&1
    mem[$t]=$(tail -1 "$work/time")
  done
  echo
  echo "$kind: $(stat -c %s "$in") bytes"
  printf '  %-8s %9s %10s %10s %12s\n' tool seconds "MiB/s in" "vs vorlix" "peak KiB"
  for t in "${tools[@]}"; do
    [ -n "${secs[$t]:-}" ] || continue
    printf '  %-8s %9s %10s %10s %12s\n' "$t" "${secs[$t]}" \
      "$(awk -v s="${secs[$t]}" -v m="$size_mb" 'BEGIN {if (s > 0) printf "%.0f", m / s}')" \
      "$(ratio "${secs[$t]}" "${secs[vorlix]}")" "${mem[$t]}"
  done
  echo "  vorlix / cp: $(ratio "${secs[vorlix]}" "${secs[cp]}")x"
  rm -f "$in" "$work/out"*
  unset secs mem cmd
done
