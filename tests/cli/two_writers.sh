#!/usr/bin/env bash
# Writers of one bank at once take turns: two "replace" runs (positions 2 and
# 7) both keep their change, round after round, and so do ten at once; a
# "create" racing a "replace" leaves either the new bank or the new bank with
# the replaced sound, never the old bank with it. A writer that cannot get
# the bank's lock gives up after its wait with one line, and changes nothing.
set -uo pipefail
source "$(dirname "$0")/lib/scratch.sh"

# Sounds of a few MB, so that each write takes long enough to overlap.
voc() { { printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'; head -c "$2" /dev/zero | tr '\0' "$3"; } > "$1"; }
old=() new=()
for i in 1 2 3 4 5 6 7 8 9 10; do
  voc "old$i.voc" $((400000 + i)) a; old+=("old$i.voc")
  voc "new$i.voc" $((600000 + i)) b; new+=("new$i.voc")
done
"$rts" create start.rts "${old[@]}" > /dev/null || { echo "FAIL: no bank"; exit 1; }
"$rts" create fresh.rts "${new[@]}" > /dev/null || exit 1

# sizes BANK: the ten sizes in position order.
sizes() { "$rts" list "$1" | cut -f 1,4 | tr '\n' ' '; }
# expected POSITION=FILE...: the sizes of start.rts with those sounds put in.
expected() {
  local s=() i
  for i in 1 2 3 4 5 6 7 8 9 10; do s[i]=$(stat -c %s "old$i.voc"); done
  for a in "$@"; do s[${a%%=*}]=$(stat -c %s "${a#*=}"); done
  for i in 1 2 3 4 5 6 7 8 9 10; do printf '%s\t%s ' "$i" "${s[i]}"; done
}

lost=0
for round in $(seq 20); do
  cp start.rts bank.rts
  "$rts" replace bank.rts 2 new2.voc > out2 2> err2 & a=$!
  "$rts" replace bank.rts 7 new7.voc > out7 2> err7 & b=$!
  wait $a || fail "round $round: position 2: $(cat err2)"
  wait $b || fail "round $round: position 7: $(cat err7)"
  [ "$(sizes bank.rts)" = "$(expected 2=new2.voc 7=new7.voc)" ] || lost=$((lost + 1))
done
[ $lost = 0 ] || fail "two at once: a change reported as saved was lost in $lost of 20 rounds"

for round in 1 2 3; do
  cp start.rts bank.rts
  pids=()
  for i in 1 2 3 4 5 6 7 8 9 10; do "$rts" replace bank.rts "$i" "new$i.voc" > /dev/null 2> "err$i" & pids+=($!); done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || fail "ten at once, round $round: $(cat "err$((i + 1))")"; done
  all=(); for i in 1 2 3 4 5 6 7 8 9 10; do all+=("$i=new$i.voc"); done
  [ "$(sizes bank.rts)" = "$(expected "${all[@]}")" ] || fail "ten at once, round $round: $(sizes bank.rts)"
done

# A create racing a replace: the create's bank lasts, with or without the
# replaced sound, whichever came last.
fresh=$(sizes fresh.rts)
withReplaced=$("$rts" replace fresh.rts 5 old5.voc > /dev/null && sizes fresh.rts)
for round in $(seq 10); do
  cp start.rts bank.rts
  "$rts" replace bank.rts 5 old5.voc > /dev/null 2> err5 & a=$!
  "$rts" create bank.rts "${new[@]}" > /dev/null 2> errc & b=$!
  wait $a || fail "create and replace, round $round: $(cat err5)"
  wait $b || fail "create and replace, round $round: $(cat errc)"
  got=$(sizes bank.rts)
  [ "$got" = "$fresh" ] || [ "$got" = "$withReplaced" ] || fail "create and replace, round $round: the old bank came back: $got"
done

# A lock held elsewhere: the writer waits, then gives up; nothing changes.
cp start.rts bank.rts
before=$(md5sum < bank.rts)
exec 9> .bank.rts.lock
flock 9
rc=0
"$rts" replace bank.rts 3 new3.voc > out 2> err 9>&- || rc=$?
exec 9>&-
[ $rc = 1 ] || fail "held lock: exit $rc"
[ "$(cat err)" = "vorlix-rts: bank.rts: cannot be written: another program is writing it (waited 10 seconds); nothing was changed" ] ||
  fail "held lock: said $(cat err)"
[ ! -s out ] || fail "held lock: printed $(cat out)"
[ "$(md5sum < bank.rts)" = "$before" ] || fail "held lock: the bank changed"
grep -q '\.part$' <<< "$(ls -A)" && fail "held lock: left $(ls -A | grep '\.part$')"
"$rts" replace bank.rts 3 new3.voc > /dev/null 2> err || fail "after the holder ended: $(cat err)"
[ -e .bank.rts.lock ] && fail "the lock file stays after the writer"

[ "$failed" = 0 ] || exit 1
echo "two_writers: ok"
