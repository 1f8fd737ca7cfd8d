#!/usr/bin/env bash
# The sound libraries (SDL2, libsndfile) and the twenty behind them are loaded
# when a sound first needs them, not before main: no program names them in
# its dynamic section, the window maps neither up to its first frame, and
# vorlix-rts loads libsndfile for the sound that needs it and works.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(sed -n 's/^vorlix_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
sound_libs='lib(SDL2|sndfile)'

programs=(vorlix-rts vorlix-voc2wav)
[ -x "$build/vorlix" ] && programs+=(vorlix)
for p in "${programs[@]}"; do
  needed=$(readelf -d "$build/$p" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]$/\1/p')
  [ -n "$needed" ] || fail "$p names no library at all (readelf)"
  if grep -E "$sound_libs" <<< "$needed"; then fail "$p links a sound library"; fi
done

# The libraries the dynamic loader opens, one "file=NAME" line each.
opened() { sed -nE 's/.*file=([^ ]+) +\[0\];.*/\1/p' "$1" | sort -u; }

if [ -x "$build/vorlix" ]; then
  mkdir -p "$t/cache" "$t/config" && mkdir -m 700 "$t/run"
  (cd "$t" && LD_DEBUG=files LD_DEBUG_OUTPUT="$t/window" QT_QPA_PLATFORM=offscreen \
     VORLIX_EXIT_AFTER_FIRST_FRAME=1 XDG_CACHE_HOME="$t/cache" XDG_CONFIG_HOME="$t/config" \
     XDG_RUNTIME_DIR="$t/run" HOME="$t" "$build/vorlix" > /dev/null 2>&1) ||
    fail "the window did not start and quit"
  cat "$t"/window.* > "$t/window"
  opened "$t/window" | grep -q 'libQt6Widgets' || fail "LD_DEBUG showed no library opened"
  if opened "$t/window" | grep -E "$sound_libs|libpulse|libasound|libFLAC|libvorbis"; then
    fail "the window loaded sound libraries before its first frame"
  fi
fi

# A FLAC made playable: libsndfile is opened then, by its system name.
LD_DEBUG=files LD_DEBUG_OUTPUT="$t/rts" "$build/vorlix-rts" convert \
  "$src/tests/data/sounds/sox-flac8.flac" "$t/out.wav" > /dev/null || fail "convert failed"
cat "$t"/rts.* > "$t/rts"
opened "$t/rts" | grep -qx 'libsndfile.so.1' || fail "libsndfile was not loaded for the FLAC"
[ "$(head -c 4 "$t/out.wav")" = RIFF ] || fail "convert wrote no WAV"
echo "sound libraries: ok (${#programs[@]} programs)"
