#!/usr/bin/env bash
# The installer under wine, as a user and a script would use it: a silent
# install; the programs in %LOCALAPPDATA%\Programs\Vorlix, the Start-menu
# shortcut starting in Documents\Vorlix, the .rts file type and the "Apps &
# features" entry; `vorlix.exe --help` with no console showing a box, and a
# warning at shut-down too; a bank opened by `wine start BANK.rts` (its sounds
# in RTSTemp) with no console beside the window; the session's end running
# shut-down (settings written, scratch files gone); and a silent uninstall
# that leaves nothing of the install behind but the user's own bank and
# settings.
#
#   bash tools/wine-install-check.sh SETUP_EXE STAGE_DIR BUILD_DIR
#
# STAGE_DIR is what the installer holds (the zip's tree); BUILD_DIR holds the
# wine prefix (tools/windows-build.sh makes it).
set -euo pipefail

usage="usage: wine-install-check.sh SETUP_EXE STAGE_DIR BUILD_DIR"
setup=$(realpath "${1:?$usage}")
stage=$(cd "${2:?$usage}" && pwd)
build=$(cd "${3:?$usage}" && pwd)
source "$(dirname "$0")/lib/wine.sh"
wine_prefix wine-install-check "$build" Xvfb xdotool python3
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
install_dir=$user_dir/AppData/Local/Programs/Vorlix
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
documents=$user_dir/Documents
settings='HKCU\Software\VB and VBA Program Settings\Zembrock\Vorlix'
classes='HKCU\Software\Classes'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlix'
scratch_root=$WINEPREFIX/drive_c/windows/temp/RTSTemp

work=$(mktemp -d "$build/install-check.XXXXXX")
xvfb_pid=""
cleanup() {
  "$wine" reg delete 'HKLM\Software\Classes\.rts' /f >/dev/null 2>&1 || true
  "$wine" reg delete 'HKLM\Software\Classes\Vorlix.RtsBank' /f >/dev/null 2>&1 || true
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "wine-install-check: FAIL: $*" >&2; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
until_true() { # seconds command...: polls until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done
}
value() { # key value-name ("" for the default): the value's text
  local args=(/v "$2"); [ -n "$2" ] || args=(/ve)
  "$wine" reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' |
    awk -F '    ' '$3 ~ /^REG_/ { print $4; exit }'
}
key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }
processes() { "$wine" winedbg --command "info proc" 2>/dev/null | tr -d '\r'; }
step_start=$SECONDS
took() { echo "wine-install-check: $1 in $((SECONDS - step_start)) s"; step_start=$SECONDS; }

# wine's desktop comes up with the first program: on this display from the
# start.
"$wineserver" -k >/dev/null 2>&1 || true
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until_true 10 test -s "$work/display" || { echo "wine-install-check: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# The user's Documents of a new prefix is a link into the real home.
if [ -L "$documents" ]; then rm "$documents" && mkdir "$documents"; fi
# A clean slate: no earlier install, no settings, no scratch folders.
rm -rf "$install_dir" "$documents/Vorlix" "$start_menu/Vorlix.lnk" "$scratch_root"
for k in "$classes\\.rts" "$classes\\Vorlix.RtsBank" "$uninstall_key" "$settings"; do
  "$wine" reg delete "$k" /f >/dev/null 2>&1 || true
done
# Another program of the user's has claimed .rts before.
"$wine" reg add "$classes\\.rts" /ve /d Other.RtsFile /f >/dev/null 2>&1
"$wineserver" -w

"$wine" "$setup" /S || fail "the silent install exits $?"
"$wineserver" -w
took "silent install"
# Installed again over itself, as an upgrade does.
"$wine" "$setup" /S || fail "the second silent install exits $?"
"$wineserver" -w
took "second silent install"

# Every file of the zip's tree, and the uninstaller.
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) >"$work/staged.txt"
missing=$(while read -r f; do [ -f "$install_dir/$f" ] || echo "$f"; done <"$work/staged.txt")
[ -z "$missing" ] || fail "not installed: $(head -5 <<<"$missing" | tr '\n' ' ')"
[ -f "$install_dir/Uninstall.exe" ] || fail "no Uninstall.exe in $install_dir"
grep -q $'\r$' "$install_dir/README.txt" || fail "README.txt has no Windows line ends"
[ -f "$install_dir/LICENSE.txt" ] || fail "no LICENSE.txt"

# The shortcut: its target and the folder it starts in, which exists.
lnk="$start_menu/Vorlix.lnk"
if [ ! -f "$lnk" ]; then
  fail "no Start-menu shortcut $lnk"
else
  read -r target start_in < <(python3 - "$lnk" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", d, 0x14)[0]
p = 0x4C
if flags & 0x1:  # the item ID list
    p += 2 + struct.unpack_from("<H", d, p)[0]
target = ""
if flags & 0x2:  # LinkInfo: its local base path
    size, _, info_flags, _, base = struct.unpack_from("<IIIII", d, p)
    if info_flags & 1:
        target = d[p + base:d.index(b"\0", p + base)].decode("cp1252")
    p += size
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "args"), (0x40, "icon")):
    if flags & bit:
        n = struct.unpack_from("<H", d, p)[0]
        wide = flags & 0x80
        strings[name] = d[p + 2:p + 2 + n * (2 if wide else 1)].decode("utf-16-le" if wide else "cp1252")
        p += 2 + n * (2 if wide else 1)
print(target.replace(" ", "|"), strings.get("workdir", "").replace(" ", "|"))
PY
  )
  target=${target//|/ } start_in=${start_in//|/ }
  [[ ${target,,} == *'\appdata\local\programs\vorlix\vorlix.exe' ]] ||
    fail "the shortcut points to \"$target\""
  [[ ${start_in,,} == *'\documents\vorlix' ]] || fail "the shortcut starts in \"$start_in\""
fi
[ -d "$documents/Vorlix" ] || fail "the installer made no Documents\\Vorlix"

# The file type, for this user, and the uninstall entry.
want_value() { # key name expected
  local got; got=$(value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 ${2:-(default)} is \"$got\", expected \"$3\""
}
exe_win=$(value "$uninstall_key" InstallLocation)\\vorlix.exe
want_value "$classes\\.rts" "" Vorlix.RtsBank
want_value "$classes\\Vorlix.RtsBank\\shell\\open" "" "Open with Vorlix"
want_value "$classes\\Vorlix.RtsBank\\shell\\open\\command" "" "\"$exe_win\" \"%1\""
want_value "$classes\\Vorlix.RtsBank\\DefaultIcon" "" "$exe_win,0"
want_value "$uninstall_key" DisplayName Vorlix
version=${setup##*/vorlix-}
want_value "$uninstall_key" DisplayVersion "${version%-setup.exe}"
want_value "$uninstall_key" DisplayIcon "$exe_win,0"
want_value "$uninstall_key" QuietUninstallString "\"${exe_win%\\*}\\Uninstall.exe\" /S"
[[ ${exe_win,,} == 'c:\users\'*'\appdata\local\programs\vorlix\vorlix.exe' ]] ||
  fail "installed in \"$exe_win\""

# wine's HKEY_CLASSES_ROOT does not show the user's classes, which Windows
# merges into it: the command the installer registered is copied there.
"$wine" reg add 'HKLM\Software\Classes\.rts' /ve /d Vorlix.RtsBank /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Classes\Vorlix.RtsBank\shell\open\command' /ve \
  /d "$(value "$classes\\Vorlix.RtsBank\\shell\\open\\command" "")" /f >/dev/null 2>&1


gone() { ! grep -q "'vorlix.exe'" <<< "$(processes)"; }

# --help with no console to print into shows its text in a box.
"$wine" start /unix "$install_dir/vorlix.exe" --help >/dev/null 2>&1 || fail "wine start of --help exits $?"
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlix$' | head -1) ||
  fail "vorlix.exe --help started with no console showed no box"
if [ -n "${box:-}" ]; then
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
fi
until_true 20 gone || fail "vorlix.exe --help did not end with its box"
took "--help in a box"

# A warning that matters comes in a box when nobody sees standard error: with
# the settings' key taken away while Vorlix runs, closing it by Alt+F4 (which
# runs shut-down as Quit! does) cannot save them.
(cd "$work" && exec "$wine" start /unix "$install_dir/vorlix.exe") >/dev/null 2>&1 ||
  fail "wine start of vorlix.exe exits $?"
if wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vorlix BETA$' | head -1); then
  # Its files in use cannot be replaced nor deleted: an install or uninstall
  # now fails, and says so, rather than leave the old files behind.
  "$wine" "$setup" /S && fail "a silent install while Vorlix runs exits 0"
  # _?= runs the uninstaller in place, so that its exit status is the outcome.
  "$wine" "$install_dir/Uninstall.exe" /S "_?=${exe_win%\\*}" &&
    fail "a silent uninstall while Vorlix runs exits 0"
  key_exists "$uninstall_key" || fail "an uninstall while Vorlix runs removed the uninstall entry"
  [ -f "$lnk" ] || fail "an uninstall while Vorlix runs removed the shortcut"
  "$wine" reg delete "$settings" /f >/dev/null 2>&1 || fail "no settings' key while Vorlix runs"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key alt+F4
  box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlix$' | head -1) ||
    fail "no box said that the settings could not be saved"
  if [ -n "${box:-}" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
  fi
else
  fail "vorlix.exe started with no console showed no window"
fi
until_true 20 gone || fail "vorlix.exe did not end after Alt+F4 and its box"
"$wine" reg delete "$settings" /f >/dev/null 2>&1 || true
took "a warning in a box"

# A bank of ten sounds by the installed vorlix-rts, opened by a double-click's
# equivalent from another folder: its sounds reach RTSTemp, and the window is
# the only one.
mkdir -p "$work/Banks"
sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  { printf 'Creative Voice File\032\x1a\x00\x0a\x01\x29\x11'
    printf '\x01\x04\x00\x00\x83\x00'; printf "\\x8$i\\x80"; printf '\x00'; } >"$work/Banks/s$i.voc"
  sounds+=("$(winpath "$work/Banks/s$i.voc")")
done
"$wine" "$install_dir/vorlix-rts.exe" create "$(winpath "$work/Banks/Double click.rts")" \
  "${sounds[@]}" >/dev/null 2>&1 || fail "the installed vorlix-rts.exe could not create a bank"
rm -f "$work"/Banks/s*.voc
(cd "$work" && exec "$wine" start /unix "$work/Banks/Double click.rts") >"$work/start.log" 2>&1 ||
  fail "wine start of the bank exits $?: $(cat "$work/start.log")"
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vorlix BETA$' | head -1) ||
  fail "no window after wine start of the bank"
extracted() { [ "$(find "$scratch_root" -maxdepth 1 -type f -iname '*.voc' 2>/dev/null | wc -l)" -eq 10 ]; }
until_true 20 extracted || fail "the bank's ten sounds did not reach RTSTemp"
others=$(xdotool search --onlyvisible --name . 2>/dev/null | { grep -vx "${wid:-none}" || true; } |
  while read -r w; do xdotool getwindowname "$w"; done)
[ -z "$others" ] || fail "windows beside Vorlix's: $others"
processes >"$work/processes.txt"
grep -q "'vorlix.exe'" "$work/processes.txt" || fail "vorlix.exe is not running"
grep -q "'conhost.exe'" "$work/processes.txt" && fail "a console runs beside vorlix.exe"
took "wine start of a bank"

# The session ends (WM_QUERYENDSESSION, WM_ENDSESSION to every window):
# shut-down writes the settings and empties the scratch folders.
"$wine" wineboot --end-session >/dev/null 2>&1 || fail "wineboot --end-session exits $?"
until_true 20 gone || fail "vorlix.exe still runs after the session's end"
stored=$("$wine" reg query "$settings" 2>/dev/null | grep -c REG_SZ || true)
[ "$stored" -eq 7 ] || fail "$stored settings stored at the session's end, not 7"
want_value "$settings" RTSLastOpened "$(winpath "$work/Banks/")"
# The first run's sound folder is its start folder: the bank's own, as
# Explorer starts a double-clicked file's program.
want_value "$settings" LastOpened "$(winpath "$work/Banks/")"
left=$(find "$scratch_root" -type f ! -name vorlix.lock 2>/dev/null | wc -l)
[ "$left" -eq 0 ] || fail "$left scratch files left after the session's end"
"$wineserver" -w
took "end of the session"

"$wine" reg delete 'HKLM\Software\Classes\.rts' /f >/dev/null 2>&1 || true
"$wine" reg delete 'HKLM\Software\Classes\Vorlix.RtsBank' /f >/dev/null 2>&1 || true

# Banks of the user's own in the start folder and among the programs, then
# the silent uninstall: everything the installer put in place goes, the banks,
# the settings and the other program's claim on .rts stay.
cp "$work/Banks/Double click.rts" "$documents/Vorlix/Mine.rts"
cp "$work/Banks/Double click.rts" "$install_dir/Kept.rts"
"$wine" "$install_dir/Uninstall.exe" /S || fail "the silent uninstall exits $?"
"$wineserver" -w
installed_left() { [ "$(ls -A "$install_dir" 2>/dev/null)" = Kept.rts ]; }
until_true 20 installed_left || fail "left in $install_dir: $(ls -A "$install_dir" | head)"
rm -rf "$install_dir"
[ ! -e "$lnk" ] || fail "the shortcut is left"
for k in "$classes\\.rts\\OpenWithProgids" "$classes\\Vorlix.RtsBank" "$uninstall_key"; do
  key_exists "$k" && fail "$k is left"
done
rts_values=$("$wine" reg query "$classes\\.rts" 2>/dev/null | tr -d '\r' | grep REG_ || true)
[ "$(awk -F '    ' '{print $2 "=" $4}' <<<"$rts_values")" = "(Default)=Other.RtsFile" ] ||
  fail "the uninstall left .rts as: $rts_values"
"$wine" reg delete "$classes\\.rts" /f >/dev/null 2>&1 || true
[ "$(ls -A "$documents/Vorlix" 2>/dev/null)" = Mine.rts ] ||
  fail "the user's Documents\\Vorlix holds \"$(ls -A "$documents/Vorlix" 2>/dev/null)\", not Mine.rts alone"
key_exists "$settings" || fail "the uninstall removed the user's settings"
rm -rf "$documents/Vorlix"
took "silent uninstall"

if [ $failures -ne 0 ]; then
  echo "wine-install-check: FAILED ($failures)" >&2
  exit 1
fi
echo "wine-install-check: the installer under wine passed"
