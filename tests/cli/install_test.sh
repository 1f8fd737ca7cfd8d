#!/usr/bin/env bash
# Installing as a desktop program: cmake --install gives the programs, a valid
# desktop entry and AppStream metainfo that name each other, the icons and the
# man page; the .deb holds the same files, names its dependencies, and the
# vorlix-rts unpacked from it runs.
set -euo pipefail
build=$(cd "$1" && pwd)
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

src=$(sed -n 's/^vorlix_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
[ -d "$src" ] || fail "no source folder in $build/CMakeCache.txt"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=io.github.vorlix.Vorlix

cmake --install "$build" --prefix "$t/prefix" > "$t/install.log" || fail "cmake --install: $(cat "$t/install.log")"
p=$t/prefix

expected=(bin/vorlix-rts share/applications/vorlix.desktop "share/metainfo/$app_id.metainfo.xml"
          share/man/man1/vorlix-rts.1.gz)
# The programs this build made are installed, each one.
for program in vorlix vorlix-voc2wav; do
  [ -x "$build/$program" ] && expected+=("bin/$program")
done
[ -f "$src/assets/vorlix.png" ] && expected+=(share/icons/hicolor/32x32/apps/vorlix.png)
[ -f "$src/assets/vorlix-256.png" ] && expected+=(share/icons/hicolor/256x256/apps/vorlix.png)
for f in "${expected[@]}"; do
  [ -f "$p/$f" ] || fail "cmake --install did not give $f"
done
for size in 32 256; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/vorlix.png
  [ ! -f "$icon" ] || file "$icon" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is $(file -b "$icon")"
done

desktop=$p/share/applications/vorlix.desktop
metainfo=$p/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" > "$t/dfv.log" 2>&1 || fail "desktop-file-validate: $(cat "$t/dfv.log")"
appstreamcli validate --no-net "$metainfo" > "$t/asv.log" 2>&1 || fail "appstreamcli validate: $(cat "$t/asv.log")"

# What each file names is installed too.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -n "$exec_name" ] || fail "the desktop entry has no Exec"
if [ -x "$build/vorlix" ]; then
  [ -x "$p/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not installed"
fi
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
if [ -f "$src/assets/vorlix.png" ]; then
  [ -f "$p/share/icons/hicolor/32x32/apps/$icon_name.png" ] || fail "no icon named $icon_name"
fi
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$p/share/applications/$launchable" ] || fail "the metainfo launches $launchable, not installed"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The man page renders without warnings and covers every command --help names.
man_out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$p/share/man/man1/vorlix-rts.1.gz" 2> "$t/man.err") ||
  fail "man: $(cat "$t/man.err")"
[ ! -s "$t/man.err" ] || fail "man warns: $(cat "$t/man.err")"
commands=$("$p/bin/vorlix-rts" --help | sed -nE 's/^(usage:)? +vorlix-rts ([a-z][a-z0-9-]*)( .*)?$/\2/p' | sort -u)
[ -n "$commands" ] || fail "vorlix-rts --help names no command"
for c in $commands --help --version; do
  grep -q -e "^ *$c\b" <<< "$man_out" || fail "the man page does not describe $c"
done
for code in 0 1 2; do
  sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<< "$man_out" | grep -Eq "^ +$code( |\$)" || fail "the man page omits exit status $code"
done

# The Debian package.
(cd "$t" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$t/pkg" > "$t/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$t/cpack.log")"
debs=("$t"/pkg/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: $(ls "$t/pkg")"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = vorlix ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6gui6 libqt6widgets6 sox; do
  grep -Eq "(^|, )$d( |,|$)" <<< "$depends" || fail "Depends lacks $d: $depends"
done

dpkg-deb -x "$deb" "$t/root"
(cd "$p" && find . -type f | sort) > "$t/installed.txt"
(cd "$t/root/usr" && find . -type f | sort) > "$t/packaged.txt"
diff "$t/installed.txt" "$t/packaged.txt" > "$t/files.diff" || fail "the .deb and cmake --install differ: $(cat "$t/files.diff")"

[ "$("$t/root/usr/bin/vorlix-rts" --version)" = "vorlix-rts $version" ] ||
  fail "the packaged vorlix-rts --version says $("$t/root/usr/bin/vorlix-rts" --version)"
for program in "$t"/root/usr/bin/*; do
  ! ldd "$program" | grep 'not found' || fail "$(basename "$program") misses libraries"
done
echo "install_test: ok"
