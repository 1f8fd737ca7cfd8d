#!/usr/bin/env bash
# Opening (extract) and creating a bank of ten large sounds, side by side with
# cp of the same bytes. Prints median wall times, the ratios and peak memory.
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

# run LABEL CMD...: wall seconds and peak KiB of one run, appended to $work/LABEL
run() {
  local label=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null
  cat "$work/t" >> "$work/$label"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for r in $(seq "$rounds"); do
  rm -rf "$work/x" "$work/c"; mkdir "$work/c"
  run extract "$rts" extract "$work/bank.rts" "$work/x"
  rm -rf "$work/c"; mkdir "$work/c"
  run cp_bank cp "$work/bank.rts" "$work/c/"
  rm -f "$work/new.rts"
  run create "$rts" create "$work/new.rts" "${sounds[@]}"
  rm -rf "$work/c"; mkdir "$work/c"
  run cp_sounds cp "${sounds[@]}" "$work/c/"
done

printf '%-28s %10s %10s %12s\n' "bank of 10 x ${mb} MB" "wall s" "vs cp" "peak MiB"
for pair in extract:cp_bank create:cp_sounds; do
  a=${pair%%:*}; b=${pair##*:}
  ta=$(cut -d' ' -f1 "$work/$a" | median); tb=$(cut -d' ' -f1 "$work/$b" | median)
  ma=$(cut -d' ' -f2 "$work/$a" | sort -n | tail -1); mb_=$(cut -d' ' -f2 "$work/$b" | sort -n | tail -1)
  printf '%-28s %10s %10s %12s\n' "vorlix-rts $a" "$ta" "$(awk -v a="$ta" -v b="$tb" 'BEGIN{printf "%.2fx", (b>0?a/b:0)}')" "$(awk -v m="$ma" 'BEGIN{printf "%.1f", m/1024}')"
  printf '%-28s %10s %10s %12s\n' "cp ($b)" "$tb" "1.00x" "$(awk -v m="$mb_" 'BEGIN{printf "%.1f", m/1024}')"
done
