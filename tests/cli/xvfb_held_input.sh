#!/usr/bin/env bash
# Clicks made while a bank opens on a slow disk count for nothing, also those
# the X server queued: afterwards the window is still there, Quit! did not
# close it, "Locate RTS..." opened no dialog and the switch did not flip. The
# slow disk is strace delaying every fsync.
# Usage: xvfb_held_input.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: xvfb_held_input.sh BUILD_DIR}" && pwd)
prog="$build/vorlix"
rts="$build/vorlix-rts"
[ -x "$prog" ] && [ -x "$rts" ] || { echo "xvfb_held_input: $prog or $rts not built" >&2; exit 1; }
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v strace >/dev/null || bash "$here/tools/setup.sh" strace >/dev/null || exit 1
source "$(dirname "$0")/lib/xvfb_session.sh"
xvfb_need import

mkdir -p "$work/in" "$work/Duke3D"
args=()
for i in $(seq 0 9); do
  printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01\x06\x00\x00\x83\x00\x80\x81\x82\x83\x00' >"$work/in/s$i.voc"
  args+=("$work/in/s$i.voc")
done
"$rts" create "$work/Ten.rts" "${args[@]}" >/dev/null 2>&1 || { echo "xvfb_held_input: no bank" >&2; exit 1; }

xvfb_start
xvfb_private_home
cd "$work/Duke3D"
temp="$XDG_CACHE_HOME/vorlix/RTSTemp"
# LeakSanitizer (the asan build) cannot run under ptrace. No session bus: one
# started for the program would outlive it, traced, and strace would wait.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
prog_real=$prog
prog="strace"
xvfb_launch -f -qq -o /dev/null --seccomp-bpf -e trace=fsync -e inject=fsync:delay_enter=150000 \
  "$prog_real" "$work/Ten.rts"
xvfb_wait "window at its stored place" xvfb_at 100 200 || fail "$xvfb_why"
wx=100 wy=200

sounds() { find "$temp" -maxdepth 1 -type f \( -name '*.voc' -o -name '*.wav' \) | wc -l; }
for _ in $(seq 100); do [ "$(sounds)" -ge 1 ] && break; sleep 0.05; done
[ "$(sounds)" -ge 1 ] || fail "the bank did not begin to open"
[ "$(sounds)" -lt 8 ] || fail "the bank opened too fast to click meanwhile"
xdotool mousemove $((wx + 282)) $((wy + 228)) click 1 # Quit!
xdotool mousemove $((wx + 104)) $((wy + 39)) click 1  # "Locate RTS..."
xdotool mousemove $((wx + 237)) $((wy + 180)) click 1 # the Sound Recorder switch
for _ in $(seq 200); do
  [ "$(sounds)" -eq 10 ] && [ -z "$(find "$temp" -maxdepth 1 -name '*.part')" ] && break
  sleep 0.05
done
[ "$(sounds)" -eq 10 ] || fail "the bank was not opened: $(ls "$temp")"
# The clicks made meanwhile have been dealt with once inputs made after the
# opening have: the pointer on the background empties the help line (Label1,
# 100, 260, 361 x 85), on "Locate voc or wav file..." it writes its text there,
# as long as the window is there.
xvfb_wait "list of the bank's sounds" xvfb_list_shows 40 || fail "$xvfb_why"
help_white() {
  import -window root -crop "361x85+$((wx + 100))+$((wy + 260))" txt:- 2>/dev/null | grep -c '#FFFFFF'
}
help_empty() { [ "$(help_white)" -eq 0 ]; }
help_text() { [ "$(help_white)" -gt 50 ]; }
xdotool mousemove $((wx + 20)) $((wy + 300)) mousemove $((wx + 21)) $((wy + 300))
xvfb_wait "empty help line over the background" help_empty || fail "$xvfb_why"
xdotool mousemove $((wx + 282)) $((wy + 40)) mousemove $((wx + 283)) $((wy + 40))
xvfb_wait "help line text after the opening" help_text || fail "$xvfb_why"
shown=$(for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done)
grep -qx 'Vorlix BETA' <<<"$shown" || fail "the window closed after the opening"
! grep -q 'Locate an RTS file' <<<"$shown" || fail "a dialog opened after the opening"

xdotool mousemove $((wx + 282)) $((wy + 228)) click 1 # Quit!
xvfb_ended || fail "$xvfb_why"
grep -qx 'ImageSndRec Visiblity=1' "$ini" || fail "the switch flipped: $(cat "$ini")"
[ "$(sounds)" -eq 0 ] || fail "the temp folder was not emptied"
xvfb_verdict "clicks while a bank opens are dropped"
