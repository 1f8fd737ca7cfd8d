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
xvfb_need import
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
# Each input step is followed by a wait for what it leads to: a working copy
# made or deleted, the order list drawn anew, a menu or box shown or gone.
step() { "$@" || fail "$xvfb_why"; }
step_idle() { step xvfb_idle; }
step xvfb_wait "window at its stored place" xvfb_at 100 200
wx=100 wy=200
step xvfb_wait "sounds of the bank extracted" xvfb_extracted 10
# Shown once the opening's held work is over (input meanwhile is dropped).
step xvfb_wait "bank's sounds listed" xvfb_list_shows 40

# A click, then the pointer rests on the background, where no tooltip shows.
# A context menu keeps it: the menu opens under it, on its first item.
click() {
  step_idle
  xdotool mousemove $((wx + $1)) $((wy + $2)) click "${3:-1}"
  [ "${3:-1}" = 3 ] || xdotool mousemove $((wx + 20)) $((wy + 300))
}
keys() { xdotool key "$@"; }
copies() { [ "$(xvfb_working | wc -l)" = "$1" ]; }
# The order list (SoundNames: 395, 91, 137 wide) as drawn now.
order_shown() { xvfb_screen $((wx + 395)) $((wy + 91)) 137 150; }
redrawn() { [ "$(order_shown)" != "$shown" ]; }
# How many rows of the order list show a sound now: a row is drawn as more
# than 50 pixels that are not the list's white (the tenth, cut off at the
# bottom, shows its upper half). The list is drawn anew once the step that
# changed it has ended.
order_rows() {
  import -window root -crop "110x160+$((wx + 400))+$((wy + 92))" txt:- 2>/dev/null |
    awk -F'[,: ]+' 'NR > 1 && $0 !~ /#FFFFFF/ && $2 % 17 >= 2 && $2 % 17 <= 14 { n[int($2 / 17)]++ }
      END { r = 0; while (r < 10 && n[r] > 50) r++; print r }'
}
rows() { [ "$(order_rows)" = "$1" ]; }
boxes() { [ "$(xvfb_shown box | wc -l)" = "$1" ]; }
# Row n of a list (File1 at x 104, SoundNames at x 463): focus it, first row, n down.
row() {
  click "$1" 99
  keys Home
  for _ in $(seq 1 "$2"); do keys Down; done
}
# "Send to Order List >>": the sound's working copy is made.
send() {
  local n
  n=$(xvfb_working | wc -l)
  row 104 "$1"
  click 282 136
  step xvfb_wait "working copy of row $1" copies $((n + 1))
  step xvfb_wait "order list of $((n + 1)) sounds" rows $((n + 1))
}

for i in $(seq 0 9); do send "$i"; done

row 463 4; keys Delete                    # 0 1 2 3 5 6 7 8 9, SND5 selected
step xvfb_wait "working copy deleted by Delete" copies 9
step xvfb_wait "order list of 9 sounds" rows 9
shown=$(order_shown)
keys alt+Up alt+Up                        # 0 1 5 2 3 6 7 8 9
step xvfb_wait "order list moved by Alt+Up" redrawn
shown=$(order_shown)
click 463 99 3                            # right-click the first: opens on Remove
step xvfb_wait "context menu" boxes 1
keys Down Return                          # Move down: 1 0 5 2 3 6 7 8 9
step xvfb_wait "context menu closed" boxes 0
step xvfb_wait "order list moved by the menu" redrawn
row 463 8; keys Menu                      # the last, by the Menu key
step xvfb_wait "context menu by the Menu key" boxes 1
keys Return                               # Remove: 1 0 5 2 3 6 7 8
step xvfb_wait "working copy deleted by the menu" copies 8
step xvfb_wait "context menu closed" boxes 0
step xvfb_wait "order list of 8 sounds" rows 8
# A drag: the first sound let go in the list's empty space below the last,
# which puts it at the end. Its press lies away from the last click, or the
# two would make a double click. The list starts a drag on the second move
# after the press (one sees the press, and the system may merge moves): the
# pointer is moved on until the drag's image shows, and then the image is
# followed to the place it is let go.
shown=$(order_shown)
xdotool mousemove $((wx + 430)) $((wy + 99)) mousedown 1
nudge=0
image() {
  nudge=$((1 - nudge))
  xdotool mousemove $((wx + 430)) $((wy + 110 + nudge))
  [ -n "$(xvfb_shown tip)" ]
}
step xvfb_wait "image of the drag" image
read -r _ image_y < <(xvfb_shown tip)
image_y=$((image_y - 110 - nudge)) # the image's top, less the pointer's place in the window
image_at() { xvfb_shown tip | grep -q " $1\$"; }
for y in 150 250; do
  xdotool mousemove $((wx + 430)) $((wy + y))
  step xvfb_wait "image of the drag at $y" image_at $((image_y + y))
done
xdotool mouseup 1                         # 0 5 2 3 6 7 8 1
image_gone() { ! image_at $((image_y + 250)); }
step xvfb_wait "end of the drag" image_gone
step xvfb_wait "order list moved by the drag" redrawn
send 4; send 9                            # 0 5 2 3 6 7 8 1 4 9

click 463 39                              # "Create RTS..."
step xvfb_wait "box after Create RTS..." boxes 1
keys Return                               # "Groovy!"
step xvfb_wait "box closed" boxes 0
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
