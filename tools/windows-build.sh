#!/usr/bin/env bash
# Cross-builds Vorlix for 64-bit Windows with mingw-w64 against a Qt
# cross-built from Debian's own source (tools/build-qt-mingw.sh, cached), then
# under wine64: the core tests and the window's tests (offscreen), vorlix-rts
# end to end on Windows paths (drive letter, backslashes, non-ASCII names),
# the zip, and the window from the unpacked zip on an X server of its own
# (tools/wine-window-check.sh).
#
#   bash tools/windows-build.sh [BUILD_DIR]      (default build/mingw)
#
# Installs what it needs as root on Debian 12 (kept apart from tools/setup.sh:
# the Linux build does not need any of it).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-build/mingw}
start=$SECONDS

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest nsis python3 bsdutils
  xvfb xauth x11-utils xdotool unzip fonts-liberation fonts-dejavu-core qt6-translations-l10n)

bash tools/setup.sh "${packages[@]}"
echo "windows-build: packages ready after $((SECONDS - start)) s"
qt=$(bash tools/build-qt-mingw.sh)
echo "windows-build: Qt ready after $((SECONDS - start)) s"
sdl=$(bash tools/build-sdl2-mingw.sh)
echo "windows-build: SDL2 ready after $((SECONDS - start)) s"
sndfile=$(bash tools/build-sndfile-mingw.sh)
echo "windows-build: libsndfile ready after $((SECONDS - start)) s"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || wine=$(command -v wine64)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

mkdir -p "$build"
build=$(cd "$build" && pwd)
# A private prefix: nothing of the user's own wine set-up is read or changed.
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() { "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >"$build/wineboot.log" 2>&1 || true
  "$wineserver" -w || true
fi
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Right after a new prefix is made, wine now and then fails its first
# commands: a setting is tried again before the build gives up, with a word.
reg_add() {
  local try
  for try in 1 2 3; do
    "$wine" reg add "$@" /f >/dev/null 2>&1 && return 0
    "$wineserver" -w || true
    sleep 1
  done
  echo "windows-build: wine could not store the setting $* in $WINEPREFIX" >&2
  return 1
}
# wine passes no QT_* variable on to the programs: the prefix's own
# environment holds them. Test output to the pipe rather than the debugger;
# the offscreen platform's fonts (it has no system fonts on Windows).
fonts=$build/wine-fonts
if ! grep -q QT_QPA_FONTDIR "$WINEPREFIX/user.reg" 2>/dev/null || [ ! -d "$fonts" ]; then
  mkdir -p "$fonts"
  ln -sf /usr/share/fonts/truetype/liberation/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf "$fonts/"
  reg_add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1
  reg_add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winpath "$fonts")"
  "$wineserver" -w || true
fi

# The user's folders of a new prefix are links into the real home: the
# installer's Documents\Vorlix must stay inside the prefix.
for d in Desktop Documents; do
  link=$WINEPREFIX/drive_c/users/$(id -un)/$d
  if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done

# wine marks a file whose name begins with "." hidden, which Windows never
# does by itself: a bank's ".NAME" sound would vanish from the lists.
if ! grep -q '"ShowDotFiles"="Y"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  reg_add 'HKCU\Software\Wine' /v ShowDotFiles /d Y
  "$wineserver" -w || true
fi

# A build folder from before the window was built for Windows starts afresh.
if [ -f "$build/CMakeCache.txt" ] && { ! grep -q "^VORLIX_QT_PREFIX:.*=$qt\$" "$build/CMakeCache.txt" ||
  ! grep -q "^VORLIX_SDL2_PREFIX:.*=$sdl\$" "$build/CMakeCache.txt" ||
  ! grep -q "^VORLIX_SNDFILE_PREFIX:.*=$sndfile\$" "$build/CMakeCache.txt"; }; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLIX_GUI=ON -DVORLIX_QT_PREFIX="$qt" -DVORLIX_SDL2_PREFIX="$sdl" \
  -DVORLIX_SNDFILE_PREFIX="$sndfile" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "${VORLIX_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"
echo "windows-build: built after $((SECONDS - start)) s"

run() { "$wine" "$@"; }

# The core tests once through the whole program, each window test program
# once (ctest starts them through wine, offscreen).
status=0
tests_start=$SECONDS
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "${VORLIX_TEST_JOBS:-4}" || status=1
echo "windows-build: tests under wine took $((SECONDS - tests_start)) s"

# vorlix-rts on Windows paths: Z: is the host's root in a wine prefix.
scratch=$(mktemp -d "$build/rts-check.XXXXXX")
trap 'stop_wine; rm -rf "$scratch"' EXIT
cli_fail() { echo "windows-build: vorlix-rts: $*" >&2; status=1; }

version=$(run "$build/vorlix-rts.exe" --version | tr -d '\r') || cli_fail "--version exits $?"
[[ $version =~ ^vorlix-rts\ [0-9]+\.[0-9]+ ]] || cli_fail "--version printed \"$version\""

mkdir -p "$scratch/Sons été"
sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  f="$scratch/Sons été/bruit$i.voc"
  if [ "$i" -eq 3 ]; then f="$scratch/Sons été/bruit$i.wav"; printf 'RIFF' >"$f"; fi
  printf 'Creative Voice File\032%s' "$(head -c $((i * 7 + 1)) /dev/zero | tr '\0' "$i")" >>"$f"
  sounds+=("$(winpath "$f")")
done
out=$(winpath "$scratch/Banque été")
run "$build/vorlix-rts.exe" create "$out" "${sounds[@]}" >"$scratch/create.txt" ||
  cli_fail "create exits $?"
[ -f "$scratch/Banque été.rts" ] || cli_fail "create wrote no \"Banque été.rts\""
run "$build/vorlix-rts.exe" extract "$out.rts" "$(winpath "$scratch/Extrait")" >"$scratch/extract.txt" ||
  cli_fail "extract exits $?"
for i in 0 1 2 3 4 5 6 7 8 9; do
  ext=voc; [ "$i" -eq 3 ] && ext=wav
  cmp -s "$scratch/Sons été/bruit$i.$ext" "$scratch/Extrait/bruit${i}__.$ext" ||
    cli_fail "extracted sound $i differs from its source"
done
run "$build/vorlix-rts.exe" extract "$(winpath "$scratch/missing.rts")" "$(winpath "$scratch/x")" \
  >/dev/null 2>"$scratch/missing.txt" && cli_fail "extract of a missing bank exits 0"
rc=0; run "$build/vorlix-rts.exe" bogus >/dev/null 2>&1 || rc=$?
[ $rc -eq 2 ] || cli_fail "a usage error exits $rc, not 2"

# Each program's header and resources: the window is a windowed program (no
# console of its own), the command-line ones console programs; all three carry
# the icon, the version and the manifest.
objdump=x86_64-w64-mingw32-objdump
windres=x86_64-w64-mingw32-windres
for p in vorlix:2 vorlix-rts:3 Voc2wav:3; do
  exe=$build/${p%:*}.exe want=${p#*:}
  [ -f "$exe" ] || continue
  subsystem=$("$objdump" -p "$exe" | awk '$1 == "Subsystem" {print $2 + 0}')
  [ "$subsystem" = "$want" ] || cli_fail "${p%:*}.exe has subsystem $subsystem, not $want"
  rc=$("$windres" -i "$exe" -O rc 2>&1)
  for want_rc in 'RT_GROUP_ICON' 'VERSIONINFO' 'RT_MANIFEST' '"ProductName", "Vorlix"' \
    '"CompanyName", "The Vorlix developers"' '"LegalCopyright", "Copyright' \
    '"FileDescription", "' "\"ProductVersion\", \"${version#* }\"" 'true/pm' 'PerMonitorV2' \
    '<longPathAware' '>UTF-8</activeCodePage>' 'Microsoft.Windows.Common-Controls'; do
    grep -qF "$want_rc" <<<"$rc" || cli_fail "${p%:*}.exe lacks $want_rc in its resources"
  done
done

# In a console (a pseudo-terminal of script's), as a user at a command prompt
# sees them: the window's --help printed in the console it was started from,
# and bank names of bytes 0x80-0xFF under the console's own code page 437, as
# they read redirected to a file (UTF-8).
console() { # command line for cmd /c: what the console showed, escapes dropped
  LC_ALL=C.UTF-8 SHELL=/bin/bash script -qc "$(printf '%q cmd /c %q' "$wine" "$1")" /dev/null </dev/null |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r'
}
help=$(console "$(winpath "$build/vorlix.exe") --help")
grep -q '^usage: vorlix ' <<<"$help" || cli_fail "vorlix.exe --help showed in the console: $help"
for h in "$help" "$(run "$build/vorlix-rts.exe" list --help)" "$(run "$build/vorlix-rts.exe" check --help)"; do
  grep -qE '\(1\)|man page' <<<"$h" && cli_fail "a --help names a man page: $h"
done
python3 - "$scratch/names.rts" <<'PY'
import struct, sys
names = [b"\x80EURO", b"\xe9t\xe9", b"\xc4\xd6\xdc\xdf", b"na\xefve", b"\xa3\xa5\xa9\xae",
         b"\xf1\xf2\xf3\xff", b"\x8a\x9a\x8e\x9e", b"\xe6\xf8\xe5", b"\xbfqu\xe9", b"\xb0\xb1\xb2\xb5"]
sound = b"Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01\x03\x00\x00\x83\x00\x80\x80\x00"
entries = b"".join(struct.pack("<ii", 12 + i * len(sound), len(sound)) + n.ljust(8, b"\0")
                   for i, n in enumerate(names))
with open(sys.argv[1], "wb") as f:
    f.write(b"IWAD" + struct.pack("<ii", len(names), 12 + len(names) * len(sound)))
    f.write(sound * len(names) + entries)
PY
run "$build/vorlix-rts.exe" list "$(winpath "$scratch/names.rts")" >"$scratch/names.txt" ||
  cli_fail "list of the bank of Windows-1252 names exits $?"
grep -q '"€EURO   "' "$scratch/names.txt" || cli_fail "list redirected is not UTF-8: $(head -2 "$scratch/names.txt")"
shown=$(console "chcp 437 >nul & $(winpath "$build/vorlix-rts.exe") list $(winpath "$scratch/names.rts")")
# The console sets tabs out as spaces: runs of blanks compare as one.
blanks() { tr -d '\r' | tr -s ' \t' '  ' | sed 's/ $//'; }
[ "$(blanks <<<"$shown")" = "$(blanks <"$scratch/names.txt")" ] ||
  cli_fail "list in a console of code page 437 showed:"$'\n'"$shown"
shown=$(console "chcp 850 >nul & $(winpath "$build/vorlix-rts.exe") list $(winpath "$scratch/missing€.rts")" 2>&1)
grep -q 'missing€\.rts' <<<"$shown" || cli_fail "an error in a console of code page 850 showed: $shown"

# The converter, under the name the window starts it by on Windows.
if grep -q '^vorlix-voc2wav:' <<< "$(cmake --build "$build" --target help)"; then
  if [ ! -f "$build/Voc2wav.exe" ]; then
    cli_fail "the converter was not built as Voc2wav.exe"
  else
    # 8000 Hz, 8-bit unsigned mono: one sound-data block and a terminator.
    samples=$(printf '\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x00\x10' | od -An -tx1 | tr -d ' \n')
    { printf 'Creative Voice File\032\x1a\x00\x0a\x01\x29\x11'
      printf '\x01\x0c\x00\x00\x83\x00'; printf '\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x00\x10'
      printf '\x00'; } >"$scratch/Sons été/échantillon.voc"
    called=$(run "$build/Voc2wav.exe" 2>&1 | tr -d '\r') && cli_fail "Voc2wav.exe without files exits 0"
    [[ $called == Voc2wav:* ]] || cli_fail "Voc2wav.exe does not name itself so: $called"
    run "$build/Voc2wav.exe" "$(winpath "$scratch/Sons été/échantillon.voc")" \
      "$(winpath "$scratch/Sons été/échantillon.wav")" 2>"$scratch/voc2wav.txt" ||
      cli_fail "Voc2wav.exe exits $?: $(cat "$scratch/voc2wav.txt")"
    wav="$scratch/Sons été/échantillon.wav"
    if [ ! -f "$wav" ]; then
      cli_fail "Voc2wav.exe wrote no WAV file"
    elif [ "$(head -c 4 "$wav")" != RIFF ] || [ "$(stat -c %s "$wav")" != 54 ] ||
      [ "$(tail -c 10 "$wav" | od -An -tx1 | tr -d ' \n')" != "$samples" ]; then
      cli_fail "Voc2wav.exe wrote $(stat -c %s "$wav") bytes that are not the sound: $(od -An -tx1 "$wav" | head -4)"
    fi
    # "- > NUL": the null device is a redirection, not a terminal.
    run "$build/Voc2wav.exe" "$(winpath "$scratch/Sons été/échantillon.voc")" - \
      >/dev/null 2>"$scratch/voc2wav-null.txt" ||
      cli_fail "Voc2wav.exe IN - into the null device exits $?: $(cat "$scratch/voc2wav-null.txt")"
    # A renamed copy names itself by its own name, whatever its letters.
    renamed="$build/Конвертер.EXE"
    cp "$build/Voc2wav.exe" "$renamed"
    called=$(run "$renamed" 2>&1 | tr -d '\r') || true
    rm -f "$renamed"
    [[ $called == Конвертер:* ]] || cli_fail "a renamed Voc2wav.exe names itself so: $called"
  fi
fi

# Decoding through libsndfile: a stereo Ogg Vorbis made playable on a
# Windows path, byte for byte what the Linux build makes of it.
ogg="$scratch/Sons été/vorbis.ogg"
cp "$src/tests/data/sounds/ffmpeg-vorbis-stereo.ogg" "$ogg"
run "$build/vorlix-rts.exe" convert "$(winpath "$ogg")" "$(winpath "$scratch/Sons été/vorbis.wav")" \
  >/dev/null 2>"$scratch/convert.txt" || cli_fail "convert of an Ogg exits $?: $(cat "$scratch/convert.txt")"
if [ -x "$src/build/dev/vorlix-rts" ]; then
  "$src/build/dev/vorlix-rts" convert "$ogg" "$scratch/linux.wav" >/dev/null
  cmp -s "$scratch/linux.wav" "$scratch/Sons été/vorbis.wav" ||
    cli_fail "the Ogg converted on Windows differs from the Linux build's"
fi
run "$build/vorlix-rts.exe" check "$(winpath "$scratch/Sons été/vorbis.wav")" >/dev/null ||
  cli_fail "the converted Ogg does not pass the check"

# The zip, unpacked where nothing of the build is at hand, runs the window.
rm -f "$build"/vorlix-*-windows-x64.zip
(cd "$build" && cpack -G ZIP >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; status=1; }
zip=$(ls "$build"/vorlix-*-windows-x64.zip 2>/dev/null | head -1)
if [ -z "$zip" ]; then
  cli_fail "cpack made no zip"
else
  unpacked=$scratch/unpacked
  mkdir -p "$unpacked" && unzip -q "$zip" -d "$unpacked"
  folder=$(ls -d "$unpacked"/*/ | head -1)
  for f in vorlix.exe vorlix-rts.exe Voc2wav.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll SDL2.dll \
    licenses/SDL2/LICENSE.txt libsndfile.dll libFLAC.dll libogg.dll libvorbis.dll libopus-0.dll \
    licenses/sndfile/libsndfile/COPYING \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll libwinpthread-1.dll \
    translations/qtbase_de.qm README.txt LICENSE.txt; do
    [ -f "$folder/$f" ] || cli_fail "the zip lacks $f"
  done
  # The Windows read-me and the licence as Notepad shows them, with nothing of
  # Linux in the read-me.
  for f in README.txt LICENSE.txt; do
    [ -f "$folder/$f" ] && grep -qv $'\r$' "$folder/$f" && cli_fail "$f has lines without CRLF"
  done
  grep -nE 'bash |sudo|\bapt(-get)?\b|~/|\.config|/usr/|man page|\(1\)' "$folder/README.txt" &&
    cli_fail "README.txt speaks of Linux"
  echo "windows-build: $(basename "$zip"), $(($(stat -c %s "$zip") / 1024)) KiB"
  stop_wine
  bash tools/wine-window-check.sh "$folder" "$build" || status=1

  # The installer, beside the zip, of the same tree.
  rm -f "$build"/vorlix-*-setup.exe
  cmake --build "$build" --target vorlix_installer >"$build/installer.log" 2>&1 ||
    { cat "$build/installer.log"; status=1; }
  setup=$(ls "$build"/vorlix-*-setup.exe 2>/dev/null | head -1)
  if [ -z "$setup" ]; then
    cli_fail "no installer was made"
  else
    echo "windows-build: $(basename "$setup"), $(($(stat -c %s "$setup") / 1024)) KiB"
    stop_wine
    install_start=$SECONDS
    bash tools/wine-install-check.sh "$setup" "$build/installer/stage" "$build" || status=1
    echo "windows-build: the installer's check took $((SECONDS - install_start)) s"
  fi
fi

if [ $status -eq 0 ]; then
  echo "windows-build: the programs on Windows paths under wine passed"
fi
echo "windows-build: done in $((SECONDS - start)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
