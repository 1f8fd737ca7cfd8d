#!/usr/bin/env bash
# Every writer of a file the user named (create, replace, extract's sounds and
# bank.txt, convert, vorlix-voc2wav) keeps what the file is to the system: a
# symbolic link still leads where it did and the file it leads to has the new
# bytes; a file with a second hard link keeps both names on the one file; a
# file of another owner and group keeps them, also when the writer (not root)
# could not give them to a new file. The bytes are those the same writer
# gives a plain file.
set -uo pipefail
source "$(dirname "$0")/lib/scratch.sh"
chmod 755 "$t"

sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do printf "$VOC$i" > "s$i.voc"; sounds+=("$t/s$i.voc"); done
printf "${VOC}new" > new.voc
"$rts" create bank.rts "${sounds[@]}" > /dev/null || { echo "FAIL: no bank"; exit 1; }
chmod 644 ./*

# target WRITER: the file the writer writes in folder w.
target() {
  case $1 in
    create | replace) echo w/out.rts ;;
    sound) echo w/s3______.voc ;;
    manifest) echo w/bank.txt ;;
    convert | voc2wav) echo w/out.wav ;;
  esac
}
# write WRITER [as nobody]: runs it on folder w.
write() {
  local run
  case $1 in
    create) run=("$rts" create w/out.rts "${sounds[@]}") ;;
    replace) run=("$rts" replace w/out.rts 3 "$t/new.voc") ;;
    sound | manifest) run=("$rts" extract "$t/bank.rts" w) ;;
    convert) run=("$rts" convert "$t/s0.voc" w/out.wav) ;;
    voc2wav) run=("$voc2wav" "$t/s0.voc" w/out.wav) ;;
  esac
  [ "${2:-}" = nobody ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
  "${run[@]}" > /dev/null 2> err.txt
}

writers=(create replace sound manifest convert voc2wav)
# What each writer makes of a plain file: the bank for replace to work on.
declare -A want
for w in "${writers[@]}"; do
  rm -rf w; mkdir w
  cp bank.rts "$(target "$w")"
  write "$w" || fail "$w on a plain file: $(cat err.txt)"
  want[$w]=$(md5sum < "$(target "$w")")
done

for w in "${writers[@]}"; do
  for kind in symlink relative-symlink hard-link owner owner-as-nobody; do
    rm -rf w real; mkdir w real
    f=$(target "$w")
    as=
    case $kind in
      symlink) cp bank.rts real/file; ln -s "$t/real/file" "$f" ;;
      relative-symlink) cp bank.rts real/file; ln -s ../real/file "$f" ;;
      hard-link) cp bank.rts "$f"; ln "$f" real/file ;;
      owner) cp bank.rts "$f"; chown 12345:23456 "$f" ;;
      owner-as-nobody)
        # Group-writable, of another owner, in a folder the writer may write.
        cp bank.rts "$f"; chown 12345:65534 "$f"; chmod 664 "$f"; chown 65534 w; as=nobody ;;
    esac
    before=$(stat -c '%u:%g %a' "$(readlink -f "$f")")
    row="$w over a $kind"
    write "$w" $as || { fail "$row: $(cat err.txt)"; continue; }
    case $kind in
      *symlink)
        [ -L "$f" ] && [ "$(readlink -f "$f")" = "$t/real/file" ] || fail "$row: the link became $(stat -c %F "$f")"
        [ "$(md5sum < real/file)" = "${want[$w]}" ] || fail "$row: the file it leads to has other bytes" ;;
      hard-link)
        [ "$(stat -c %i "$f")" = "$(stat -c %i real/file)" ] || fail "$row: the two names were split"
        [ "$(md5sum < real/file)" = "${want[$w]}" ] || fail "$row: the other name has other bytes" ;;
      owner*)
        [ "$(md5sum < "$f")" = "${want[$w]}" ] || fail "$row: other bytes" ;;
    esac
    after=$(stat -c '%u:%g %a' "$(readlink -f "$f")")
    [ "$after" = "$before" ] || fail "$row: owner, group and mode went from $before to $after"
    leftovers=$(ls -A w real | grep '\.part$')
    [ -z "$leftovers" ] || fail "$row: left $leftovers"
  done
done

# A link that leads nowhere is refused, not turned into a file.
rm -rf w; mkdir w
ln -s "$t/nowhere/file" w/out.rts
"$rts" create w/out.rts "${sounds[@]}" > /dev/null 2> err.txt && fail "created through a dangling link"
grep -q 'w/out.rts: cannot be replaced: it is a link to a file that does not exist' err.txt ||
  fail "dangling link: $(cat err.txt)"
[ -L w/out.rts ] && [ ! -e "$t/nowhere" ] || fail "dangling link: changed"

[ "$failed" = 0 ] || exit 1
echo "links_kept: ok"
