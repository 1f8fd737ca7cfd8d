#!/usr/bin/env bash
# The real program on a real X server (Xvfb): ten sounds of a bank sent to the
# order list, a 4-bit ADPCM VOC and a stereo 16-bit WAV among them made
# playable through the order list's context menu, then "Create RTS...": the
# bank written is one vorlix-rts check passes for the original game.
# Usage: xvfb_playable.sh BUILD_DIR [SCREENSHOT.png]
set -euo pipefail

build=$(cd "${1:?usage: xvfb_playable.sh BUILD_DIR [SCREENSHOT.png]}" && pwd)
shot_out=${2:-}
prog="$build/vorlix"
rts="$build/vorlix-rts"
[ -x "$prog" ] || { echo "xvfb_playable: $prog not built" >&2; exit 1; }
source "$(dirname "$0")/lib/xvfb_session.sh"
xvfb_need import convert

xvfb_start
xvfb_private_home
mkdir -p "$work/Duke3D" "$work/sounds"

# The two the original game would not play sort first in the contents list.
cd "$work/sounds"
VOCHEAD='Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
printf "${VOCHEAD}\\x09\\x0e\\x00\\x00\\x40\\x1f\\x00\\x00\\x04\\x01\\x00\\x02\\x00\\x00\\x00\\x00\\x3a\\x70\\x00" > AADPCM.voc
FMT16S='fmt \x10\x00\x00\x00\x01\x00\x02\x00\x22\x56\x00\x00\x88\x58\x01\x00\x04\x00\x10\x00'
printf "RIFF\\x30\\x00\\x00\\x00WAVE${FMT16S}data\\x0c\\x00\\x00\\x00\\xe8\\x03\\xd0\\x07\\xfd\\xff\\xfc\\xff\\x01\\x00\\x02\\x00" > ASTEREO.wav
sounds=(AADPCM.voc ASTEREO.wav)
for i in 0 1 2 3 4 5 6 7; do
  printf "${VOCHEAD}\\x01\\x06\\x00\\x00\\x83\\x00\\x80\\x8$i\\x82\\x83\\x00" > "B$i.voc"
  sounds+=("B$i.voc")
done
"$rts" create "$work/fix.rts" "${sounds[@]}" >/dev/null
"$rts" check "$work/fix.rts" >/dev/null 2>&1 && fail "the bank to fix plays already"

cd "$work/Duke3D"
# Message texts go to standard error, where they can be read back.
VORLIX_MESSAGES_TO_STDERR=1 xvfb_launch "$work/fix.rts"
# Each input step is followed by a wait for what it leads to.
xvfb_wait "window at its stored place" xvfb_at 100 200 || fail "$xvfb_why"
wx=100 wy=200
xvfb_wait "sounds of the bank extracted" xvfb_extracted 10 || fail "$xvfb_why"
# Shown once the opening's held work is over (input meanwhile is dropped).
xvfb_wait "bank's sounds listed" xvfb_list_shows 40 || fail "$xvfb_why"
step_idle() { xvfb_idle || fail "$xvfb_why"; }
# A left click leaves the pointer on the background, where no tooltip shows;
# a context menu opens under the pointer, which stays.
click() {
  step_idle
  xdotool mousemove $((wx + $1)) $((wy + $2)) click "${3:-1}"
  [ "${3:-1}" = 3 ] || xdotool mousemove $((wx + 20)) $((wy + 300))
}
copies() { [ "$(xvfb_working | wc -l)" = "$1" ]; }
boxes() { [ "$(xvfb_shown box | wc -l)" = "$1" ]; }
# The order list as drawn: it changes once the held work of a step is over
# (sends and fixes run as held work, which drops input).
order_shown() { xvfb_screen $((wx + 395)) $((wy + 91)) 137 150; }
redrawn() { [ "$(order_shown)" != "$shown" ]; }

# The contents list (36, 91) and the order list (395, 91), 137 pixels wide;
# "Send to Order List >>" at (282, 136). Marked rows are taller (their sign):
# the contents list's rows are chosen by key. Each send makes a working copy.
for i in $(seq 0 9); do
  shown=$(order_shown)
  click 100 100
  xdotool key Home
  for _ in $(seq "$i"); do xdotool key Down; done
  click 282 136
  xvfb_wait "working copy of row $i" copies $((i + 1)) || fail "$xvfb_why"
  xvfb_wait "order list with row $i" redrawn || fail "$xvfb_why"
done

# Right-click the first two sounds of the order list: the first row's middle,
# then the next row. The fix comes last, below the editing items; what it
# leads to is waited for (WHAT CMD...).
make_playable() { # y in the window
  local y=$1
  shift
  shown=$(order_shown)
  click 460 "$y" 3
  xvfb_wait "context menu at $y" boxes 1 || fail "$xvfb_why"
  if [ -n "$shot_out" ] && [ "$y" = 101 ]; then
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "800x370+${wx}+${wy}" +repage "$shot_out"
  fi
  # Away from the list then, where a tooltip would cover it.
  xdotool key Up Return mousemove $((wx + 20)) $((wy + 300))
  xvfb_wait "context menu closed" boxes 0 || fail "$xvfb_why"
  xvfb_wait "$@" || fail "$xvfb_why"
  xvfb_wait "order list redrawn after the fix at $y" redrawn || fail "$xvfb_why"
}
# What making playable leaves in the working folder: the VOC as a WAV of
# that name, the stereo WAV with one channel.
converted() {
  local d
  d=$(xvfb_working_folder)
  [ -f "$d/AADPCM__.wav" ] && [ ! -e "$d/AADPCM__.voc" ]
}
mono() {
  local d
  d=$(xvfb_working_folder)
  [ "$(od -An -tu2 -j22 -N2 "$d/ASTEREO_.wav" 2>/dev/null | tr -d ' ')" = 1 ]
}
# First as they are: the report names the two the original game will not play.
click 463 39
reports() { [ "$(grep -c '^Groovy!: ' "$work/app.log")" = "$1" ]; }
xvfb_wait "report of Create RTS..." reports 1 || fail "$xvfb_why"
grep -qx 'The original game will not play: AADPCM__.voc, ASTEREO_.wav.' "$work/app.log" ||
  fail "the first report does not name the marked sounds: $(cat "$work/app.log")"
[ -f "$work/Duke3D/MyCool.rts" ] || fail "the bank with marked sounds was not written"
rm -f "$work/Duke3D/MyCool.rts"

make_playable 101 "VOC made a WAV" converted
make_playable 116 "stereo WAV made mono" mono

# "Create RTS..." at (463, 39); its report closes with Enter.
click 463 39
xvfb_wait "report of the second Create RTS..." reports 2 || fail "$xvfb_why"
# What the second report says: nothing is named any more.
grep -q 'will not play' <<< "$(awk '/^Groovy!: /{n++} n == 2' "$work/app.log")" &&
  fail "the second report still names sounds: $(cat "$work/app.log")"

bank="$work/Duke3D/MyCool.rts"
if [ ! -f "$bank" ]; then
  fail "no bank written"
else
  "$rts" check "$bank" >"$work/check" 2>&1 || fail "the bank written does not play: $(grep -B2 'does not play' "$work/check")"
  "$rts" list "$bank" >"$work/list"
  grep -qP '^1\t"AADPCM__"\twav\t' "$work/list" || fail "entry 1 is not the ADPCM sound as WAV: $(cat "$work/list")"
  grep -qP '^2\t"ASTEREO_"\twav\t' "$work/list" || fail "entry 2 is not the stereo sound made mono: $(cat "$work/list")"
  [ "$(grep -c . "$work/list")" = 10 ] || fail "the bank does not hold ten sounds: $(cat "$work/list")"
fi
click 282 228 # Quit!
xvfb_ended || fail "$xvfb_why"

xvfb_verdict "two sounds made playable by the context menu, and the bank written plays"
