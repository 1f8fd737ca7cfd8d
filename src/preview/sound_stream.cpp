#include "preview/sound_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/file_range.h"
#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"
#include "preview/programs.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound/wav.h"

namespace vorlix {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

class VocStream final : public SoundStream {
  public:
    VocStream(std::string path, const voc::Info& info) : path_(std::move(path)) {
        format_ = {info.first.rate, info.first.channels,
                   static_cast<unsigned>(voc::decodedBits(info.first.codec))};
        const std::uint64_t limit = previewFrameLimit(format_);
        frames_ = std::min(info.frames, limit);
        cut_ = info.frames > limit;
    }

    Status run(PcmSink& sink) override {
        struct Adapter final : voc::SampleSink {
            Adapter(PcmSink& s, const PcmFormat& f) : out(s), expected(f) {}
            Status begin(unsigned channels, std::uint32_t rate, unsigned bits) override {
                if (PcmFormat{rate, channels, bits} != expected)
                    return Error{"", "the file changed while it was played"};
                return Done{};
            }
            Status write(std::span<const std::uint8_t> bytes) override {
                if (out.take(bytes)) return Done{};
                stopped = true;
                return Error{"", "stopped"};
            }
            PcmSink& out;
            PcmFormat expected;
            bool stopped = false;
        } adapter(sink, format_);
        voc::ConvertOptions options;
        options.maxSeconds = kPreviewMaxSeconds;
        options.maxBytes = static_cast<std::uint64_t>(kPreviewMaxBytes);
        const Result<voc::Converted> r = voc::convertToSink(toPath(path_), adapter, options);
        if (!r && !adapter.stopped) return r.error();
        return Done{};
    }

  private:
    std::string path_;
};

class WavStream final : public SoundStream {
  public:
    WavStream(std::unique_ptr<InFile> in, std::string path, const PcmFormat& f,
              std::uint64_t dataAt, std::uint64_t frames)
        : in_(std::move(in)), path_(std::move(path)), at_(dataAt) {
        format_ = f;
        const std::uint64_t limit = previewFrameLimit(f);
        frames_ = std::min(frames, limit);
        cut_ = frames > limit;
    }

    Status run(PcmSink& sink) override {
        const unsigned frameBytes = format_.frameBytes();
        std::vector<std::uint8_t> buf(kPiece / frameBytes * frameBytes);
        std::uint64_t at = at_, left = frames_ * frameBytes;
        while (left > 0) {
            const std::size_t want =
                left < buf.size() ? static_cast<std::size_t>(left) : buf.size();
            const Result<std::size_t> n = in_->readAt(at, std::span(buf.data(), want));
            if (!n)
                return Error{path_, "cannot be read at offset " + std::to_string(at) + ": " +
                                        n.error().reason};
            if (*n != want) return Error{path_, "the file changed while it was played"};
            if (!sink.take(std::span<const std::uint8_t>(buf.data(), want))) return Done{};
            at += want;
            left -= want;
        }
        return Done{};
    }

  private:
    std::unique_ptr<InFile> in_;
    std::string path_;
    std::uint64_t at_;
};

Result<std::unique_ptr<SoundStream>> openWav(std::unique_ptr<InFile> in, const std::string& path) {
    FileRange src(*in, 0, in->size(), kPiece);
    const wav::Chunks chunks = wav::findChunks(src);
    if (chunks.readFailed) return Error{path, "cannot be read"};
    if (!chunks.fmt || chunks.fmt->size < 16) return Error{path, "has no usable \"fmt \" chunk"};
    if (!chunks.data) return Error{path, "has no \"data\" chunk"};
    const auto body = src.view(chunks.fmt->body, 16);
    if (!body || body->size() < 16) return Error{path, "cannot be read"};
    const wav::Format f = wav::parseFormat(*body);
    if (f.tag != 1) return Error{path, wav::formatName(f.tag) + " is not PCM"};
    if (f.bits != 8 && f.bits != 16)
        return Error{path, std::to_string(f.bits) + "-bit samples cannot be played"};
    if (f.channels < 1 || f.channels > 2)
        return Error{path, std::to_string(f.channels) + " channels cannot be played"};
    if (f.rate == 0) return Error{path, "gives a rate of 0 Hz"};
    const PcmFormat format{f.rate, f.channels, f.bits};
    const std::uint64_t present =
        in->size() > chunks.data->body ? in->size() - chunks.data->body : 0;
    const std::uint64_t frames = std::min(chunks.data->size, present) / format.frameBytes();
    if (frames == 0) return Error{path, "holds no samples"};
    return std::unique_ptr<SoundStream>(
        std::make_unique<WavStream>(std::move(in), path, format, chunks.data->body, frames));
}

} // namespace

std::uint64_t previewFrameLimit(const PcmFormat& f) {
    const std::uint64_t byTime = std::uint64_t(kPreviewMaxSeconds) * f.rate;
    const unsigned frameBytes = std::max(1u, f.frameBytes());
    return std::min(byTime, static_cast<std::uint64_t>(kPreviewMaxBytes) / frameBytes);
}

Result<std::unique_ptr<SoundStream>> openSoundStream(const std::string& path) {
    auto in = std::make_unique<InFile>();
    if (auto opened = in->open(toPath(path)); !opened)
        return Error{path, "cannot be opened: " + opened.error().reason};
    std::array<std::uint8_t, 20> head{};
    const Result<std::size_t> n = in->readAt(0, head);
    if (!n) return Error{path, "cannot be read: " + n.error().reason};
    const auto starts = [&](const char* sig, std::size_t at = 0) {
        const std::size_t len = std::strlen(sig);
        return *n >= at + len && std::memcmp(head.data() + at, sig, len) == 0;
    };
    if (starts("RIFF") && starts("WAVE", 8)) return openWav(std::move(in), path);
    if (starts("Creative Voice File")) {
        const voc::Info info = voc::analyse(*in, 0, in->size());
        if (!info.isVoc || !info.error.empty())
            return Error{path, info.error.empty() ? "is not a usable VOC file" : info.error};
        if (info.frames == 0) return Error{path, "holds no samples"};
        in->close();
        return std::unique_ptr<SoundStream>(std::make_unique<VocStream>(path, info));
    }
    return Error{path, "is neither a VOC nor a WAV file"};
}

} // namespace vorlix
