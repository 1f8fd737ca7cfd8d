#!/usr/bin/env bash
# A disk that really fills up (a small tmpfs in a private mount namespace):
# extracting keeps the sounds written before the failure and no partial one;
# creating leaves no partial bank and an existing bank of that name untouched.
set -euo pipefail
bin="$1/vorlix-rts"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

if ! unshare -rm true 2>/dev/null; then
  echo "SKIP: no mount namespaces here"; exit 0
fi

mkdir "$t/in" "$t/small"
args=()
for i in $(seq 0 9); do head -c 20000 /dev/urandom > "$t/in/s$i.voc"; args+=("$t/in/s$i.voc"); done
"$bin" create "$t/bank.rts" "${args[@]}" >/dev/null

unshare -rm bash -s "$bin" "$t" <<'INNER'
set -euo pipefail
bin=$1; t=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
mount -t tmpfs -o size=64k tmpfs "$t/small"

set +e
"$bin" extract "$t/bank.rts" "$t/small/x" > "$t/out" 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "extract on a full disk exited $rc"
grep -q "No space left on device" "$t/err" || fail "extract message: $(cat "$t/err")"
written=$(wc -l < "$t/out")
[ "$written" -ge 1 ] && [ "$written" -lt 10 ] || fail "extract wrote $written sounds"
# The sounds reported as written are whole; nothing else is there.
[ "$(ls "$t/small/x" | wc -l)" = "$written" ] || fail "a partial sound was left"
for f in "$t"/small/x/*; do [ "$(stat -c %s "$f")" = 20000 ] || fail "$f is cut short"; done
rm -rf "$t/small/x"

printf 'the old bank' > "$t/small/keep.rts"
set +e
"$bin" create "$t/small/keep.rts" "$t"/in/s*.voc 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "create on a full disk exited $rc"
grep -q "No space left on device" "$t/err" || fail "create message: $(cat "$t/err")"
[ "$(cat "$t/small/keep.rts")" = "the old bank" ] || fail "the existing bank was damaged"
[ "$(ls -A "$t/small")" = "keep.rts" ] || fail "create left: $(ls -A "$t/small")"
umount "$t/small"

# The same with the kernel's copy: sounds that leave every later one at the
# same place within a page in the bank as in its own file, source and target
# on one file system.
mount -t tmpfs -o size=400k tmpfs "$t/small"
mkdir "$t/small/in"
head -c 4084 /dev/urandom > "$t/small/in/s0.voc"
for i in $(seq 1 9); do head -c 16384 /dev/urandom > "$t/small/in/s$i.voc"; done
"$bin" create "$t/small/bank.rts" "$t"/small/in/s*.voc >/dev/null 2>&1
set +e
"$bin" extract "$t/small/bank.rts" "$t/small/x" > "$t/out" 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "aligned extract on a full disk exited $rc"
grep -q "No space left on device" "$t/err" || fail "aligned extract message: $(cat "$t/err")"
written=$(wc -l < "$t/out")
[ "$(ls "$t/small/x" | wc -l)" = "$written" ] || fail "a partial aligned sound was left"
rm -rf "$t/small/x"
set +e
"$bin" create "$t/small/new.rts" "$t"/small/in/s*.voc 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "aligned create on a full disk exited $rc"
grep -q "new.rts.*No space left on device" "$t/err" || fail "aligned create message: $(cat "$t/err")"
[ "$(ls -A "$t/small")" = "$(printf 'bank.rts\nin')" ] || fail "create left: $(ls -A "$t/small")"
umount "$t/small"
INNER
echo "disk_full: ok"
