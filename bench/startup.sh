#!/usr/bin/env bash
# The window's start-up to its first painted frame (offscreen), against a bare
# Qt window with one button, the floor for any Qt program. Both run as whole
# processes, turn about, and quit right after their first frame, printing the
# wall clock then (vorlix with VORLIX_EXIT_AFTER_FIRST_FRAME=1). "To first
# frame" runs from just before the launch to that moment; "whole process" runs
# to the exit and so also holds vorlix's shut-down (settings written, scratch
# folders emptied). Prints medians, the fastest runs, peak memory and ratios,
# the middle half of the runs and the ratio of each turn's pair.
# OTHER_BUILD_DIR (another tree's build, e.g. before a change) adds its vorlix
# as a third program in the same turns. With valgrind installed (INSTR=1
# installs it), each program's instructions over its whole process are
# counted as well (callgrind, one run each): steadier than wall time on a
# busy machine.
#   bench/startup.sh [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build/dev}" && pwd)
runs=${2:-40}
other=${3:+$(cd "$3" && pwd)}
cmake --build "$build" --target vorlix vorlix-bench-bare >/dev/null
[ -z "$other" ] || cmake --build "$other" --target vorlix >/dev/null
[ "${INSTR:-0}" != 1 ] || command -v valgrind >/dev/null || apt-get install -y -q valgrind >/dev/null
[ -x /usr/bin/time ] || apt-get install -y -q time >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/home" && mkdir -m 700 "$work/run"
export QT_QPA_PLATFORM=offscreen VORLIX_EXIT_AFTER_FIRST_FRAME=1 XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
cd "$work/start"

# one LABEL CMD: microseconds to the first frame, to the exit, and peak KiB of
# one run, appended to $work/LABEL
one() {
  local label=$1; shift
  local t0 t1 frame
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>"$work/err" || {
    echo "bench: $label failed:" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  frame=$(sed -n 's/^first frame at \([0-9]*\)$/\1/p' "$work/err")
  [ -n "$frame" ] || { echo "bench: $label showed no frame:" >&2; cat "$work/err" >&2; exit 1; }
  echo "$(( (frame - t0) / 1000 )) $(( (t1 - t0) / 1000 )) $(cat "$work/mem")" >> "$work/$label"
}
for _ in 1 2 3; do one warm "$build/vorlix"; one warm "$build/vorlix-bench-bare"; done
for _ in $(seq "$runs"); do
  one vorlix "$build/vorlix"
  one bare "$build/vorlix-bench-bare"
  [ -z "$other" ] || one other "$other/vorlix"
done

col() { cut -d' ' -f"$2" "$work/$1"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
best() { sort -n | head -1; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f", u / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
fv=$(col vorlix 1 | median); fb=$(col bare 1 | median)
bv=$(col vorlix 1 | best); bb=$(col bare 1 | best)
wv=$(col vorlix 2 | median); wb=$(col bare 2 | median)
kv=$(col vorlix 3 | sort -n | tail -1); kb=$(col bare 3 | sort -n | tail -1)
echo "start-up, offscreen, $runs runs each, turn about ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-20s %14s %8s %8s %14s %8s %9s\n' program "to 1st frame" best "vs bare" "whole process" "vs bare" "peak MiB"
printf '%-20s %11s ms %5s ms %8s %11s ms %8s %9s\n' vorlix "$(ms "$fv")" "$(ms "$bv")" "$(ratio "$fv" "$fb")" \
  "$(ms "$wv")" "$(ratio "$wv" "$wb")" "$(awk -v k="$kv" 'BEGIN {printf "%.1f", k / 1024}')"
printf '%-20s %11s ms %5s ms %8s %11s ms %8s %9s\n' "bare Qt, one button" "$(ms "$fb")" "$(ms "$bb")" 1.00x \
  "$(ms "$wb")" 1.00x "$(awk -v k="$kb" 'BEGIN {printf "%.1f", k / 1024}')"
if [ -n "$other" ]; then
  fo=$(col other 1 | median); wo=$(col other 2 | median)
  ko=$(col other 3 | sort -n | tail -1)
  printf '%-20s %11s ms %5s ms %8s %11s ms %8s %9s\n' "vorlix, other build" \
    "$(ms "$fo")" "$(ms "$(col other 1 | best)")" "$(ratio "$fo" "$fb")" "$(ms "$wo")" "$(ratio "$wo" "$wb")" \
    "$(awk -v k="$ko" 'BEGIN {printf "%.1f", k / 1024}')"
fi
if command -v valgrind >/dev/null; then
  # instructions LABEL CMD: the count callgrind reports for the whole process
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "${@:2}" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
  }
  iv=$(instructions vorlix "$build/vorlix"); ib=$(instructions bare "$build/vorlix-bench-bare")
  echo "instructions, whole process: vorlix $iv, bare $ib ($(ratio "$iv" "$ib"))" \
    "${other:+, other $(instructions other "$other/vorlix")}"
fi
# The spread: the middle half of the runs, and the ratio of each turn's pair
# (the two runs next to each other see the same load).
quartiles() { sort -n | awk '{a[NR]=$1} END {printf "%.1f-%.1f", a[int((NR+3)/4)]/1000, a[int((3*NR+3)/4)]/1000}'; }
pair_ratios() { paste -d' ' <(col "$1" "$3") <(col "$2" "$3") | awk '{printf "%.4f\n", $1 / $2}' | sort -n |
  awk '{a[NR]=$1} END {printf "%.2fx (%.2fx-%.2fx)", a[int((NR+1)/2)], a[int((NR+3)/4)], a[int((3*NR+3)/4)]}'; }
for label in vorlix bare ${other:+other}; do
  echo "$label: first frame ms, middle half $(col "$label" 1 | quartiles); whole process $(col "$label" 2 | quartiles)"
done
echo "per-turn ratio to bare, median (middle half): first frame vorlix $(pair_ratios vorlix bare 1)${other:+, other $(pair_ratios other bare 1)}"
echo "per-turn ratio to bare, median (middle half): whole process vorlix $(pair_ratios vorlix bare 2)${other:+, other $(pair_ratios other bare 2)}"
echo "aims: vorlix within 1.5x of the bare window to the first frame, then 1.3x"
