#pragma once
// VOC and WAV files written out byte by byte, block by block and chunk by
// chunk. Plain std and none of the project's code, so that a fault in the
// sound code cannot hide in the bytes that test it.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "bank_bytes.h"

namespace vorlix::test {

// ---- VOC -------------------------------------------------------------------

// The header, its first block at `first`; check -1 is the right check word.
inline std::string header(unsigned first = 26, unsigned version = 0x010A, int check = -1) {
    const unsigned right = (~version + 0x1234) & 0xFFFF;
    std::string h = "Creative Voice File\x1A" + le16(first) + le16(version) +
                    le16(check < 0 ? right : static_cast<unsigned>(check));
    h.resize(first, '\0');
    return h;
}
inline std::string block(unsigned type, const std::string& body) {
    return char(type) + le24(unsigned(body.size())) + body;
}
inline std::string sound1(unsigned tc, unsigned codec, const std::string& data) {
    return block(1, std::string{char(tc), char(codec)} + data);
}
inline std::string sound9(std::uint32_t rate, unsigned bits, unsigned channels, unsigned codec,
                          const std::string& data) {
    return block(9, le32(rate) + char(bits) + char(channels) + le16(codec) + std::string(4, '\0') +
                        data);
}
inline std::string continuation(const std::string& data) {
    return block(2, data);
}
inline std::string silence(unsigned framesMinus1, unsigned tc) {
    return block(3, le16(framesMinus1) + char(tc));
}
inline std::string marker(unsigned m) {
    return block(4, le16(m));
}
inline std::string text(const std::string& t) {
    return block(5, t + '\0');
}
inline std::string repeat(unsigned count) {
    return block(6, le16(count));
}
inline std::string repeatEnd() {
    return block(7, "");
}
inline std::string extended(unsigned tc, unsigned pack, unsigned mode) {
    return block(8, le16(tc) + char(pack) + char(mode));
}
inline const std::string kEnd(1, '\0');

inline std::string s16(std::initializer_list<int> v) {
    std::string s;
    for (int x : v)
        s += le16(static_cast<unsigned>(x) & 0xFFFF);
    return s;
}
inline std::string u8(std::initializer_list<int> v) {
    std::string s;
    for (int x : v)
        s += char(x);
    return s;
}

// ---- WAV -------------------------------------------------------------------

// A canonical WAV, or one with another "fmt " size (padded when odd), chunks
// before "fmt " or between "fmt " and "data".
inline std::string wav(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                       const std::string& data, const std::string& between = "",
                       unsigned fmtSize = 16, const std::string& before = "") {
    const unsigned align = channels * ((bits + 7) / 8);
    std::string fmt =
        le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    fmt.resize(fmtSize + (fmtSize & 1), '\0');
    std::string body = "WAVE" + before + ("fmt " + le32(fmtSize) + fmt) + between + "data" +
                       le32(unsigned(data.size())) + data;
    if (data.size() & 1) body += '\0';
    return "RIFF" + le32(unsigned(body.size())) + body;
}

} // namespace vorlix::test
