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
for _ in $(seq 20); do
  read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
  [ "$wx $wy" = "100 200" ] && break
  sleep 0.05
done
# Input while held work runs is dropped: each click waits for it.
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click "${3:-1}"; sleep 0.3; xvfb_idle; }

# The contents list (36, 91) and the order list (395, 91), 137 pixels wide;
# "Send to Order List >>" at (282, 136). Marked rows are taller (their sign):
# the contents list's rows are chosen by key.
for i in $(seq 0 9); do
  click 100 100
  xdotool key Home
  for _ in $(seq "$i"); do xdotool key Down; done
  sleep 0.2
  click 282 136
done

# Right-click the first two sounds of the order list: the first row's middle,
# then the next row.
make_playable() { # y in the window
  click 460 "$1" 3
  if [ -n "$shot_out" ] && [ "$1" = 101 ]; then
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "800x370+${wx}+${wy}" +repage "$shot_out"
  fi
  xdotool key Up Return # the fix comes last, below the editing items
  sleep 0.4
  xvfb_idle
}
# First as they are: the report names the two the original game will not play.
click 463 39
for _ in $(seq 50); do grep -q '^Groovy!: ' "$work/app.log" && break; sleep 0.1; done
grep -qx 'The original game will not play: AADPCM__.voc, ASTEREO_.wav.' "$work/app.log" ||
  fail "the first report does not name the marked sounds: $(cat "$work/app.log")"
[ -f "$work/Duke3D/MyCool.rts" ] || fail "the bank with marked sounds was not written"
rm -f "$work/Duke3D/MyCool.rts"

make_playable 101
make_playable 116

# "Create RTS..." at (463, 39); its report closes with Enter.
click 463 39
for _ in $(seq 50); do [ "$(grep -c '^Groovy!: ' "$work/app.log")" = 2 ] && break; sleep 0.1; done
[ "$(grep -c '^Groovy!: ' "$work/app.log")" = 2 ] || fail "no report after the second Create RTS..."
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
