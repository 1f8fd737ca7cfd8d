# Sourced by the tools/wine-*-check.sh scripts.
#   wine_prefix NAME BUILD TOOL...
#                 sets wine and wineserver (Debian's 64-bit ones), checks
#                 that each TOOL is on the PATH, and points WINEPREFIX at the
#                 prefix tools/windows-build.sh made in BUILD; NAME begins
#                 what goes wrong
wine_prefix() {
  local name=$1 build=$2 tool
  shift 2
  wine=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver64
  [ -x "$wine" ] || wine=$(command -v wine64)
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver)
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool missing" >&2; exit 1; }
  done
  export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || { echo "$name: no wine prefix in $build" >&2; exit 1; }
}
