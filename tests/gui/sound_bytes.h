#pragma once
// Small, real VOC and WAV files for window tests that care whether the game
// would play them.

#include <string>

#include "gui_support.h"
#include "voc_wav_bytes.h"

namespace vorlix::test {

// A WAV of PCM samples; `between` is put as a whole chunk between "fmt " and "data".
inline std::string wavBytes(unsigned channels, unsigned bits, const std::string& between = "") {
    return wav(1, channels, 11025, bits, std::string(64, '\x80'), between);
}

inline std::string listChunk() {
    return "LIST" + le32(4) + "INFO";
}

// A VOC with one old-style sound block of this codec (0 is 8-bit PCM, 1 is
// 4-bit ADPCM), with or without its terminator.
inline std::string vocBytes(unsigned codec, bool terminator = true) {
    return header() + sound1(166, codec, std::string(64, '\x80')) +
           (terminator ? kEnd : std::string());
}

} // namespace vorlix::test
