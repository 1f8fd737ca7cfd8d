#!/usr/bin/env bash
# What vorlix-rts says is what happened: a key without a sound is reported by
# check (exit 3) and named by create; names are shown with " and \ escaped;
# create --from judges its sounds before the bank may replace one of them;
# a bank.txt saved in Windows-1252 is read.
set -uo pipefail
source "$(dirname "$0")/lib/scratch.sh"

sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do printf "$VOC" > "s$i.voc"; sounds+=("s$i.voc"); done

# A key without a sound: create names it, check reports it and exits 3.
: > empty.voc
silent=("${sounds[@]}"); silent[2]=empty.voc
"$rts" create gap.rts "${silent[@]}" > out 2> err || fail "create with an empty sound: $(cat err)"
grep -qx 'vorlix-rts: warning: gap.rts: entry 3 (ALT+F3): empty: this key plays nothing (its sound file is empty)' err ||
  fail "create did not name the silent key: $(cat err)"
rc=0; "$rts" check gap.rts > out 2> err || rc=$?
[ $rc = 3 ] || fail "check of a bank with an empty key: exit $rc"
grep -qx 'gap.rts entry 3 (ALT+F3): empty: this key plays nothing' out || fail "check: $(cat out)"
rc=0; "$rts" check --json gap.rts > out 2> err || rc=$?
[ $rc = 3 ] && grep -qF '"silent_keys": [{"position": 3, "key": "ALT+F3", "reason": "empty: this key plays nothing"}]' out ||
  fail "check --json: $rc $(cat out)"
"$rts" create full.rts "${sounds[@]}" > /dev/null 2> err
[ ! -s err ] || fail "create of ten sounds warned: $(cat err)"
"$rts" check full.rts > out || fail "check of a full bank: exit $? $(grep -v '^ ' out)"
# Filled by replace, the key plays again.
"$rts" replace gap.rts 3 s0.voc > /dev/null 2> err || fail "replace on the empty key: $(cat err)"
"$rts" check gap.rts > /dev/null || fail "the filled key is still reported"

# create --from: a bank.txt without position 4 names that key.
mkdir d
for i in 1 2 3 5 6 7 8 9 10; do printf "$VOC" > "d/s$i.voc"; printf '%s\tS%s\ts%s.voc\n' $i $i $i >> d/bank.txt; done
"$rts" create --from d part.rts > /dev/null 2> err || fail "create --from: $(cat err)"
grep -qx 'vorlix-rts: warning: part.rts: entry 4 (ALT+F4): empty: this key plays nothing' err ||
  fail "create --from did not name the silent key: $(cat err)"

# The output among the sounds listed: judged before it is replaced.
printf "$VOC" > d/x.rts
printf '4\tX\tx.rts\n' >> d/bank.txt
"$rts" create --from d d/x.rts > /dev/null 2> err || fail "create --from onto a listed sound: $(cat err)"
[ ! -s err ] || fail "create --from onto a listed sound warned: $(cat err)"

# Notepad's "ANSI": the manifest in Windows-1252 names café.voc.
mkdir w
printf "$VOC" > "w/café.voc"
printf '1\tCAFE\tcaf\xe9.voc\n' > w/bank.txt
"$rts" create --from w w.rts > /dev/null 2> err || fail "a Windows-1252 manifest: $(cat err)"
grep -q $'^1\t"CAFE____"' <<< "$("$rts" list w.rts)" || fail "a Windows-1252 manifest: $("$rts" list w.rts)"

# Names with a backslash or a quote, as four characters: never taken for an escape.
n=$(printf "$VOC" | wc -c)
{
  printf IWAD; le32 3; le32 $((12 + 2 * n)); printf "$VOC$VOC"
  le32 0; le32 0; printf REMOSTRT
  le32 12; le32 "$n"; printf '\\x00\0\0\0\0'
  le32 $((12 + n)); le32 "$n"; printf 'a"b\0\0\0\0\0'
} > names.rts
"$rts" list names.rts > out
grep -qF $'1\t"\\\\x00    "' out && grep -qF $'2\t"a\\x22b     "' out || fail "list: $(cat out)"
"$rts" check names.rts > out
grep -qF 'names.rts entry 1 (ALT+F1) "\\x00    "' out || fail "check: $(grep entry out)"

# A read that fails keeps the system's reason (reading /proc/self/mem at its
# start fails as a bad disk does).
for cmd in list extract; do
  args=(/proc/self/mem); [ $cmd = extract ] && args+=(m)
  rc=0; "$rts" $cmd "${args[@]}" > /dev/null 2> err || rc=$?
  [ $rc = 1 ] && grep -qx 'vorlix-rts: /proc/self/mem: cannot be read: Input/output error' err ||
    fail "$cmd of an unreadable file: $rc $(cat err)"
done

# A folder that cannot be made names the part of its path that is wrong.
chmod 755 "$t"
printf x > afile
mkdir -m 755 locked
rc=0; "$rts" extract full.rts afile/sub > /dev/null 2> err || rc=$?
[ $rc = 1 ] && grep -qx 'vorlix-rts: afile/sub: cannot be created: afile is a file, not a folder' err ||
  fail "extract under a file: $rc $(cat err)"
rc=0; setpriv --reuid=65534 --regid=65534 --clear-groups "$rts" extract "$t/full.rts" "$t/locked/sub" > /dev/null 2> err || rc=$?
[ $rc = 1 ] && grep -qxF "vorlix-rts: $t/locked/sub: cannot be created: no folder can be made in $t/locked (Permission denied)" err ||
  fail "extract into a folder of root's: $rc $(cat err)"

[ "$failed" = 0 ] || exit 1
echo "messages_told: ok"
