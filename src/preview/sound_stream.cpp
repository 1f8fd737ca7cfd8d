#include "preview/sound_stream.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/text.h"
#include "preview/programs.h"
#include "sound/decoder.h"

namespace vorlix {

namespace {

// Slower sounds are refused (see openSoundStream).
constexpr std::uint32_t kMinPlayRate = 1000;

// Frames decoded at a time.
constexpr std::size_t kFrames = 16 * 1024;

// The decoder's 16-bit samples in the device's terms: 8-bit sounds as the
// 8-bit values they were, 16-bit ones little-endian.
class DecodedStream final : public SoundStream {
  public:
    explicit DecodedStream(std::unique_ptr<Decoder> d) : d_(std::move(d)) {
        const DecodedFormat& f = d_->format();
        format_ = {f.rate, f.channels, f.bits == 8 ? 8u : 16u};
        frames_ = f.frames;
        cut_ = d_->cut();
    }

    Status run(PcmSink& sink) override {
        const unsigned channels = format_.channels;
        std::vector<std::int16_t> samples(kFrames * channels);
        std::vector<std::uint8_t> bytes(kFrames * format_.frameBytes());
        for (;;) {
            const Result<std::size_t> got = d_->read(samples.data(), kFrames);
            if (!got) return got.error();
            if (*got == 0) return Done{};
            const std::size_t n = *got * channels;
            if (format_.bits == 8) {
                for (std::size_t i = 0; i < n; ++i)
                    bytes[i] = static_cast<std::uint8_t>((samples[i] >> 8) + 128);
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    const auto v = static_cast<std::uint16_t>(samples[i]);
                    bytes[2 * i] = static_cast<std::uint8_t>(v);
                    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
                }
            }
            if (!sink.take(std::span<const std::uint8_t>(bytes.data(), n * (format_.bits / 8))))
                return Done{};
        }
    }

  private:
    std::unique_ptr<Decoder> d_;
};

} // namespace

std::uint64_t previewFrameLimit(const PcmFormat& f) {
    const std::uint64_t byTime = std::uint64_t(kPreviewMaxSeconds) * f.rate;
    const unsigned frameBytes = std::max(1u, f.frameBytes());
    return std::min(byTime, static_cast<std::uint64_t>(kPreviewMaxBytes) / frameBytes);
}

Result<std::unique_ptr<SoundStream>> openSoundStream(const std::string& path) {
    DecoderOptions o;
    o.maxSeconds = kPreviewMaxSeconds;
    o.maxBytes = static_cast<std::uint64_t>(kPreviewMaxBytes);
    Result<std::unique_ptr<Decoder>> d = openDecoder(toPath(path), o);
    if (!d) return Error{path, d.error().reason};
    if ((*d)->format().frames == 0 || (*d)->format().channels == 0)
        return Error{path, "holds no samples"};
    const DecodedFormat& f = (*d)->format();
    // The device's interface states at most 255 channels and INT_MAX Hz; past
    // that the shape would wrap and the sound play as noise.
    if (f.channels > 255 || f.rate > INT_MAX)
        return Error{path, "it has " + std::to_string(f.channels) + " channels at " +
                               std::to_string(f.rate) + " Hz, which no sound device takes"};
    // SDL waits two buffers' time when a device closes: at a few Hz, minutes.
    if (f.rate < kMinPlayRate)
        return Error{path, "its rate of " + std::to_string(f.rate) + " Hz is too low to play"};
    return std::unique_ptr<SoundStream>(std::make_unique<DecodedStream>(std::move(*d)));
}

} // namespace vorlix
