#!/usr/bin/env bash
# The source entries the mingw library builds add before they fetch Debian's
# source packages, on apt folders of its own (apt itself stubbed): deb822
# stanzas that list "deb" come again as "deb-src" ones, a plain sources.list
# gives a .list file, entries already there are left alone, and a machine
# with no entry to mirror is refused with a line.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

ensure() { # APT_DIR: runs deb_src_ensure there; its output in $t/out
  (
    log() { echo "log: $*"; }
    apt-get() { echo "apt-get $*"; }
    VORLIX_APT_DIR=$1
    source "$here/tools/lib/deb-src.sh"
    deb_src_ensure
  ) >"$t/out" 2>&1
}

mkdir -p "$t"/{deb822,plain,has,none}/sources.list.d
printf 'Types: deb\nURIs: http://deb.example/debian\nSuites: bookworm\nComponents: main\n\n# a comment\nTypes: deb\nURIs: http://deb.example/security\nSuites: bookworm-security\nComponents: main\nSigned-By: /k.gpg\n\nTypes: deb-src-not\nURIs: http://other\n' \
  >"$t/deb822/sources.list.d/debian.sources"
ensure "$t/deb822" || fail "deb822: $(cat "$t/out")"
want=$'Types: deb-src\nURIs: http://deb.example/debian\nSuites: bookworm\nComponents: main\n\n\nTypes: deb-src\nURIs: http://deb.example/security\nSuites: bookworm-security\nComponents: main\nSigned-By: /k.gpg'
got=$(cat "$t/deb822/sources.list.d/vorlix-deb-src.sources" 2>/dev/null)
[ "$(sed '/^$/d' <<<"$got")" = "$(sed '/^$/d' <<<"$want")" ] || fail "deb822 entries: $got"
grep -q '^apt-get .*update' "$t/out" || fail "deb822: the lists were not fetched: $(cat "$t/out")"
ensure "$t/deb822" && [ ! -s "$t/out" ] || fail "a second run did more: $(cat "$t/out")"

printf '# old style\ndeb http://deb.example/debian bookworm main\n' >"$t/plain/sources.list"
ensure "$t/plain" || fail "plain: $(cat "$t/out")"
[ "$(cat "$t/plain/sources.list.d/vorlix-deb-src.list" 2>/dev/null)" = "deb-src http://deb.example/debian bookworm main" ] ||
  fail "plain entries: $(ls "$t/plain/sources.list.d")"

printf 'deb http://deb.example/debian bookworm main\ndeb-src http://deb.example/debian bookworm main\n' >"$t/has/sources.list"
ensure "$t/has" && [ -z "$(ls -A "$t/has/sources.list.d")" ] && [ ! -s "$t/out" ] ||
  fail "entries already there: $(ls -A "$t/has/sources.list.d") $(cat "$t/out")"

ensure "$t/none" && fail "no entry to mirror was taken"
grep -qx 'log: no Debian source entry found to mirror' "$t/out" || fail "no entry: $(cat "$t/out")"

[ "$failed" = 0 ] || exit 1
