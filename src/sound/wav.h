#pragma once
// RIFF WAVE sounds: the canonical header the converter writes, and the
// chunks and "fmt " fields the game check reads.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"

namespace vorlix {

class FileRange;

namespace wav {

inline constexpr std::size_t kHeaderSize = 44;

// The header for PCM of that shape and data size (a pad byte after odd data
// counts in the RIFF size): "RIFF", a 16-byte "fmt " chunk, then "data".
std::array<std::uint8_t, kHeaderSize> header(unsigned channels, std::uint32_t rate, unsigned bits,
                                             std::uint64_t dataBytes);

// A chunk of a RIFF WAVE sound, its offsets within the sound.
struct Chunk {
    std::string id; // quoted and printable, as messages show it
    bool isFmt = false, isData = false;
    std::uint64_t body = 0, size = 0, next = 0; // next: past the pad byte of an odd chunk
};

// A chunk id as messages show it: quoted, and printable.
std::string chunkId(std::span<const std::uint8_t> id);

// The chunk header at pos; nullopt past the end; an error (ReadFailed, "cannot
// be read", no file named) when it cannot be read.
Result<std::optional<Chunk>> chunkAt(FileRange& sound, std::uint64_t pos);

// A chunk walk reads no more chunk headers than this: real files hold a
// handful, and a file of millions of empty chunks costs no more than this.
inline constexpr unsigned kMaxChunks = 512;
inline constexpr const char* kNoDataWithinBound =
    "no \"data\" chunk among the first 512 chunks (the search stops there)";

// The first "fmt ", then the first "data" after it, whatever other chunks
// lie around them, within the first kMaxChunks chunks.
struct Chunks {
    std::optional<Chunk> fmt, data;
    bool dataBeforeFmt = false;              // a "data" chunk came first (and was passed over)
    bool stoppedAtBound = false;             // kMaxChunks read without finding both
    std::optional<std::uint64_t> factFrames; // a "fact" chunk's frame count
};
// An error as chunkAt gives it when a chunk header cannot be read.
Result<Chunks> findChunks(FileRange& sound);

// The first 16 bytes of a "fmt " chunk.
struct Format {
    unsigned tag = 0, channels = 0, align = 0, bits = 0;
    std::uint32_t rate = 0;
};
// The fields from at least 16 bytes of a "fmt " chunk's body.
Format parseFormat(std::span<const std::uint8_t> body);

// "format 0x0003 (floating point)" and the like, for a format tag.
std::string formatName(unsigned tag);

} // namespace wav
} // namespace vorlix
