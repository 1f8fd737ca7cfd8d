#!/usr/bin/env bash
# vorlix-rts convert: sounds the original game would not play come out as the
# WAV it plays, which check then passes; refusals write nothing.
set -uo pipefail
build=$(cd "$1" && pwd)
bin=$build/vorlix-rts
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
cd "$t" || exit 1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# run RC ERR-LINES ARGS...: one run, its output in out and err.
run() {
  local rc=$1 errl=$2 got=0
  shift 2
  timeout 30 "$bin" "$@" > out 2> err < /dev/null || got=$?
  [ "$got" = "$rc" ] || fail "$*: exit $got, not $rc; stderr: $(cat -v err)"
  [ "$(wc -l < err)" = "$errl" ] || fail "$*: $(wc -l < err) lines on stderr, not $errl: $(cat -v err)"
}
same() { cmp -s "$1" "$2" || fail "$1 differs from $2: $(xxd "$1" | head -5)"; }

FMT16S='fmt \x10\x00\x00\x00\x01\x00\x02\x00\x22\x56\x00\x00\x88\x58\x01\x00\x04\x00\x10\x00'
FMT16M='fmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00'
FMT8M='fmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00'
# Stereo 16-bit at 22050 Hz: (1000, 2000), (-3, -4), (1, 2) mix to 1500, -3, 2.
printf "RIFF\\x30\\x00\\x00\\x00WAVE${FMT16S}data\\x0c\\x00\\x00\\x00\\xe8\\x03\\xd0\\x07\\xfd\\xff\\xfc\\xff\\x01\\x00\\x02\\x00" > stereo.wav
printf "RIFF\\x2a\\x00\\x00\\x00WAVE${FMT16M}data\\x06\\x00\\x00\\x00\\xdc\\x05\\xfd\\xff\\x02\\x00" > stereo.expected
# A 4-bit ADPCM VOC decoding to 16 bits (447, 124, 1081, 1225 at 8000 Hz), and
# an 8-bit ADPCM one (128 135 125 137 137 137 137, then the pad byte).
VOCHEAD='Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
printf "${VOCHEAD}\\x09\\x0e\\x00\\x00\\x40\\x1f\\x00\\x00\\x04\\x01\\x00\\x02\\x00\\x00\\x00\\x00\\x3a\\x70\\x00" > adpcm16.voc
printf "RIFF\\x2c\\x00\\x00\\x00WAVEfmt \\x10\\x00\\x00\\x00\\x01\\x00\\x01\\x00\\x40\\x1f\\x00\\x00\\x80\\x3e\\x00\\x00\\x02\\x00\\x10\\x00data\\x08\\x00\\x00\\x00\\xbf\\x01\\x7c\\x00\\x39\\x04\\xc9\\x04" > adpcm16.expected
printf "${VOCHEAD}\\x01\\x06\\x00\\x00\\x83\\x01\\x80\\x7d\\x30\\x08\\x00" > adpcm4.voc
printf "RIFF\\x2c\\x00\\x00\\x00WAVE${FMT8M}data\\x07\\x00\\x00\\x00\\x80\\x87\\x7d\\x89\\x89\\x89\\x89\\x00" > adpcm4.expected

for s in stereo.wav adpcm16.voc adpcm4.voc; do
  run 3 0 check "$s" # read, but not played by the original
  grep -q "original game: does not play" out || fail "check $s: $(cat out)"
  cp "$s" "$s.source"
  run 0 0 convert "$s" "$s.out.wav"
  [ "$(cat out)" = "$s.out.wav" ] || fail "convert $s printed: $(cat -v out)"
  same "$s.out.wav" "${s%.*}.expected"
  same "$s" "$s.source"
  run 0 0 check "$s.out.wav"
  grep -q "original game: plays" out || fail "check $s.out.wav: $(cat out)"
done

# In place, and through "--" for a name that looks like an option.
cp stereo.wav ./-x.wav
run 0 0 convert -- -x.wav -x.wav
same ./-x.wav stereo.expected

# Refused: the reason on one line, an older output left alone, no file left behind.
# Floating point at 500 Hz: decoded, but at a rate no game plays.
printf "RIFF\\x28\\x00\\x00\\x00WAVEfmt \\x10\\x00\\x00\\x00\\x03\\x00\\x01\\x00\\xf4\\x01\\x00\\x00\\x00\\x7d\\x00\\x00\\x04\\x00\\x20\\x00data\\x04\\x00\\x00\\x00\\x00\\x00\\x00\\x00" > float.wav
echo older > kept.wav
before=$(ls -A | wc -l)
run 1 1 convert float.wav kept.wav
grep -qF "vorlix-rts: float.wav: cannot be made playable: a sample rate of 500 Hz; no game plays below 1000 Hz" err ||
  fail "float refusal: $(cat err)"
[ "$(cat kept.wav)" = older ] || fail "the older output was touched"
[ "$(ls -A | wc -l)" = "$before" ] || fail "a refusal left a file: $(ls -A)"
[ ! -s out ] || fail "a refusal printed: $(cat out)"
run 1 1 convert missing.wav x.wav
grep -qF "missing.wav: cannot be opened" err || fail "missing input: $(cat err)"

# 40 KB played 65535 times is 2.6 GB, more than a bank holds: refused before
# anything is written (the file size limit stops a run that would write it).
{ printf "${VOCHEAD}\\x06\\x02\\x00\\x00\\xfe\\xff\\x01\\x42\\x9c\\x00\\xa6\\x00"
  head -c 40000 /dev/zero; printf '\x07\x00\x00\x00\x00'; } > repeats.voc
before=$(ls -A | wc -l)
(ulimit -f 20000; run 1 1 convert repeats.voc repeats.wav; exit $failed) || failed=1
grep -qF "repeats.voc: cannot be made playable: it would be 2621400000 bytes of sound, more than a bank can hold" err ||
  fail "endless repeats: $(cat err)"
[ "$(ls -A | wc -l)" = "$before" ] || fail "the refused repeats left a file: $(ls -A)"

# A name with a line break is printed escaped, on one line.
run 0 0 convert stereo.wav $'two\nlines.wav'
[ "$(cat out)" = 'two\x0alines.wav' ] || fail "name printed as: $(cat -v out)"
same $'two\nlines.wav' stereo.expected

# Usage.
run 2 1 convert stereo.wav
grep -qF 'convert needs a sound and an output; 1 given (see "vorlix-rts convert --help")' err ||
  fail "usage: $(cat err)"
run 0 0 convert --help
grep -q "^usage: vorlix-rts convert \[--\] IN OUT" out || fail "convert --help: $(cat out)"
run 0 0 --help
grep -q "vorlix-rts convert \[--\] IN OUT" out || fail "--help lacks convert: $(cat out)"

exit $failed
