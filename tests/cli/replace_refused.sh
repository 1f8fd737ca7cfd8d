#!/usr/bin/env bash
# What the user could not write over is refused by every writer (create,
# extract, the converter) and left exactly as it was: a read-only file, a
# named pipe, a device, a link to a device, a link to a process's open stream
# (as /dev/stdout is). A file that is replaced keeps its permission bits.
set -uo pipefail
build=$(cd "$1" && pwd)
rts=$build/vorlix-rts
voc2wav=$build/vorlix-voc2wav
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
cd "$t" || exit 1

VOC='Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01\x06\x00\x00\x83\x00\x80\x81\x82\x83\x00'
sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do printf "$VOC" > "s$i.voc"; sounds+=("s$i.voc"); done
"$rts" create bank.rts "${sounds[@]}" > /dev/null || { echo "FAIL: no bank"; exit 1; }

# plant KIND PATH: puts a thing of that kind where a writer will write.
plant() {
  case $1 in
    read-only) printf old > "$2"; chmod 444 "$2" ;;
    pipe) mkfifo "$2" ;;
    device) mknod "$2" c 1 3 ;;
    link-to-device) ln -s /dev/null "$2" ;;
    link-to-stream) ln -s /proc/self/fd/1 "$2" ;;
  esac
}
# state PATH: what is there, to see that nothing changed.
state() { stat -c '%F %a' "$1"; readlink "$1"; [ -f "$1" ] && [ ! -L "$1" ] && md5sum < "$1"; }

declare -A reason=(
  [read-only]="it is read-only"
  [pipe]="it is a named pipe, not a regular file"
  [device]="it is a device, not a regular file"
  [link-to-device]="it is a link to a device, not to a regular file"
  [link-to-stream]="it is a link to an open stream of a process, not a file"
)
kinds=(read-only pipe link-to-device link-to-stream)
mknod "$t/probe" c 1 3 2> /dev/null && kinds+=(device)
rm -f "$t/probe"

for kind in "${kinds[@]}"; do
  for writer in create extract convert; do
    rm -rf w; mkdir w
    case $writer in
      create) target=w/out.rts; run=("$rts" create w/out "${sounds[@]}") ;;
      extract) target=w/s3______.voc; run=("$rts" extract bank.rts w) ;;
      convert) target=w/out.wav; run=("$voc2wav" s0.voc w/out.wav) ;;
    esac
    plant "$kind" "$target"
    before=$(state "$target")
    rc=0
    # Standard output is a regular file here: a link to the stream points to one.
    timeout 10 "${run[@]}" > out.txt 2> err.txt || rc=$?
    row="$writer over a $kind"
    [ $rc = 1 ] || fail "$row: exit $rc"
    [ "$(wc -l < err.txt)" = 1 ] && grep -qF "${reason[$kind]}" err.txt || fail "$row: said $(cat err.txt)"
    [ "$(state "$target")" = "$before" ] || fail "$row: it became $(state "$target")"
    grep -q '\.part$' <<< "$(ls -A w)" && fail "$row: left $(ls -A w)"
  done
done

# Replaced: the old file's mode stays.
for writer in extract convert; do
  rm -rf w; mkdir w
  case $writer in
    extract) target=w/s3______.voc; run=("$rts" extract bank.rts w) ;;
    convert) target=w/out.wav; run=("$voc2wav" s0.voc w/out.wav) ;;
  esac
  printf old > "$target"; chmod 604 "$target"
  (umask 022; "${run[@]}") > /dev/null 2> err.txt || fail "$writer over a mode 604 file: $(cat err.txt)"
  [ "$(stat -c %a "$target")" = 604 ] || fail "$writer: the mode became $(stat -c %a "$target")"
  printf old | cmp -s - "$target" && fail "$writer: the file was not replaced"
done
[ "$failed" = 0 ] || exit 1
echo "replace_refused: ok"
