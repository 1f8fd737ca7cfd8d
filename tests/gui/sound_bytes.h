#pragma once
// Small, real VOC and WAV files for window tests that care whether the game
// would play them.

#include <string>

#include "gui_support.h"

namespace vorlix::test {

inline std::string le16s(unsigned v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }

// A WAV of PCM samples; `between` is put as a whole chunk between "fmt " and "data".
inline std::string wavBytes(unsigned channels, unsigned bits, const std::string& between = "") {
    const unsigned align = channels * (bits / 8);
    const std::uint32_t rate = 11025;
    const std::string data(64, '\x80');
    const std::string fmt = le16s(1) + le16s(channels) + le32(rate) + le32(rate * align) + le16s(align) + le16s(bits);
    const std::string body = "WAVE" + ("fmt " + le32(16) + fmt) + between + "data" + le32(64) + data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::string listChunk() { return "LIST" + le32(4) + "INFO"; }

// A VOC with one old-style sound block of this codec (0 is 8-bit PCM, 1 is
// 4-bit ADPCM), with or without its terminator.
inline std::string vocBytes(unsigned codec, bool terminator = true) {
    std::string h = "Creative Voice File\x1A" + le16s(26) + le16s(0x010A) + le16s(0x1129);
    const std::string body = std::string{char(166), char(codec)} + std::string(64, '\x80');
    std::string b = char(1) + le32(static_cast<std::uint32_t>(body.size())).substr(0, 3) + body;
    return h + b + (terminator ? std::string(1, '\0') : std::string());
}

} // namespace vorlix::test
