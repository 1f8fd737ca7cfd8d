#!/usr/bin/env bash
# The window program started for real (offscreen): a second copy on the same
# scratch folders is refused and touches nothing, the first keeps its files,
# even once its temp folder was removed; a temp folder swapped for a link while
# the program runs keeps shut-down from deleting where the link leads; a lock
# left by a killed copy is taken over; a folder in the lock's place and a plain
# file in the temp folder's end the start with a message saying what is wrong.
set -euo pipefail
bin="$(cd "$1" && pwd)/vorlix"
t=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$t"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; } # on standard output: standard error is muted for a moment below

export QT_QPA_PLATFORM=offscreen VORLIX_MESSAGES_TO_STDERR=1 XDG_CACHE_HOME="$t/cache"
export XDG_RUNTIME_DIR="$t/run" XDG_CONFIG_HOME="$t/config" HOME="$t/home"
mkdir -m 700 "$t/run"
mkdir -p "$t/first" "$t/second" "$t/home"
temp="$XDG_CACHE_HOME/vorlix/RTSTemp"
lock="$XDG_CACHE_HOME/vorlix/vorlix.lock" # beside the temp folder, which may go while it is held

# start FOLDER: starts the program there in the background; its pid in $started.
start() {
  (cd "$1" && exec "$bin") 2>>"$t/log" &
  started=$!
  pids+=("$started")
}
waitFor() { # waitFor FILE: up to 10 s
  for _ in $(seq 200); do [ -e "$1" ] && return 0; sleep 0.05; done
  fail "$1 did not appear: $(cat "$t/log")"
}
# held PID: up to 10 s until the program holds its scratch folders open; the
# lock comes before the folders are made.
held() {
  for _ in $(seq 200); do
    for fd in /proc/"$1"/fd/*; do
      [ "$(readlink "$fd" 2>/dev/null)" = "$temp/Working" ] && return 0
    done
    sleep 0.05
  done
  fail "pid $1 did not open $temp/Working: $(cat "$t/log")"
}
ended() { # ended PID: waits up to 10 s for it, then its exit code in $rc
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$1" 2>/dev/null && fail "pid $1 did not end"
  set +e; { wait "$1"; } 2>/dev/null; rc=$?; set -e
}

start "$t/first"; first=$started
waitFor "$lock"; held "$first"
printf 'RIFF' > "$temp/A.wav"
printf 'RIFF' > "$temp/Working/B.wav"
printf 'mine' > "$t/second/Sample.wav"

set +e
(cd "$t/second" && timeout 20 "$bin") > "$t/out" 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "second copy exited $rc: $(cat "$t/err")"
grep -q "Vorlix is already running" "$t/err" || fail "second copy said: $(cat "$t/err")"
kill -0 "$first" 2>/dev/null || fail "the first copy is gone"
[ -f "$temp/A.wav" ] && [ -f "$temp/Working/B.wav" ] || fail "the first copy's files were touched"
[ -f "$lock" ] || fail "the first copy's lock went"
[ "$(cat "$t/second/Sample.wav")" = mine ] || fail "the second copy cleaned its start folder"

# The first ends as usual and empties its folders.
kill -TERM "$first"
ended "$first"
[ $rc = 0 ] || fail "first copy exited $rc after SIGTERM"
[ -z "$(ls -A "$temp/Working")" ] && [ "$(ls -A "$temp")" = Working ] || fail "shut-down left: $(ls -AR "$temp")"

# The temp folder removed while the first runs: the lock stays with it, a
# second copy is still refused.
start "$t/first"; first=$started
waitFor "$lock"; held "$first"
rm -rf "$temp"
set +e
(cd "$t/second" && timeout 20 "$bin") 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] && grep -q "Vorlix is already running" "$t/err" || fail "second copy after the removal exited $rc: $(cat "$t/err")"
[ ! -e "$temp" ] || fail "the refused copy made the temp folder again"
kill -0 "$first" 2>/dev/null || fail "the first copy is gone"
kill -TERM "$first"
ended "$first"
[ $rc = 0 ] || fail "first copy exited $rc after SIGTERM"
[ ! -e "$lock" ] || fail "the lock outlived the program"

# The temp folder swapped for a link while the first runs: shut-down deletes
# the files of the folder it opened, wherever that went, and nothing where the
# link leads.
start "$t/first"; first=$started
waitFor "$lock"; held "$first"
printf 'RIFF' > "$temp/A.wav"
mkdir -p "$t/target/Working"
for f in A.wav B.VOC notes.txt Working/C.wav; do printf 'mine' > "$t/target/$f"; done
mv "$temp" "$t/aside"
ln -s "$t/target" "$temp"
kill -TERM "$first"
ended "$first"
[ $rc = 0 ] || fail "first copy exited $rc after SIGTERM with a swapped temp folder"
for f in A.wav B.VOC notes.txt Working/C.wav; do
  [ "$(cat "$t/target/$f")" = mine ] || fail "shut-down deleted $f through the link"
done
[ ! -e "$t/aside/A.wav" ] || fail "the folder opened at start-up was not emptied"
grep -q "RTSTemp/ is no longer the folder Vorlix opened" "$t/log" || fail "no word of the swap: $(cat "$t/log")"
rm "$temp"; rm -rf "$t/aside" "$t/target"

# A copy killed outright leaves its lock; the next start takes it over.
start "$t/first"; killed=$started
waitFor "$lock"; held "$killed"
exec 3>&2 2>/dev/null # bash's own "Killed" notice is no failure
kill -9 "$killed"
ended "$killed"
exec 2>&3 3>&-
[ -f "$lock" ] || fail "the killed copy left no lock to take over"
set +e
(cd "$t/first" && VORLIX_EXIT_AFTER_FIRST_FRAME=1 timeout 20 "$bin") 2> "$t/err"; rc=$?
set -e
[ $rc = 0 ] || fail "start after a killed copy exited $rc: $(cat "$t/err")"
! grep -q "already running" "$t/err" || fail "a stale lock was not taken over"
[ ! -e "$lock" ] || fail "the lock outlived the program"

# A folder in the lock's place: what is wrong, not "already running".
mkdir "$lock"
set +e
(cd "$t/first" && timeout 20 "$bin") 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "start with a folder for the lock exited $rc"
grep -q "$lock: cannot be used: a folder has that name" "$t/err" || fail "start-up said: $(cat "$t/err")"
! grep -q "already running" "$t/err" || fail "a folder for the lock was taken for another copy"
rmdir "$lock"

# A plain file where the temp folder should be: a message, exit 1, file kept.
rm -rf "$temp"; printf 'not a folder' > "$temp"
set +e
(cd "$t/first" && timeout 20 "$bin") 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "start with a file for the temp folder exited $rc"
grep -q "RTSTemp.*cannot be created" "$t/err" || fail "start-up said: $(cat "$t/err")"
[ "$(cat "$temp")" = "not a folder" ] || fail "the file in the way was changed"
echo "window_start: ok"
