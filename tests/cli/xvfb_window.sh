#!/usr/bin/env bash
# The real program on a real X server (Xvfb): it starts at the stored
# position, a drag on the background moves it by the pointer's travel,
# pointing at controls writes their text into the help line (white text in the
# line's area), and Quit! saves the new position.
# Usage: xvfb_window.sh BUILD_DIR [SCREENSHOT.png]
set -euo pipefail

build=$(cd "${1:?usage: xvfb_window.sh BUILD_DIR [SCREENSHOT.png]}" && pwd)
shot_out=${2:-}
prog="$build/vorlix"
[ -x "$prog" ] || { echo "xvfb_window: $prog not built" >&2; exit 1; }
source "$(dirname "$0")/lib/xvfb_session.sh"
xvfb_need import convert

xvfb_start
xvfb_private_home
mkdir -p "$work/Duke3D"
cd "$work/Duke3D"
xvfb_launch

geometry() { # x y width height of the window
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                             /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}'
}
wait_at() { xvfb_wait "window at $1 $2" xvfb_at "$1" "$2"; } # x y

# Stored position: 1500, 3000 twips = 100, 200 pixels.
wait_at 100 200 || fail "started at $(geometry), expected 100 200 573 367"
read -r wx wy ww wh < <(geometry)
[ "$ww $wh" = "573 367" ] || fail "size ${ww}x$wh, expected 573x367"

# Drag the background from (20, 300) inside the window by (+60, -40).
xdotool mousemove $((wx + 20)) $((wy + 300)) mousedown 1
xdotool mousemove $((wx + 50)) $((wy + 280))
# That it stays put shows in nothing the program does: it is given a moment
# to move wrongly (the one fixed pause of the test).
sleep 0.2
read -r mx my _ _ < <(geometry)
[ "$mx $my" = "$wx $wy" ] || fail "moved during the drag to $mx $my"
xdotool mousemove $((wx + 80)) $((wy + 260)) mouseup 1
wait_at $((wx + 60)) $((wy - 40)) || fail "after the drag at $(geometry), expected $((wx + 60)) $((wy - 40))"

# A drag past the left edge stops at 0; one with the right button too.
read -r wx wy _ _ < <(geometry)
xdotool mousemove $((wx + 300)) $((wy + 355)) mousedown 3 mousemove $((wx + 10)) $((wy + 355)) mouseup 3
wait_at 0 "$wy" || fail "right-button drag past the left edge at $(geometry), expected 0 $wy"
read -r wx wy _ _ < <(geometry)

# The help line: Label1 at 100, 260, 361 x 85 inside the window.
white_in_help_line() { # the number of pure white pixels there now
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "361x85+$((wx + 100))+$((wy + 260))" +repage txt:- | grep -c '#FFFFFF' || true
}
# The pointer on a point, and on by one pixel: the control hears it enter and move.
point() { xdotool mousemove "$1" "$2" mousemove $(($1 + 1)) "$2"; }
help_empty() { [ "$(white_in_help_line)" -eq 0 ]; }
# Text that differs from the line's $last (its pixels' digest) is taken as it stands.
help_text() {
  [ "$(white_in_help_line)" -gt 50 ] || return 1
  sum=$(convert "$work/shot.png" -crop "361x85+$((wx + 100))+$((wy + 260))" +repage rgb:- | md5sum)
  [ "$sum" != "$last" ]
}
background() { point $((wx + 20)) $((wy + 300)); }

background
xvfb_wait "empty help line over the background" help_empty || fail "$xvfb_why"
last=""
# Enabled controls at their centres (pixels inside the window).
for c in Command1:104,39 Text1:104,71 File1:104,166 LocateVocWav:282,40 WVFilename:260,72 \
         Command2:282,136 ImageSndRec:237,180 ImageVoc2Wav:325,180 Quit:282,228 Text2:463,71 \
         SoundNames:463,173; do
  name=${c%%:*}; xy=${c#*:}; x=${xy%,*}; y=${xy#*,}
  point $((wx + x)) $((wy + y))
  xvfb_wait "new text in the help line for $name" help_text || fail "$xvfb_why"
  last=$sum
  if [ "$name" = File1 ] && [ -n "$shot_out" ]; then
    convert "$work/shot.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$shot_out"
  fi
done
# Disabled buttons (Command4, CreateRTS, AddVocWav at first start) clear it.
for xy in 282,108 463,39 352,72; do
  last=""
  point $((wx + 282)) $((wy + 228)) # Quit's text first
  xvfb_wait "Quit's text in the help line" help_text || fail "$xvfb_why"
  point $((wx + ${xy%,*})) $((wy + ${xy#*,}))
  xvfb_wait "help line cleared over the disabled button at $xy" help_empty || fail "$xvfb_why"
done

# Quit! saves where the window is now.
xdotool mousemove $((wx + 282)) $((wy + 228)) click 1
xvfb_ended || fail "$xvfb_why"
grep -qx "Form Left=$((wx * 15))" "$ini" || fail "Form Left not saved as $((wx * 15)): $(cat "$ini")"
grep -qx "Form Top=$((wy * 15))" "$ini" || fail "Form Top not saved as $((wy * 15)): $(cat "$ini")"
grep -qx "Text2.text=MyCool.rts" "$ini" || fail "Text2.text not saved"

xvfb_verdict "placement, drag, help line and saving checked"
