#include "sound/voc2wav.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>

#include "rts/fileio.h"
#include "rts/text.h"

namespace vorlix::voc {

namespace fs = std::filesystem;

namespace {

void put16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The reason of a failed file step, or "" when it went well.
std::string reasonOf(const Status& s) {
    return s ? std::string() : s.error().reason;
}

// Where the WAV goes.
class Output {
public:
    const std::string& name() const { return name_; }
    // Writes the header of a WAV of that shape whose data may grow to limit bytes.
    virtual std::string begin(unsigned channels, std::uint32_t rate, unsigned bits,
                              std::uint64_t limit) = 0;
    virtual std::string write(std::span<const std::uint8_t> bytes) = 0;
    // The data is complete, its pad byte included.
    virtual std::string finish(unsigned channels, std::uint32_t rate, unsigned bits,
                               std::uint64_t dataBytes) = 0;

protected:
    explicit Output(std::string name) : name_(std::move(name)) {}
    ~Output() = default;

private:
    std::string name_;
};

// A file, written under a temporary name beside it and renamed over it when
// complete; left unfinished, the temporary file goes with the object.
class FileOutput final : public Output {
public:
    FileOutput(const fs::path& path, std::optional<unsigned> mode)
        : Output(fromPath(path)), path_(path), mode_(mode) {}

    std::string begin(unsigned channels, std::uint32_t rate, unsigned bits,
                      std::uint64_t) override {
        if (auto err = out_.createBeside(path_, mode_); !err) return err.error().reason;
        return reasonOf(out_.write(wavHeader(channels, rate, bits, 0))); // sizes patched at the end
    }
    std::string write(std::span<const std::uint8_t> bytes) override {
        return reasonOf(out_.write(bytes));
    }
    std::string finish(unsigned channels, std::uint32_t rate, unsigned bits,
                       std::uint64_t dataBytes) override {
        Status done = out_.writeAt(0, wavHeader(channels, rate, bits, dataBytes));
        if (done) done = out_.commit();
        return reasonOf(done);
    }

private:
    fs::path path_;
    std::optional<unsigned> mode_;
    OutFile out_;
};

// A file already created, its header patched at the end; the caller commits it.
class OpenFileOutput final : public Output {
public:
    OpenFileOutput(OutFile& out, std::string name) : Output(std::move(name)), out_(out) {}

    std::string begin(unsigned channels, std::uint32_t rate, unsigned bits, std::uint64_t) override {
        return reasonOf(out_.write(wavHeader(channels, rate, bits, 0)));
    }
    std::string write(std::span<const std::uint8_t> bytes) override {
        return reasonOf(out_.write(bytes));
    }
    std::string finish(unsigned channels, std::uint32_t rate, unsigned bits,
                       std::uint64_t dataBytes) override {
        return reasonOf(out_.writeAt(0, wavHeader(channels, rate, bits, dataBytes)));
    }

private:
    OutFile& out_;
};

// A stream that cannot be rewound: the header says up front the length the
// analysis found, and the data must come out at exactly that length.
class StreamOutput final : public Output {
public:
    StreamOutput(std::FILE* f, std::string name, const Info& info, bool mono)
        : Output(std::move(name)), f_(f), info_(info), mono_(mono) {}

    std::string begin(unsigned channels, std::uint32_t rate, unsigned bits,
                      std::uint64_t limit) override {
        if (channels != (mono_ ? 1u : info_.first.channels) || rate != info_.first.rate ||
            bits != static_cast<unsigned>(decodedBits(info_.first.codec)))
            return kChanged;
        const std::uint64_t frameBytes = channels * (bits / 8);
        expected_ = std::min(info_.frames, limit / frameBytes) * frameBytes;
        return write(wavHeader(channels, rate, bits, expected_));
    }
    std::string write(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return {};
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size()) return {};
        return errno != 0 ? std::generic_category().message(errno) : "the stream takes no more";
    }
    std::string finish(unsigned, std::uint32_t, unsigned, std::uint64_t dataBytes) override {
        if (dataBytes != expected_) return kChanged;
        errno = 0;
        if (std::fflush(f_) != 0)
            return errno != 0 ? std::generic_category().message(errno) : "cannot be flushed";
        return {};
    }

private:
    static constexpr const char* kChanged =
        "the input changed while it was converted, so the header is wrong";
    std::FILE* f_;
    const Info& info_;
    bool mono_;
    std::uint64_t expected_ = 0;
};

// a * b, or the largest number when that does not fit.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

// The WAV data as it grows: output samples in one buffer, written whole
// frames at a time so that a frame left incomplete can still be dropped.
class WavData {
public:
    WavData(Output& file, unsigned channels, unsigned bits, std::uint64_t limit)
        : file_(file), channels_(channels), bytesPerSample_(bits / 8),
          frameBytes_(channels * (bits / 8)), limit_(limit / frameBytes_ * frameBytes_), buf_(kBufferSize) {}

    std::uint64_t bytes() const { return written_ + len_; }
    bool full() const { return full_; }
    const std::string& error() const { return error_; }

    // Drops a frame left incomplete by the block before.
    void startBlock() {
        len_ -= partialOut_ * bytesPerSample_;
        partialOut_ = 0;
        carryN_ = 0;
    }

    // Bytes already in the output's own form.
    void putRaw(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty() && ok()) {
            std::size_t n = room(bytes.size());
            if (n == 0) return;
            if (len_ == 0 && partialOut_ == 0 && n >= buf_.size()) {
                // Large runs skip the buffer.
                const std::size_t whole = n / frameBytes_ * frameBytes_;
                if (auto err = file_.write(bytes.first(whole)); !err.empty()) return setError(err);
                written_ += whole;
                bytes = bytes.subspan(whole);
                continue;
            }
            n = std::min(n, buf_.size() - len_);
            std::memcpy(buf_.data() + len_, bytes.data(), n);
            len_ += n;
            partialOut_ = static_cast<unsigned>((partialOut_ + n / bytesPerSample_) % channels_);
            bytes = bytes.subspan(n);
            if (len_ == buf_.size()) flush();
        }
    }

    // 16-bit samples interleaved over inChannels, turned into the output's
    // sample size and channel count.
    void putSamples(const std::int16_t* s, std::size_t n, unsigned inChannels) {
        for (std::size_t i = 0; i < n && ok(); ++i) {
            if (inChannels == channels_) {
                emit(s[i]);
            } else if (inChannels == 1) {
                for (unsigned c = 0; c < channels_; ++c) emit(s[i]);
            } else {
                carry_[carryN_++] = s[i];
                if (carryN_ == inChannels) {
                    emit(mixed(carry_[0], carry_[1]));
                    carryN_ = 0;
                }
            }
        }
    }

    void putSilence(std::uint64_t frames) {
        const std::uint8_t fill = bytesPerSample_ == 1 ? 0x80 : 0x00;
        std::uint64_t left = frames * frameBytes_;
        if (frames > kMaxWavData) left = kMaxWavData + frameBytes_; // past any limit
        while (left > 0 && ok()) {
            std::size_t n = room(left > buf_.size() ? buf_.size() : static_cast<std::size_t>(left));
            if (n == 0) return;
            n = std::min(n, buf_.size() - len_);
            std::memset(buf_.data() + len_, fill, n);
            len_ += n;
            left -= n;
            if (len_ == buf_.size()) flush();
        }
    }

    // Drops an incomplete last frame and writes what is buffered.
    void finish() {
        startBlock();
        flush();
    }

private:
    bool ok() const { return error_.empty() && !full_; }

    // Rounded at the output's own precision, so that 8-bit halves round too.
    std::int16_t mixed(std::int16_t a, std::int16_t b) const {
        if (bytesPerSample_ == 2) return mixDown16(a, b);
        auto to8 = [](std::int16_t v) { return static_cast<unsigned>((v >> 8) + 128); };
        return static_cast<std::int16_t>((static_cast<int>(mixDown8(to8(a), to8(b))) - 128) * 256);
    }

    // How many of n bytes still fit under the size limit.
    std::size_t room(std::size_t n) {
        const std::uint64_t left = limit_ - bytes();
        if (n > left) {
            full_ = true;
            return static_cast<std::size_t>(left);
        }
        return n;
    }

    void emit(std::int16_t v) {
        if (len_ + bytesPerSample_ > buf_.size()) flush();
        if (!ok()) return;
        if (partialOut_ == 0 && bytes() + frameBytes_ > limit_) {
            full_ = true;
            return;
        }
        if (bytesPerSample_ == 1) {
            buf_[len_++] = static_cast<std::uint8_t>((v >> 8) + 128);
        } else {
            buf_[len_++] = static_cast<std::uint8_t>(v & 0xFF);
            buf_[len_++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
        partialOut_ = (partialOut_ + 1) % channels_;
    }

    void setError(const std::string& e) {
        if (error_.empty()) error_ = e;
    }

    // Writes the whole frames in the buffer and keeps an incomplete one.
    void flush() {
        const std::size_t keep = partialOut_ * bytesPerSample_;
        const std::size_t whole = len_ - keep;
        if (whole > 0 && error_.empty()) {
            if (auto err = file_.write(std::span(buf_.data(), whole)); !err.empty()) return setError(err);
            written_ += whole;
        }
        std::memmove(buf_.data(), buf_.data() + whole, keep);
        len_ = keep;
    }

    Output& file_;
    unsigned channels_, bytesPerSample_, frameBytes_;
    std::uint64_t limit_;
    std::vector<std::uint8_t> buf_;
    std::size_t len_ = 0;
    std::uint64_t written_ = 0;
    unsigned partialOut_ = 0; // samples of an incomplete frame at the buffer's end
    std::array<std::int16_t, 2> carry_{};
    unsigned carryN_ = 0;
    bool full_ = false;
    std::string error_;
};

std::string channelText(unsigned c) { return c == 1 ? "mono" : c == 2 ? "stereo" : std::to_string(c) + " channels"; }

} // namespace

std::array<std::uint8_t, 44> wavHeader(unsigned channels, std::uint32_t rate, unsigned bits,
                                       std::uint64_t dataBytes) {
    std::array<std::uint8_t, 44> h{};
    const unsigned align = channels * (bits / 8);
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, static_cast<std::uint32_t>(36 + dataBytes + (dataBytes & 1)));
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1); // PCM
    put16(h.data() + 22, channels);
    put32(h.data() + 24, rate);
    put32(h.data() + 28, rate * align);
    put16(h.data() + 32, align);
    put16(h.data() + 34, bits);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, static_cast<std::uint32_t>(dataBytes));
    return h;
}

namespace {

ConvertResult convert(InFile& in, const std::string& inName, Output& out,
                      const ConvertOptions& options) {
    ConvertResult res;
    const std::string& outName = out.name();
    Warnings own; // the converter's, beside the reader's
    std::string cutNote;
    auto finishWarnings = [&](const Reader& rd) {
        res.warnings = rd.warnings().lines();
        for (auto& w : own.lines()) res.warnings.push_back(std::move(w));
        if (!cutNote.empty()) res.warnings.push_back(cutNote);
    };

    Source src(in, 0, in.size());
    Reader rd(src);
    if (rd.open() != Reader::Status::Ok) {
        res.error = inName + ": " + rd.error();
        finishWarnings(rd);
        return res;
    }

    std::optional<WavData> data;
    bool timeLimited = false;
    bool byteLimited = false;
    Decoder decoder;
    std::vector<std::int16_t> samples(kBufferSize / 4 * Decoder::kMaxOutputPerByte);
    std::uint64_t pendingSilence = 0;
    std::uint32_t silenceRate = 0;
    std::uint64_t silenceAt = 0;
    bool writeFailed = false;

    auto start = [&](unsigned channels, std::uint32_t rate, unsigned bits) -> bool {
        if (options.mono) channels = 1;
        const std::uint64_t frameBytes = channels * (bits / 8);
        std::uint64_t limit = options.maxDataBytes / frameBytes * frameBytes;
        if (options.maxBytes && *options.maxBytes / frameBytes * frameBytes < limit) {
            limit = *options.maxBytes / frameBytes * frameBytes;
            byteLimited = true;
        }
        if (options.maxSeconds) {
            const std::uint64_t t =
                saturatingProduct(saturatingProduct(*options.maxSeconds, rate), frameBytes);
            if (t <= limit) {
                limit = t;
                timeLimited = true;
                byteLimited = false;
            }
        }
        if (auto err = out.begin(channels, rate, bits, limit); !err.empty()) {
            res.error = outName + ": cannot be written: " + err;
            return false;
        }
        res.channels = channels;
        res.rate = rate;
        res.bits = bits;
        data.emplace(out, channels, bits, limit);
        return true;
    };
    auto noteCut = [&](std::uint64_t at) {
        if (timeLimited) {
            res.cut = Cut::AtTimeLimit;
            cutNote = "the sound is cut at " + std::to_string(*options.maxSeconds) +
                      " seconds, the limit asked for; the rest is left out";
        } else if (byteLimited) {
            res.cut = Cut::AtByteLimit;
            cutNote = "the sound is cut at " + std::to_string(*options.maxBytes) +
                      " bytes of data, the limit asked for; the rest is left out";
        } else {
            res.cut = Cut::AtSizeLimit;
            own.add(
                at,
                "the output reached the largest size a WAV file can hold; the rest is left out");
        }
    };
    auto checkRate = [&](std::uint32_t rate, std::uint64_t at) {
        if (rate != res.rate)
            own.add(at, "a block at " + std::to_string(rate) + " Hz is written at the first block's " +
                            std::to_string(res.rate) + " Hz without resampling");
    };

    Piece p;
    while (rd.next(p)) {
        if (p.kind == Piece::Repeat) continue; // the body's pieces follow again
        if (p.kind == Piece::Silence) {
            if (!data) {
                if (pendingSilence == 0) {
                    silenceRate = p.format.rate;
                    silenceAt = p.blockOffset;
                }
                pendingSilence += p.silenceFrames;
                continue;
            }
            checkRate(p.format.rate, p.blockOffset);
            data->startBlock();
            data->putSilence(p.silenceFrames);
        } else {
            const Format& f = p.format;
            const unsigned bits = static_cast<unsigned>(decodedBits(f.codec));
            if (p.blockStart) decoder.start(f);
            if (!data && p.dataSize == 0) continue; // an empty block sets no format
            if (!data) {
                if (!start(f.channels, f.rate, bits)) return res;
                if (pendingSilence > 0) {
                    checkRate(silenceRate, silenceAt);
                    data->putSilence(pendingSilence);
                }
            } else if (p.blockStart) {
                checkRate(f.rate, p.blockOffset);
                if (bits != res.bits || (f.channels != res.channels && !options.mono))
                    own.add(p.blockOffset, "a block in " + std::to_string(bits) + "-bit " + channelText(f.channels) +
                                               " is converted to the first block's " + std::to_string(res.bits) +
                                               "-bit " + channelText(res.channels));
            }
            if (p.blockStart) data->startBlock();
            const bool asIs = (f.codec == kPcm8 || f.codec == kPcm16) && bits == res.bits && f.channels == res.channels;
            // Chunks small enough that any codec's samples fit the sample buffer.
            const std::size_t chunk = asIs ? kBufferSize : kBufferSize / 4;
            std::uint64_t off = p.dataOffset, left = p.dataSize;
            while (left > 0 && !data->full() && data->error().empty()) {
                const std::size_t want = left < chunk ? static_cast<std::size_t>(left) : chunk;
                auto v = src.view(off, want);
                if (!v) {
                    res.error = inName + ": cannot be read at offset " + std::to_string(off);
                    return res;
                }
                if (v->empty()) break;
                if (asIs) data->putRaw(*v);
                else data->putSamples(samples.data(), decoder.decode(*v, samples.data()), f.channels);
                off += v->size();
                left -= v->size();
            }
        }
        if (!data->error().empty()) {
            writeFailed = true;
            break;
        }
        if (data->full()) {
            noteCut(p.blockOffset); // and stop: nothing more is written
            break;
        }
    }
    if (rd.readFailed()) {
        res.error = inName + ": " + rd.error();
        finishWarnings(rd);
        return res;
    }
    if (!data && !writeFailed) {
        if (pendingSilence > 0) {
            // Silence alone still makes a sound: 8-bit mono at the silence's rate.
            if (!start(1, silenceRate, 8)) return res;
            data->putSilence(pendingSilence);
            if (data->full()) noteCut(silenceAt);
        } else {
            finishWarnings(rd);
            if (rd.truncated())
                res.error = inName + ": cut short before any sample (the file ends at offset " +
                            std::to_string(src.size()) + ")";
            else if (!res.warnings.empty())
                res.error = inName + ": holds no samples that can be converted (" + res.warnings.front() + ")";
            else
                res.error = inName + ": holds no samples that can be converted";
            return res;
        }
    }
    data->finish();
    if (!data->error().empty()) {
        res.error = outName + ": cannot be written: " + data->error();
        return res;
    }
    const std::uint64_t dataBytes = data->bytes();
    std::string err;
    if (dataBytes & 1) {
        const std::uint8_t pad = 0;
        err = out.write(std::span(&pad, 1));
    }
    if (err.empty()) err = out.finish(res.channels, res.rate, res.bits, dataBytes);
    if (!err.empty()) {
        res.error = outName + ": cannot be written: " + err;
        return res;
    }
    res.frames = dataBytes / (res.channels * (res.bits / 8));
    res.blocksRead = rd.blocksRead();
    res.ok = true;
    finishWarnings(rd);
    return res;
}

// The input opened, or the result that says why it cannot be.
std::optional<ConvertResult> openInput(InFile& in, const fs::path& inPath, const std::string& inName) {
    if (auto opened = in.open(inPath); !opened) {
        ConvertResult res;
        res.error = inName + ": cannot be opened: " + opened.error().reason;
        return res;
    }
    return std::nullopt;
}

} // namespace

ConvertResult convertToWav(const fs::path& inPath, const fs::path& outPath,
                           const ConvertOptions& options) {
    const std::string inName = fromPath(inPath);
    InFile in;
    if (auto failed = openInput(in, inPath, inName)) return *failed;
    // What the user could not write over (a read-only file, a device such
    // as /dev/null, a pipe) is refused, not replaced by a regular file.
    const auto old = checkReplace(outPath);
    if (!old) {
        ConvertResult res;
        res.error = fromPath(outPath) + ": cannot be replaced: " + old.error().reason;
        return res;
    }
    FileOutput out(outPath, *old);
    return convert(in, inName, out, options);
}

ConvertResult convertInto(const fs::path& inPath, OutFile& file, const std::string& outName,
                          const ConvertOptions& options) {
    const std::string inName = fromPath(inPath);
    InFile in;
    if (auto failed = openInput(in, inPath, inName)) return *failed;
    OpenFileOutput out(file, outName);
    return convert(in, inName, out, options);
}

ConvertResult convertToStream(const fs::path& inPath, std::FILE* stream, const std::string& outName,
                              const ConvertOptions& options) {
    const std::string inName = fromPath(inPath);
    InFile in;
    if (auto failed = openInput(in, inPath, inName)) return *failed;
    // The analysis counts repeats without walking them, so this costs little
    // beside the conversion.
    const Info info = analyse(in, 0, in.size());
    StreamOutput out(stream, outName, info, options.mono);
    return convert(in, inName, out, options);
}

} // namespace vorlix::voc
