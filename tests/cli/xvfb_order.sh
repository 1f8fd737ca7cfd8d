#!/usr/bin/env bash
# The real program on a real X server (Xvfb), driven by keys and the mouse:
# ten sounds sent to the order list, one removed by Delete, one moved by
# Alt+Up, one moved by its context menu (right-click), one removed by the
# context menu from the keyboard's Menu key, one dragged to the end; the two
# removed sent again, and "Create RTS..." writes exactly the bank of the
# list's new order.
# Usage: xvfb_order.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: xvfb_order.sh BUILD_DIR}" && pwd)
prog="$build/vorlix"
rts="$build/vorlix-rts"
[ -x "$prog" ] && [ -x "$rts" ] || { echo "xvfb_order: $prog or $rts not built" >&2; exit 1; }
source "$(dirname "$0")/lib/xvfb_session.sh"
xvfb_need
# Each step builds on the one before: the first failure ends the test.
fail() {
  echo "xvfb_order: FAIL: $*" >&2
  cat "$work/app.log" >&2 2>/dev/null || true
  exit 1
}

# A bank of ten sounds SND0____ to SND9____, and its sounds as loose files.
mkdir -p "$work/in" "$work/Duke3D"
args=()
for i in $(seq 0 9); do
  f="$work/in/SND$i.wav"
  printf 'RIFF' >"$f"
  head -c $((300 + 41 * i)) /dev/urandom >>"$f"
  args+=("$f")
done
# Not real sounds: create says so on standard error, which goes to the log.
"$rts" create "$work/Taunts.rts" "${args[@]}" >/dev/null 2>>"$work/rts.log" || fail "vorlix-rts create exited $?"
"$rts" extract "$work/Taunts.rts" "$work/x" >/dev/null || fail "vorlix-rts extract exited $?"

xvfb_start
xvfb_private_home
cd "$work/Duke3D"
xvfb_launch "$work/Taunts.rts"
read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
sleep 0.3

# Input while held work runs is dropped: each step waits for it.
pause() { sleep 0.15; xvfb_idle; }
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click "${3:-1}"; pause; }
keys() { for k in "$@"; do xdotool key "$k"; pause; done; }
# Row n of a list (File1 at x 104, SoundNames at x 463): focus it, first row, n down.
row() {
  click "$1" 99
  keys Home
  for _ in $(seq 1 "$2"); do keys Down; done
}
send() { row 104 "$1"; click 282 136; } # "Send to Order List >>"

for i in $(seq 0 9); do send "$i"; done

row 463 4; keys Delete                    # 0 1 2 3 5 6 7 8 9, SND5 selected
keys alt+Up alt+Up                        # 0 1 5 2 3 6 7 8 9
click 463 99 3; keys Down Return          # right-click the first: opens on Remove; Move down
                                          # 1 0 5 2 3 6 7 8 9
row 463 8; keys Menu Return               # the last, by the Menu key: Remove
                                          # 1 0 5 2 3 6 7 8
# A drag: the first sound let go in the list's empty space below the last,
# which puts it at the end.
row 463 0
xdotool mousedown 1; pause
for y in 105 120 150 180 210 240 250; do xdotool mousemove $((wx + 463)) $((wy + y)); sleep 0.05; done
xdotool mouseup 1; pause                  # 0 5 2 3 6 7 8 1
send 4; send 9                            # 0 5 2 3 6 7 8 1 4 9

click 463 39                              # "Create RTS..."
sleep 0.3
keys Return                               # "Groovy!"
for _ in $(seq 20); do [ -f "$work/Duke3D/MyCool.rts" ] && break; sleep 0.1; done
[ -f "$work/Duke3D/MyCool.rts" ] || fail "no bank written"

got=$("$rts" list "$work/Duke3D/MyCool.rts" | cut -f2 | tr -d '"' | tr '\n' ' ')
want="SND0____ SND5____ SND2____ SND3____ SND6____ SND7____ SND8____ SND1____ SND4____ SND9____ "
[ "$got" = "$want" ] || fail "the bank's order is $got, expected $want"
files=()
for e in $got; do files+=("$work/x/$e.wav"); done
"$rts" create "$work/expect.rts" "${files[@]}" >/dev/null 2>>"$work/rts.log" || fail "vorlix-rts create of the expected order exited $?"
cmp "$work/expect.rts" "$work/Duke3D/MyCool.rts" || fail "the bank written is not the list's order byte for byte"

xdotool mousemove $((wx + 282)) $((wy + 228)) click 1 # Quit!
xvfb_ended || fail "$xvfb_why"
echo "xvfb_order: remove, move by key, context menu and drag, then create: $got"
