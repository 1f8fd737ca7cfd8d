#!/usr/bin/env bash
# vorlix-rts extract against Debian's deutex extracting the same bank of ten
# sounds. deutex wants a main game file for its palette: Freedoom's serves.
# deutex refuses directory offsets past a few hundred MB (seen: 10 x 50 MB is
# "invalid directory offset"), so the default bank is 10 x 20 MB.
#   bench/deutex.sh [BUILD_DIR] [MB_PER_SOUND] [ROUNDS]
set -euo pipefail
build=${1:-build/dev}
mb=${2:-20}
rounds=${3:-5}
rts="$build/vorlix-rts"
[ -x "$rts" ] || { echo "build first: $rts missing" >&2; exit 2; }
if [ ! -x /usr/games/deutex ] || [ ! -f /usr/share/games/doom/freedoom2.wad ] || [ ! -x /usr/bin/time ]; then
  apt-get install -y -q deutex freedoom time >/dev/null
fi
work=${BENCH_DIR:-$build/bench-deutex}
rm -rf "$work"; mkdir -p "$work/in" "$work/iwad"
trap 'rm -rf "$work"' EXIT
ln -s /usr/share/games/doom/freedoom2.wad "$work/iwad/doom2.wad"
for i in $(seq 0 9); do head -c $((mb * 1024 * 1024)) /dev/urandom > "$work/in/sound$i.voc"; done
"$rts" create "$work/bank.rts" "$work"/in/sound*.voc >/dev/null
sync

run() {
  local label=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/t" "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  cat "$work/t" >> "$work/$label"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for r in $(seq "$rounds"); do
  rm -rf "$work/x"; run vorlix "$rts" extract "$work/bank.rts" "$work/x"
  rm -rf "$work/d"; mkdir "$work/d"
  run deutex /usr/games/deutex -doom2 "$work/iwad" -dir "$work/d" -overwrite -lumps -xtract "$work/bank.rts"
done
[ "$(ls "$work/d/lumps" | wc -l)" = 10 ] || { echo "deutex did not extract ten lumps" >&2; exit 1; }

tv=$(cut -d' ' -f1 "$work/vorlix" | median); td=$(cut -d' ' -f1 "$work/deutex" | median)
mv=$(cut -d' ' -f2 "$work/vorlix" | sort -n | tail -1); md=$(cut -d' ' -f2 "$work/deutex" | sort -n | tail -1)
printf '%-24s %10s %10s %12s\n' "bank of 10 x ${mb} MB" "wall s" "vs deutex" "peak MiB"
printf '%-24s %10s %10s %12s\n' "vorlix-rts extract" "$tv" "$(awk -v a="$tv" -v b="$td" 'BEGIN{printf "%.2fx", (b>0?a/b:0)}')" "$(awk -v m="$mv" 'BEGIN{printf "%.1f", m/1024}')"
printf '%-24s %10s %10s %12s\n' "deutex -xtract" "$td" "1.00x" "$(awk -v m="$md" 'BEGIN{printf "%.1f", m/1024}')"
