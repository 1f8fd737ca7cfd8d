#pragma once
// VOC to WAV conversion: streams the VOC's blocks into a canonical WAV (RIFF,
// a 16-byte "fmt " chunk, then "data"), written beside the target and renamed
// over it only when complete.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/voc.h"

namespace vorlix::voc {

// The data chunk's size must fit 32 bits together with the rest of the file.
inline constexpr std::uint64_t kMaxWavData = 0xFFFFFFFFull - 36 - 1;

struct ConvertOptions {
    std::uint64_t maxDataBytes = kMaxWavData;
};

struct ConvertResult {
    bool ok = false;
    std::string error;                 // one line when not ok
    std::vector<std::string> warnings; // one line each
    unsigned channels = 0;
    unsigned bits = 0;
    std::uint32_t rate = 0;
    std::uint64_t frames = 0;
};

// The 44-byte header for PCM of that shape and data size (a pad byte after
// odd data counts in the RIFF size).
std::array<std::uint8_t, 44> wavHeader(unsigned channels, std::uint32_t rate, unsigned bits,
                                       std::uint64_t dataBytes);

ConvertResult convertToWav(const std::filesystem::path& in, const std::filesystem::path& out,
                           const ConvertOptions& options = {});

} // namespace vorlix::voc
