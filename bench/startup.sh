#!/usr/bin/env bash
# The window's start-up to its first painted frame (offscreen), against a bare
# Qt window with one button, the floor for any Qt program. Both run as whole
# processes, turn about, and quit right after their first frame (vorlix with
# VORLIX_EXIT_AFTER_FIRST_FRAME=1, which also runs its shut-down). Prints the
# median and fastest wall times, peak memory and the ratio.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/dev}" && pwd)
runs=${2:-40}
cmake --build "$build" --target vorlix vorlix-bench-bare >/dev/null
[ -x /usr/bin/time ] || apt-get install -y -q time >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/home" && mkdir -m 700 "$work/run"
export QT_QPA_PLATFORM=offscreen VORLIX_EXIT_AFTER_FIRST_FRAME=1 windir="$work/WINDOWS"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
cd "$work/start"

# one LABEL CMD: wall milliseconds and peak KiB of one run, appended to $work/LABEL
one() {
  local label=$1; shift
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>"$work/err" || {
    echo "bench: $label failed:" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 )) $(cat "$work/mem")" >> "$work/$label"
}
for _ in 1 2 3; do one warm "$build/vorlix"; one warm "$build/vorlix-bench-bare"; done
for _ in $(seq "$runs"); do
  one vorlix "$build/vorlix"
  one bare "$build/vorlix-bench-bare"
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f", u / 1000}'; }
mv=$(cut -d' ' -f1 "$work/vorlix" | median); mb=$(cut -d' ' -f1 "$work/bare" | median)
fv=$(cut -d' ' -f1 "$work/vorlix" | sort -n | head -1); fb=$(cut -d' ' -f1 "$work/bare" | sort -n | head -1)
kv=$(cut -d' ' -f2 "$work/vorlix" | sort -n | tail -1); kb=$(cut -d' ' -f2 "$work/bare" | sort -n | tail -1)
echo "start-up to first frame, offscreen, $runs runs each, turn about ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-22s %10s %10s %10s %10s\n' program "median ms" "best ms" "vs bare" "peak MiB"
printf '%-22s %10s %10s %10s %10s\n' vorlix "$(ms "$mv")" "$(ms "$fv")" \
  "$(awk -v a="$mv" -v b="$mb" 'BEGIN {printf "%.2fx", a / b}')" "$(awk -v k="$kv" 'BEGIN {printf "%.1f", k / 1024}')"
printf '%-22s %10s %10s %10s %10s\n' "bare Qt, one button" "$(ms "$mb")" "$(ms "$fb")" "1.00x" \
  "$(awk -v k="$kb" 'BEGIN {printf "%.1f", k / 1024}')"
echo "aim: vorlix within 1.5x of the bare window"
