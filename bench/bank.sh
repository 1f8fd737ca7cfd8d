#!/usr/bin/env bash
# Opening (extract) and creating a bank of ten large sounds, side by side with
# cp of the same bytes. Prints median wall times (and the spread), the ratios
# and peak memory. Two more rows show what the bank's layout itself costs:
# cat of the ten sounds into one file, and the same after a 12-byte header,
# which shifts every page of the copy as the bank's header does.
#   bench/bank.sh [BUILD_DIR] [MB_PER_SOUND] [ROUNDS]
set -euo pipefail
build=${1:-build/dev}
mb=${2:-100}
rounds=${3:-5}
rts="$build/vorlix-rts"
[ -x "$rts" ] || { echo "build first: $rts missing" >&2; exit 2; }
[ -x /usr/bin/time ] || apt-get install -y -q time >/dev/null
work=${BENCH_DIR:-$build/bench-bank}
rm -rf "$work"; mkdir -p "$work/in"
trap 'rm -rf "$work"' EXIT

for i in $(seq 0 9); do
  { printf 'RIFF'; head -c $((mb * 1024 * 1024 - 4)) /dev/urandom; } > "$work/in/sound$i.wav"
done
sounds=("$work"/in/sound*.wav)
"$rts" create "$work/bank.rts" "${sounds[@]}" >/dev/null
sync

# run LABEL CMD...: wall seconds and peak KiB of one run, appended to
# $work/LABEL. What earlier runs left to write back is written first, so that
# no run pays for another's.
run() {
  local label=$1; shift
  sync
  /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null
  cat "$work/t" >> "$work/$label"
}

for r in $(seq "$rounds"); do
  rm -rf "$work/x" "$work/c"; mkdir "$work/c"
  run extract "$rts" extract "$work/bank.rts" "$work/x"
  rm -rf "$work/c"; mkdir "$work/c"
  run cp_bank cp "$work/bank.rts" "$work/c/"
  rm -f "$work/new.rts"
  run create "$rts" create "$work/new.rts" "${sounds[@]}"
  rm -rf "$work/c"; mkdir "$work/c"
  run cp_sounds cp "${sounds[@]}" "$work/c/"
  rm -f "$work/one"
  run cat_one bash -c 'cat "$@" > "$0"' "$work/one" "${sounds[@]}"
  rm -f "$work/one"
  run cat_header bash -c '{ printf "IWAD\014\0\0\0\014\0\0\0"; cat "$@"; } > "$0"' "$work/one" "${sounds[@]}"
  rm -f "$work/one"
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s-%s", lo, hi}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2fx", (b>0?a/b:0)}'; }
mib() { cut -d' ' -f2 "$work/$1" | sort -n | tail -1 | awk '{printf "%.1f", $1/1024}'; }
t() { cut -d' ' -f1 "$work/$1" | median; }
row() { # row TITLE LABEL BASELINE
  printf '%-34s %8s %12s %8s %9s\n' "$1" "$(t "$2")" "$(cut -d' ' -f1 "$work/$2" | spread)" \
    "$(ratio "$(t "$2")" "$(t "$3")")" "$(mib "$2")"
}
echo "bank of 10 x ${mb} MB, $rounds rounds, median wall s ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-34s %8s %12s %8s %9s\n' "" "wall s" "spread" "vs cp" "peak MiB"
row "vorlix-rts extract" extract cp_bank
row "cp of the bank" cp_bank cp_bank
row "vorlix-rts create" create cp_sounds
row "cp of the ten sounds" cp_sounds cp_sounds
row "cat of the ten into one file" cat_one cp_sounds
row "cat into one after 12 bytes" cat_header cp_sounds
echo "aim: extract and create within 1.3x of cp, memory flat in the bank's size"
