#pragma once
// VOC to WAV conversion: streams the VOC's blocks into a canonical WAV (RIFF,
// a 16-byte "fmt " chunk, then "data"), written beside the target and renamed
// over it only when complete, or written to an open stream.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "sound/voc.h"

namespace vorlix {
class OutFile;
}

namespace vorlix::voc {

// The data chunk's size must fit 32 bits together with the rest of the file.
inline constexpr std::uint64_t kMaxWavData = 0xFFFFFFFFull - 36 - 1;

struct ConvertOptions {
    std::uint64_t maxDataBytes = kMaxWavData;
    // The sound is cut after this many seconds at the output's rate.
    std::optional<std::uint64_t> maxSeconds;
    // The sound's data is cut at this many bytes (a whole frame less when a
    // frame would straddle it).
    std::optional<std::uint64_t> maxBytes;
    // Stereo mixed down to one channel.
    bool mono = false;
};

// Two channels mixed down to one: their average to the nearest value, halves
// upward. Halves go the same way in both sample sizes, 8-bit samples being
// 16-bit ones offset by 128.
inline std::int16_t mixDown16(int a, int b) {
    return static_cast<std::int16_t>((a + b + 1) >> 1);
}
inline std::uint8_t mixDown8(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a + b + 1) >> 1);
}

// Where the output stopped short of the whole sound.
enum class Cut { None, AtSizeLimit, AtTimeLimit, AtByteLimit };

// What a conversion wrote.
struct Converted {
    Cut cut = Cut::None;
    std::vector<std::string> warnings; // one line each
    unsigned channels = 0;
    unsigned bits = 0;
    std::uint32_t rate = 0;
    std::uint64_t frames = 0;
    std::uint64_t blocksRead = 0; // VOC blocks read: the work it took
};

Result<Converted> convertToWav(const std::filesystem::path& in, const std::filesystem::path& out,
                               const ConvertOptions& options = {});

// The same WAV written into a file just created and still empty, left open
// for the caller to check and commit. outName names it in messages.
Result<Converted> convertInto(const std::filesystem::path& in, OutFile& out,
                              const std::string& outName, const ConvertOptions& options = {});

// The same WAV written to a stream that cannot be rewound (standard output):
// the header's sizes come from the analysis before the first sample.
// outName names the stream in messages.
Result<Converted> convertToStream(const std::filesystem::path& in, std::FILE* out,
                                  const std::string& outName, const ConvertOptions& options = {});

} // namespace vorlix::voc
