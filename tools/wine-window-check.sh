#!/usr/bin/env bash
# The Windows window for real: vorlix.exe from an unpacked zip under wine, on
# an X server of its own (Xvfb). It checks the window's title and size, opens
# a bank through the real file dialog, sends a sound to the order list, flips
# the Sound Recorder switch, previews a VOC sound with no "Player" setting
# (the built-in player plays it through SDL's disk driver, which writes what
# reaches the device into a file; nothing is written beside it), quits, and
# then reads the seven settings back from the registry and finds the scratch
# folders under %windir%\Temp\RTSTemp\ empty.
#
#   bash tools/wine-window-check.sh PROGRAM_FOLDER BUILD_DIR
#
# BUILD_DIR holds the wine prefix (tools/windows-build.sh makes it).
set -euo pipefail

folder=$(cd "${1:?usage: wine-window-check.sh PROGRAM_FOLDER BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: wine-window-check.sh PROGRAM_FOLDER BUILD_DIR}" && pwd)
source "$(dirname "$0")/lib/wine.sh"
wine_prefix wine-window-check "$build" Xvfb xdotool xwininfo
key='HKCU\Software\VB and VBA Program Settings\Zembrock\Vorlix'
scratch_root=$WINEPREFIX/drive_c/windows/temp/RTSTemp

work=$(mktemp -d "$build/window-check.XXXXXX")
# A drive of its own on the work folder, as `subst Y: FOLDER` makes one.
drive=Y
ln -sfn "$work" "$WINEPREFIX/dosdevices/${drive,,}:"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -f "$WINEPREFIX/dosdevices/${drive,,}:"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "wine-window-check: FAIL: $*" >&2; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
until_true() { # seconds command...: polls until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until_true 10 test -s "$work/display" || { echo "wine-window-check: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# No window manager here: wine is told to place and close its windows itself.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# A first run: no settings, no scratch folders.
"$wine" reg delete "$key" /f >/dev/null 2>&1 || true
rm -rf "$scratch_root"
"$wineserver" -w

# A bank of ten VOC sounds (8000 Hz, 8-bit), made by the Windows vorlix-rts.
mkdir -p "$work/Sounds" "$work/Banks" "$work/Duke3D"
sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  f="$work/Sounds/sound$i.voc"
  { printf 'Creative Voice File\032\x1a\x00\x0a\x01\x29\x11'
    printf '\x01\x0c\x00\x00\x83\x00'; printf "\\x80\\x9$i\\xa0\\xb0\\xc0\\xd0\\xe0\\xf0\\x00\\x10"
    printf '\x00'; } >"$f"
  sounds+=("$(winpath "$f")")
done
"$wine" "$folder/vorlix-rts.exe" create "$(winpath "$work/Banks/Test bank.rts")" "${sounds[@]}" \
  >"$work/create.log" 2>&1 || { cat "$work/create.log" >&2; exit 1; }

cd "$work/Duke3D"
device=$work/device.raw
# No SDL_DISKAUDIODELAY: SDL 2.26 on Windows would read it over the file's name.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(winpath "$device")" \
  VORLIX_MESSAGES_TO_STDERR=1 "$wine" "$folder/vorlix.exe" >"$work/app.log" 2>&1 &
app_pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vorlix BETA$' | head -1) ||
  { cat "$work/app.log" >&2; echo "wine-window-check: the window did not appear" >&2; exit 1; }

geometry() { # x y width height of the window
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                             /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}'
}
read -r wx wy ww wh < <(geometry)
[ "$ww $wh" = "573 367" ] || fail "size ${ww}x$wh, expected 573x367"
click() { # x y inside the window, in pixels
  xdotool mousemove $((wx + $1)) $((wy + $2)) click 1
  sleep 0.3
}

# "Locate RTS..." (540, 405 twips) opens the file dialog; the name typed into
# it is the bank's full path.
click 60 35
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Locate an RTS file' | head -1) ||
  { fail "the file dialog did not appear"; dialog=""; }
if [ -n "$dialog" ]; then
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  xdotool type --delay 20 "$(winpath "$work/Banks/Test bank.rts")"
  xdotool key Return
fi
extracted() { [ "$(find "$scratch_root" -maxdepth 1 -type f -iname '*.voc' 2>/dev/null | wc -l)" -eq 10 ]; }
until_true 20 extracted || fail "the bank's ten sounds did not reach $scratch_root"

# The first sound of the contents list (540, 1365 twips), then
# "Send to Order List >>" (2880, 1860 twips).
click 60 98
click 280 136
sent() { [ "$(find "$scratch_root/Working" -maxdepth 1 -type f 2>/dev/null | wc -l)" -eq 1 ]; }
until_true 10 sent || fail "no working copy of the sent sound in $scratch_root/Working"

# The Sound Recorder switch (3060, 2400 twips) from ON to OFF.
click 230 180

# "{ Listen }" (2880, 1440 twips) on that VOC sound: its samples reach the
# device, and nothing is written into the start folder.
click 280 108
heard() { grep -q 8090a0b0c0d0e0f00010 <<< "$(od -An -tx1 -v "$device" 2>/dev/null | tr -d ' \n')"; }
until_true 20 heard || fail "the first sound's samples did not reach the sound device ($device)"
for f in Sample.voc Sample.wav; do
  [ ! -e "$work/Duke3D/$f" ] || fail "the built-in player wrote $f into the start folder"
done
grep -q 'won.t play' "$work/app.log" && fail "the preview failed: $(tr -d '\r' <"$work/app.log")"

# A Sample.voc in the start folder (the converter's name for its input, which
# a Converter setting would still use) is refused through another drive
# letter too: a second drive on the same folder, as subst makes one.
# "Locate voc or wav file..." is at 2820, 420 twips.
cp "$work/Sounds/sound1.voc" "$work/Duke3D/Sample.voc"
click 282 40
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Locate a Wav or Voc file' | head -1) ||
  { fail "the sound file dialog did not appear"; dialog=""; }
if [ -n "$dialog" ]; then
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  xdotool type --delay 20 "$drive:\Duke3D\Sample.voc"
  xdotool key Return
  until_true 10 grep -q 'perferably from another folder' "$work/app.log" ||
    fail "Sample.voc reached through $drive: was not refused"
fi
rm -f "$work/Duke3D/Sample.voc"

# "Quit!" (2880, 3240 twips) ends the program.
read -r wx wy _ _ < <(geometry)
click 280 228
until_true 20 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "vorlix.exe did not end after Quit!"
app_pid=""
"$wineserver" -w

# The seven keys in the registry.
"$wine" reg query "$key" >"$work/reg.txt" 2>&1 || fail "no settings under $key"
value() { tr -d '\r' <"$work/reg.txt" | awk -v k="$1" -F '    ' '$2 == k { print $4 }'; }
want() { # key expected
  local got; got=$(value "$1")
  [ "$got" = "$2" ] || fail "\"$1\" is \"$got\", expected \"$2\""
}
want "Text2.text" "MyCool.rts"
want "RTSLastOpened" "$(winpath "$work/Banks/")"
want "LastOpened" "$drive:\\Duke3D\\"
want "ImageSndRec Visiblity" 0
want "ImageVoc2Wav Visiblity" 1
want "Form Left" $((wx * 15))
want "Form Top" $((wy * 15))

# The scratch folders stay, empty; the samples are gone from the start folder.
for d in "$scratch_root" "$scratch_root/Working"; do
  [ -d "$d" ] || fail "$d is gone"
  left=$(find "$d" -maxdepth 1 -type f | wc -l)
  [ "$left" -eq 0 ] || fail "$left files left in $d"
done
for f in Sample.voc Sample.wav; do
  [ ! -e "$work/Duke3D/$f" ] || fail "$f left in the start folder"
done

if [ $failures -ne 0 ]; then
  echo "wine-window-check: the program said:" >&2
  tr -d '\r' <"$work/app.log" >&2
  echo "wine-window-check: registry:" >&2
  tr -d '\r' <"$work/reg.txt" >&2 || true
  exit 1
fi
echo "wine-window-check: ${ww}x$wh at $wx,$wy; $(grep -c REG_SZ "$work/reg.txt") settings stored;" \
  "the preview reached the device: $(stat -c %s "$device") bytes"
echo "wine-window-check: the window under wine passed"
