#pragma once
// A sound as the built-in player takes it: its shape and length first, read
// without decoding, then its samples a buffer at a time as the device needs
// them, cut at the preview's limit. Every sound the decoder reads
// (sound/decoder.h: VOC, WAV of any coding, Ogg Vorbis, FLAC) plays.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"

namespace vorlix {

// 8-bit samples are unsigned, 16-bit ones signed and little-endian; the
// channels are interleaved.
struct PcmFormat {
    std::uint32_t rate = 0;
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned frameBytes() const { return channels * (bits / 8); }
    bool operator==(const PcmFormat&) const = default;
};

// Where the samples go. take returns false when no more are wanted.
class PcmSink {
  public:
    virtual bool take(std::span<const std::uint8_t> bytes) = 0;

  protected:
    ~PcmSink() = default;
};

class SoundStream {
  public:
    virtual ~SoundStream() = default;
    const PcmFormat& format() const { return format_; }
    // Frames that will be played: the whole sound, or up to the limit.
    std::uint64_t frames() const { return frames_; }
    // The sound is longer than the preview plays.
    bool cut() const { return cut_; }
    double seconds() const { return format_.rate ? double(frames_) / format_.rate : 0; }

    // Hands the samples to sink until they are all there or the sink wants
    // no more; why the rest could not be read.
    virtual Status run(PcmSink& sink) = 0;

  protected:
    PcmFormat format_;
    std::uint64_t frames_ = 0;
    bool cut_ = false;
};

// How much of a sound a preview plays: ten minutes, and never more data than
// ten minutes of 48 kHz 16-bit stereo take.
std::uint64_t previewFrameLimit(const PcmFormat& f);

// The sound at path, its header read; why it cannot be played.
Result<std::unique_ptr<SoundStream>> openSoundStream(const std::string& path);

} // namespace vorlix
