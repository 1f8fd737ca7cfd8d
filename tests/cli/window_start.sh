#!/usr/bin/env bash
# The window program started for real (offscreen): a second copy on the same
# scratch folders is refused and touches nothing, the first keeps its files; a
# lock left by a killed copy is taken over; a scratch folder whose name a plain
# file holds ends the start with a message.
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

export QT_QPA_PLATFORM=offscreen VORLIX_MESSAGES_TO_STDERR=1 windir="$t/WINDOWS"
export XDG_RUNTIME_DIR="$t/run" XDG_CONFIG_HOME="$t/config" HOME="$t/home"
mkdir -m 700 "$t/run"
mkdir -p "$t/first" "$t/second" "$t/home"
temp="$windir/Temp/RTSTemp"
lock="$temp/vorlix.lock"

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
ended() { # ended PID: waits up to 10 s for it, then its exit code in $rc
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$1" 2>/dev/null && fail "pid $1 did not end"
  set +e; { wait "$1"; } 2>/dev/null; rc=$?; set -e
}

start "$t/first"; first=$started
waitFor "$lock"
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

# A copy killed outright leaves its lock; the next start takes it over.
start "$t/first"; killed=$started
waitFor "$lock"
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

# A plain file where the temp folder should be: a message, exit 1, file kept.
rm -rf "$temp"; printf 'not a folder' > "$temp"
set +e
(cd "$t/first" && timeout 20 "$bin") 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "start with a file for the temp folder exited $rc"
grep -q "RTSTemp.*cannot be created" "$t/err" || fail "start-up said: $(cat "$t/err")"
[ "$(cat "$temp")" = "not a folder" ] || fail "the file in the way was changed"
echo "window_start: ok"
