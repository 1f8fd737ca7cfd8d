#pragma once
// Any sound Vorlix reads, decoded a piece at a time: for hearing it and for
// making it playable. Nothing decodes a whole file up front; what is held is
// one bounded buffer.
//
// VOC goes through the VOC reader and decoder of this folder (silence blocks,
// repeats and every codec, with the same samples voc2wav writes), PCM WAV of
// 8 or 16 bits is read as it stands, and everything else (ADPCM, extensible,
// 24- and 32-bit, floating point, A-law and mu-law WAV, Ogg Vorbis, FLAC)
// through libsndfile.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlix {

struct DecodedFormat {
    std::string kind;       // "VOC", "WAV", "Ogg", "FLAC"
    std::uint32_t rate = 0; // frames a second
    unsigned channels = 0;  // of the samples read() gives
    // 8 when the sound is 8-bit: every sample read() gives is then the 8-bit
    // value less 128, times 256, so (s >> 8) + 128 gives it back exactly.
    unsigned bits = 16;
    std::uint64_t frames = 0; // what read() gives in all, limits applied
};

struct DecoderOptions {
    std::optional<std::uint64_t> maxSeconds; // cut after this many seconds
    std::optional<std::uint64_t> maxBytes;   // cut at this much data in the output's bits
    bool mono = false;                       // two channels mixed down to one
};

class Decoder {
  public:
    virtual ~Decoder() = default;
    const DecodedFormat& format() const { return format_; }
    // Up to `frames` frames of interleaved signed 16-bit samples (native
    // byte order) into out; 0 at the end of the sound.
    virtual Result<std::size_t> read(std::int16_t* out, std::size_t frames) = 0;
    // The sound went on past a limit of the options.
    bool cut() const { return cut_; }
    // What the decoding met without stopping, one line each.
    virtual std::vector<std::string> warnings() const { return {}; }

  protected:
    DecodedFormat format_;
    bool cut_ = false;
};

// Opens the sound in file for decoding, or says why it cannot be.
Result<std::unique_ptr<Decoder>> openDecoder(const std::filesystem::path& file,
                                             const DecoderOptions& options = {});

// Whether this build decodes through libsndfile (the Windows build may not).
bool decodesCompressed();

} // namespace vorlix
