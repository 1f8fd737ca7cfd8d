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

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest
  xvfb xauth x11-utils xdotool unzip fonts-liberation fonts-dejavu-core qt6-translations-l10n)

bash tools/setup.sh "${packages[@]}"
echo "windows-build: packages ready after $((SECONDS - start)) s"
qt=$(bash tools/build-qt-mingw.sh)
echo "windows-build: Qt ready after $((SECONDS - start)) s"
sdl=$(bash tools/build-sdl2-mingw.sh)
echo "windows-build: SDL2 ready after $((SECONDS - start)) s"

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
  "$wineserver" -w
fi
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# wine passes no QT_* variable on to the programs: the prefix's own
# environment holds them. Test output to the pipe rather than the debugger;
# the offscreen platform's fonts (it has no system fonts on Windows).
fonts=$build/wine-fonts
if ! grep -q QT_QPA_FONTDIR "$WINEPREFIX/user.reg" 2>/dev/null || [ ! -d "$fonts" ]; then
  mkdir -p "$fonts"
  ln -sf /usr/share/fonts/truetype/liberation/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf "$fonts/"
  "$wine" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winpath "$fonts")" /f >/dev/null 2>&1
  "$wineserver" -w
fi

# wine marks a file whose name begins with "." hidden, which Windows never
# does by itself: a bank's ".NAME" sound would vanish from the lists.
if ! grep -q '"ShowDotFiles"="Y"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$wine" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
  "$wineserver" -w
fi

# A build folder from before the window was built for Windows starts afresh.
if [ -f "$build/CMakeCache.txt" ] && { ! grep -q "^VORLIX_QT_PREFIX:.*=$qt\$" "$build/CMakeCache.txt" ||
  ! grep -q "^VORLIX_SDL2_PREFIX:.*=$sdl\$" "$build/CMakeCache.txt"; }; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLIX_GUI=ON -DVORLIX_QT_PREFIX="$qt" -DVORLIX_SDL2_PREFIX="$sdl" -DQT_HOST_PATH=/usr \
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

# The converter, under the name the window starts it by on Windows.
if cmake --build "$build" --target help | grep -q '^vorlix-voc2wav:'; then
  if [ ! -f "$build/Voc2wav.exe" ]; then
    cli_fail "the converter was not built as Voc2wav.exe"
  else
    # 8000 Hz, 8-bit unsigned mono: one sound-data block and a terminator.
    samples=$(printf '\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x00\x10' | od -An -tx1 | tr -d ' \n')
    { printf 'Creative Voice File\032\x1a\x00\x0a\x01\x29\x11'
      printf '\x01\x0c\x00\x00\x83\x00'; printf '\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x00\x10'
      printf '\x00'; } >"$scratch/Sons été/échantillon.voc"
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
  fi
fi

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
    licenses/SDL2/LICENSE.txt \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll libwinpthread-1.dll \
    translations/qtbase_de.qm; do
    [ -f "$folder/$f" ] || cli_fail "the zip lacks $f"
  done
  echo "windows-build: $(basename "$zip"), $(($(stat -c %s "$zip") / 1024)) KiB"
  stop_wine
  bash tools/wine-window-check.sh "$folder" "$build" || status=1
fi

if [ $status -eq 0 ]; then
  echo "windows-build: the programs on Windows paths under wine passed"
fi
echo "windows-build: done in $((SECONDS - start)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
