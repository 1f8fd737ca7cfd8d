#!/usr/bin/env bash
# Writes the sound files that the decoding tests read, as modders' tools make
# them (sox and ffmpeg), into tests/data/sounds, each with NAME.s16: what sox
# decodes it to (signed 16-bit, native order, no dither), to compare with.
#
#   bash tools/make-sound-fixtures.sh
#
# The files are kept in the tree: the tests (Windows under wine too) need
# neither program. Rerun only to change the set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh sox libsox-fmt-all ffmpeg
out=tests/data/sounds
rm -rf "$out" && mkdir -p "$out"
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT

# 0.1 s of two tones, a different one on each side, not at full scale.
sox -n -r 11025 -c 2 -b 16 "$tmp/base.wav" synth 0.1 sine 440 sine 660 gain -4
s() { sox -D "$tmp/base.wav" "$@"; }
s -b 8 -c 1 "$out/sox-pcm8.wav"
s -b 8 "$out/sox-pcm8-stereo.wav"
s -b 16 -c 1 "$out/sox-pcm16.wav"
s -b 16 "$out/sox-pcm16-stereo.wav"
s -e ima-adpcm -c 1 "$out/sox-ima-adpcm.wav"
s -e ms-adpcm "$out/sox-ms-adpcm-stereo.wav"
s -b 24 -c 1 "$out/sox-pcm24.wav"
s -b 32 -e signed -c 1 "$out/sox-pcm32.wav"
s -b 32 -e floating-point -c 1 "$out/sox-float32.wav"
s -b 64 -e floating-point "$out/sox-float64-stereo.wav"
s -e a-law -c 1 "$out/sox-alaw.wav"
s -e u-law -c 1 "$out/sox-ulaw.wav"
s -c 1 "$out/sox-vorbis.ogg"
s -b 16 "$out/sox-flac-stereo.flac"
s -b 8 -c 1 "$out/sox-flac8.flac"

f() { ffmpeg -nostdin -loglevel error -i "$tmp/base.wav" "$@"; }
# ffmpeg's default: a LIST chunk between "fmt " and "data".
f -ac 1 -c:a pcm_s16le "$out/ffmpeg-pcm16-list.wav"
f -ac 1 -c:a pcm_s16le -fflags +bitexact -map_metadata -1 "$out/ffmpeg-pcm16.wav"
f -c:a pcm_u8 "$out/ffmpeg-pcm8-stereo-list.wav"
# Above 48 kHz ffmpeg writes WAVE_FORMAT_EXTENSIBLE even for 16-bit mono.
f -ac 1 -ar 96000 -c:a pcm_s16le -fflags +bitexact "$out/ffmpeg-extensible16.wav"
f -ac 1 -c:a adpcm_ima_wav "$out/ffmpeg-ima-adpcm.wav"
f -c:a pcm_f32le "$out/ffmpeg-float32-stereo.wav"
f -ac 1 -c:a flac "$out/ffmpeg-flac.flac"
f -c:a libvorbis "$out/ffmpeg-vorbis-stereo.ogg"

for file in "$out"/*.wav "$out"/*.ogg "$out"/*.flac; do
  sox -D "$file" -t raw -e signed -b 16 -L "${file%.*}.s16"
done
ls -l "$out"
