# Sourced by the tests that drive the real program on an X server of their
# own (Xvfb). On sourcing: $me (the test's name, for messages) and $work, a
# private folder that goes at exit together with the server and the program.
#   xvfb_need TOOL...   the tools the test needs besides Xvfb, xdotool, xwininfo
#   xvfb_start          the server; DISPLAY points at it
#   xvfb_private_home   HOME, the settings and the scratch folders in $work; $ini holds the
#                       window's stored place, 1500, 3000 twips (100, 200 pixels)
#   xvfb_launch ARG...  the program $prog in the current folder, its output in
#                       $work/app.log; $wid is its window once shown
#   xvfb_idle           waits until no held work runs: input meanwhile is dropped
#   xvfb_ended          the program ended, with status 0, within five seconds;
#                       else false with the reason in $xvfb_why
#   fail TEXT           counts a failed check and goes on
#   xvfb_verdict WHAT   after the last check: ends the test on any failure,
#                       with the program's output; else says WHAT was checked

me=$(basename "$0" .sh)
work=$(mktemp -d /tmp/vorlix-xvfb.XXXXXX)
xvfb_pid=""
app_pid=""
xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap xvfb_cleanup EXIT
failures=0
fail() { echo "$me: FAIL: $*" >&2; failures=$((failures + 1)); }

xvfb_need() {
  local tool
  for tool in Xvfb xdotool xwininfo "$@"; do
    command -v "$tool" >/dev/null || { echo "$me: $tool missing (tools/setup.sh installs it)" >&2; exit 1; }
  done
}

# Xvfb writes its display's number once it is ready.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "$me: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
}

# Everything the program touches lies in $work.
xvfb_private_home() {
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/Zembrock" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  ini="$XDG_CONFIG_HOME/Zembrock/Vorlix.ini"
  printf '[Vorlix]\nForm Left=1500\nForm Top=3000\n' >"$ini"
}

xvfb_launch() {
  "$prog" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Vorlix BETA$' | head -1) ||
    { cat "$work/app.log" >&2; echo "$me: the window did not appear" >&2; exit 1; }
}

# Held work runs on a thread of the program's own name beside the main one
# (Qt's threads carry names of their own).
xvfb_idle() {
  local name
  name=$(cat "/proc/$app_pid/comm" 2>/dev/null) || return 0
  for _ in $(seq 250); do
    [ "$(cat /proc/"$app_pid"/task/*/comm 2>/dev/null | grep -cxF "$name")" -le 1 ] && return 0
    sleep 0.02
  done
}

xvfb_ended() {
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    xvfb_why="Quit! did not end the program"
    return 1
  fi
  # Under the sanitizers a finding shows only in the exit status.
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || { xvfb_why="the program ended with status $rc"; return 1; }
}

xvfb_verdict() {
  if [ "$failures" -ne 0 ]; then
    cat "$work/app.log" >&2
    echo "$me: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$me: $*"
}
