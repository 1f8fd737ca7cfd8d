#!/usr/bin/env bash
# The game check of one sound, `vorlix-rts check FILE`, on files of hostile
# shapes and on ordinary ones of the same size, timed with hyperfine (warm
# cache) against the same program checking a 46-byte WAV: the fixed cost of
# starting it, the anchor. With BEFORE_DIR, the same runs of an older build
# go into the same hyperfine call.
#
#   bash bench/judge.sh [BUILD_DIR] [MB] [RUNS]     (default build/dev, 30, 20)
#   BEFORE_DIR=/path/to/older/build BIG_MB=2000 bash bench/judge.sh
#
# Files: a WAV whose "fmt " chunk is followed by empty chunks and no "data"
# (the hostile shape), an ordinary 16-bit mono WAV, a VOC of empty text blocks
# and no sound, an ordinary VOC in 64 KiB blocks; BIG_MB adds the hostile WAV
# at that size (2000 for 2 GB: it needs the disk space).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
mb=${2:-30}
runs=${3:-20}
bash tools/setup.sh hyperfine perl >/dev/null
rts=$(cd "$build" && pwd)/vorlix-rts
[ -x "$rts" ] || { echo "judge: no $rts (cmake --workflow --preset dev)" >&2; exit 1; }
before=${BEFORE_DIR:+$(cd "$BEFORE_DIR" && pwd)/vorlix-rts}
dir=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$dir"
trap '[ -z "${BENCH_DIR:-}" ] && rm -rf "$dir"' EXIT

# The files, written by perl: bash strings cannot hold NUL bytes.
perl - "$dir" "$mb" "${BIG_MB:-0}" <<'PERL'
my ($dir, $mb, $big) = @ARGV;
my $fmt = "fmt " . pack("V", 16) . pack("vvVVvv", 1, 1, 8000, 16000, 2, 16);
my $voc = "Creative Voice File\x1a" . pack("vvv", 26, 0x010A, 0x1129);
sub write_file {
  my ($name, $head, $mib, $pattern, $tail) = @_;
  open my $f, ">:raw", "$dir/$name" or die "$name: $!";
  print $f $head;
  my $block = $pattern x (1048576 / length $pattern);
  print $f $block for 1 .. $mib;
  print $f $tail // "";
  close $f or die;
}
write_file("tiny.wav", "RIFF" . pack("V", 38) . "WAVE$fmt" . "data" . pack("V", 2) . "\x10\x20", 0, "x");
write_file("hostile.wav", "RIFF" . pack("V", 0) . "WAVE$fmt", $mb, "JUNK" . pack("V", 0));
write_file("ordinary.wav", "RIFF" . pack("V", 0) . "WAVE$fmt" . "data" . pack("V", $mb * 1048576),
           $mb, "\x10\x20");
write_file("hostile.voc", $voc, $mb, "\x05" . "\0\0\0");
# 8000 Hz 8-bit sound blocks of 64 KiB in all: a header, 2 bytes of fields, samples.
write_file("ordinary.voc", $voc, $mb,
           "\x01" . substr(pack("V", 65532), 0, 3) . "\x83\x00" . ("\x80" x 65530), "\0");
write_file("hostile-big.wav", "RIFF" . pack("V", 0) . "WAVE$fmt", $big, "JUNK" . pack("V", 0)) if $big;
PERL
files=(tiny.wav hostile.wav ordinary.wav hostile.voc ordinary.voc)
[ -n "${BIG_MB:-}" ] && files+=(hostile-big.wav)
ls -l "$dir"

cmds=()
for f in "${files[@]}"; do
  cmds+=(-n "new $f" "$rts check $dir/$f")
  if [ -n "$before" ] && [ "$f" != hostile-big.wav ]; then
    cmds+=(-n "before $f" "$before check $dir/$f")
  fi
done
# No shell between (-N); check exits 3 for a sound that would not play (-i).
hyperfine -N -i --warmup 2 --runs "$runs" --export-json "$dir/judge.json" "${cmds[@]}" >/dev/null
# Median, spread (min to max) and the median less the tiny file's: what the
# judging itself costs beyond starting the program.
perl -MJSON::PP -e '
  my $r = decode_json(do { local $/; open my $f, "<", $ARGV[0] or die; <$f> })->{results};
  my %med = map { my @t = sort { $a <=> $b } @{$_->{times}}; ($_->{command}, $t[$#t / 2]) } @$r;
  printf "%-26s %10s %10s %10s %12s\n", "run", "median ms", "min ms", "max ms", "beyond tiny";
  for (@$r) {
    my @t = sort { $a <=> $b } @{$_->{times}};
    (my $who = $_->{command}) =~ s/ .*//;
    my $base = $med{"$who tiny.wav"} // $med{"new tiny.wav"};
    printf "%-26s %10.2f %10.2f %10.2f %12.2f\n", $_->{command}, 1000 * $t[$#t / 2],
      1000 * $t[0], 1000 * $t[-1], 1000 * ($t[$#t / 2] - $base);
  }' "$dir/judge.json"
