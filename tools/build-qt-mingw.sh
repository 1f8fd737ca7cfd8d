#!/usr/bin/env bash
# Cross-builds the part of Qt that Vorlix uses (Core, Gui, Widgets, Test; the
# windows and offscreen platform plugins and the Windows styles) for 64-bit
# Windows, as shared libraries, from Debian's own qt6-base source of the very
# version whose host tools (moc, rcc, uic) are installed: host tools and
# target libraries then match, and nothing comes from outside Debian.
#
#   bash tools/build-qt-mingw.sh            prints the Qt prefix on stdout
#
# The result is cached outside the clone, under $VORLIX_CACHE (default
# /var/cache/vorlix), keyed by the Debian version, the compiler and the
# configure options; a second run with the same key reuses it at once.
# Runs as root on Debian 12 (it adds a deb-src entry and installs packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${VORLIX_CACHE:-/var/cache/vorlix}
jobs=${VORLIX_QT_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
log() { echo "build-qt-mingw: $*" >&2; }
source tools/lib/deb-src.sh

bash tools/setup.sh qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix cmake ninja-build \
  dpkg-dev perl >&2

version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

# Only what Vorlix uses. tabletevent: Debian's repack removes wintab.
# dynamicgl: needs OpenGL, which is off. direct2d stays: in 6.4 the windows
# platform plugin's DirectWrite font database is only built with it.
options=(
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
)
key=$(printf '%s\n' "$version" "$compiler" "${options[@]}" "$(cat "$root/cmake/qt-mingw-w64.cmake")" |
  sha256sum | cut -c1-12)
prefix=$cache/qt6-mingw-${version//[^A-Za-z0-9.+-]/_}-$key

src=$cache/src/qt6-base-$version
# Qt's licence texts travel with the DLLs (the zip takes them from here).
licenses() {
  [ -d "$prefix/licenses" ] || [ ! -d "$src/LICENSES" ] && return 0
  mkdir -p "$prefix/licenses"
  cp "$src"/LICENSES/LGPL-3.0-only.txt "$src"/LICENSES/GPL-3.0-only.txt "$prefix/licenses/"
  cp "$src/debian/copyright" "$prefix/licenses/debian-copyright.txt"
}

[ ! -f "$prefix/.complete" ] || licenses
mingw_cache_take "$prefix" .qt-build.lock
start=$SECONDS

deb_src_ensure

if [ ! -f "$src/.unpacked" ]; then
  deb_src_unpack "$cache/src/dl" qt6-base "$version" "$src"
  log "source unpacked after $((SECONDS - start)) s"
fi

build=$cache/build/qt6-mingw-$key
rm -rf "$build" "$prefix"
mkdir -p "$build"
nice -n 10 cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/qt-mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$build/configure.log" 2>&1 ||
  { tail -60 "$build/configure.log" >&2; exit 1; }
log "configured after $((SECONDS - start)) s"
nice -n 10 cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
  { tail -60 "$build/build.log" >&2; exit 1; }
log "built after $((SECONDS - start)) s"
cmake --install "$build" >"$build/install.log" 2>&1 || { tail -30 "$build/install.log" >&2; exit 1; }
licenses
printf 'qt6-base %s\nmingw-w64 g++ %s\n' "$version" "$compiler" >"$prefix/.complete"
rm -rf "$build"
log "installed into $prefix after $((SECONDS - start)) s"
echo "$prefix"
