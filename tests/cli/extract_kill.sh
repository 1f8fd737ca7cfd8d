#!/usr/bin/env bash
# A kill at any moment of "vorlix-rts extract" never leaves a cut-short sound
# under its real name: every file named like a sound is whole, only hidden
# ".*.part" files may be partial. A sparse bank of ten 100 MB entries makes
# the extraction last long enough to be killed midway.
set -euo pipefail
bin="$1/vorlix-rts"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/lib/bytes.sh"
poke() { dd of="$t/bank.rts" bs=1 seek="$1" conv=notrunc status=none; }

size=$((100 * 1024 * 1024))
dir=$((12 + 10 * size))
truncate -s $((dir + 16 * 12)) "$t/bank.rts"
{ printf IWAD; le32 12; le32 $dir; } | poke 0
# Each entry's own first and last bytes, so a part of one is never another.
for i in $(seq 0 9); do
  off=$((12 + i * size))
  printf 'BEGIN-%02d' "$i" | poke $off
  printf 'END-%02d' "$i" | poke $((off + size - 6))
done
{
  le32 0; le32 0; printf REMOSTRT
  for i in $(seq 0 9); do le32 $((12 + i * size)); le32 $size; printf 'SOUND_%02d' "$i"; done
  le32 0; le32 0; printf REMOSTOP
} | poke $dir

interrupted=0
for delay in 0.05 0.15 0.3 0.5 0.8; do
  rm -rf "$t/x"
  mkdir "$t/x"
  "$bin" extract "$t/bank.rts" "$t/x" > /dev/null &
  pid=$!
  sleep "$delay"
  kill -KILL $pid 2>/dev/null || true
  rc=0; { wait $pid; } 2>/dev/null || rc=$?
  whole=0
  for f in $(ls -A "$t/x"); do
    case "$f" in
      SOUND_0[0-9].voc)
        i=${f:7:1}
        [ "$(stat -c %s "$t/x/$f")" = $size ] || fail "$f is cut short after a kill at $delay s"
        cmp -s -n $size -i $((12 + i * size)):0 "$t/bank.rts" "$t/x/$f" || fail "$f differs from its entry"
        whole=$((whole + 1)) ;;
      .SOUND_0[0-9].voc.*.part | .bank.txt.*.part) ;;
      bank.txt) manifest=1 ;;
      *) fail "unexpected file $f after a kill at $delay s" ;;
    esac
  done
  # The manifest comes last: it never lists a sound that is not all there.
  if [ "${manifest:-0}" = 1 ] && [ $whole -lt 10 ]; then fail "bank.txt beside $whole whole sounds after a kill at $delay s"; fi
  manifest=0
  echo "kill at $delay s: $whole whole"
  if [ $rc = 137 ] && [ $whole -lt 10 ]; then interrupted=$((interrupted + 1)); fi
done
# Only a kill that came midway shows anything.
[ $interrupted -ge 1 ] || fail "no extraction was killed midway"

echo "extract_kill: ok ($interrupted of 5 kills came midway)"
