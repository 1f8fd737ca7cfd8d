#!/usr/bin/env bash
# The window program run for real (offscreen) as a user starts it from the
# desktop menu: the start folder is the home folder, which holds the user's
# own Sample.wav and Sample.voc (kept by every run), the settings file was
# edited by hand. A run keeps every line of it it does not own, a second run
# that changed nothing leaves it alone; a read-only file and a link are left
# as they are (the link written through), a pipe in its place is refused at
# once; relative XDG folders and windir move nothing into the start folder.
set -euo pipefail
bin="$(cd "$1" && pwd)/vorlix"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

export QT_QPA_PLATFORM=offscreen VORLIX_MESSAGES_TO_STDERR=1 VORLIX_EXIT_AFTER_FIRST_FRAME=1
export XDG_RUNTIME_DIR="$t/run" HOME="$t/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME windir
mkdir -m 700 "$t/run"
mkdir -p "$HOME/.config/Zembrock"
ini="$HOME/.config/Zembrock/Vorlix.ini"

# run: the program in the home folder until its first frame, then its usual
# shut-down; standard error in $t/err.
run() {
  set +e
  (cd "$HOME" && timeout 20 "$bin") >/dev/null 2>"$t/err"
  rc=$?
  set -e
  [ $rc = 0 ] || fail "the run exited $rc: $(cat "$t/err")"
}
identity() { stat -c '%d:%i:%a' "$1"; }
warnings() { grep -c '^vorlix: .*settings' "$t/err" || true; }

hand='; my own notes, kept
[Other Program]
Text2.text=not Vorlix'"'"'s

[Vorlix]
# a player of my choice
Player=aplay -q {file}
Text2.text = Taunts.rts
'
printf '%s' "$hand" >"$ini"
# The user's own recordings under the preview's names, in the start folder.
printf 'my recording' >"$HOME/Sample.wav"
printf 'my voice' >"$HOME/Sample.voc"
run
got=$(cat "$ini")
# The hand-written lines first, in their place; Vorlix's own keys joined the
# section; Text2.text kept its line.
[ "$(head -n 8 "$ini")" = "$(printf '%s' "$hand")" ] || fail "the hand-written lines changed: $got"
grep -qx 'LastOpened=.*' "$ini" && grep -qx 'ImageSndRec Visiblity=1' "$ini" || fail "Vorlix's keys are missing: $got"
[ "$(grep -c 'Text2.text' "$ini")" = 2 ] || fail "Text2.text was written twice: $got"

# Nothing changed in the second run: the file is not written at all.
before=$(identity "$ini"); bytes=$(cat "$ini")
run
[ "$(identity "$ini")" = "$before" ] && [ "$(cat "$ini")" = "$bytes" ] || fail "an unchanged run rewrote the file"

# A change in a read-only file (its LastOpened line gone, so the run has the
# start folder to write there): left as it is, one line on standard error.
sed -i '/^LastOpened=/d' "$ini"
chmod 444 "$ini"
before=$(identity "$ini"); bytes=$(cat "$ini")
run
[ "$(identity "$ini")" = "$before" ] && [ "$(cat "$ini")" = "$bytes" ] || fail "the read-only file was replaced"
[ "$(warnings)" = 1 ] || fail "the read-only file gave no one line: $(cat "$t/err")"
grep -q 'read-only' "$t/err" || fail "the line does not say read-only: $(cat "$t/err")"
chmod 644 "$ini"

# A link into a dotfiles folder stays a link; its target gets the change.
mkdir "$t/dotfiles"
mv "$ini" "$t/dotfiles/Vorlix.ini"
ln -s ../../../dotfiles/Vorlix.ini "$ini"
grep -q '^LastOpened=' "$t/dotfiles/Vorlix.ini" && fail "the read-only file changed"
run
[ -L "$ini" ] || fail "the link was replaced by a file"
grep -qx "LastOpened=$HOME/" "$t/dotfiles/Vorlix.ini" || fail "the target was not written: $(cat "$t/dotfiles/Vorlix.ini")"
grep -qx '; my own notes, kept' <<< "$(head -n 1 "$t/dotfiles/Vorlix.ini")" || fail "the target lost its lines"
rm "$ini"

# A named pipe: the defaults at once, one line, the pipe left as it is.
mkfifo "$ini"
run
[ -p "$ini" ] || fail "the pipe was replaced"
[ "$(warnings)" = 1 ] && grep -q 'named pipe' "$t/err" || fail "the pipe gave: $(cat "$t/err")"
rm "$ini"

# Relative XDG folders are ignored, windir is Windows' own: nothing goes into
# the start folder, the settings and scratch folders follow the home folder.
mkdir "$t/start"
set +e
(cd "$t/start" && XDG_CONFIG_HOME=cfg XDG_CACHE_HOME=cache windir=WINDOWS timeout 20 "$bin") >/dev/null 2>"$t/err"
rc=$?
set -e
[ $rc = 0 ] || fail "the run with relative folders exited $rc: $(cat "$t/err")"
[ -z "$(ls -A "$t/start")" ] || fail "the start folder got: $(ls -A "$t/start")"
[ -f "$ini" ] && [ -d "$HOME/.cache/vorlix/RTSTemp/Working" ] || fail "the settings or scratch folders are not in the home folder"
[ "$(cat "$HOME/Sample.wav")" = 'my recording' ] && [ "$(cat "$HOME/Sample.voc")" = 'my voice' ] ||
  fail "the user's Sample files did not outlive the runs"
echo "window_settings: ok"
