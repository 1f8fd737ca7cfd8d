#!/usr/bin/env bash
# Installing as a desktop program: cmake --install gives the programs, a valid
# desktop entry and AppStream metainfo named after the application's ID that
# name each other, the RTS bank file type, the icons and a man page for each
# program that covers its options and exit codes. (tools/package-check.sh
# builds and checks the Debian package.)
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

expected=(bin/vorlix-rts bin/vorlix-voc2wav share/man/man1/vorlix-rts.1.gz share/man/man1/vorlix-voc2wav.1.gz)
if [ -x "$build/vorlix" ]; then
  expected+=(bin/vorlix share/man/man1/vorlix.1.gz "share/applications/$app_id.desktop"
             "share/metainfo/$app_id.metainfo.xml" "share/mime/packages/$app_id.xml")
fi
[ -f "$src/assets/vorlix.png" ] && expected+=(share/icons/hicolor/32x32/apps/vorlix.png)
[ -f "$src/assets/vorlix-256.png" ] && expected+=(share/icons/hicolor/256x256/apps/vorlix.png)
for f in "${expected[@]}"; do
  [ -f "$p/$f" ] || fail "cmake --install did not give $f"
done
for size in 32 256; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/vorlix.png
  [ ! -f "$icon" ] || grep -q "PNG image data, $size x $size," <<< "$(file "$icon")" ||
    fail "the ${size}x${size} icon is $(file -b "$icon")"
done

man_check() { # PROGRAM EXIT-CODES...
  local program=$1 page=$p/share/man/man1/$1.1.gz out options
  shift
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2> "$t/man.err") ||
    fail "man $program: $(cat "$t/man.err")"
  [ ! -s "$t/man.err" ] || fail "man $program warns: $(cat "$t/man.err")"
  for code in "$@"; do
    grep -Eq "^ +$code( |\$)" <<< "$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<< "$out")" ||
      fail "the $program man page omits exit status $code"
  done
  # Every option that --help names, short ones and "--" too, and the two
  # every program has.
  options=$(QT_QPA_PLATFORM=offscreen timeout 20 "$p/bin/$program" --help 2>/dev/null |
            grep -oP '(?<![\w"-])(--?[a-zA-Z][\w-]*|--)(?![\w-])' | sort -u || true)
  for o in $options --help --version; do
    grep -Eq -e "^ *(-[a-zA-Z], )?$o([ ,]|\$)" <<< "$out" || fail "the $program man page does not describe $o"
  done
  printf '%s' "$out"
}
if [ -x "$build/vorlix" ]; then
  desktop=$p/share/applications/$app_id.desktop
  metainfo=$p/share/metainfo/$app_id.metainfo.xml
  desktop-file-validate "$desktop" > "$t/dfv.log" 2>&1 || fail "desktop-file-validate: $(cat "$t/dfv.log")"
  appstreamcli validate --pedantic --no-net "$metainfo" > "$t/asv.log" 2>&1 || fail "appstreamcli validate: $(cat "$t/asv.log")"
  appstream-util validate --nonet "$metainfo" > "$t/asu.log" 2>&1 || fail "appstream-util validate: $(cat "$t/asu.log")"
  # Each screenshot is a picture of the tree, at the size it states.
  prefix=https://raw.githubusercontent.com/vorlix/vorlix/main/
  shots=$(grep -o '<image [^>]*>[^<]*</image>' "$metainfo" || true)
  [ -n "$shots" ] || fail "the metainfo shows no screenshot"
  while read -r shot; do
    url=$(sed 's/.*>\(.*\)<.*/\1/' <<< "$shot")
    size=$(sed -n 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 x \2/p' <<< "$shot")
    [ "${url#"$prefix"}" != "$url" ] || fail "screenshot $url is not under $prefix"
    picture=$src/${url#"$prefix"}
    [ -f "$picture" ] || fail "screenshot $url: no ${url#"$prefix"} in the tree"
    grep -q "PNG image data, $size," <<< "$(file "$picture")" || fail "screenshot $url is $(file -b "$picture"), not $size"
  done <<< "$shots"
  grep -q '^Exec=vorlix %f$' "$desktop" || fail "the desktop entry does not hand a file to vorlix: $(grep ^Exec "$desktop")"

  # File managers see a bank by its name, whatever its letter case, and
  # offer Vorlix for it; a WAD by any other name stays a WAD.
  mkdir -p "$t/xdg/mime/packages" "$t/xdg/applications" "$t/files"
  cp "$p/share/mime/packages/$app_id.xml" "$t/xdg/mime/packages/"
  cp /usr/share/mime/packages/freedesktop.org.xml "$t/xdg/mime/packages/"
  XDG_DATA_DIRS=$t/xdg update-mime-database "$t/xdg/mime" > "$t/mime.log" 2>&1 || fail "update-mime-database: $(cat "$t/mime.log")"
  [ ! -s "$t/mime.log" ] || fail "update-mime-database warns: $(cat "$t/mime.log")"
  cp "$desktop" "$t/xdg/applications/"
  update-desktop-database "$t/xdg/applications" || fail "update-desktop-database"
  printf 'IWAD\0\0\0\0\14\0\0\0' > "$t/files/DUKE.RTS"
  printf 'IWAD\0\0\0\0\14\0\0\0' > "$t/files/doom.wad"
  printf 'IWAD\0\0\0\0\14\0\0\0' > "$t/files/bank"
  for f in DUKE.RTS:application/x-duke3d-rts doom.wad:application/x-doom-wad bank:application/x-doom-wad; do
    got=$(XDG_DATA_HOME=$t/xdg XDG_DATA_DIRS=$t/xdg gio info -a standard::content-type "$t/files/${f%%:*}" |
          sed -n 's/^ *standard::content-type: //p')
    [ "$got" = "${f#*:}" ] || fail "${f%%:*} is taken for $got, not ${f#*:}"
  done
  grep -q '<comment>Duke Nukem 3D RTS sound bank</comment>' "$t/xdg/mime/packages/$app_id.xml" ||
    fail "the bank type's comment"
  PATH=$p/bin:$PATH XDG_DATA_HOME=$t/xdg XDG_DATA_DIRS=$t/xdg gio mime application/x-duke3d-rts > "$t/apps.txt" 2>&1 || true
  grep -q "^[[:space:]]*$app_id.desktop\$" "$t/apps.txt" || fail "no \"Open with Vorlix\" for banks: $(cat "$t/apps.txt")"

  man_check vorlix 0 1 2 > /dev/null
fi
man_check vorlix-voc2wav 0 1 2 3 > /dev/null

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

# The vorlix-rts man page also covers every command --help names.
man_out=$(man_check vorlix-rts 0 1 2 3)
commands=$("$p/bin/vorlix-rts" --help | sed -nE 's/^(usage:)? +vorlix-rts ([a-z][a-z0-9-]*)( .*)?$/\2/p' | sort -u)
[ -n "$commands" ] || fail "vorlix-rts --help names no command"
for c in $commands; do
  grep -q -e "^ *$c\b" <<< "$man_out" || fail "the man page does not describe $c"
done

echo "install_test: ok"
