#!/usr/bin/env bash
# The folder of "vorlix-rts extract" swapped for a link to elsewhere while the
# sounds are written: every sound still goes into the folder that was checked,
# nothing reaches the link's target, and no temporary file is left. A sparse
# bank of large entries makes the extraction last long enough to swap midway.
set -euo pipefail
bin="$1/vorlix-rts"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(uname -s)" = Linux ] || { echo "SKIP: the folder is held through /proc"; exit 0; }

source "$(dirname "$0")/lib/bytes.sh"
poke() { dd of="$t/bank.rts" bs=1 seek="$1" conv=notrunc status=none; }

n=6
size=$((100 * 1024 * 1024))
dir=$((12 + n * size))
truncate -s $((dir + (n + 2) * 16)) "$t/bank.rts"
{ printf IWAD; le32 $((n + 2)); le32 $dir; } | poke 0
{
  le32 0; le32 0; printf REMOSTRT
  for i in $(seq 0 $((n - 1))); do le32 $((12 + i * size)); le32 $size; printf 'SOUND_%02d' "$i"; done
  le32 0; le32 0; printf REMOSTOP
} | poke $dir

mkdir "$t/x" "$t/elsewhere"
"$bin" extract "$t/bank.rts" "$t/x" > "$t/out" 2> "$t/err" &
pid=$!
# Swapped as soon as the first sound is in place.
for _ in $(seq 1 2000); do
  [ -e "$t/x/SOUND_00.voc" ] && break
  sleep 0.005
done
mv "$t/x" "$t/x.checked"
ln -s "$t/elsewhere" "$t/x"
done_at_swap=$(ls "$t/x.checked" | wc -l)
rc=0; wait $pid || rc=$?
[ $rc = 0 ] || fail "extract exited $rc: $(cat "$t/err")"
[ -z "$(ls -A "$t/elsewhere")" ] || fail "written where the link points: $(ls -A "$t/elsewhere")"
# The sounds and the manifest, all in the folder that was checked.
[ "$(ls -A "$t/x.checked" | grep -vx bank.txt | wc -l)" = $n ] && [ -f "$t/x.checked/bank.txt" ] ||
  fail "the checked folder holds: $(ls -A "$t/x.checked")"
for f in "$t"/x.checked/*.voc; do [ "$(stat -c %s "$f")" = $size ] || fail "$f is cut short"; done
[ "$(wc -l < "$t/out")" = $n ] || fail "printed $(cat "$t/out")"
# Only a swap that came midway shows anything.
[ "$done_at_swap" -lt $n ] || fail "the extraction ended before the swap"
echo "extract_swap: ok ($done_at_swap of $n sounds written before the swap)"
