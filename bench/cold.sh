#!/usr/bin/env bash
# Extract and create of a bank of ten 60 MB sounds with a cold page cache,
# side by side with cp of the same bytes: before every run what earlier runs
# left to write is written back and the page cache is emptied, so that each
# run reads its input from the disk, as the first opening of a bank does.
# COLD=drop (the default as root) writes 3 to /proc/sys/vm/drop_caches: every
# cached file of the machine goes, the programs' own included. COLD=fadvise
# (the default otherwise) drops only the input files' pages
# (posix_fadvise DONTNEED). Runs alternate pair by pair (vorlix-rts, cp, ...,
# the first of a pair changing each round); prints medians, the spread and the
# median of the per-pair ratios.
#   bench/cold.sh [BUILD_DIR] [ROUNDS] [MB_PER_SOUND]
set -euo pipefail
build=${1:-build/dev}
rounds=${2:-8}
mb=${3:-60}
rts="$build/vorlix-rts"
[ -x "$rts" ] || { echo "build first: $rts missing" >&2; exit 2; }
if [ -z "${COLD:-}" ]; then
  if [ -w /proc/sys/vm/drop_caches ]; then COLD=drop; else COLD=fadvise; fi
fi
work=${BENCH_DIR:-$build/bench-cold}
rm -rf "$work"; mkdir -p "$work/in"
trap 'rm -rf "$work"' EXIT
for i in $(seq 0 9); do
  { printf 'RIFF'; head -c $((mb * 1000 * 1000 - 4)) /dev/urandom; } > "$work/in/sound$i.wav"
done
sounds=("$work"/in/sound*.wav)
"$rts" create "$work/bank.rts" "${sounds[@]}" >/dev/null

cool() {
  sync
  case $COLD in
    drop) echo 3 > /proc/sys/vm/drop_caches ;;
    fadvise) python3 -c 'import os, sys
for p in sys.argv[1:]:
    fd = os.open(p, os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' \
      "$work/bank.rts" "${sounds[@]}" ;;
    *) echo "COLD must be drop or fadvise" >&2; exit 2 ;;
  esac
}
# run LABEL PREPARE CMD...: microseconds of wall time, appended to $work/LABEL
run() {
  local label=$1 prepare=$2; shift 2
  eval "$prepare"
  cool
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local t1=$EPOCHREALTIME
  echo "$(( ${t1/./} - ${t0/./} ))" >> "$work/$label"
}
pair() { # pair ROUND A B: A then B, or B then A on odd rounds
  if (( $1 % 2 )); then step "$3"; step "$2"; else step "$2"; step "$3"; fi
}
step() {
  case $1 in
    extract) run extract 'rm -rf "$work/x"' "$rts" extract "$work/bank.rts" "$work/x" ;;
    cp_bank) run cp_bank 'rm -rf "$work/x"; mkdir "$work/x"' cp "$work/bank.rts" "$work/x/" ;;
    create) run create 'rm -f "$work/new.rts"' "$rts" create "$work/new.rts" "${sounds[@]}" ;;
    cp_sounds) run cp_sounds 'rm -rf "$work/x"; mkdir "$work/x"' cp "${sounds[@]}" "$work/x/" ;;
  esac
}
echo "cold page cache ($COLD), 10 x $mb MB, $rounds rounds; $(nproc) cores, load" \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the start"
for r in $(seq "$rounds"); do
  pair "$r" extract cp_bank
  pair "$r" create cp_sounds
done
rm -rf "$work/x" "$work/new.rts"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
s() { awk '{printf "%.3f\n", $1 / 1e6}' "$work/$1"; }
spread() { s "$1" | sort -g | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s-%s", lo, hi}'; }
ratio() { paste "$work/$1" "$work/$2" | awk '{printf "%.3f\n", $1 / $2}'; }
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
printf '%-24s %9s %15s %14s %16s\n' "" "median s" "spread s" "vs cp, pairs" "pair ratios"
printf '%-24s %9s %15s %14s %16s\n' "vorlix-rts extract" "$(s extract | median)" "$(spread extract)" \
  "$(ratio extract cp_bank | median)x" "$(ratio extract cp_bank | sort -g | awk 'NR==1{lo=$1}{hi=$1}END{print lo "-" hi}')"
printf '%-24s %9s %15s\n' "cp of the bank" "$(s cp_bank | median)" "$(spread cp_bank)"
printf '%-24s %9s %15s %14s %16s\n' "vorlix-rts create" "$(s create | median)" "$(spread create)" \
  "$(ratio create cp_sounds | median)x" "$(ratio create cp_sounds | sort -g | awk 'NR==1{lo=$1}{hi=$1}END{print lo "-" hi}')"
printf '%-24s %9s %15s\n' "cp of the ten sounds" "$(s cp_sounds | median)" "$(spread cp_sounds)"
echo "aim: extract and create within 1.1x of cp with a cold page cache"
