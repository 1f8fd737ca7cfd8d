#!/usr/bin/env bash
# The real program as a screen reader meets it: a private X server, a D-Bus
# session of its own with the accessibility bus (at-spi2-core), and
# atspi_job.py driving the whole job by keys while it reads the bus with
# pyatspi. Usage: atspi_window.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: atspi_window.sh BUILD_DIR}" && pwd)
prog="$build/vorlix"
rts="$build/vorlix-rts"
[ -x "$prog" ] && [ -x "$rts" ] || { echo "atspi_window: $prog or $rts not built" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/xvfb_session.sh"
xvfb_need dbus-run-session /usr/libexec/at-spi-bus-launcher
# Debian's own Python, which has pyatspi, whatever python3 the PATH names.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
  { echo "atspi_window: python3-pyatspi missing (tools/setup.sh installs it)" >&2; exit 1; }

# Ten mono 8-bit sounds the original game plays, but SND2 in stereo, which it
# does not and which can be made playable.
mkdir -p "$work/in" "$work/Duke3D"
"$python" - "$work/in" <<'EOF'
import sys, wave
for i in range(10):
    with wave.open(f"{sys.argv[1]}/SND{i}.wav", "wb") as w:
        w.setnchannels(2 if i == 2 else 1)
        w.setsampwidth(1)
        w.setframerate(11025)
        w.writeframes(bytes((128 + (j * (i + 3)) % 60) for j in range(2000 + 97 * i)))
EOF
"$rts" create "$work/Taunts.rts" "$work"/in/SND{0..9}.wav >/dev/null 2>>"$work/rts.log" ||
  { cat "$work/rts.log" >&2; echo "atspi_window: vorlix-rts create failed" >&2; exit 1; }

xvfb_start
xvfb_private_home
# A player that leaves a copy of what it was given.
printf 'Player=cp {file} %s/played.wav\n' "$work" >>"$ini"
cd "$work/Duke3D"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 QT_ACCESSIBILITY=1
# Under the sanitizers, one run in four ended with 88 bytes left inside Qt's
# GUI library at exit (the stack showed only Qt frames); this test is about what the bus
# hears, and the other window tests check for leaks.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
dbus-run-session -- "$python" "$here/atspi_job.py" "$prog" "$work/Taunts.rts" "$work" ||
  { cat "$work/app.log" >&2 2>/dev/null || true; exit 1; }
