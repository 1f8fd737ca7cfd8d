#!/usr/bin/env bash
# Cross-builds libsndfile for 64-bit Windows with mingw-w64, with the codec
# libraries it decodes Ogg Vorbis, Opus and FLAC through (libogg, libvorbis,
# opus, flac), as DLLs, from Debian's own source packages of the very
# versions installed for the Linux build, so that both builds decode alike.
# MPEG (mpg123, lame) and the programs, examples and tests are left out.
#
#   bash tools/build-sndfile-mingw.sh          prints the prefix on stdout
#
# The prefix holds bin/*.dll, lib/pkgconfig/sndfile.pc, include/ and
# licenses/. It is cached under $VORLIX_CACHE (default /var/cache/vorlix),
# keyed by the source versions, the compiler and the options; a second run
# with the same key reuses it at once, and one waiting for another's build
# takes its result. Runs as root on Debian 12 (a deb-src entry, packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${VORLIX_CACHE:-/var/cache/vorlix}
jobs=${VORLIX_SNDFILE_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
log() { echo "build-sndfile-mingw: $*" >&2; }
source tools/lib/deb-src.sh

bash tools/setup.sh g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev pkg-config \
  libogg-dev libvorbis-dev libopus-dev libflac-dev libsndfile1-dev >&2

# Source package, the binary package whose version it must match.
sources=(libogg:libogg-dev libvorbis:libvorbis-dev opus:libopus-dev flac:libflac-dev
  libsndfile:libsndfile1-dev)
versions=()
for s in "${sources[@]}"; do
  versions+=("${s%%:*}=$(dpkg-query -W -f='${Version}' "${s#*:}")")
done
compiler=$(x86_64-w64-mingw32-gcc-posix -dumpfullversion)
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
  -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  # The compiler's runtime goes into each DLL: the zip needs no libgcc of its own for them.
  "-DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc")
declare -A own=(
  [libogg]="-DINSTALL_DOCS=OFF"
  [libvorbis]=""
  # Debian's opus 1.3.1 source lacks part of its CMake files: configure instead.
  [opus]="--disable-doc --disable-extra-programs --disable-stack-protector"
  [flac]="-DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF"
  [libsndfile]="-DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DINSTALL_PKGCONFIG_MODULE=ON -DENABLE_PACKAGE_CONFIG=OFF"
)
# The patches below count, and nothing else of this script (the pattern is
# anchored so that this line does not start the range itself).
key=$(printf '%s\n' "${versions[@]}" "$compiler" "${common[@]}" "${own[@]}" \
  "$(sed -n '/^ *# libvorbis 1.3.7/,/esac/p' "$0")" | sha256sum | cut -c1-12)
prefix=$cache/sndfile-mingw-$(dpkg-query -W -f='${Version}' libsndfile1-dev | tr -c 'A-Za-z0-9.+\n-' _)-$key

mingw_cache_take "$prefix" .sndfile-build.lock
start=$SECONDS

deb_src_ensure

build=$cache/build/sndfile-mingw-$key
rm -rf "$build" "$prefix"
mkdir -p "$build" "$prefix/licenses" "$cache/src/dl"
for v in "${versions[@]}"; do
  name=${v%%=*} version=${v#*=}
  src=$cache/src/$name-$version
  if [ ! -f "$src/.unpacked" ]; then
    deb_src_unpack "$cache/src/dl" "$name" "$version" "$src"
  fi
  # libvorbis 1.3.7's .def files open with a bare "LIBRARY", which GNU ld
  # refuses (fixed upstream since), and libogg's names "ogg", so that what
  # links it asks for an ogg.dll beside libogg.dll: the name comes from the
  # output instead.
  case $name in libogg | libvorbis) sed -i '/^LIBRARY\b/d' "$src"/win32/*.def ;; esac
  if [ "$name" = opus ]; then
    mkdir -p "$build/$name"
    # shellcheck disable=SC2086 # the options are words
    (cd "$build/$name" && nice -n 10 "$src/configure" --host=x86_64-w64-mingw32 \
      CC=x86_64-w64-mingw32-gcc-posix LDFLAGS=-static-libgcc CPPFLAGS=-D_FORTIFY_SOURCE=0 \
      --prefix="$prefix" \
      --enable-shared --disable-static ${own[$name]}) >"$build/$name.configure.log" 2>&1 ||
      { tail -40 "$build/$name.configure.log" >&2; exit 1; }
    nice -n 10 make -C "$build/$name" -j "$jobs" >"$build/$name.build.log" 2>&1 ||
      { tail -40 "$build/$name.build.log" >&2; exit 1; }
    make -C "$build/$name" install >"$build/$name.install.log" 2>&1 ||
      { tail -20 "$build/$name.install.log" >&2; exit 1; }
  else
    # shellcheck disable=SC2086 # the options are words
    nice -n 10 cmake -S "$src" -B "$build/$name" "${common[@]}" ${own[$name]} \
      -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/x86_64-w64-mingw32" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_INSTALL_PREFIX="$prefix" >"$build/$name.configure.log" 2>&1 ||
      { tail -40 "$build/$name.configure.log" >&2; exit 1; }
    nice -n 10 cmake --build "$build/$name" -j "$jobs" >"$build/$name.build.log" 2>&1 ||
      { tail -40 "$build/$name.build.log" >&2; exit 1; }
    cmake --install "$build/$name" >"$build/$name.install.log" 2>&1 ||
      { tail -20 "$build/$name.install.log" >&2; exit 1; }
  fi
  mkdir -p "$prefix/licenses/$name"
  cp "$src/debian/copyright" "$prefix/licenses/$name/copyright"
  for f in COPYING LICENSE COPYING.Xiph COPYING.LGPL; do
    [ -f "$src/$f" ] && cp "$src/$f" "$prefix/licenses/$name/"
  done
  log "$name $version installed after $((SECONDS - start)) s"
done

# libsndfile decodes Ogg and FLAC only with all its Xiph libraries found.
grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$build/libsndfile/src/config.h" ||
  { log "libsndfile was configured without Ogg, Vorbis, Opus and FLAC"; exit 1; }
printf '%s\n' "${versions[@]}" "mingw-w64 gcc $compiler" >"$prefix/.complete"
rm -rf "$build"
log "done in $((SECONDS - start)) s: $prefix"
echo "$prefix"
