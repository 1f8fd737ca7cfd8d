#!/usr/bin/env bash
# Extract and create of a bank of ten 60 MB sounds side by side with cp of the
# same bytes, and with cp followed by `sync FILE` (each copy flushed to disk,
# as vorlix-rts flushes every file before renaming it into place). With a
# cold page cache by default: before every run what earlier runs left to
# write is written back and the page cache is emptied, so that each run reads
# its input from the disk, as the first opening of a bank does.
# COLD=drop (the default as root) writes 3 to /proc/sys/vm/drop_caches: every
# cached file of the machine goes, the programs' own included. COLD=fadvise
# (the default otherwise) drops only the input files' pages
# (posix_fadvise DONTNEED). COLD=warm keeps the cache (inputs read once
# before). OTHER=BUILD_DIR runs that build's vorlix-rts too, in the same
# rounds (a before-build).
# Each round runs every command of a group once, the order turned by one each
# round; prints medians, the spread, and the median (with the spread) of the
# ratios taken within each round.
#   bench/cold.sh [BUILD_DIR] [ROUNDS] [MB_PER_SOUND]
set -euo pipefail
build=${1:-build/dev}
rounds=${2:-8}
mb=${3:-60}
rts="$build/vorlix-rts"
[ -x "$rts" ] || { echo "build first: $rts missing" >&2; exit 2; }
other=${OTHER:+$OTHER/vorlix-rts}
[ -z "$other" ] || [ -x "$other" ] || { echo "OTHER: $other missing" >&2; exit 2; }
if [ -z "${COLD:-}" ]; then
  if [ -w /proc/sys/vm/drop_caches ]; then COLD=drop; else COLD=fadvise; fi
fi
case $COLD in drop | fadvise | warm) ;; *) echo "COLD must be drop, fadvise or warm" >&2; exit 2 ;; esac
work=${BENCH_DIR:-$build/bench-cold}
rm -rf "$work"; mkdir -p "$work/in" "$work/t"
trap 'rm -rf "$work"' EXIT
for i in $(seq 0 9); do
  { printf 'RIFF'; head -c $((mb * 1000 * 1000 - 4)) /dev/urandom; } > "$work/in/sound$i.wav"
done
sounds=("$work"/in/sound*.wav)
"$rts" create "$work/bank.rts" "${sounds[@]}" >/dev/null 2>&1

cool() {
  sync
  case $COLD in
    drop) echo 3 > /proc/sys/vm/drop_caches ;;
    fadvise) python3 -c 'import os, sys
for p in sys.argv[1:]:
    fd = os.open(p, os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' \
      "$work/bank.rts" "${sounds[@]}" ;;
    warm) cat "$work/bank.rts" "${sounds[@]}" >/dev/null ;;
  esac
}
# run LABEL PREPARE CMD...: microseconds of wall time, appended to $work/t/LABEL.
# PREPARE (deleting the last output) comes just before the run: this virtual
# machine hands memory freed a few seconds ago back to its host.
run() {
  local label=$1 prepare=$2; shift 2
  cool
  eval "$prepare"
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local t1=$EPOCHREALTIME
  echo "$(( ${t1/./} - ${t0/./} ))" >> "$work/t/$label"
}
step() {
  local x='rm -rf "$work/x"' xd='rm -rf "$work/x"; mkdir "$work/x"' n='rm -f "$work/new.rts"'
  case $1 in
    extract) run extract "$x" "$rts" extract "$work/bank.rts" "$work/x" ;;
    other_extract) run other_extract "$x" "$other" extract "$work/bank.rts" "$work/x" ;;
    cp_bank) run cp_bank "$xd" cp "$work/bank.rts" "$work/x/" ;;
    cp_bank_sync) run cp_bank_sync "$xd" sh -c 'cp "$1" "$2/" && sync "$2"/*' sh "$work/bank.rts" "$work/x" ;;
    create) run create "$n" "$rts" create "$work/new.rts" "${sounds[@]}" ;;
    other_create) run other_create "$n" "$other" create "$work/new.rts" "${sounds[@]}" ;;
    cp_sounds) run cp_sounds "$xd" cp "${sounds[@]}" "$work/x/" ;;
    cp_sounds_sync) run cp_sounds_sync "$xd" sh -c 'd=$1; shift; cp "$@" "$d/" && sync "$d"/*' sh "$work/x" "${sounds[@]}" ;;
  esac
}
turn() { # turn ROUND STEP...: every step once, starting at the ROUND-th
  local r=$1; shift
  local k=$#
  local steps=("$@")
  for ((i = 0; i < k; i++)); do step "${steps[$(((r + i) % k))]}"; done
}
extracts=(extract cp_bank cp_bank_sync)
creates=(create cp_sounds cp_sounds_sync)
[ -z "$other" ] || { extracts+=(other_extract); creates+=(other_create); }
echo "page cache: $COLD; 10 x $mb MB, $rounds rounds; $(nproc) cores, load" \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the start"
for r in $(seq "$rounds"); do
  turn "$r" "${extracts[@]}"
  turn "$r" "${creates[@]}"
done
rm -rf "$work/x" "$work/new.rts"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -g | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s-%s", lo, hi}'; }
s() { awk '{printf "%.3f\n", $1 / 1e6}' "$work/t/$1"; }
ratio() { paste "$work/t/$1" "$work/t/$2" | awk '{printf "%.3f\n", $1 / $2}'; }
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
printf '%-28s %9s %13s\n' "" "median s" "spread s"
for l in extract other_extract cp_bank cp_bank_sync create other_create cp_sounds cp_sounds_sync; do
  [ -f "$work/t/$l" ] && printf '%-28s %9s %13s\n' "$l" "$(s "$l" | median)" "$(s "$l" | spread)"
done
printf '%-28s %9s %13s\n' "ratio, within rounds" "median" "spread"
rat() { printf '%-28s %8sx %13s\n' "$1 / $2" "$(ratio "$1" "$2" | median)" "$(ratio "$1" "$2" | spread)"; }
rat extract cp_bank; rat extract cp_bank_sync; rat cp_bank_sync cp_bank
rat create cp_sounds; rat create cp_sounds_sync; rat cp_sounds_sync cp_sounds
if [ -n "$other" ]; then
  rat other_extract cp_bank; rat other_create cp_sounds; rat extract other_extract; rat create other_create
fi
echo "aim: extract and create within 1.1x of cp"
