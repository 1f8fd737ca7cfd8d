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
#   xvfb_ended          the program ended, with status 0, within ten seconds;
#                       else false with the reason in $xvfb_why
#   xvfb_wait WHAT CMD...  runs CMD until it succeeds, for at most $xvfb_patience
#                       seconds (default 10); else false with WHAT in $xvfb_why.
#                       The tests wait so for what each input step leads to.
#   xvfb_at X Y         the window's upper left corner is at X Y now
#   xvfb_screen X Y W H a digest of that part of the screen now
#   xvfb_shown KIND     the program's windows shown now besides the main one, one
#                       "X Y" (upper left corner) a line: KIND "tip" for tooltips
#                       and a drag's image, "box" for menus, boxes and dialogs
#   xvfb_working        the working folder's files, one a line (none before it exists)
#   xvfb_working_folder that folder, once it exists
#   xvfb_extracted N    the temp folder holds the N sounds of the bank opened
#   xvfb_list_shows X   the list whose rows start at X (pixels inside the window)
#                       shows a first row: more than 50 pixels of it are not white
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

xvfb_patience=${xvfb_patience:-10}
xvfb_wait() {
  local what=$1 end=$((SECONDS + xvfb_patience))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      xvfb_why="no $what within $xvfb_patience s"
      return 1
    fi
    sleep 0.05
  done
}

# Held work runs on a thread of the program's own name beside the main one
# (Qt's threads carry names of their own).
xvfb_not_busy() {
  local name
  name=$(cat "/proc/$app_pid/comm" 2>/dev/null) || return 0
  [ "$(cat /proc/"$app_pid"/task/*/comm 2>/dev/null | grep -cxF "$name")" -le 1 ]
}
xvfb_idle() { xvfb_wait "end of the held work" xvfb_not_busy; }

xvfb_list_shows() {
  [ "$(import -window root -crop "110x12+$((wx + $1))+$((wy + 94))" txt:- 2>/dev/null |
    awk 'NR > 1 && $0 !~ /#FFFFFF/' | wc -l)" -gt 50 ]
}

xvfb_at() {
  [ "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                                  END{print x, y}')" = "$1 $2" ]
}

xvfb_screen() {
  import -window root -crop "$3x$4+$1+$2" rgb:- 2>/dev/null | md5sum
}

xvfb_shown() {
  local w kind
  for w in $(xdotool search --onlyvisible --class '^vorlix$' 2>/dev/null); do
    [ "$w" != "$wid" ] || continue
    kind=box
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && kind=tip
    [ "$kind" = "$1" ] || continue
    xwininfo -id "$w" 2>/dev/null |
      awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{if (x != "") print x, y}'
  done
}

xvfb_working_folder() {
  local d
  for d in "$XDG_CACHE_HOME"/*/RTSTemp/Working; do
    [ -d "$d" ] && echo "$d"
  done
  return 0
}

xvfb_working() {
  local d
  d=$(xvfb_working_folder)
  [ -z "$d" ] || ls -A "$d"
}

xvfb_extracted() {
  local d n=0
  for d in "$XDG_CACHE_HOME"/*/RTSTemp/*; do
    [ -f "$d" ] && n=$((n + 1))
  done
  [ "$n" = "$1" ]
}

xvfb_ended() {
  xvfb_wait "end of the program" eval '! kill -0 "$app_pid" 2>/dev/null' || true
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
