#!/usr/bin/env bash
# "create" over an existing bank: refused, with the reason and nothing
# written, when the user could not write over it (read-only, also for root;
# someone else's file in a folder the user may write); otherwise replaced,
# keeping the old file's permission bits.
set -euo pipefail
bin="$1/vorlix-rts"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

chmod 755 "$t"
mkdir -m 755 "$t/in" "$t/out"
sounds=()
for i in $(seq 0 9); do printf 'Creative Voice File\032%02d' "$i" > "$t/in/s$i.voc"; sounds+=("$t/in/s$i.voc"); done
chmod 644 "$t"/in/*

# expect AS MODE OWNER refused|replaced [reason]
expect() {
  local as=$1 mode=$2 owner=$3 outcome=$4 reason=${5:-}
  rm -f "$t/out/bank.rts"
  printf 'the old bank' > "$t/out/bank.rts"
  chmod "$mode" "$t/out/bank.rts"
  chown "$owner" "$t/out/bank.rts"
  local run=("$bin" create "$t/out/bank.rts" "${sounds[@]}")
  [ "$as" = nobody ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
  local rc=0
  (umask 022; "${run[@]}") > /dev/null 2> "$t/err" || rc=$?
  local what="as $as, mode $mode, owned by $owner"
  if [ "$outcome" = refused ]; then
    [ $rc = 1 ] || fail "$what: exit $rc"
    [ "$(cat "$t/err")" = "vorlix-rts: $t/out/bank.rts: cannot be replaced: $reason" ] || fail "$what: said $(cat "$t/err")"
    [ "$(cat "$t/out/bank.rts")" = "the old bank" ] || fail "$what: the old bank was replaced"
  else
    [ $rc = 0 ] || fail "$what: exit $rc, $(cat "$t/err")"
    [ "$(head -c 4 "$t/out/bank.rts")" = IWAD ] || fail "$what: not replaced"
    [ "$(stat -c %a "$t/out/bank.rts")" = "$mode" ] || fail "$what: mode became $(stat -c %a "$t/out/bank.rts")"
  fi
  [ "$(ls -A "$t/out")" = bank.rts ] || fail "$what: left $(ls -A "$t/out")"
}

[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to act as two users"; exit 0; }

expect root 444 root refused "it is read-only"
expect root 400 root refused "it is read-only"
expect root 600 root replaced
expect root 664 65534 replaced

# A folder that nobody may write: renaming over root's file would succeed
# there, though nobody may not write the file itself.
chown 65534 "$t/out"
expect nobody 644 root refused "you may not write to it (Permission denied)"
expect nobody 444 65534 refused "it is read-only"
expect nobody 640 65534 replaced
expect nobody 666 root replaced
echo "readonly_bank: ok"
