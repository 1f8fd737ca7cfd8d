#!/usr/bin/env bash
# Every file written is on disk before its name says it is: each writer
# (create, replace, extract's sounds and bank.txt, convert, vorlix-voc2wav)
# flushes a temporary file before renaming it into place, and the folder
# after the rename; a file written in place (it has a second hard link) is
# flushed itself. Seen in the system calls, with strace.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/cli/lib/scratch.sh"
command -v strace > /dev/null || bash "$here/tools/setup.sh" strace > /dev/null || exit 1

sounds=()
for i in 0 1 2 3 4 5 6 7 8 9; do printf "$VOC$i" > "s$i.voc"; sounds+=("$t/s$i.voc"); done
"$rts" create bank.rts "${sounds[@]}" > /dev/null || { echo "FAIL: no bank"; exit 1; }

# traced NAME CMD...: runs CMD under strace; its flushes and renames, one a
# line without the process id, in trace.NAME.
traced() {
  local name=$1; shift
  # LeakSanitizer (the asan build) cannot run under ptrace.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -y -s 4096 -e trace=fsync,fdatasync,rename,renameat,renameat2 -o raw.txt "$@" \
    > /dev/null 2> err.txt || { fail "$name: $(cat err.txt)"; return 1; }
  sed -E 's/^[0-9]+ +//' raw.txt > "trace.$name"
}

# renamed NAME FINAL: FINAL (a name in w) was renamed into place after its
# temporary file was flushed, and w was flushed after the rename.
renamed() {
  local name=$1 final=$2
  awk -v final="$final" -v folder="$t/w" '
    /^(fsync|fdatasync)\(/ {
      match($0, /<[^>]*>/); path = substr($0, RSTART + 1, RLENGTH - 2)
      flushed[path] = NR
      if (path == folder && renamedAt && !after) after = NR
    }
    /^rename/ {
      n = split($0, q, "\""); temp = q[2]; to = q[4]
      sub(/.*\//, "", to)
      if (to != final) next
      sub(/.*\//, "", temp)
      ok = 0
      for (p in flushed) { base = p; sub(/.*\//, "", base); if (base == temp) ok = 1 }
      if (!ok) { print "renamed " temp " unflushed"; bad = 1; exit 1 }
      renamedAt = NR
    }
    END {
      if (bad) exit 1
      if (!renamedAt) { print "never renamed into place"; exit 1 }
      if (!after) { print "the folder was not flushed after the rename"; exit 1 }
    }' "trace.$name" > why.txt || fail "$name, $final: $(cat why.txt)"
}

mkdir w
traced create "$rts" create w/out.rts "${sounds[@]}" && renamed create out.rts
traced replace "$rts" replace w/out.rts 3 "$t/s9.voc" && renamed replace out.rts
traced extract "$rts" extract bank.rts w && {
  renamed extract s3______.voc
  renamed extract bank.txt
}
traced convert "$rts" convert s0.voc w/out.wav && renamed convert out.wav
rm -f w/out.wav
traced voc2wav "$voc2wav" s0.voc w/out.wav && renamed voc2wav out.wav

# In place: the file itself is flushed, nothing is renamed over it.
ln w/out.rts other.rts
traced in-place "$rts" replace w/out.rts 2 "$t/s9.voc" &&
  grep -q "^fsync([0-9]*<$t/w/out.rts>)" trace.in-place || fail "in place: $(cat trace.in-place)"
grep -q 'out\.rts"' trace.in-place && fail "in place: renamed over: $(cat trace.in-place)"

[ "$failed" = 0 ] || exit 1
echo "flush_order: ok"
