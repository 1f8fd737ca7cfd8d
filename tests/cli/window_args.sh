#!/usr/bin/env bash
# The window program's command line, run for real: --help and --version print
# and exit 0 without any display, usage errors exit 2 with their reason on one
# line and a pointer to --help, and a bank named on the command line is opened
# at start as "Locate RTS..." would (its boxes, its remembered folder).
set -euo pipefail
bin="$(cd "$1" && pwd)/vorlix"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# run ARGS...: no display of any kind; output in $t/out and $t/err, status in $rc.
run() {
  set +e
  (cd "$t" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$bin" "$@") >"$t/out" 2>"$t/err"
  rc=$?
  set -e
}

run --help
[ $rc = 0 ] || fail "--help exited $rc: $(cat "$t/err")"
grep -qx 'usage: vorlix \[OPTION...\] \[BANK\]' <<< "$(head -n 1 "$t/out")" || fail "--help printed: $(cat "$t/out")"
grep -q 'BANK .*Locate RTS' "$t/out" || fail "--help does not explain the bank: $(cat "$t/out")"
[ ! -s "$t/err" ] || fail "--help wrote to standard error: $(cat "$t/err")"
run -h
[ $rc = 0 ] && cmp -s <(cd "$t" && env -u DISPLAY -u QT_QPA_PLATFORM "$bin" --help) "$t/out" || fail "-h differs from --help"

run --version
[ $rc = 0 ] || fail "--version exited $rc"
[ "$(cat "$t/out")" = "vorlix 0.1.0" ] || fail "--version printed: $(cat "$t/out")"
[ ! -s "$t/err" ] || fail "--version wrote to standard error: $(cat "$t/err")"

# Usage errors: nothing on standard output, two lines on standard error.
usage_error() { # usage_error REASON ARGS...
  local reason=$1; shift
  run "$@"
  [ $rc = 2 ] || fail "$* exited $rc: $(cat "$t/err")"
  [ ! -s "$t/out" ] || fail "$* printed: $(cat "$t/out")"
  [ "$(sed -n 1p "$t/err")" = "vorlix: $reason" ] || fail "$*: the first line was: $(sed -n 1p "$t/err")"
  [ "$(sed -n 2p "$t/err")" = "Try 'vorlix --help' for more information." ] || fail "$*: no pointer to --help"
  [ "$(wc -l <"$t/err")" = 2 ] || fail "$*: more than two lines: $(cat "$t/err")"
}
usage_error "unknown option --bogus" --bogus
usage_error "unknown option -x" a.rts -x
usage_error "one bank at most can be opened at start; 2 given" a.rts b.rts
usage_error "option -platform needs a value" -platform
usage_error 'unknown option --\x1b]0;owned\x07' $'--\e]0;owned\a'

# No display at all: a clear reason and exit 1, not Qt's abort.
run
[ $rc = 1 ] || fail "no display: exited $rc: $(cat "$t/err")"
[ "$(cat "$t/err")" = "vorlix: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set" ] ||
  fail "no display: $(cat "$t/err")"

# --version written to a full disk is a failure.
set +e; env -u DISPLAY -u QT_QPA_PLATFORM "$bin" --version >/dev/full 2>"$t/err"; rc=$?; set -e
[ $rc = 1 ] || fail "--version into /dev/full exited $rc"

# A bank opened at start, with Qt's own -platform option beside it.
export VORLIX_MESSAGES_TO_STDERR=1 VORLIX_EXIT_AFTER_FIRST_FRAME=1 XDG_CACHE_HOME="$t/cache"
export XDG_RUNTIME_DIR="$t/run" XDG_CONFIG_HOME="$t/config" HOME="$t/home"
mkdir -m 700 "$t/run"
mkdir -p "$t/start" "$t/good" "$t/bad" "$t/-odd" "$t/home"
ini="$t/config/Zembrock/Vorlix.ini"
# "IWAD", one sound of four bytes at offset 12, its directory entry at 16.
printf 'IWAD\001\000\000\000\020\000\000\000RIFF\014\000\000\000\004\000\000\000HELLO\000\000\000' >"$t/good/One.rts"
printf 'not a bank' >"$t/bad/Bad.rts"
cp "$t/good/One.rts" "$t/-odd/-One.rts"

# start ARGS...: runs the window in the start folder until its first frame.
start() {
  set +e
  (cd "$t/start" && env -u DISPLAY timeout 20 "$bin" -platform offscreen "$@") >"$t/out" 2>"$t/err"
  rc=$?
  set -e
  [ $rc = 0 ] || fail "start with $* exited $rc: $(cat "$t/err")"
}
remembered() { sed -n 's/^RTSLastOpened=//p' "$ini"; }

start ../good/One.rts
! grep -q 'Damn!' "$t/err" || fail "a good bank gave a box: $(cat "$t/err")"
[ "$(remembered)" = "$t/good/" ] || fail "the bank's folder was not remembered: $(cat "$ini")"

start "$t/bad/Bad.rts"
grep -qx 'Damn!: This is not an RTS file' "$t/err" || fail "a file that is not a bank said: $(cat "$t/err")"
[ "$(remembered)" = "$t/bad/" ] || fail "the refused file's folder was not remembered: $(cat "$ini")"

# A bank that cannot be opened: its reason, and the folder stays as it was.
start "$t/good/Missing.rts"
grep -q '^Damn!: .*Missing.rts.*No such file' "$t/err" || fail "a missing bank said: $(cat "$t/err")"
[ "$(remembered)" = "$t/bad/" ] || fail "a missing bank changed the folder: $(cat "$ini")"

start -- ../-odd/-One.rts
! grep -q 'Damn!' "$t/err" || fail "a bank named with a leading - gave a box: $(cat "$t/err")"
[ "$(remembered)" = "$t/-odd/" ] || fail "a bank after -- was not opened: $(cat "$ini")"

# A file manager hands over a name's bytes, UTF-8 or not.
cp "$t/good/One.rts" "$t/good/"$'Old\xe9.rts'
start ../good/$'Old\xe9.rts'
! grep -q 'Damn!' "$t/err" || fail "a bank named in Latin-1 gave a box: $(cat "$t/err")"
echo "window_args: ok"
