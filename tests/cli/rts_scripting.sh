#!/usr/bin/env bash
# vorlix-rts for scripts: extract then create --from gives back a bank Vorlix
# wrote byte for byte and keeps every sound of any other bank on its key;
# replace changes one entry and nothing else; --json parses; check tells a
# file it cannot read (1) from a sound the game would not play (3).
set -euo pipefail
bin="$1/vorlix-rts"
t=$(mktemp -d)
trap 'chmod -R u+w "$t" 2> /dev/null; rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$t"

source "$(dirname "$0")/lib/bytes.sh"
# head stops at 8 bytes: cat drains the rest, or printf dies of SIGPIPE under load.
name8() { { printf "$1"; printf '\0\0\0\0\0\0\0\0'; } | { head -c 8; cat > /dev/null; }; }

# rawbank OUT ENTRY...: one directory entry per ENTRY, NAME=FILE for a sound,
# NAME alone for an empty entry; names are printf formats, the data back to
# back in entry order.
rawbank() {
  local out=$1 e sz total=0 off=12
  shift
  for e in "$@"; do [[ $e == *=* ]] && total=$((total + $(stat -c %s "${e#*=}"))); done
  {
    printf IWAD; le32 $#; le32 $((12 + total))
    for e in "$@"; do [[ $e == *=* ]] && cat "${e#*=}"; done
    for e in "$@"; do
      if [[ $e == *=* ]]; then
        sz=$(stat -c %s "${e#*=}"); le32 $off; le32 "$sz"; name8 "${e%%=*}"; off=$((off + sz))
      else
        le32 0; le32 0; name8 "$e"
      fi
    done
  } > "$out"
}

# keys BANK: "position name-bytes data-hash" of each sound, read here
# without the program: what the game and every reader go by.
keys() {
  python3 - "$1" << 'EOF'
import hashlib, struct, sys
b = open(sys.argv[1], 'rb').read()
count, at = struct.unpack_from('<ii', b, 4)
for i in range(count):
    off, size = struct.unpack_from('<ii', b, at + 16 * i)
    name = b[at + 16 * i + 8:at + 16 * i + 16].rstrip(b'\0')
    if size > 0:
        print(i, name.hex(), hashlib.sha1(b[off:off + size]).hexdigest())
EOF
}

# Sounds: a VOC and a WAV each with its own bytes; a stereo WAV the original
# game does not play.
voc() { { printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11\x01'; le32 $(($2 + 2)) | { head -c 3; cat > /dev/null; }; printf '\x83\x00'; head -c "$2" /dev/urandom; printf '\x00'; } > "$1"; }
wav() { { printf 'RIFF'; le32 $((36 + $2)); printf 'WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00data'; le32 "$2"; head -c "$2" /dev/urandom; } > "$1"; }
printf 'RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x08\x00data\x04\x00\x00\x00\x80\x80\x80\x80' > stereo.wav

# --- a bank Vorlix wrote, odd names included, comes back byte for byte ---
mkdir in
files=("a b.wav" "café.voc" "€uro.wav" "HELLO   .wav" Explosion01.voc Explosion02.voc
       AAAAAAAA.wav AAAAAAA8.wav AAAAAAAAB.wav x.voc)
args=()
for i in "${!files[@]}"; do
  f="in/${files[$i]}"
  if [[ $f == *.wav ]]; then wav "$f" $((200 + 7 * i)); else voc "$f" $((300 + 5 * i)); fi
  args+=("$f")
done
"$bin" create v "${args[@]}" > /dev/null
# The names the writer derived, as their bytes: blanks kept, Windows-1252,
# the duplicate digit, and one name twice (AAAAAAA8), which extract has to
# keep apart.
[ "$(keys v.rts | cut -d' ' -f2 | tr '\n' ' ')" = \
  "6120625f5f5f5f5f 636166e95f5f5f5f 8075726f5f5f5f5f 48454c4c4f202020 4578706c6f73696f 4578706c6f736935 4141414141414141 4141414141414138 4141414141414138 785f5f5f5f5f5f5f " ] ||
  fail "the writer's names are not the odd ones wanted: $(keys v.rts | cut -d' ' -f2 | tr '\n' ' ')"
"$bin" extract v.rts vx > /dev/null 2> vx.err
grep -q 'AAAAAAA8 (entry 9).wav' vx.err || fail "extract did not keep both AAAAAAA8: $(cat vx.err)"
[ "$(grep -vc '^#' vx/bank.txt)" = 10 ] || fail "bank.txt: $(cat vx/bank.txt)"
grep -q $'^2\tcaf\\\\xe9____\tcafé____.voc$' vx/bank.txt || fail "bank.txt line 2: $(grep '^2' vx/bank.txt)"
"$bin" create v2 --from vx > out.txt || fail "create --from exited $?"
[ "$(cat out.txt)" = v2.rts ] || fail "create --from printed $(cat out.txt)"
cmp v.rts v2.rts || fail "create --from did not give back the bank Vorlix wrote"
"$bin" create --from=vx -- v3 > /dev/null
cmp v.rts v3.rts || fail "create --from=DIR -- OUT"

# Vorlix's layout with names that end in NULs, as other tools write them.
for i in 0 1 2 3 4 5 6 7 8 9; do voc "h$i" $((40 + i)); done
rawbank h.rts REMOSTRT 'HELLO=h0' 'A=h1' 'AB\0CD=h2' 'x=h3' '\200=h4' 'ZZZZZZZZ=h5' 'q r=h6' 'q r =h7' '#=h8' '9=h9' REMOSTOP
# 'AB\0CD' cannot be a file name: its sound is extracted under its position,
# the others as ever.
"$bin" extract h.rts hn > /dev/null 2> hn.err || fail "a NUL inside a name: $(cat hn.err)"
[ -f "hn/AB_CD    (entry 3).voc" ] && [ -f "hn/ZZZZZZZZ.voc" ] || fail "a NUL inside a name: $(ls hn)"
cmp -s h2 "hn/AB_CD    (entry 3).voc" || fail "a NUL inside a name: other bytes"
rawbank h.rts REMOSTRT 'HELLO=h0' 'A=h1' 'ABCD=h2' 'x=h3' '\200=h4' 'ZZZZZZZZ=h5' 'q r=h6' 'q r =h7' '#=h8' '9=h9' REMOSTOP
# "q r" and "q r " make one file name: the manifest names the second one's.
"$bin" extract h.rts hx > /dev/null 2>&1
"$bin" create h2 --from hx > /dev/null
cmp h.rts h2.rts || fail "the layout with NUL-filled names did not come back byte for byte"

# --- banks of other layouts: every sound on its key ---
for i in 0 1 2 3 4 5 6; do voc "s$i" $((60 + i)); done
rawbank seven.rts 'S0=s0' 'S1=s1' 'S2=s2' 'S3=s3' 'S4=s4' 'S5=s5' 'S6=s6'
# Markers, empty entries between the sounds, a sound past ALT+F10.
rawbank gaps.rts REMOSTRT 'ONE=s1' EMPTY 'THREE=s3' E E E E E E E E 'TWELVE=s2' REMOSTOP
for b in seven gaps; do
  "$bin" extract $b.rts ${b}x > /dev/null
  "$bin" create ${b}2 --from ${b}x > /dev/null 2> $b.err || fail "$b: create --from exited $?: $(cat $b.err)"
  [ "$(keys $b.rts)" = "$(keys ${b}2.rts)" ] || fail "$b: the sounds moved: $(keys $b.rts) / $(keys ${b}2.rts)"
done
grep -q 'seven2.rts: entry 0 "S0" (sevenx/S0      .voc) is never played: the game plays entries 1 to 10' seven.err ||
  fail "no warning for entry 0: $(cat seven.err)"
grep -q 'entry 12 "TWELVE"' gaps.err || fail "no warning for entry 12: $(cat gaps.err)"

# The man page's way: another sound on ALT+F3, the rest where they were.
wav new.wav 123
cp new.wav vx/new.wav
sed -i $'s/^3\t.*/3\tNEW\tnew.wav/' vx/bank.txt
"$bin" create v4 --from vx > /dev/null
diff <(keys v.rts | grep -v '^3 ') <(keys v4.rts | grep -v '^3 ') > /dev/null || fail "editing line 3 moved other sounds"
[ "$(keys v4.rts | grep '^3 ')" = "3 4e45575f5f5f5f5f $(sha1sum < new.wav | cut -d' ' -f1)" ] || fail "ALT+F3 is not the new sound"

# What create --from refuses: exit 1 and no bank, or a usage error.
mkdir bad
run() { got=0; "$bin" "$@" > /dev/null 2> err || got=$?; }
run create nob --from missing
[ $got = 1 ] && grep -q 'missing/bank.txt: cannot be opened' err || fail "no manifest: $got $(cat err)"
printf '# x\n1\tA\tnone.voc\n1\tB\tnone.voc\n' > bad/bank.txt
run create nob --from bad
[ $got = 1 ] && grep -q 'bad/bank.txt: line 3: position 1 is given twice' err || fail "bad manifest: $got $(cat err)"
printf '1\tA\tnone.voc\n' > bad/bank.txt
run create nob --from bad
[ $got = 1 ] && grep -q 'none.voc: cannot be read' err || fail "missing sound: $got $(cat err)"
# The manifest is input: its files stay in its folder, and it is no link itself.
cp new.wav bad/in.wav
ln -s "$t/new.wav" bad/out.wav
for f in "$t/new.wav" ../new.wav 'sub/../in.wav' 'c:in.wav' 'in\\x.wav' out.wav; do
  printf '1\tA\t%s\n' "$f" > bad/bank.txt
  run create nob --from bad
  [ $got = 1 ] && grep -Eq "bad/bank.txt: line 1: .*(not a file name in the manifest's own folder|is a link)" err ||
    fail "manifest naming $f: $got $(cat err)"
done
printf '1\tA\tin.wav\n' > real.txt
ln -sf "$t/real.txt" bad/bank.txt
run create nob --from bad
[ $got = 1 ] && grep -q 'bad/bank.txt: cannot be opened: it is a link' err || fail "bank.txt a link: $got $(cat err)"
rm bad/bank.txt
run create nob --from bad in/x.voc
[ $got = 2 ] || fail "--from with sounds: exit $got"
run create nob --from
[ $got = 2 ] && grep -q -- '--from needs a folder' err || fail "--from without a folder: $got $(cat err)"
[ ! -e nob.rts ] || fail "a refused create --from left a bank"

# --- replace: only the named entry changes ---
cp v.rts r.rts
cp new.wav "HELLO   .wav"
"$bin" replace r.rts 4 "HELLO   .wav" > out.txt || fail "replace exited $?"
[ "$(cat out.txt)" = r.rts ] || fail "replace printed $(cat out.txt)"
diff <(keys v.rts | grep -v '^4 ') <(keys r.rts | grep -v '^4 ') > /dev/null || fail "replace changed another entry"
[ "$(keys r.rts | grep '^4 ')" = "4 48454c4c4f202020 $(sha1sum < new.wav | cut -d' ' -f1)" ] || fail "entry 4 after replace"
# Still the bank create makes from the same sounds: the layout is kept.
"$bin" create rc "${args[@]:0:3}" "HELLO   .wav" "${args[@]:4}" > /dev/null
cmp r.rts rc.rts || fail "replace left the layout Vorlix writes"
"$bin" replace --name 'Zé' r.rts 2 stereo.wav > /dev/null
[ "$(keys r.rts | grep '^2 ' | cut -d' ' -f2)" = 5ae95f5f5f5f5f5f ] || fail "--name: $(keys r.rts | grep '^2 ')"
diff <(keys rc.rts | grep -v '^2 ') <(keys r.rts | grep -v '^2 ') > /dev/null || fail "replace --name changed another entry"
cp seven.rts r7.rts
"$bin" replace r7.rts 3 new.wav > /dev/null
diff <(keys seven.rts | grep -v '^3 ') <(keys r7.rts | grep -v '^3 ') > /dev/null || fail "replace in a bank without markers"
[ "$(keys r7.rts | grep '^3 ' | cut -d' ' -f2)" = 5333 ] || fail "replace dropped the name S3"

# Refusals leave the bank as it was: usage errors (2), then bank errors (1).
cp gaps.rts g.rts
printf 'PWAD' > notabank.rts
: > empty.voc
while IFS=';' read -r want text a1 a2 a3 a4 a5; do
  run replace $a1 $a2 $a3 $a4 $a5
  [ "$got" = "$want" ] && grep -qF -- "$text" err || fail "replace $a1 $a2 $a3 $a4 $a5: exit $got, $(cat err)"
  cmp -s gaps.rts g.rts || fail "replace $a1 $a2 $a3 $a4 $a5 changed the bank"
done << 'ROWS'
2;the position "0" is not one of 1 to 10;g.rts;0;new.wav
2;the position "11" is not one of 1 to 10;g.rts;11;new.wav
2;the position "x" is not one of 1 to 10;g.rts;x;new.wav
2;replace needs a bank, a position and a file;g.rts;1
2;it is longer than eight characters;--name;NINECHARS;g.rts;1;new.wav
2;it holds \ / : * ? " < > | or a control character;--name=a/b;g.rts;1;new.wav
1;empty.voc: is empty;g.rts;1;empty.voc
1;missing.wav: cannot be read;g.rts;1;missing.wav
1;notabank.rts: not an RTS file;notabank.rts;1;new.wav
ROWS
run replace seven.rts 9 new.wav
[ $got = 1 ] && grep -q 'it has no entry 9 (its directory holds entries 0 to 6)' err || fail "past the directory: $got $(cat err)"
chmod a-w g.rts
run replace g.rts 1 new.wav
[ $got = 1 ] && grep -q 'g.rts: cannot be replaced: it is read-only' err || fail "read-only: $got $(cat err)"
cmp -s gaps.rts g.rts || fail "a read-only bank was changed"
[ -z "$(ls -A | grep '\.part$')" ] || fail "replace left temporary files: $(ls -A)"
# An empty key gets the sound and keeps the entry's name.
cp gaps.rts g2.rts
run replace g2.rts 2 new.wav
[ $got = 0 ] && grep -q $'^2\t"EMPTY   "\twav\t' <<< "$("$bin" list g2.rts)" || fail "an empty key: $got $(cat err) $("$bin" list g2.rts)"

# --- JSON: parsed by a JSON reader, texts escaped and decoded ---
rawbank hostile.rts '\033[2J=s0' 'A\tB=s1' '\200\233AB=s2' 'q"\\=s3'
"$bin" list --json hostile.rts > list.json
python3 -m json.tool list.json > /dev/null || fail "list --json is not JSON: $(cat list.json)"
! grep -qP '[\x00-\x08\x0b-\x1f\x7f]' list.json || fail "raw control characters in list --json"
python3 - list.json << 'EOF' || fail "list --json fields: $(cat list.json)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["bank"] == "hostile.rts" and d["error"] is None, d
assert [e["name"] for e in d["entries"]] == ["\x1b[2J", "A\tB", "\u20ac\u203aAB", 'q"\\'], d
assert [e["position"] for e in d["entries"]] == [0, 1, 2, 3]
assert [e["key"] for e in d["entries"]] == [None, "ALT+F1", "ALT+F2", "ALT+F3"]
assert d["entries"][1]["kind"] == "voc" and d["entries"][1]["offset"] == 12 + d["entries"][0]["size"] and not d["entries"][1]["past_end"]
EOF
head -c 40 seven.rts > cut.rts
got=0; "$bin" list --json cut.rts > list.json 2> /dev/null || got=$?
[ $got = 1 ] || fail "list --json of a damaged bank: exit $got"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["entries"]==[] and "runs past the end" in d["error"], d' list.json ||
  fail "list --json of a damaged bank: $(cat list.json)"

cp in/x.voc "$(printf 'caf\351.voc')"
got=0; "$bin" check --json v.rts "$(printf 'caf\351.voc')" stereo.wav > check.json 2> err || got=$?
[ $got = 3 ] || fail "check --json with an unplayable sound: exit $got, $(cat err)"
python3 - check.json << 'EOF' || fail "check --json fields: $(cat check.json)"
import json, sys
d = json.load(open(sys.argv[1]))
f = d["files"]
assert [x["file"] for x in f] == ["v.rts", "caf\u00e9.voc", "stereo.wav"], f
assert [x["type"] for x in f] == ["bank", "sound", "sound"] and all(x["error"] is None for x in f)
bank = f[0]["sounds"]
assert [s["key"] for s in bank] == ["ALT+F%d" % k for k in range(1, 11)]
assert bank[1]["name"] == "caf\u00e9____" and bank[1]["kind"] == "VOC" and bank[1]["original"] == {"plays": True, "reason": None}
s = f[2]["sounds"][0]
assert s["position"] is None and s["name"] is None and s["channels"] == 2 and s["rate"] == 8000
assert s["original"]["plays"] is False and "stereo" in s["original"]["reason"] and s["ports"]["plays"] is True
EOF
got=0; "$bin" check --json stereo.wav missing.voc > check.json 2> err || got=$?
[ $got = 1 ] || fail "check --json with a missing file: exit $got"
python3 -c 'import json,sys; f=json.load(open(sys.argv[1]))["files"]; assert f[1]["type"] is None and f[1]["sounds"]==[] and "cannot be opened" in f[1]["error"], f' check.json ||
  fail "check --json of a missing file: $(cat check.json)"
# The text report tells them apart the same way.
for row in "0 in/x.voc" "3 in/x.voc stereo.wav" "1 stereo.wav missing.voc" "1 cut.rts"; do
  got=0; "$bin" check ${row#* } > /dev/null 2>&1 || got=$?
  [ $got = "${row%% *}" ] || fail "check ${row#* }: exit $got, not ${row%% *}"
done
run check --json=yes v.rts
[ $got = 2 ] || fail "--json=yes: exit $got"
run extract --json v.rts q
[ $got = 2 ] || fail "extract --json: exit $got"
echo "rts_scripting: ok"
