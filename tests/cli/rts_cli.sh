#!/usr/bin/env bash
# vorlix-rts end to end: create writes the exact layout, extract gives the
# sounds back byte for byte, list shows the entries, errors exit 1, usage 2.
set -euo pipefail
bin="$1/vorlix-rts"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/lib/bytes.sh"

mkdir "$t/in"
names=(BOOM.WAV Explosion01.voc Explosion02.voc "a b.wav" x.wav y.voc z.voc w.wav v.voc u.wav)
args=()
for i in "${!names[@]}"; do
  f="$t/in/${names[$i]}"
  if [[ "${names[$i]}" == *.wav || "${names[$i]}" == *.WAV ]]; then printf 'RIFF' > "$f"; fi
  head -c $((1000 + 137 * i)) /dev/urandom >> "$f"
  args+=("$f")
done
entries=(BOOM____ Explosio Explosi2 "a b_____" x_______ y_______ z_______ w_______ v_______ u_______)

"$bin" create "$t/out" "${args[@]}" > "$t/create.out" || fail "create exited $?"
[ -f "$t/out.rts" ] || fail "create did not add .rts"

# The expected bytes, built independently.
total=0; for f in "${args[@]}"; do total=$((total + $(stat -c %s "$f"))); done
{
  printf IWAD; le32 12; le32 $((12 + total))
  cat "${args[@]}"
  le32 0; le32 0; printf REMOSTRT
  off=12
  for i in "${!args[@]}"; do
    sz=$(stat -c %s "${args[$i]}")
    le32 $off; le32 "$sz"; printf '%s' "${entries[$i]}"
    off=$((off + sz))
  done
  le32 0; le32 0; printf REMOSTOP
} > "$t/expect.rts"
cmp "$t/expect.rts" "$t/out.rts" || fail "created bank differs from the layout"

"$bin" extract "$t/out.rts" "$t/x" > /dev/null || fail "extract exited $?"
for i in "${!args[@]}"; do
  ext=voc; [[ "${names[$i]}" == *.[wW][aA][vV] ]] && ext=wav
  cmp "${args[$i]}" "$t/x/${entries[$i]}.$ext" || fail "extracted ${entries[$i]}.$ext differs"
done
[ "$(ls "$t/x" | grep -vx bank.txt | wc -l)" = 10 ] || fail "extract wrote other than ten sounds"
[ -f "$t/x/bank.txt" ] || fail "extract wrote no manifest"

"$bin" list "$t/out.rts" > "$t/list.out"
[ "$(wc -l < "$t/list.out")" = 10 ] || fail "list printed other than ten lines"
grep -q $'^1\t"BOOM____"\twav\t1004\t12$' "$t/list.out" || fail "list line for BOOM____: $(head -1 "$t/list.out")"

# A two-byte entry is VOC even when "FF" follows it in the bank.
{ printf IWAD; le32 2; le32 18; printf 'RIFF..'; le32 12; le32 2; printf 'SHORT\0\0\0'; le32 14; le32 4; printf 'NEXT\0\0\0\0'; } > "$t/short.rts"
grep -q $'^0\t"SHORT   "\tvoc\t2\t12$' <<< "$("$bin" list "$t/short.rts")" || fail "short entry listed as: $("$bin" list "$t/short.rts" | head -1)"

# Bad input: exit 1, one line on stderr naming the file.
printf 'PWAD....' > "$t/bad.rts"
set +e
"$bin" extract "$t/bad.rts" "$t/y" 2> "$t/err"; rc=$?
set -e
[ $rc = 1 ] || fail "not-IWAD exit $rc"
[ "$(wc -l < "$t/err")" = 1 ] && grep -q "bad.rts" "$t/err" || fail "stderr: $(cat "$t/err")"

set +e
"$bin" create "$t/o2" "${args[@]:0:9}" 2>/dev/null; rc=$?
"$bin" frobnicate 2>/dev/null; rc2=$?
"$bin" create "$t/o3" "${args[@]:0:9}" "$t/in/missing.wav" 2> "$t/err"; rc3=$?
set -e
[ $rc = 2 ] || fail "nine sounds: exit $rc"
[ $rc2 = 2 ] || fail "unknown command: exit $rc2"
[ $rc3 = 1 ] && grep -q missing.wav "$t/err" || fail "missing sound: exit $rc3, $(cat "$t/err")"
[ ! -e "$t/o3.rts" ] || fail "a failed create left a file"
grep -q '^vorlix-rts ' <<< "$("$bin" --version)" || fail "--version"
grep -q extract <<< "$("$bin" --help)" || fail "--help"
echo "rts_cli: ok"
