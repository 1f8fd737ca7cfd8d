#include "sound/voc2wav.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>

#include "base/fileio.h"
#include "base/text.h"
#include "sound/wav.h"

namespace vorlix::voc {

namespace fs = std::filesystem;

namespace {

// Where the WAV goes.
class Output {
  public:
    const std::string& name() const { return name_; }
    // Writes the header of a WAV of that shape whose data may grow to limit bytes.
    virtual Status begin(unsigned channels, std::uint32_t rate, unsigned bits,
                         std::uint64_t limit) = 0;
    virtual Status write(std::span<const std::uint8_t> bytes) = 0;
    // The data is complete, its pad byte included.
    virtual Status finish(unsigned channels, std::uint32_t rate, unsigned bits,
                          std::uint64_t dataBytes) = 0;

  protected:
    explicit Output(std::string name) : name_(std::move(name)) {}
    ~Output() = default;
    // The output's error for a reason from the file layer (empty: none).
    Status written(const Status& step) const {
        if (step) return Done{};
        return written(step.error().reason);
    }
    Status written(const std::string& reason) const {
        return Error{name_, "cannot be written: " + reason};
    }

  private:
    std::string name_;
};

// A file, written under a temporary name beside it and renamed over it when
// complete; left unfinished, the temporary file goes with the object.
class FileOutput final : public Output {
  public:
    explicit FileOutput(const fs::path& path) : Output(fromPath(path)), path_(path) {}

    Status begin(unsigned channels, std::uint32_t rate, unsigned bits, std::uint64_t) override {
        if (Status made = out_.createReplacing(path_); !made) return written(made);
        return written(
            out_.write(wav::header(channels, rate, bits, 0))); // sizes patched at the end
    }
    Status write(std::span<const std::uint8_t> bytes) override {
        return written(out_.write(bytes));
    }
    Status finish(unsigned channels, std::uint32_t rate, unsigned bits,
                  std::uint64_t dataBytes) override {
        Status done = out_.writeAt(0, wav::header(channels, rate, bits, dataBytes));
        if (done) done = out_.commit();
        return written(done);
    }

  private:
    fs::path path_;
    OutFile out_;
};

// A file already created, its header patched at the end; the caller commits it.
class OpenFileOutput final : public Output {
  public:
    OpenFileOutput(OutFile& out, std::string name) : Output(std::move(name)), out_(out) {}

    Status begin(unsigned channels, std::uint32_t rate, unsigned bits, std::uint64_t) override {
        return written(out_.write(wav::header(channels, rate, bits, 0)));
    }
    Status write(std::span<const std::uint8_t> bytes) override {
        return written(out_.write(bytes));
    }
    Status finish(unsigned channels, std::uint32_t rate, unsigned bits,
                  std::uint64_t dataBytes) override {
        return written(out_.writeAt(0, wav::header(channels, rate, bits, dataBytes)));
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

    Status begin(unsigned channels, std::uint32_t rate, unsigned bits,
                 std::uint64_t limit) override {
        if (channels != (mono_ ? 1u : info_.first.channels) || rate != info_.first.rate ||
            bits != static_cast<unsigned>(decodedBits(info_.first.codec)))
            return written(kChanged);
        const std::uint64_t frameBytes = channels * (bits / 8);
        expected_ = std::min(info_.frames, limit / frameBytes) * frameBytes;
        return write(wav::header(channels, rate, bits, expected_));
    }
    Status write(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return Done{};
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size()) return Done{};
        return written(errno != 0 ? std::generic_category().message(errno)
                                  : "the stream takes no more");
    }
    Status finish(unsigned, std::uint32_t, unsigned, std::uint64_t dataBytes) override {
        if (dataBytes != expected_) return written(kChanged);
        errno = 0;
        if (std::fflush(f_) != 0)
            return written(errno != 0 ? std::generic_category().message(errno)
                                      : "cannot be flushed");
        return Done{};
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
          frameBytes_(channels * (bits / 8)), limit_(limit / frameBytes_ * frameBytes_),
          buf_(kBufferSize) {
        buf_.placeFor(wav::kHeaderSize);
    }

    std::uint64_t bytes() const { return written_ + len_; }
    bool full() const { return full_; }
    const std::optional<Error>& error() const { return error_; }

    // Drops a frame left incomplete by the block before.
    void startBlock() {
        len_ -= partialOut_ * bytesPerSample_;
        partialOut_ = 0;
        carryN_ = 0;
    }

    // Bytes already in the output's own form.
    void putRaw(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty() && ok()) {
            if (partialOut_ == 0 && bytes.size() >= kDirect) {
                // Large runs go out from where they are: no copy, and the
                // reader's placement suits the write as well.
                const std::size_t n = room(bytes.size());
                if (n == 0) return;
                flush(); // the limit may be reached already: what fits still goes
                if (error_) return;
                const std::size_t whole = n / frameBytes_ * frameBytes_;
                if (auto st = file_.write(bytes.first(whole)); !st) return setError(st.error());
                written_ += whole;
                buf_.placeFor(wav::kHeaderSize + written_);
                bytes = bytes.subspan(whole);
                continue;
            }
            // What the buffer takes first: the limit is only reached when
            // the bytes up to it fit.
            if (len_ == buf_.capacity()) flush();
            if (error_) return;
            const std::size_t n = room(std::min(bytes.size(), buf_.capacity() - len_));
            if (n == 0) return;
            std::memcpy(buf_.data() + len_, bytes.data(), n);
            len_ += n;
            partialOut_ = static_cast<unsigned>((partialOut_ + n / bytesPerSample_) % channels_);
            bytes = bytes.subspan(n);
            if (len_ == buf_.capacity()) flush();
        }
    }

    // 16-bit samples interleaved over inChannels, turned into the output's
    // sample size and channel count.
    void putSamples(const std::int16_t* s, std::size_t n, unsigned inChannels) {
        if (inChannels == channels_) return putSameLayout(s, n);
        for (std::size_t i = 0; i < n && ok(); ++i) {
            if (inChannels == 1) {
                for (unsigned c = 0; c < channels_; ++c)
                    emit(s[i]);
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
            const std::size_t cap = buf_.capacity();
            if (len_ == cap) flush(); // samples may have filled it
            if (error_) return;
            const std::size_t n = room(std::min<std::uint64_t>(left, cap - len_));
            if (n == 0) return;
            std::memset(buf_.data() + len_, fill, n);
            len_ += n;
            left -= n;
            if (len_ == cap) flush();
        }
    }

    // Drops an incomplete last frame and writes what is buffered.
    void finish() {
        startBlock();
        flush();
    }

  private:
    // Runs at least this long skip the buffer. Shorter ones are gathered:
    // a write for each 64 KiB block costs more than the copy it spares.
    static constexpr std::size_t kDirect = kBufferSize;

    bool ok() const { return !error_ && !full_; }

    // Samples in the output's channel layout: converted a run at a time,
    // as many as the buffer and the limit take.
    void putSameLayout(const std::int16_t* s, std::size_t n) {
        while (n > 0 && ok()) {
            // The limit is in whole frames, so what it leaves ends a frame.
            const std::size_t allowed = static_cast<std::size_t>(
                std::min<std::uint64_t>((limit_ - bytes()) / bytesPerSample_, n));
            if (allowed == 0) {
                full_ = true;
                return;
            }
            std::size_t fit = (buf_.capacity() - len_) / bytesPerSample_;
            if (fit == 0) {
                flush();
                continue;
            }
            const std::size_t take = std::min(allowed, fit);
            std::uint8_t* o = buf_.data() + len_;
            if (bytesPerSample_ == 1) {
                for (std::size_t i = 0; i < take; ++i)
                    o[i] = static_cast<std::uint8_t>((s[i] >> 8) + 128);
            } else {
                for (std::size_t i = 0; i < take; ++i) {
                    const auto v = static_cast<std::uint16_t>(s[i]);
                    o[2 * i] = static_cast<std::uint8_t>(v);
                    o[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
                }
            }
            len_ += take * bytesPerSample_;
            partialOut_ = static_cast<unsigned>((partialOut_ + take) % channels_);
            s += take;
            n -= take;
        }
    }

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
        if (len_ + bytesPerSample_ > buf_.capacity()) flush();
        if (!ok()) return;
        if (partialOut_ == 0 && bytes() + frameBytes_ > limit_) {
            full_ = true;
            return;
        }
        std::uint8_t* o = buf_.data();
        if (bytesPerSample_ == 1) {
            o[len_++] = static_cast<std::uint8_t>((v >> 8) + 128);
        } else {
            o[len_++] = static_cast<std::uint8_t>(v & 0xFF);
            o[len_++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
        if (++partialOut_ == channels_) partialOut_ = 0;
    }

    void setError(const Error& e) {
        if (!error_) error_ = e;
    }

    // Writes the whole frames in the buffer and keeps an incomplete one,
    // placed for where the next write starts.
    void flush() {
        const std::size_t keep = partialOut_ * bytesPerSample_;
        const std::size_t whole = len_ - keep;
        if (whole > 0 && !error_) {
            if (auto st = file_.write(std::span(buf_.data(), whole)); !st)
                return setError(st.error());
            written_ += whole;
        }
        if (whole > 0) {
            std::memmove(buf_.data(), buf_.data() + whole, keep);
            buf_.placeFor(wav::kHeaderSize + written_, keep);
        }
        len_ = keep;
    }

    Output& file_;
    unsigned channels_, bytesPerSample_, frameBytes_;
    std::uint64_t limit_;
    PlacedBuffer buf_;
    std::size_t len_ = 0;
    std::uint64_t written_ = 0;
    unsigned partialOut_ = 0; // samples of an incomplete frame at the buffer's end
    std::array<std::int16_t, 2> carry_{};
    unsigned carryN_ = 0;
    bool full_ = false;
    std::optional<Error> error_;
};

std::string channelText(unsigned c) {
    return c == 1 ? "mono" : c == 2 ? "stereo" : std::to_string(c) + " channels";
}

} // namespace

namespace {

// One VOC streamed into one WAV: the pieces in the order the reader gives
// them, repeats walked.
class Conversion {
  public:
    Conversion(InFile& in, std::string inName, Output& out, const ConvertOptions& options)
        : inName_(std::move(inName)), out_(out), options_(options), src_(in, 0, in.size()),
          rd_(src_), samples_(kBufferSize / 4 * Decoder::kMaxOutputPerByte) {}

    Result<Converted> run() {
        if (auto st = rd_.open(); !st) return Error(st.error()).about(inName_);
        Piece p;
        while (rd_.next(p)) {
            if (p.kind == Piece::Repeat) continue; // the body's pieces follow again
            Status st = p.kind == Piece::Silence ? takeSilence(p) : takeSound(p);
            if (!st) return st.error();
            if (!data_) continue;
            if (data_->error()) break;
            if (data_->full()) {
                noteCut(p.blockOffset); // and stop: nothing more is written
                break;
            }
        }
        if (auto st = rd_.readStatus(); !st) return Error(st.error()).about(inName_);
        if (auto st = startWithSilenceOnly(); !st) return st.error();
        return finish();
    }

  private:
    // Opens the output for the first sound's shape, its limit set by the options.
    Status start(unsigned channels, std::uint32_t rate, unsigned bits) {
        if (options_.mono) channels = 1;
        const std::uint64_t frameBytes = channels * (bits / 8);
        std::uint64_t limit = options_.maxDataBytes / frameBytes * frameBytes;
        if (options_.maxBytes && *options_.maxBytes / frameBytes * frameBytes < limit) {
            limit = *options_.maxBytes / frameBytes * frameBytes;
            byteLimited_ = true;
        }
        if (options_.maxSeconds) {
            const std::uint64_t t =
                saturatingProduct(saturatingProduct(*options_.maxSeconds, rate), frameBytes);
            if (t <= limit) {
                limit = t;
                timeLimited_ = true;
                byteLimited_ = false;
            }
        }
        if (auto st = out_.begin(channels, rate, bits, limit); !st) return st;
        res_.channels = channels;
        res_.rate = rate;
        res_.bits = bits;
        data_.emplace(out_, channels, bits, limit);
        return Done{};
    }

    void noteCut(std::uint64_t at) {
        if (timeLimited_) {
            res_.cut = Cut::AtTimeLimit;
            cutNote_ = "the sound is cut at " + std::to_string(*options_.maxSeconds) +
                       " seconds, the limit asked for; the rest is left out";
        } else if (byteLimited_) {
            res_.cut = Cut::AtByteLimit;
            cutNote_ = "the sound is cut at " + std::to_string(*options_.maxBytes) +
                       " bytes of data, the limit asked for; the rest is left out";
        } else {
            res_.cut = Cut::AtSizeLimit;
            own_.add(
                at,
                "the output reached the largest size a WAV file can hold; the rest is left out");
        }
    }

    void checkRate(std::uint32_t rate, std::uint64_t at) {
        if (rate != res_.rate)
            own_.add(at, "a block at " + std::to_string(rate) +
                             " Hz is written at the first block's " + std::to_string(res_.rate) +
                             " Hz without resampling");
    }

    // Silence before the first sound waits for the sound's shape.
    Status takeSilence(const Piece& p) {
        if (!data_) {
            if (pendingSilence_ == 0) {
                silenceRate_ = p.format.rate;
                silenceAt_ = p.blockOffset;
            }
            pendingSilence_ += p.silenceFrames;
            return Done{};
        }
        checkRate(p.format.rate, p.blockOffset);
        data_->startBlock();
        data_->putSilence(p.silenceFrames);
        return Done{};
    }

    Status takeSound(const Piece& p) {
        const Format& f = p.format;
        const unsigned bits = static_cast<unsigned>(decodedBits(f.codec));
        if (p.blockStart) decoder_.start(f);
        if (!data_ && p.dataSize == 0) return Done{}; // an empty block sets no format
        if (!data_) {
            if (auto st = start(f.channels, f.rate, bits); !st) return st;
            if (pendingSilence_ > 0) {
                checkRate(silenceRate_, silenceAt_);
                data_->putSilence(pendingSilence_);
            }
        } else if (p.blockStart) {
            checkRate(f.rate, p.blockOffset);
            if (bits != res_.bits || (f.channels != res_.channels && !options_.mono))
                own_.add(p.blockOffset,
                         "a block in " + std::to_string(bits) + "-bit " + channelText(f.channels) +
                             " is converted to the first block's " + std::to_string(res_.bits) +
                             "-bit " + channelText(res_.channels));
        }
        if (p.blockStart) data_->startBlock();
        return copySamples(p, bits);
    }

    // The block's coded bytes, decoded unless they are already the output's samples.
    Status copySamples(const Piece& p, unsigned bits) {
        const Format& f = p.format;
        const bool asIs = (f.codec == kPcm8 || f.codec == kPcm16) && bits == res_.bits &&
                          f.channels == res_.channels;
        // Chunks small enough that any codec's samples fit the sample buffer.
        const std::size_t chunk = asIs ? kBufferSize : kBufferSize / 4;
        std::uint64_t off = p.dataOffset, left = p.dataSize;
        while (left > 0 && !data_->full() && !data_->error()) {
            const std::size_t want = left < chunk ? static_cast<std::size_t>(left) : chunk;
            auto v = src_.view(off, want);
            if (!v) return Error{inName_, "cannot be read at offset " + std::to_string(off)};
            if (v->empty()) break;
            if (asIs)
                data_->putRaw(*v);
            else
                data_->putSamples(samples_.data(), decoder_.decode(*v, samples_.data()),
                                  f.channels);
            off += v->size();
            left -= v->size();
        }
        return Done{};
    }

    // Silence alone still makes a sound: 8-bit mono at the silence's rate.
    // Without that, nothing can be converted.
    Status startWithSilenceOnly() {
        if (data_) return Done{};
        if (pendingSilence_ == 0) {
            const std::vector<std::string> all = warnings();
            if (rd_.truncated())
                return Error{inName_, "cut short before any sample (the file ends at offset " +
                                          std::to_string(src_.size()) + ")"};
            if (!all.empty())
                return Error{inName_,
                             "holds no samples that can be converted (" + all.front() + ")"};
            return Error{inName_, "holds no samples that can be converted"};
        }
        if (auto st = start(1, silenceRate_, 8); !st) return st;
        data_->putSilence(pendingSilence_);
        if (data_->full()) noteCut(silenceAt_);
        return Done{};
    }

    // Writes what is buffered, the pad byte after odd data, and the header's sizes.
    Result<Converted> finish() {
        data_->finish();
        if (data_->error()) return *data_->error();
        const std::uint64_t dataBytes = data_->bytes();
        if (dataBytes & 1) {
            const std::uint8_t pad = 0;
            if (auto st = out_.write(std::span(&pad, 1)); !st) return st.error();
        }
        if (auto st = out_.finish(res_.channels, res_.rate, res_.bits, dataBytes); !st)
            return st.error();
        res_.frames = dataBytes / (res_.channels * (res_.bits / 8));
        res_.blocksRead = rd_.blocksRead();
        res_.warnings = warnings();
        return std::move(res_);
    }

    // The reader's warnings, then the converter's own, then the note of a cut.
    std::vector<std::string> warnings() const {
        std::vector<std::string> all = rd_.warnings().lines();
        for (auto& w : own_.lines())
            all.push_back(std::move(w));
        if (!cutNote_.empty()) all.push_back(cutNote_);
        return all;
    }

    const std::string inName_;
    Output& out_;
    const ConvertOptions& options_;
    FileRange src_;
    Reader rd_;
    Converted res_;
    Warnings own_; // the converter's, beside the reader's
    std::string cutNote_;
    std::optional<WavData> data_;
    bool timeLimited_ = false, byteLimited_ = false;
    Decoder decoder_;
    std::vector<std::int16_t> samples_;
    std::uint64_t pendingSilence_ = 0;
    std::uint32_t silenceRate_ = 0;
    std::uint64_t silenceAt_ = 0;
};

// The input opened, or why it cannot be.
Status openInput(InFile& in, const fs::path& inPath, const std::string& inName) {
    if (auto opened = in.open(inPath); !opened)
        return Error{inName, "cannot be opened: " + opened.error().reason};
    return Done{};
}

} // namespace

Result<Converted> convertToWav(const fs::path& inPath, const fs::path& outPath,
                               const ConvertOptions& options) {
    const std::string inName = fromPath(inPath);
    InFile in;
    if (auto st = openInput(in, inPath, inName); !st) return st.error();
    // What the user could not write over (a read-only file, a device such
    // as /dev/null, a pipe) is refused, not replaced by a regular file.
    const auto old = replaceableMode(outPath);
    if (!old) return Error{fromPath(outPath), "cannot be replaced: " + old.error().reason};
    FileOutput out(outPath);
    return Conversion(in, inName, out, options).run();
}

Result<Converted> convertInto(const fs::path& inPath, OutFile& file, const std::string& outName,
                              const ConvertOptions& options) {
    const std::string inName = fromPath(inPath);
    InFile in;
    if (auto st = openInput(in, inPath, inName); !st) return st.error();
    OpenFileOutput out(file, outName);
    return Conversion(in, inName, out, options).run();
}

Result<Converted> convertToStream(const fs::path& inPath, std::FILE* stream,
                                  const std::string& outName, const ConvertOptions& options) {
    const std::string inName = fromPath(inPath);
    InFile in;
    if (auto st = openInput(in, inPath, inName); !st) return st.error();
    // The analysis counts repeats without walking them, so this costs little
    // beside the conversion.
    const Info info = analyse(in, 0, in.size());
    StreamOutput out(stream, outName, info, options.mono);
    return Conversion(in, inName, out, options).run();
}

} // namespace vorlix::voc
