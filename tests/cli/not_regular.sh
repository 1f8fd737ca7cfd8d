#!/usr/bin/env bash
# A named pipe, a device, a socket or a folder given as a bank or a sound is
# refused at once with its reason (exit 1, one line), never waited on.
set -euo pipefail
rts="$1/vorlix-rts"
voc2wav="$1/vorlix-voc2wav"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkfifo "$t/pipe.rts"
mkdir "$t/folder.rts"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$t/socket.rts"
for i in $(seq 1 9); do printf 'Creative Voice File\032' > "$t/s$i.voc"; done

declare -A reason=(
  ["$t/pipe.rts"]="it is a named pipe, not a regular file"
  [/dev/zero]="it is a device, not a regular file"
  [/dev/null]="it is a device, not a regular file"
  ["$t/socket.rts"]="it is a socket, not a regular file"
  ["$t/folder.rts"]="it is a folder"
)
for f in "$t/pipe.rts" /dev/zero /dev/null "$t/socket.rts" "$t/folder.rts"; do
  runs=(
    "$rts list $f"
    "$rts extract $f $t/x"
    "$rts check $f"
    "$rts create $t/out $t/s1.voc $t/s2.voc $t/s3.voc $t/s4.voc $t/s5.voc $t/s6.voc $t/s7.voc $t/s8.voc $t/s9.voc $f"
    "$voc2wav $f $t/out.wav"
  )
  for run in "${runs[@]}"; do
    rc=0
    # shellcheck disable=SC2086
    timeout 10 $run > "$t/out.txt" 2> "$t/err" || rc=$?
    [ $rc = 1 ] || fail "$run: exit $rc"
    [ "$(wc -l < "$t/err")" = 1 ] || fail "$run: stderr: $(cat "$t/err")"
    grep -qF "$f" "$t/err" && grep -qF "${reason[$f]}" "$t/err" || fail "$run: said $(cat "$t/err")"
    [ ! -s "$t/out.txt" ] || fail "$run: printed $(cat "$t/out.txt")"
  done
  [ ! -e "$t/out.rts" ] && [ ! -e "$t/out.wav" ] && [ -z "$(ls -A "$t/x" 2>/dev/null)" ] || fail "$f: something was written"
done
echo "not_regular: ok"
