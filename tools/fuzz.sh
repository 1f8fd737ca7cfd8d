#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS, all at once.
#   tools/fuzz.sh SECONDS [TARGET...]     (default: every fuzz_* target)
# New inputs go to build/fuzz/corpus/<target>/, the committed seeds in
# fuzz/corpus/<target>/ are only read. Findings of this run land in
# build/fuzz/findings/<target>/ (cleared at the start), its log beside it.
# Exits non-zero when any target finds a crash, hang, leak or broken invariant.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: tools/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift

# FUZZ_BUILD_DIR lets a long run go on while build/fuzz is rebuilt.
build=${FUZZ_BUILD_DIR:-build/fuzz}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

for t in "${targets[@]}"; do
  if [ ! -x "$build/$t" ]; then
    echo "fuzz: no target $t" >&2
    exit 2
  fi
done

pids=()
for t in "${targets[@]}"; do
  rm -rf "$build/findings/$t"
  mkdir -p "$build/corpus/$t" "$build/findings/$t" fuzz/corpus/"$t"
  # fuzz/<target>.options: more libFuzzer flags for that target, one a line.
  extra=()
  if [ -f "fuzz/$t.options" ]; then mapfile -t extra < "fuzz/$t.options"; fi
  "$build/$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" "${extra[@]}" \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$build/findings/$t.log" 2>&1 &
  pids+=($!)
done

status=0
printf '%-16s %12s %10s %8s  %s\n' target executions exec/s corpus result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  log="$build/findings/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$build/corpus/$t" -type f | wc -l)
  found=$(find "$build/findings/$t" -type f | wc -l)
  result=ok
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    result="FOUND (exit $rc, $found file(s) in $build/findings/$t, log $log)"
    status=1
  fi
  printf '%-16s %12s %10s %8s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "$units" "$result"
done
if [ "$status" -ne 0 ]; then
  for t in "${targets[@]}"; do
    if grep -q -E '^(==[0-9]+==ERROR|SUMMARY:|fuzz_[a-z]+: )' "$build/findings/$t.log"; then
      echo "---- $t"
      grep -E -A3 '^(==[0-9]+==ERROR|SUMMARY:|fuzz_[a-z]+: )' "$build/findings/$t.log" | head -40
    fi
  done
fi
exit $status
