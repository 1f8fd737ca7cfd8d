#!/usr/bin/env bash
# What the user could not write over is refused by every writer (create,
# extract, the converter), with the reason, and left exactly as it was: a
# read-only file (also for root), someone else's file in a folder the user may
# write, a named pipe, a device, a link to a device, a link to a process's
# open stream (as /dev/stdout is). A file that is replaced keeps its
# permission bits. One table; the rows that act as two users need root.
set -uo pipefail
source "$(dirname "$0")/lib/scratch.sh"
chmod 755 "$t"

sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do printf "$VOC" > "s$i.voc"; sounds+=("$t/s$i.voc"); done
chmod 644 ./*.voc
"$rts" create bank.rts "${sounds[@]}" > /dev/null || { echo "FAIL: no bank"; exit 1; }

# plant KIND PATH: puts a thing of that kind where a writer will write; a
# number is a plain file of that mode.
plant() {
  case $1 in
    pipe) mkfifo "$2" ;;
    device) mknod "$2" c 1 3 ;;
    link-to-device) ln -s /dev/null "$2" ;;
    link-to-stream) ln -s /proc/self/fd/1 "$2" ;;
    *) printf old > "$2"; chmod "$1" "$2" ;;
  esac
}
# state PATH: what is there, to see that nothing changed.
state() { stat -c '%F %a %u' "$1"; readlink "$1"; [ -f "$1" ] && [ ! -L "$1" ] && md5sum < "$1"; }

root=0
[ "$(id -u)" = 0 ] && root=1
devices=0
mknod "$t/probe" c 1 3 2> /dev/null && devices=1
rm -f "$t/probe"

# row WRITER AS PLANTED OWNER refused REASON | row WRITER AS PLANTED OWNER replaced
# AS is "me" or "nobody" (uid 65534, in a folder of its own); OWNER the
# planted file's owner, "me" or a uid.
row() {
  local writer=$1 as=$2 planted=$3 owner=$4 outcome=$5 reason=${6:-}
  local what="$writer as $as over $planted owned by $owner"
  if [ "$as" = nobody ] || [ "$owner" != me ]; then
    [ $root = 1 ] || { echo "SKIP: $what needs root"; return; }
  fi
  [ "$planted" = device ] && [ $devices = 0 ] && { echo "SKIP: $what: no devices here"; return; }
  rm -rf w
  mkdir -m 755 w
  [ "$as" = nobody ] && chown 65534 w
  local target run
  case $writer in
    create) target=$t/w/out.rts; run=("$rts" create "$target" "${sounds[@]}") ;;
    extract) target=$t/w/s3______.voc; run=("$rts" extract bank.rts w) ;;
    convert) target=$t/w/out.wav; run=("$voc2wav" s0.voc w/out.wav) ;;
  esac
  plant "$planted" "$target"
  [ "$owner" != me ] && chown -h "$owner" "$target"
  local before
  before=$(state "$target")
  [ "$as" = nobody ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
  local rc=0
  # Standard output is a regular file here: a link to the stream points to one.
  (umask 022; timeout 10 "${run[@]}") > out.txt 2> err.txt || rc=$?
  if [ "$outcome" = refused ]; then
    [ $rc = 1 ] || fail "$what: exit $rc"
    [ "$(wc -l < err.txt)" = 1 ] && grep -qF "$reason" err.txt || fail "$what: said $(cat err.txt)"
    if [ "$writer" = create ]; then
      [ "$(cat err.txt)" = "vorlix-rts: $target: cannot be replaced: $reason" ] ||
        fail "$what: said $(cat err.txt)"
    fi
    [ "$(state "$target")" = "$before" ] || fail "$what: it became $(state "$target")"
  else
    [ $rc = 0 ] || fail "$what: exit $rc, $(cat err.txt)"
    [ "$(stat -c %a "$target")" = "$planted" ] ||
      fail "$what: the mode became $(stat -c %a "$target")"
    printf old | cmp -s - "$target" && fail "$what: the file was not replaced"
    [ "$writer" = create ] && [ "$(head -c 4 "$target")" != IWAD ] && fail "$what: no bank"
  fi
  grep -q '\.part$' <<< "$(ls -A w)" && fail "$what: left $(ls -A w)"
}

for writer in create extract convert; do
  row "$writer" me 444 me refused "it is read-only"
  row "$writer" me pipe me refused "it is a named pipe, not a regular file"
  row "$writer" me device me refused "it is a device, not a regular file"
  row "$writer" me link-to-device me refused "it is a link to a device, not to a regular file"
  row "$writer" me link-to-stream me refused \
    "it is a link to an open stream of a process, not a file"
done
row create me 400 me refused "it is read-only"
row create me 600 me replaced
row create me 664 65534 replaced
row extract me 604 me replaced
row convert me 604 me replaced
# A folder nobody may write: renaming over root's file would succeed there,
# though nobody may not write the file itself.
row create nobody 644 0 refused "you may not write to it (Permission denied)"
row create nobody 444 65534 refused "it is read-only"
row create nobody 640 65534 replaced
row create nobody 666 0 replaced
[ "$failed" = 0 ] || exit 1
echo "replace_refused: ok"
