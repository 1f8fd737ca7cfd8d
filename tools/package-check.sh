#!/usr/bin/env bash
# The Debian package as a distribution builds it: dpkg-buildpackage twice,
# from two copies of this tree in different folders with different file
# times (without the tests, which run on their own in tools/test.sh), then
# once more with the tests in a clean bookworm chroot as Debian's build
# machines build it (tools/chroot-build.sh). Checks that the two builds gave
# the same bytes, that lintian reports no error or warning on the source and
# binary packages, that the programs carry the hardening flags, that the
# package names what runs, and that it installs into a scratch root where
# each program answers --version.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
fail() { echo "package-check: FAIL: $*" >&2; exit 1; }
step() { printf 'package-check: %s (%ss)\n' "$1" "$SECONDS"; }

version=$(dpkg-parsechangelog -S Version)
upstream=$(sed -n 's/^project(vorlix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$version" = "$upstream" ] || fail "debian/changelog says $version, CMakeLists.txt $upstream"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

# Every build of one commit is dated by that commit.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export DEB_BUILD_OPTIONS="nocheck parallel=${PACKAGE_JOBS:-$(nproc)}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as git sees it: tracked and new files, build output left out.
copy_tree() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$1"
}

build() { # DIR [VAR=VALUE...]
  local dir=$1
  shift
  (cd "$dir" && env "$@" dpkg-buildpackage -us -uc -b > "$dir.log" 2>&1) ||
    { tail -40 "$dir.log" >&2; fail "dpkg-buildpackage in $dir"; }
}

copy_tree "$work/one/vorlix-$version"
copy_tree "$work/second-build/src"
# Other file times: whatever records a file's time shows up as a difference,
find "$work/second-build/src" -exec touch -h -d '@1000000000' {} +

step "building twice"
build "$work/one/vorlix-$version"
# ... and another time zone, language and umask.
(umask 0002 && build "$work/second-build/src" TZ=Etc/GMT-14 LANG=C.UTF-8 LC_ALL=C.UTF-8)

mapfile -t debs < <(cd "$work/one" && ls ./*.deb)
[ ${#debs[@]} -ge 1 ] || fail "no .deb was built"
for d in "${debs[@]}"; do
  d=${d#./}
  [ -f "$work/second-build/$d" ] || fail "the second build gave no $d"
  if ! cmp -s "$work/one/$d" "$work/second-build/$d"; then
    for b in one second-build; do
      mkdir -p "$work/x-$b" && dpkg-deb -R "$work/$b/$d" "$work/x-$b/$d"
      dpkg-deb -c "$work/$b/$d" > "$work/x-$b/$d.list"
    done
    diff "$work/x-one/$d.list" "$work/x-second-build/$d.list" >&2 || true
    diff -r "$work/x-one/$d" "$work/x-second-build/$d" >&2 || true
    fail "$d differs between the two builds"
  fi
done
step "both builds are byte-identical: ${debs[*]#./}"

deb=$work/one/vorlix_${version}_${arch}.deb
[ -f "$deb" ] || fail "no vorlix_${version}_${arch}.deb"

# With the tests, in a chroot holding only the declared build dependencies;
# its source and binary packages go to lintian.
bash tools/chroot-build.sh "$work/chroot" | sed 's/^/package-check: /'
step "built with its tests in a clean chroot"
changes=$(ls "$work"/chroot/vorlix_"${version}"_*.changes 2> /dev/null | grep -v _source.changes | head -1)
[ -n "$changes" ] || fail "the chroot build left no .changes"
grep -q '\.dsc$' "$changes" || fail "$changes names no source package"
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 \
  "$changes" > "$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }
# (Its advice against running as root, as CI does, left out.)
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/package-check: lintian: /' || true
step "lintian on the source and binary packages: no error or warning"

# What the package asks for: what runs, each once.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "pipewire-bin | pulseaudio-utils | alsa-utils, qt6-translations-l10n" ] ||
  fail "Recommends: $recommends"
! grep -Eq '(^|[ ,|])sox([ ,]|$)' <<< "$depends, $recommends" || fail "sox is named, though nothing runs it: $depends"
# The sound libraries are loaded at their first use, unseen by dh_shlibdeps:
# debian/control names them.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libsndfile1; do
  n=$(tr ',' '\n' <<< "$depends" | grep -c "^ *$lib\b" || true)
  [ "$n" = 1 ] || fail "Depends names $lib $n times: $depends"
done
n_all=$(tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//' | sort | uniq -d)
[ -z "$n_all" ] || fail "Depends names $n_all more than once: $depends"

# Hardening, read from the programs themselves.
dpkg-deb -x "$deb" "$work/unpacked"
# (Each readelf is read whole: grep -q leaving early would fail the pipe.)
for p in vorlix vorlix-rts vorlix-voc2wav; do
  f=$work/unpacked/usr/bin/$p
  [ -x "$f" ] || fail "the package has no /usr/bin/$p"
  header=$(readelf -hlW "$f")
  dynamic=$(readelf -dW "$f")
  symbols=$(readelf --dyn-syms -W "$f")
  grep -q 'Type: *DYN' <<< "$header" || fail "$p is not PIE"
  grep -q GNU_RELRO <<< "$header" || fail "$p has no RELRO"
  grep -Eq 'FLAGS.*\bNOW\b' <<< "$dynamic" || fail "$p is not linked with -z now"
  grep -q '__stack_chk_fail' <<< "$symbols" || fail "$p has no stack protector"
  grep -q '__[a-z0-9_]*_chk' <<< "$(grep -v __stack_chk <<< "$symbols")" ||
    fail "$p calls no fortified function: built without _FORTIFY_SOURCE?"
done
step "hardened: PIE, RELRO, bindnow, stack protector, fortify"

# Installed by dpkg into an empty root, run from there, removed again.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: > "$root/var/lib/dpkg/status"
: > "$root/var/lib/dpkg/available"
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -i "$deb" > "$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i into the scratch root"; }
for p in vorlix vorlix-rts vorlix-voc2wav; do
  got=$(cd "$work" && QT_QPA_PLATFORM=offscreen timeout 30 "$root/usr/bin/$p" --version 2> "$work/stderr") ||
    fail "$p --version from the installed package: $got $(cat "$work/stderr")"
  [ "$got" = "$p $version" ] || fail "$p --version says \"$got\", not \"$p $version\""
done
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -r vorlix > "$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -r from the scratch root"; }
left=$(cd "$root" && find usr -type f 2>/dev/null || true)
[ -z "$left" ] || fail "removing the package leaves $left"
step "installed into a scratch root, each program answers --version, removed cleanly"
echo "package-check: ok"
