#!/usr/bin/env bash
# Opening (extract) and creating a bank of ten sounds, side by side with cp of
# the same bytes and with the least a copy of the bank's byte ranges costs
# (vorlix-bench-copy, bench/best_copy.cpp), for each sound size given. Prints
# median wall times (and the spread), the ratios and peak memory.
#   bench/bank.sh [BUILD_DIR] [MB_PER_SOUND...]
# ROUNDS=n sets the rounds of every size (default: more for small sizes),
# BENCH_DIR the folder the files go to (default: in BUILD_DIR).
set -euo pipefail
build=${1:-build/release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 60 100)
rts="$build/vorlix-rts"
[ -x "$rts" ] || { echo "build first: $rts missing" >&2; exit 2; }
cmake --build "$build" --target vorlix-bench-copy >/dev/null
best="$build/vorlix-bench-copy"
[ -x /usr/bin/time ] || apt-get install -y -q time >/dev/null
work=${BENCH_DIR:-$build/bench-bank}
rm -rf "$work"; mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

fs=$(df -T "$work" | awk 'NR==2 {print $2}')
echo "$(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1), kernel $(uname -r), $fs;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# run LABEL PREPARE CMD...: microseconds of wall time, peak KiB and CPU
# seconds (system + user) of one run, appended to $work/LABEL. What earlier
# runs left to write back is written first, so that no run pays for another's;
# PREPARE (deleting the last output) comes after that, just before the run:
# this virtual machine hands memory freed more than about two seconds ago
# back to its host, and a run that takes those pages pays up to a third of a
# second more in faults, whichever program it is.
run() {
  local label=$1 prepare=$2; shift 2
  sync
  eval "$prepare"
  local t0=$EPOCHREALTIME
  /usr/bin/time -f '%M %S %U' -o "$work/t" "$@" >/dev/null 2>&1
  local t1=$EPOCHREALTIME
  echo "$(( ${t1/./} - ${t0/./} )) $(awk '{print $1, $2 + $3}' "$work/t")" >> "$work/$label"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
t() { cut -d' ' -f1 "$work/$1" | median; }
row() { # row TITLE LABEL BASELINE [BEST]
  local m; m=$(t "$2")
  local lo hi; read -r lo hi < <(cut -d' ' -f1 "$work/$2" | sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {print lo, hi}')
  printf '%-26s %9.4f %17s %8s %8s %9.1f %7.3f\n' "$1" "$(awk -v m="$m" 'BEGIN{print m/1e6}')" \
    "$(awk -v a="$lo" -v b="$hi" 'BEGIN{printf "%.4f-%.4f", a/1e6, b/1e6}')" \
    "$(awk -v a="$m" -v b="$(t "$3")" 'BEGIN{printf "%.2fx", a/b}')" \
    "$([ -n "${4:-}" ] && awk -v a="$m" -v b="$(t "$4")" 'BEGIN{printf "%.2fx", a/b}')" \
    "$(cut -d' ' -f2 "$work/$2" | sort -n | tail -1 | awk '{print $1/1024}')" \
    "$(cut -d' ' -f3 "$work/$2" | median)"
}

for mb in "${sizes[@]}"; do
  rounds=${ROUNDS:-$(( mb <= 10 ? 24 : 12 ))}
  rm -rf "$work"/*; mkdir -p "$work/in"
  for i in $(seq 0 9); do
    { printf 'RIFF'; head -c $((mb * 1000 * 1000 - 4)) /dev/urandom; } > "$work/in/sound$i.wav"
  done
  sounds=("$work"/in/sound*.wav)
  "$rts" create "$work/bank.rts" "${sounds[@]}" >/dev/null
  # A new order each round, so that no program always follows the same.
  for r in $(seq "$rounds"); do
    for step in $(shuf -e extract best_extract kernel_extract cp_bank cp_bank_sync create best_create kernel_create cp_sounds cp_sounds_sync); do
      case $step in
        extract) run extract 'rm -rf "$work/x"' "$rts" extract "$work/bank.rts" "$work/x" ;;
        best_extract) run best_extract 'rm -rf "$work/x"' "$best" extract "$work/bank.rts" "$work/x" ;;
        kernel_extract) run kernel_extract 'rm -rf "$work/x"' env VORLIX_BENCH_KERNEL=1 "$best" extract "$work/bank.rts" "$work/x" ;;
        cp_bank) run cp_bank 'rm -rf "$work/x"; mkdir "$work/x"' cp "$work/bank.rts" "$work/x/" ;;
        create) run create 'rm -f "$work/new.rts"' "$rts" create "$work/new.rts" "${sounds[@]}" ;;
        best_create) run best_create 'rm -f "$work/new.rts"' "$best" create "$work/new.rts" "${sounds[@]}" ;;
        kernel_create) run kernel_create 'rm -f "$work/new.rts"' env VORLIX_BENCH_KERNEL=1 "$best" create "$work/new.rts" "${sounds[@]}" ;;
        cp_sounds) run cp_sounds 'rm -rf "$work/x"; mkdir "$work/x"' cp "${sounds[@]}" "$work/x/" ;;
        # The copies flushed to disk (sync FILE: fsync of each), for a writer that flushes.
        cp_bank_sync) run cp_bank_sync 'rm -rf "$work/x"; mkdir "$work/x"' sh -c 'cp "$1" "$2/" && sync "$2"/*' sh "$work/bank.rts" "$work/x" ;;
        cp_sounds_sync) run cp_sounds_sync 'rm -rf "$work/x"; mkdir "$work/x"' sh -c 'd=$1; shift; cp "$@" "$d/" && sync "$d"/*' sh "$work/x" "${sounds[@]}" ;;
      esac
    done
  done
  echo
  echo "bank of 10 x $mb MB, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
  printf '%-26s %9s %17s %8s %8s %9s %7s\n' "" "median s" "spread s" "vs cp" "vs best" "peak MiB" "cpu s"
  row "vorlix-rts extract" extract cp_bank best_extract
  row "best copy, extract" best_extract cp_bank
  row "copy_file_range, extract" kernel_extract cp_bank
  row "cp of the bank" cp_bank cp_bank
  row "cp + sync of the bank" cp_bank_sync cp_bank
  row "extract vs cp + sync" extract cp_bank_sync
  row "vorlix-rts create" create cp_sounds best_create
  row "best copy, create" best_create cp_sounds
  row "copy_file_range, create" kernel_create cp_sounds
  row "cp of the ten sounds" cp_sounds cp_sounds
  row "cp + sync, ten sounds" cp_sounds_sync cp_sounds
  row "create vs cp + sync" create cp_sounds_sync
done
echo
echo "aims: extract and create within 1.1x of cp for 60 MB sounds, 1.2x for 10 MB; peak memory at most 8 MB"
