#!/usr/bin/env bash
# The command-line surface, one row per run of the real program: each command
# with ordinary, hostile and wrong input. Every row checks the exit status, the
# number of lines on standard error and standard output, and that neither
# holds a raw control character (C0 but tab and newline, DEL, C1 as UTF-8);
# what is written is checked after the row.
set -uo pipefail
build=$(cd "$1" && pwd)
bin=$build/vorlix-rts
voc2wav=$build/vorlix-voc2wav
t=$(mktemp -d)
trap 'chmod -R u+rwx "$t" 2> /dev/null; rm -rf "$t"' EXIT
# A failing row is reported and the table goes on, so that one run shows them all.
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; return 1; }
die() { echo "FAIL: $*" >&2; exit 1; }
cd "$t" || die "no scratch folder"

source "$(dirname "$0")/lib/bytes.sh"
# head stops at 8 bytes: cat drains the rest, or printf dies of SIGPIPE under load.
name8() { { printf "$1"; printf '\0\0\0\0\0\0\0\0'; } | { head -c 8; cat > /dev/null; }; }

# Sounds as printf formats: a VOC and a WAV that the game plays, and a WAV
# with a chunk named ESC[2J between "fmt " and "data".
VOC='Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01\x06\x00\x00\x83\x00\x80\x81\x82\x83\x00'
VOC2='Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01\x06\x00\x00\x83\x00\x70\x71\x72\x73\x00'
FMT='fmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00'
WAV="RIFF\\x28\\x00\\x00\\x00WAVE${FMT}data\\x04\\x00\\x00\\x00\\x80\\x80\\x80\\x80"
BADWAV="RIFF\\x30\\x00\\x00\\x00WAVE${FMT}\\x1b[2J\\x00\\x00\\x00\\x00data\\x04\\x00\\x00\\x00\\x80\\x80\\x80\\x80"

# mkbank FILE NAME DATA...: the REMOSTRT marker at entry 0, then one entry per
# NAME DATA pair (both printf formats), the data back to back.
mkbank() {
  local out=$1 i total=0 off=12
  shift
  local -a names=() sizes=()
  rm -f "$t"/.data.*
  while [ $# -gt 0 ]; do
    i=${#names[@]}
    names+=("$1")
    printf "$2" > "$t/.data.$i"
    sizes+=("$(stat -c %s "$t/.data.$i")")
    total=$((total + sizes[i]))
    shift 2
  done
  {
    printf IWAD; le32 $((${#names[@]} + 1)); le32 $((12 + total))
    for i in "${!names[@]}"; do cat "$t/.data.$i"; done
    le32 0; le32 0; printf REMOSTRT
    for i in "${!names[@]}"; do
      le32 $off; le32 "${sizes[$i]}"; name8 "${names[$i]}"
      off=$((off + sizes[i]))
    done
  } > "$out"
}

# expect_to STDOUT ROW RC ERR-LINES OUT-LINES ARGS...: one run; "-" skips a count.
expect_to() {
  local to=$1 row=$2 rc=$3 errl=$4 outl=$5 got=0
  shift 5
  timeout 30 "$bin" "$@" > "$to" 2> "$t/err" < /dev/null || got=$?
  [ "$got" = "$rc" ] || fail "$row: exit $got, not $rc; stderr: $(show "$t/err")"
  [ "$errl" = - ] || [ "$(wc -l < "$t/err")" = "$errl" ] ||
    fail "$row: $(wc -l < "$t/err") lines on stderr, not $errl: $(show "$t/err")"
  [ -z "$(tail -c 1 "$t/err")" ] || fail "$row: stderr does not end with a whole line: $(show "$t/err")"
  if [ "$to" = "$t/out" ]; then
    [ "$outl" = - ] || [ "$(wc -l < "$t/out")" = "$outl" ] ||
      fail "$row: $(wc -l < "$t/out") lines on stdout, not $outl: $(show "$t/out")"
    raw_controls "$t/out" && fail "$row: raw control character on stdout: $(show "$t/out")"
  fi
  raw_controls "$t/err" && fail "$row: raw control character on stderr: $(show "$t/err")"
  return 0
}
expect() { expect_to "$t/out" "$@"; }
show() { cat -v "$1" | head -n 12; }
raw_controls() { ! perl -ne 'exit 1 if /[\x00-\x08\x0b-\x1f\x7f]|\xc2[\x80-\x9f]/' "$1"; }
# has out|err TEXT: the last run printed TEXT (fixed string) on that stream.
has() { grep -qF -- "$2" "$t/$1" || fail "$row_name: $1 lacks [$2]: $(show "$t/$1")"; }
row() { row_name=$1; expect "$@"; }
row_to() { row_name=$2; expect_to "$@"; }

# The check itself: a raw ESC is seen.
printf 'a\033b\n' > "$t/probe"; raw_controls "$t/probe" || die "raw_controls misses ESC"
printf 'a\302\233b\n' > "$t/probe"; raw_controls "$t/probe" || die "raw_controls misses C1 as UTF-8"

# Inputs.
mkdir in
sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  if [ $((i % 2)) = 0 ]; then printf "$VOC" > "in/s$i.voc"; sounds+=("in/s$i.voc")
  else printf "$WAV" > "in/s$i.wav"; sounds+=("in/s$i.wav"); fi
done
timeout 30 "$bin" create good.rts "${sounds[@]}" > /dev/null 2>&1 || die "cannot make the ordinary bank"
mkbank hostile.rts '\033]0;x\007' "$VOC" '\033[2J' "$VOC" 'AB\000CD' "$VOC" '\200\201\233\235A' "$VOC" \
  '<h1>BIG' "$VOC" 'CHUNK' "$BADWAV" 'A\tB' "$VOC"
mkbank nul.rts 'AB\000CD' "$VOC"
mkbank esc.rts '\033]0;x\007' "$VOC"
mkbank cp1252.rts '\200\233AB' "$VOC"
mkbank c1.rts '\201AB' "$VOC"
mkbank dup.rts DUP "$VOC" DUP "$VOC2" DUP "$WAV" dup "$VOC"
mkbank eleven.rts 1 "$VOC" 2 "$VOC" 3 "$VOC" 4 "$VOC" 5 "$VOC" 6 "$VOC" 7 "$VOC" 8 "$VOC" 9 "$VOC" 10 "$VOC" 11 "$VOC"
# Entry 0 whole; entry 1 claims 5000 bytes; entry 2 starts past the end.
printf "$VOC" > .voc
vsize=$(stat -c %s .voc)
{ printf IWAD; le32 3; le32 $((12 + vsize)); cat .voc
  le32 12; le32 "$vsize"; name8 WHOLE; le32 12; le32 5000; name8 LONG; le32 100000; le32 10; name8 AWAY; } > past.rts
past_size=$(stat -c %s past.rts)
printf 'PWAD....' > pwad.rts
printf 'just some text\n' > notes.txt
printf "$VOC" > $'\033[2J.voc'
printf 'text\n' > $'\033]0;t\a.txt'
cp good.rts ./--help
cp good.rts ./-x
long=$(printf 'n%.0s' {1..300})

# --- the program itself ---
row "no arguments" 2 1 0
has err "no command given"; has err "vorlix-rts --help"
row "unknown command" 2 1 0 frobnicate
has err 'unknown command "frobnicate"'
row "hostile command" 2 1 0 $'\033]0;x\a'
has err 'unknown command "\x1b]0;x\x07"'
row "unknown option" 2 1 0 -x
has err 'unknown option "-x"'
row "help" 0 0 - --help
has out "usage: vorlix-rts list"
row "help and more" 2 1 0 --help list
row "version" 0 0 1 --version
has out "vorlix-rts "
row_to /dev/full "help into a full disk" 1 1 - --help
has err "standard output cannot be written: No space left on device"

# --- list ---
row "list ordinary" 0 0 10 list good.rts
has out $'1\t"s0______"\tvoc\t'
has out $'2\t"s1______"\twav\t'
row "list hostile names" 0 0 7 list hostile.rts
has out $'1\t"\\x1b]0;x\\x07  "\tvoc\t'
has out $'2\t"\\x1b[2J    "\tvoc\t'
has out $'3\t"AB\\x00CD   "\tvoc\t'
# Windows-1252: 0x80 and 0x9B are characters, 0x81 and 0x9D have none and stay escaped.
has out $'4\t"€\\u{0081}›\\u{009d}A   "\tvoc\t'
has out $'5\t"<h1>BIG "\tvoc\t'
has out $'7\t"A\\x09B     "\tvoc\t'
row "list data past the end" 1 1 3 list past.rts
has out $'0\t"WHOLE   "\tvoc\t'
has out $'2\t"AWAY    "\t'
has err "past.rts: the data of entries 1 and 2 run past the end of the file ($past_size bytes)"
row "list eleven sounds" 1 1 10 list eleven.rts
has err "more than ten sounds"
row "list not a bank" 1 1 0 list pwad.rts
has err 'pwad.rts: not an RTS file'
row "list hostile missing name" 1 1 0 list $'no\033]0;x\a.rts'
has err 'no\x1b]0;x\x07.rts: cannot be opened: No such file or directory'
row "list an empty name" 1 1 0 list ''
has err '"": cannot be opened'
row "list a file named -" 1 1 0 list -
has err '-: cannot be opened'
row_to /dev/full "list into a full disk" 1 1 - list good.rts
has err "standard output cannot be written: No space left on device"
row "list no bank" 2 1 0 list
has err "list needs exactly one bank; none given"; has err 'vorlix-rts list --help'
row "list two banks" 2 1 0 list good.rts good.rts
has err "list needs exactly one bank; 2 given"
row "list unknown option" 2 1 0 list good.rts -q
has err 'unknown option "-q" for list'
row "list --help" 0 0 - list --help
has out "usage: vorlix-rts list [--json] [--] BANK"
row "list -- --help" 0 0 10 list -- --help
row "list -- -x" 0 0 10 list -- -x

# --- extract ---
row "extract ordinary" 0 0 10 extract good.rts x
for i in 0 1 2 3 4 5 6 7 8 9; do
  f=(in/s$i.*); ext=${f[0]##*.}
  cmp -s "${f[0]}" "x/s${i}______.$ext" || fail "extract ordinary: s${i}______.$ext differs"
done
row "extract same file names" 0 1 4 extract dup.rts d
has err 'warning: dup.rts: entries 1 and 2 make the same file name "DUP     .voc"; entry 2 is written as "DUP      (entry 2).voc"'
printf "$VOC" | cmp -s - "d/DUP     .voc" || fail "extract same file names: entry 1 was not kept"
printf "$VOC2" | cmp -s - "d/DUP      (entry 2).voc" || fail "extract same file names: entry 2 was not kept"
printf "$WAV" | cmp -s - "d/DUP     .wav" || fail "extract same file names: the WAV of the same name"
[ -f "d/dup     .voc" ] || fail "extract same file names: another letter case is another file here"
[ "$(ls d | grep -vx bank.txt | wc -l)" = 4 ] || fail "extract same file names: $(ls d)"
# A name no file may have: the sound under its position, with a warning.
row "extract NUL in a name" 0 1 1 extract nul.rts n
has err 'warning: nul.rts: the entry name "AB\x00CD" cannot be a file name ('
has err 'entry 1 is written as "AB_CD    (entry 1).voc"'
[ -f "n/AB_CD    (entry 1).voc" ] || fail "extract NUL in a name: $(ls n)"
row "extract ESC in a name" 0 1 1 extract esc.rts e
has err 'the entry name "\x1b]0;x\x07" cannot be a file name'
row "extract Windows-1252" 0 0 1 extract cp1252.rts w
has out "€›AB    .voc"
[ -f "w/€›AB    .voc" ] || fail "extract Windows-1252: $(ls w)"
row "extract undefined Windows-1252" 0 1 1 extract c1.rts c
has err 'the entry name "\u{0081}AB" cannot be a file name'
row "extract hostile bank" 0 6 7 extract hostile.rts h
row "extract folder name too long" 1 1 0 extract good.rts "$long/sub"
has err "cannot be created: File name too long"
printf x > afile
row "extract into a file" 1 1 0 extract good.rts afile
has err "afile: is not a folder"
row "extract missing bank" 1 1 0 extract missing.rts m
has err "missing.rts: cannot be opened"
[ ! -e m ] || fail "extract missing bank: the folder was created all the same"
row_to /dev/full "extract into a full disk" 1 1 - extract good.rts full
has err "standard output cannot be written"
[ "$(ls full | grep -vx bank.txt | wc -l)" = 10 ] || fail "extract into a full disk: the sounds were not written"
row "extract one operand" 2 1 0 extract good.rts
has err "extract needs a bank and a folder; 1 given"
row "extract unknown option" 2 1 0 extract --force good.rts x
has err 'unknown option "--force" for extract'
row "extract --help" 0 0 - extract good.rts x --help
has out "usage: vorlix-rts extract [--] BANK DIR"
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
  mkdir locked; chmod 755 "$t" locked; chmod 644 good.rts
  row_name="extract into a folder it may not create"
  got=0
  timeout 30 setpriv --reuid=65534 --regid=65534 --clear-groups "$bin" extract good.rts locked/sub > "$t/out" 2> "$t/err" || got=$?
  [ "$got" = 1 ] && [ "$(wc -l < "$t/err")" = 1 ] || fail "$row_name: exit $got, $(cat "$t/err")"
  has err "locked/sub: cannot be created: no folder can be made in locked (Permission denied)"
fi

# --- create ---
row "create ordinary" 0 0 1 create new "${sounds[@]}"
has out "new.rts"
cmp -s new.rts good.rts || fail "create ordinary: not the same bank as from the same sounds"
row "create with a text file" 0 1 1 create mixed "${sounds[@]:0:9}" notes.txt
has err "warning: notes.txt is neither a VOC nor a WAV file; it was packed as it is"
timeout 30 "$bin" extract mixed.rts mx > /dev/null 2>&1
cmp -s notes.txt "mx/notes___.voc" || fail "create with a text file: its bytes were not packed as they are"
row "create hostile names" 0 1 1 create $'out\a' "${sounds[@]:0:8}" $'\033[2J.voc' $'\033]0;t\a.txt'
has out 'out\x07.rts'
has err 'warning: \x1b]0;t\x07.txt is neither a VOC nor a WAV file'
[ -f $'out\a.rts' ] || fail "create hostile names: no bank"
# The output replaces one of its own sounds: packed as it was, judged as it was.
cp in/s0.voc self.rts
row "create over one of its sounds" 0 0 1 create self.rts self.rts "${sounds[@]:1}"
timeout 30 "$bin" extract self.rts sx > /dev/null 2>&1
cmp -s in/s0.voc "sx/self____.voc" || fail "create over one of its sounds: the sound was not packed as it was"
row "create missing sound" 1 1 0 create o3 "${sounds[@]:0:9}" in/missing.wav
has err "in/missing.wav"
[ ! -e o3.rts ] || fail "create missing sound: a bank was left"
row_to /dev/full "create into a full disk" 1 1 - create o4 "${sounds[@]}"
has err "standard output cannot be written"
row "create one sound" 2 1 0 create x in/s0.voc
has err "create needs an output and exactly ten sounds; 1 given"
row "create nothing" 2 1 0 create
has err "create needs an output and exactly ten sounds; none given"
row "create unknown option" 2 1 0 create -f o5 "${sounds[@]}"
has err 'unknown option "-f" for create'
cp in/s0.voc ./-s.voc
row "create -- -s.voc" 0 0 1 create -- o6 -s.voc "${sounds[@]:1}"
row "create --help" 0 0 - create --help
has out "usage: vorlix-rts create [--] OUT SOUND1 ... SOUND10"

# --- check ---
row "check ordinary" 0 0 - check good.rts
has out 'good.rts entry 1 (ALT+F1) "s0______": VOC'
has out 'good.rts entry 10 (ALT+F10) "s9______": WAV'
# Every sound read, one of them unplayable in the original game: 3, not 1.
row "check hostile bank" 3 0 - check hostile.rts
has out 'hostile.rts entry 1 (ALT+F1) "\x1b]0;x\x07  ": VOC'
has out 'hostile.rts entry 3 (ALT+F3) "AB\x00CD   ": VOC'
has out '"\x1b[2J"'
row "check eleven sounds" 1 1 0 check eleven.rts
has err "more than ten sounds"
row "check hostile file name" 0 0 3 check $'\033[2J.voc'
has out '\x1b[2J.voc: VOC'
row "check missing and good" 1 1 - check $'miss\033[2J.voc' in/s0.voc
has err 'miss\x1b[2J.voc: cannot be opened'
has out "in/s0.voc: VOC"
row_to /dev/full "check into a full disk" 1 1 - check good.rts
has err "standard output cannot be written"
# The report of a silent sound never arrived: that is 1, not 3.
row_to /dev/full "check an unplayable bank into a full disk" 1 1 - check hostile.rts
has err "standard output cannot be written"
row "check --json" 3 0 - check --json hostile.rts
row "check nothing" 2 1 0 check
has err "check needs at least one bank or sound; none given"
row "check unknown option" 2 1 0 check -v good.rts
has err 'unknown option "-v" for check'
row "check --help" 0 0 - check --help
has out "usage: vorlix-rts check [--json] [--] BANK-OR-SOUND..."

# --- vorlix-voc2wav: its usage errors ---
for args in "" "one"; do
  got=0
  # shellcheck disable=SC2086
  timeout 30 "$voc2wav" $args > /dev/null 2>&1 || got=$?
  [ "$got" = 2 ] || fail "vorlix-voc2wav ${args:-without arguments}: exit $got, not 2"
done
[ "$failed" = 0 ] || exit 1
echo "rts_surface: ok"
