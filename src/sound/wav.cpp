/*
 * Builds the fixed 44-byte PCM header and, for reading, walks a sound's chunks to find its format
 * and its samples. findChunks steps through the file with chunkAt, each chunk giving the position
 * of the next. The body of the "fmt " chunk it finds is what parseFormat decodes, and formatName
 * words the resulting tag for messages.
 */
#include "sound/wav.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/printable.h"
#include "base/text.h"
#include "sound/voc.h"

namespace vorlix::wav {

std::array<std::uint8_t, kHeaderSize> header(unsigned channels, std::uint32_t rate, unsigned bits,
                                             std::uint64_t dataBytes) {
    const unsigned align = channels * (bits / 8);
    std::vector<std::uint8_t> bytes;
    LittleEndianWriter w(bytes);
    // The RIFF size leaves out its own 8 bytes, hence 36 rather than 44: 5 data bytes give 36 + 5
    // + 1 = 42. The caller keeps dataBytes low enough for 32 bits, as the cast would silently
    // wrap.
    w.text("RIFF").u32(static_cast<std::uint32_t>(36 + dataBytes + (dataBytes & 1)));
    w.text("WAVEfmt ").u32(16);
    w.u16(1); // PCM
    w.u16(static_cast<std::uint16_t>(channels)).u32(rate).u32(rate * align);
    w.u16(static_cast<std::uint16_t>(align)).u16(static_cast<std::uint16_t>(bits));
    w.text("data").u32(static_cast<std::uint32_t>(dataBytes));
    std::array<std::uint8_t, kHeaderSize> h{};
    // The fields above add up to exactly kHeaderSize; one more would be copied past the end of h.
    std::copy(bytes.begin(), bytes.end(), h.begin());
    return h;
}

std::string chunkId(std::span<const std::uint8_t> id) {
    return "\"" + printable(std::string_view(reinterpret_cast<const char*>(id.data()), id.size())) +
           "\"";
}

Result<std::optional<Chunk>> chunkAt(FileRange& src, std::uint64_t pos) {
    const std::uint64_t size = src.size();
    // Testing pos > size first keeps the unsigned subtraction from wrapping. A tail under 8 bytes
    // ends the walk without an error.
    if (pos > size || size - pos < 8) return std::optional<Chunk>();
    auto v = src.view(pos, 8);
    if (!v || v->size() < 8) return Error{"", "cannot be read", -1, -1, ErrorCode::ReadFailed};
    LittleEndianReader r(*v);
    auto id = *r.take(4);
    Chunk ch;
    ch.id = chunkId(id);
    ch.isFmt = std::memcmp(id.data(), "fmt ", 4) == 0;
    ch.isData = std::memcmp(id.data(), "data", 4) == 0;
    ch.size = *r.u32();
    ch.body = pos + 8;
    // The stated size is not checked against the file: one that is too large puts next past the
    // end, where the following chunkAt returns nullopt.
    ch.next = ch.body + ch.size + (ch.size & 1); // an odd chunk is padded
    return std::optional<Chunk>(std::move(ch));
}

Result<Chunks> findChunks(FileRange& src) {
    Chunks found;
    for (std::uint64_t pos = 12, n = 0;; ++n) {
        // Tested before reading, so a "data" chunk in 512th place is still found.
        if (n == kMaxChunks) {
            found.stoppedAtBound = true;
            break;
        }
        auto read = chunkAt(src, pos);
        if (!read) return read.error();
        const std::optional<Chunk>& ch = *read;
        if (!ch) break;
        // The id carries its quotes, so they belong in the comparison. A count that cannot be read
        // is left unset and the walk goes on.
        if (ch->id == "\"fact\"" && ch->size >= 4 && !found.factFrames) {
            if (auto v = src.view(ch->body, 4); v && v->size() == 4)
                found.factFrames = std::uint64_t{(*v)[0]} | (std::uint64_t{(*v)[1]} << 8) |
                                   (std::uint64_t{(*v)[2]} << 16) | (std::uint64_t{(*v)[3]} << 24);
        }
        if (ch->isFmt && !found.fmt) {
            found.fmt = ch;
        } else if (ch->isData) {
            if (found.fmt) {
                found.data = ch;
                break;
            }
            found.dataBeforeFmt = true;
        }
        pos = ch->next;
    }
    return found;
}

Format parseFormat(std::span<const std::uint8_t> body) {
    LittleEndianReader r(body);
    Format f;
    // The reads are dereferenced unchecked, so the body must hold the full 16 bytes.
    f.tag = *r.u16();
    f.channels = *r.u16();
    f.rate = *r.u32();
    (void)r.u32(); // bytes a second: the game goes by the rate
    f.align = *r.u16();
    f.bits = *r.u16();
    return f;
}

std::string formatName(unsigned tag) {
    switch (tag) {
    case 0x0002:
        return "format 0x0002 (Microsoft ADPCM)";
    case 0x0003:
        return "format 0x0003 (floating point)";
    case 0x0006:
        return "format 0x0006 (A-law)";
    case 0x0007:
        return "format 0x0007 (mu-law)";
    case 0x0011:
        return "format 0x0011 (IMA ADPCM)";
    case 0x0055:
        return "format 0x0055 (MP3)";
    case 0xFFFE:
        return "format 0xFFFE (extensible)";
    default:
        return "format " + hex4(tag);
    }
}

} // namespace vorlix::wav
