#!/usr/bin/env bash
# Cross-builds SDL2's audio for 64-bit Windows, as one DLL, from Debian's own
# libsdl2 source of the version the Linux build uses (libsdl2-dev), with
# Debian's mingw-w64. Only what the player needs: audio (WASAPI, DirectSound,
# WinMM, and the disk and dummy drivers for tests), with the events, threads
# and timers it rests on, and the Windows video driver, which SDL 2.26 on
# Windows cannot leave out (its application hooks live there); no rendering,
# no OpenGL or Vulkan, no input devices.
#
#   bash tools/build-sdl2-mingw.sh          prints the SDL2 prefix on stdout
#
# Cached under $VORLIX_CACHE (default /var/cache/vorlix), keyed by the Debian
# version, the compiler and the options; a second caller waits on the lock
# and reuses the result. Runs as root on Debian 12 (it may add a deb-src
# entry and install packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${VORLIX_CACHE:-/var/cache/vorlix}
jobs=${VORLIX_SDL_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
log() { echo "build-sdl2-mingw: $*" >&2; }
source tools/lib/deb-src.sh

bash tools/setup.sh libsdl2-dev gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix cmake \
  ninja-build dpkg-dev >&2

version=$(dpkg-query -W -f='${Version}' libsdl2-dev)
compiler=$(x86_64-w64-mingw32-gcc-posix -dumpfullversion)

options=(
  -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON
  -DSDL_AUDIO=ON -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON
  -DSDL_WASAPI=ON -DSDL_DIRECTX=ON
  -DSDL_VIDEO=ON -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DUMMYVIDEO=OFF
  -DSDL_OFFSCREEN=OFF
)
key=$(printf '%s\n' "$version" "$compiler" "${options[@]}" | sha256sum | cut -c1-12)
prefix=$cache/sdl2-mingw-${version//[^A-Za-z0-9.+-]/_}-$key
src=$cache/src/libsdl2-$version

mingw_cache_take "$prefix" .sdl2-build.lock
start=$SECONDS

deb_src_ensure

if [ ! -f "$src/.unpacked" ]; then
  deb_src_unpack "$cache/src/dl-sdl2" libsdl2 "$version" "$src"
  log "source unpacked after $((SECONDS - start)) s"
fi

build=$cache/build/sdl2-mingw-$key
rm -rf "$build" "$prefix"
mkdir -p "$build"
nice -n 10 cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
  -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$build/configure.log" 2>&1 ||
  { tail -60 "$build/configure.log" >&2; exit 1; }
log "configured after $((SECONDS - start)) s"
nice -n 10 cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
  { tail -60 "$build/build.log" >&2; exit 1; }
cmake --install "$build" >"$build/install.log" 2>&1 || { tail -30 "$build/install.log" >&2; exit 1; }
mkdir -p "$prefix/licenses"
cp "$src/LICENSE.txt" "$prefix/licenses/LICENSE.txt"
cp "$src/debian/copyright" "$prefix/licenses/debian-copyright.txt"
printf 'libsdl2 %s\nmingw-w64 gcc %s\n' "$version" "$compiler" >"$prefix/.complete"
rm -rf "$build"
log "built and installed into $prefix after $((SECONDS - start)) s"
echo "$prefix"
