/*
 * Recognises a sound by its first bytes and hands back a decoder that gives interleaved 16-bit
 * samples a piece at a time. openDecoder chooses between three sources: the pieces of a VOC, 8- or
 * 16-bit PCM in a WAV, and libsndfile for the rest. Each source fills in format_ and applies
 * limitFrames while it is being set up, so the length and cut() are known before the first read.
 * From then on read() counts the frames handed out in given_, stops at format_.frames and brings
 * the samples to the output's channels and precision.
 */
#include "sound/decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/bytes.h"
#include "base/file_range.h"
#include "base/fileio.h"
#include "base/text.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound/wav.h"

#if VORLIX_SNDFILE
#include "sound/sndfile_library.h"
#endif

namespace vorlix {

namespace fs = std::filesystem;

namespace {

// Coded bytes taken from a file at once. The libsndfile path uses the same number as a count of
// samples shared out over the channels, so stereo is read 32768 frames at a time.
constexpr std::size_t kCodedChunk = 64 * 1024;

// A product too large for 64 bits stops at UINT64_MAX. If it wrapped, a huge maxSeconds times the
// rate could come out as a tiny limit and cut a short sound.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

// The frames the options let through, and whether the sound is longer.
std::uint64_t limitFrames(const DecodedFormat& f, const DecoderOptions& o, bool& cut) {
    const std::uint64_t frameBytes = f.channels * (f.bits / 8);
    // This limit holds even when the options set none. The divisions round down to whole frames:
    // 16-bit stereo has 4 bytes a frame, so a maxBytes of 10 lets 2 frames through.
    std::uint64_t limit = voc::kMaxWavData / frameBytes;
    if (o.maxBytes) limit = std::min(limit, *o.maxBytes / frameBytes);
    if (o.maxSeconds) limit = std::min(limit, saturatingProduct(*o.maxSeconds, f.rate));
    // Taken before returning, because callers store the result back into the very format that f
    // refers to.
    cut = f.frames > limit;
    return std::min(f.frames, limit);
}

// Samples kept at 8-bit precision, as an 8-bit output holds them.
inline std::int16_t to8bit(std::int16_t v) {
    // The shift rounds downward for negative values too: 1000 becomes 3 * 256 = 768, and -1
    // becomes -256.
    return static_cast<std::int16_t>((v >> 8) * 256);
}

// Two samples mixed at the output's precision, halves upward, as voc2wav mixes.
inline std::int16_t mixed(std::int16_t a, std::int16_t b, unsigned bits) {
    if (bits == 16) return voc::mixDown16(a, b);
    // At 8 bits the mixing works on unsigned bytes, so that its rounding falls on whole 8-bit
    // steps. A sample of -256 goes in as 127, and a mixed byte of 129 comes out as 256.
    auto u8 = [](std::int16_t v) { return static_cast<unsigned>((v >> 8) + 128); };
    return static_cast<std::int16_t>((static_cast<int>(voc::mixDown8(u8(a), u8(b))) - 128) * 256);
}

// Frames of inChannels turned, in place, into the output's channels (one, or
// the same) at its precision.
void shape(std::int16_t* s, std::size_t frames, unsigned inChannels, unsigned outChannels,
           unsigned bits) {
    if (inChannels == outChannels) {
        if (bits == 8)
            for (std::size_t i = 0; i < frames * inChannels; ++i)
                s[i] = to8bit(s[i]);
        return;
    }
    // Down to one channel: two mixed as voc2wav does, more averaged.
    for (std::size_t f = 0; f < frames; ++f) {
        // Frame f is read from f * inChannels and stored at f, so a store never reaches input that
        // is still to be read. For frame 0 both are the same place, which is why v is finished
        // before s[f] is written.
        const std::int16_t* in = s + f * inChannels;
        std::int16_t v;
        if (inChannels == 2) {
            v = mixed(in[0], in[1], bits);
        } else {
            long sum = 0;
            for (unsigned c = 0; c < inChannels; ++c)
                sum += in[c];
            // The cast keeps the division signed: where long has 32 bits, an unsigned divisor
            // would turn a negative sum into a large positive one. The quotient is cut toward
            // zero, so 1, 1 and 3 give 5 / 3 = 1.
            v = static_cast<std::int16_t>(sum / static_cast<long>(inChannels));
            if (bits == 8) v = to8bit(v);
        }
        s[f] = v;
    }
}

// ---- VOC --------------------------------------------------------------------

// The pieces of the VOC reader in order, repeats walked, in the shape
// voc2wav gives them: the first sound's channels and sample size, silence
// as zeros, an incomplete frame dropped where a block starts.
class VocDecoder final : public Decoder {
  public:
    // The frame count and the first sound's format come from analyse, before any sample is
    // decoded; rd_ then goes through the pieces again for read().
    Status open(const fs::path& path, const DecoderOptions& options) {
        name_ = fromPath(path);
        if (auto opened = in_.open(path); !opened)
            return Error{name_, "cannot be opened: " + opened.error().reason};
        const voc::Info info = voc::analyse(in_, 0, in_.size());
        if (!info.status) return Error(info.status.error()).about(name_);
        if (info.frames == 0) return Error{name_, "holds no samples that can be converted"};
        format_.kind = "VOC";
        format_.rate = info.first.rate;
        // The first sound settles the channels and bits of the whole output; put() fits later
        // blocks to them.
        format_.channels = options.mono ? 1 : info.first.channels;
        format_.bits = static_cast<unsigned>(voc::decodedBits(info.first.codec));
        format_.frames = info.frames;
        format_.frames = limitFrames(format_, options, cut_);
        src_.emplace(in_, 0, in_.size(), 256 * 1024);
        rd_.emplace(*src_);
        if (auto st = rd_->open(); !st) return Error(st.error()).about(name_);
        // Room for the most samples one full chunk of coded bytes can decode to, since
        // decodeSome() passes no size along with the buffer.
        samples_.resize(kCodedChunk * voc::Decoder::kMaxOutputPerByte);
        return Done{};
    }

    // Hands out decoded samples, then silence, and calls advance() only when both are used up. One
    // turn of the loop may produce nothing, and the loop then simply goes on. Fewer frames than
    // asked for come back at the limit or when the pieces end.
    Result<std::size_t> read(std::int16_t* out, std::size_t frames) override {
        const unsigned c = format_.channels;
        std::size_t got = 0;
        // given_ never passes format_.frames, so the subtraction cannot wrap; once they are equal
        // the loop is not entered and the result is 0.
        frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, format_.frames - given_));
        while (got < frames) {
            // Counts whole frames: with two channels and 5 samples waiting, 2 frames are ready,
            // and the odd sample stays until its partner is decoded or startBlock() drops it.
            const std::size_t ready = (pending_.size() - head_) / c;
            if (ready > 0) {
                const std::size_t n = std::min(ready, frames - got);
                std::memcpy(out + got * c, pending_.data() + head_, n * c * sizeof(std::int16_t));
                head_ += n * c;
                got += n;
                continue;
            }
            // Silence is kept as a count and written straight into out, so a long silence takes no
            // room in pending_.
            if (silenceLeft_ > 0) {
                const auto n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(silenceLeft_, frames - got));
                std::fill_n(out + got * c, n * c, std::int16_t{0});
                silenceLeft_ -= n;
                got += n;
                continue;
            }
            if (auto st = advance(); !st) return st.error();
            if (ended_) break;
        }
        given_ += got;
        return got;
    }

    std::vector<std::string> warnings() const override {
        return rd_ ? rd_->warnings().lines() : std::vector<std::string>{};
    }

  private:
    // Takes the next run of coded bytes, or the next piece; ended_ at the end.
    Status advance() {
        // Samples already handed out still lie in front of head_; unless they were removed here,
        // pending_ would grow with the length of the sound.
        compact();
        if (pieceLeft_ > 0) return decodeSome();
        voc::Piece p;
        while (rd_->next(p)) {
            if (p.kind == voc::Piece::Repeat) continue;
            if (p.kind == voc::Piece::Silence) {
                startBlock();
                silenceLeft_ = p.silenceFrames;
                return Done{};
            }
            // The codec is restarted only where a block starts. A piece that continues a block
            // needs the state its predecessor left, and a frame split between the two is completed
            // rather than dropped.
            if (p.blockStart) {
                dec_.start(p.format);
                startBlock();
            }
            piece_ = p;
            pieceAt_ = p.dataOffset;
            pieceLeft_ = p.dataSize;
            // An empty piece gives no samples, so the loop moves on to the next one.
            if (pieceLeft_ > 0) return decodeSome();
        }
        // next() returns false after a failure as well as at the end; without this question a
        // failed read would pass for the end of the sound.
        if (auto st = rd_->readStatus(); !st) return Error(st.error()).about(name_);
        startBlock();
        ended_ = true;
        return Done{};
    }

    // The view may be shorter than asked for, so position and remainder move by what really came,
    // and the next call goes on from there.
    Status decodeSome() {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(pieceLeft_, kCodedChunk));
        auto v = src_->view(pieceAt_, want);
        if (!v) return Error{name_, "cannot be read at offset " + std::to_string(pieceAt_)};
        // Nothing more can be had for this piece. Its remainder is given up, or read() would come
        // back here for ever.
        if (v->empty()) {
            pieceLeft_ = 0;
            return Done{};
        }
        pieceAt_ += v->size();
        pieceLeft_ -= v->size();
        put(samples_.data(), dec_.decode(*v, samples_.data()), piece_.format.channels);
        return Done{};
    }

    // Samples interleaved over inChannels, in the output's channels.
    void put(const std::int16_t* s, std::size_t n, unsigned inChannels) {
        const unsigned c = format_.channels, bits = format_.bits;
        for (std::size_t i = 0; i < n; ++i) {
            if (inChannels == c) {
                // A 16-bit block in a sound that began as 8-bit loses its low byte here, which
                // keeps the promise format_.bits makes for every sample.
                pending_.push_back(bits == 8 ? to8bit(s[i]) : s[i]);
            } else if (inChannels == 1) {
                // A mono block inside a stereo sound goes to both sides: a 16-bit sample of 512
                // becomes 512, 512.
                for (unsigned k = 0; k < c; ++k)
                    pending_.push_back(bits == 8 ? to8bit(s[i]) : s[i]);
            } else {
                // A decoded run can stop in the middle of a frame, so the first sample waits in
                // carry_ from one call to the next until the second arrives.
                carry_[carryN_++] = s[i];
                if (carryN_ == inChannels) {
                    pending_.push_back(mixed(carry_[0], carry_[1], bits));
                    carryN_ = 0;
                }
            }
        }
    }

    // An incomplete frame at the end is dropped where a block starts.
    void startBlock() {
        // With 5 samples left and two channels, 5 % 2 = 1 sample goes. If it stayed, left and
        // right would be exchanged from the new block on. When mixing down, the half frame is in
        // carry_ instead, so that is emptied too.
        pending_.resize(pending_.size() - (pending_.size() - head_) % format_.channels);
        carryN_ = 0;
    }

    void compact() {
        if (head_ == 0) return;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }

    std::string name_;
    InFile in_;
    std::optional<FileRange> src_;
    std::optional<voc::Reader> rd_;
    voc::Decoder dec_;
    voc::Piece piece_;
    // Where the rest of piece_ begins in the file, and how many bytes of it are left.
    std::uint64_t pieceAt_ = 0, pieceLeft_ = 0;
    std::vector<std::int16_t> samples_, pending_;
    // Index of the first sample in pending_ not yet handed out, counted in samples and not in
    // frames.
    std::size_t head_ = 0;
    std::array<std::int16_t, 2> carry_{};
    unsigned carryN_ = 0;
    // Both are counted in frames.
    std::uint64_t silenceLeft_ = 0, given_ = 0;
    bool ended_ = false;
};

// ---- PCM WAV ----------------------------------------------------------------

// 8- or 16-bit PCM from its "data" chunk as it stands.
class PcmWavDecoder final : public Decoder {
  public:
    // The file is not opened here: wavDecoder does that through file(), and it must succeed before
    // read() is called. inChannels_ keeps the file's own channel count, because format_ describes
    // the output after mixing.
    PcmWavDecoder(const std::string& name, const wav::Format& f, std::uint64_t dataAt,
                  std::uint64_t frames, const DecoderOptions& options)
        : name_(name), inChannels_(f.channels), at_(dataAt) {
        format_.kind = "WAV";
        format_.rate = f.rate;
        format_.bits = f.bits;
        format_.channels = options.mono ? 1 : f.channels;
        format_.frames = frames;
        format_.frames = limitFrames(format_, options, cut_);
        buf_.resize(kCodedChunk);
    }
    InFile& file() { return in_; }

    Result<std::size_t> read(std::int16_t* out, std::size_t frames) override {
        // Positions in the file go by the input's channels, positions in out by the output's:
        // 16-bit stereo mixed to mono takes 4 bytes a frame here and 2 there.
        const unsigned sampleBytes = format_.bits / 8, frameBytes = inChannels_ * sampleBytes;
        std::size_t got = 0;
        frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, format_.frames - given_));
        while (got < frames) {
            const std::size_t n = std::min<std::size_t>(frames - got, buf_.size() / frameBytes);
            const Result<std::size_t> r = in_.readAt(at_, std::span(buf_.data(), n * frameBytes));
            if (!r) return Error{name_, "cannot be read at offset " + std::to_string(at_)};
            // wavDecoder has checked that the data chunk ends within the file, so a short read
            // means that the file has changed since.
            if (*r != n * frameBytes) return Error{name_, "the file got shorter while it was read"};
            std::int16_t* o = out + got * format_.channels;
            // Decoded where the output goes, then shaped in place: the
            // interleaved input is never shorter than what it becomes.
            std::vector<std::int16_t>& tmp = wide_;
            // out has room for the output's channels only, so all input channels are unpacked into
            // wide_, mixed there, and just the finished frames are copied.
            tmp.resize(n * inChannels_);
            // Unsigned bytes are moved to signed full scale: 0 gives -32768, 128 gives 0 and 255
            // gives 32512. 16-bit samples are put together low byte first, whatever the machine's
            // own order.
            for (std::size_t i = 0; i < n * inChannels_; ++i)
                tmp[i] = sampleBytes == 1
                             ? static_cast<std::int16_t>((buf_[i] - 128) * 256)
                             : static_cast<std::int16_t>(buf_[2 * i] | (buf_[2 * i + 1] << 8));
            shape(tmp.data(), n, inChannels_, format_.channels, format_.bits);
            std::memcpy(o, tmp.data(), n * format_.channels * sizeof(std::int16_t));
            at_ += n * frameBytes;
            got += n;
        }
        given_ += got;
        return got;
    }

  private:
    std::string name_;
    InFile in_;
    unsigned inChannels_;
    std::uint64_t at_, given_ = 0;
    std::vector<std::uint8_t> buf_;
    std::vector<std::int16_t> wide_;
};

// ---- libsndfile ---------------------------------------------------------------

#if VORLIX_SNDFILE

// libsndfile reads [0, size) of an open file through these: a WAV is cut at
// the end of its "data" chunk, so that nothing after it is walked.
struct View {
    InFile* file;
    sf_count_t size, pos = 0;
};

sf_count_t viewLength(void* v) {
    return static_cast<View*>(v)->size;
}
// Gives the new position, or -1 with pos unchanged for a place before the start. A place past the
// end is accepted, and viewRead then returns 0.
sf_count_t viewSeek(sf_count_t offset, int whence, void* v) {
    View& w = *static_cast<View*>(v);
    const sf_count_t base = whence == SEEK_CUR ? w.pos : whence == SEEK_END ? w.size : 0;
    const sf_count_t to = base + offset;
    if (to < 0) return -1;
    w.pos = to;
    return w.pos;
}
sf_count_t viewRead(void* ptr, sf_count_t count, void* v) {
    View& w = *static_cast<View*>(v);
    if (count <= 0 || w.pos >= w.size) return 0;
    const sf_count_t n = std::min(count, w.size - w.pos);
    const Result<std::size_t> r =
        w.file->readAt(static_cast<std::uint64_t>(w.pos),
                       std::span(static_cast<std::uint8_t*>(ptr), static_cast<std::size_t>(n)));
    if (!r || *r == 0) return 0;
    w.pos += static_cast<sf_count_t>(*r);
    return static_cast<sf_count_t>(*r);
}
// The file is opened for reading; this only fills the write slot of SF_VIRTUAL_IO.
sf_count_t viewWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t viewTell(void* v) {
    return static_cast<View*>(v)->pos;
}

// Full scale is 32768 and halves round, as sox takes any sample to 16 bits;
// 8- and 16-bit sources come back exactly.
std::int16_t to16(double x) {
    // In the default rounding mode halves go to the even neighbour: 0.5 becomes 0 and 1.5 becomes
    // 2. Full scale 1.0 gives 32768 and is held at 32767. NaN is caught first, because converting
    // it to an integer is undefined.
    const double v = std::nearbyint(x * 32768.0);
    if (std::isnan(v)) return 0;
    return static_cast<std::int16_t>(v >= 32767.0 ? 32767 : v <= -32768.0 ? -32768 : v);
}

// libsndfile keeps a pointer to view_, and view_ one to in_, so the object must stay at its
// address once open() has run. Callers move the unique_ptr, not the decoder.
class SndfileDecoder final : public Decoder {
  public:
    // Members are destroyed after this body, so view_ and in_ still exist while libsndfile closes.
    ~SndfileDecoder() override {
        if (sf_) lib_->close(sf_);
    }

    Status open(const fs::path& path, const std::string& kind, std::uint64_t length,
                const DecoderOptions& options) {
        name_ = fromPath(path);
        auto lib = sndfile();
        if (!lib)
            return Error{name_,
                         "cannot be decoded: " + lib.error().file + " " + lib.error().reason +
                             "; Ogg Vorbis, FLAC and WAV other than 8- or 16-bit PCM need it",
                         -1, -1, lib.error().code};
        lib_ = *lib;
        if (auto opened = in_.open(path); !opened)
            return Error{name_, "cannot be opened: " + opened.error().reason};
        // Ogg and FLAC come with a length of UINT64_MAX, which becomes the file's size here.
        view_ = View{&in_, static_cast<sf_count_t>(std::min(length, in_.size()))};
        SF_VIRTUAL_IO io{viewLength, viewSeek, viewRead, viewWrite, viewTell};
        SF_INFO info{};
        sf_ = lib_->open_virtual(&io, SFM_READ, &info, &view_);
        // A failed open leaves no handle to ask, hence the null pointer for the error text.
        if (!sf_) return Error{name_, std::string("cannot be decoded: ") + lib_->strerror(nullptr)};
        if (info.channels < 1 || info.samplerate < 1)
            return Error{name_, "cannot be decoded: no channels or no sample rate"};
        const int sub = info.format & SF_FORMAT_SUBMASK;
        format_.kind = kind;
        format_.rate = static_cast<std::uint32_t>(info.samplerate);
        format_.bits = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 ? 8 : 16;
        inChannels_ = static_cast<unsigned>(info.channels);
        format_.channels = options.mono ? 1 : inChannels_;
        format_.frames = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
        // An Ogg whose end holds no page gives no length: counted by decoding,
        // no further than the limit allows, then read again from the start.
        if (info.frames == SF_COUNT_MAX) {
            // With the largest possible length, limitFrames returns the bare limit. The cut_ it
            // sets here is provisional and is set again once the real length is known.
            format_.frames = UINT64_MAX;
            const std::uint64_t limit = limitFrames(format_, options, cut_);
            std::vector<double> scratch(kCodedChunk);
            const sf_count_t step = static_cast<sf_count_t>(kCodedChunk / inChannels_);
            std::uint64_t counted = 0;
            // Counting goes on until the limit is passed, not just reached, so that the last
            // limitFrames can tell a longer sound. With a limit of 100000 and stereo, counted goes
            // 32768, 65536, 98304, 131072 and stops; the length becomes 100000 and cut_ is true.
            for (sf_count_t r;
                 counted <= limit && (r = lib_->readf_double(sf_, scratch.data(), step)) > 0;)
                counted += static_cast<std::uint64_t>(r);
            if (lib_->seek(sf_, 0, SEEK_SET) != 0)
                return Error{name_, "cannot be decoded: it cannot be read again from its start"};
            format_.frames = counted;
            if (counted == 0) return Error{name_, "holds no samples that can be converted"};
        }
        format_.frames = limitFrames(format_, options, cut_);
        return Done{};
    }

    Result<std::size_t> read(std::int16_t* out, std::size_t frames) override {
        std::size_t got = 0;
        frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, format_.frames - given_));
        while (got < frames) {
            const std::size_t n = std::min<std::size_t>(frames - got, kCodedChunk / inChannels_);
            wide_.resize(n * inChannels_);
            tmp_.resize(n * inChannels_);
            const sf_count_t r = lib_->readf_double(sf_, wide_.data(), static_cast<sf_count_t>(n));
            // Asked before r is looked at, since a count of 0 alone does not tell a decoding error
            // from the end.
            if (lib_->error(sf_) != SF_ERR_NO_ERROR)
                return Error{name_, std::string("cannot be decoded: ") + lib_->strerror(sf_)};
            if (r <= 0) break;
            for (std::size_t i = 0; i < static_cast<std::size_t>(r) * inChannels_; ++i)
                tmp_[i] = to16(wide_[i]);
            shape(tmp_.data(), static_cast<std::size_t>(r), inChannels_, format_.channels,
                  format_.bits);
            std::memcpy(out + got * format_.channels, tmp_.data(),
                        static_cast<std::size_t>(r) * format_.channels * sizeof(std::int16_t));
            got += static_cast<std::size_t>(r);
        }
        given_ += got;
        return got;
    }

  private:
    std::string name_;
    InFile in_;
    View view_{};
    const SndfileLibrary* lib_ = nullptr;
    SNDFILE* sf_ = nullptr;
    unsigned inChannels_ = 1;
    std::uint64_t given_ = 0;
    std::vector<std::int16_t> tmp_;
    std::vector<double> wide_;
};

#endif

Result<std::unique_ptr<Decoder>> compressed(const fs::path& path, const std::string& kind,
                                            std::uint64_t length, const DecoderOptions& options) {
#if VORLIX_SNDFILE
    auto d = std::make_unique<SndfileDecoder>();
    if (auto st = d->open(path, kind, length, options); !st) return st.error();
    return std::unique_ptr<Decoder>(std::move(d));
#else
    (void)kind;
    (void)length;
    (void)options;
    return Error{fromPath(path), "cannot be decoded: this build has no libsndfile"};
#endif
}

Result<std::unique_ptr<Decoder>> wavDecoder(const fs::path& path, const DecoderOptions& options) {
    const std::string name = fromPath(path);
    InFile in;
    if (auto opened = in.open(path); !opened)
        return Error{name, "cannot be opened: " + opened.error().reason};
    FileRange src(in, 0, in.size(), 4096);
    const Result<wav::Chunks> walked = wav::findChunks(src);
    if (!walked) return Error(walked.error()).about(name);
    const wav::Chunks& found = *walked;
    if (!found.fmt) return Error{name, "no \"fmt \" chunk"};
    if (!found.data)
        return Error{name, found.stoppedAtBound ? wav::kNoDataWithinBound : "no \"data\" chunk"};
    auto fields = src.view(found.fmt->body, 16);
    // Both sizes matter: the view can be cut off by the end of the file, and a chunk declaring
    // fewer than 16 bytes would have its missing fields read from whatever follows it.
    if (!fields || fields->size() < 16 || found.fmt->size < 16)
        return Error{name, "the \"fmt \" chunk is too short"};
    const wav::Format f = wav::parseFormat(*fields);
    const std::uint64_t dataEnd = found.data->body + found.data->size;
    if (f.tag == 1 && (f.bits == 8 || f.bits == 16) && f.channels >= 1 && f.rate > 0) {
        // Only PCM is refused when its data is cut short; other codings go to libsndfile with the
        // length held to what the file has.
        if (dataEnd > in.size())
            return Error{name, "cut short: the \"data\" chunk is not all there"};
        // An incomplete last frame is left out: 10 bytes of 16-bit stereo make 2 frames.
        const std::uint64_t frames = found.data->size / (f.channels * (f.bits / 8));
        auto d = std::make_unique<PcmWavDecoder>(name, f, found.data->body, frames, options);
        if (auto opened = d->file().open(path); !opened)
            return Error{name, "cannot be opened: " + opened.error().reason};
        return std::unique_ptr<Decoder>(std::move(d));
    }
    return compressed(path, "WAV", std::min(dataEnd, in.size()), options);
}

} // namespace

bool decodesCompressed() {
    return VORLIX_SNDFILE != 0;
}

Result<std::unique_ptr<Decoder>> openDecoder(const fs::path& path, const DecoderOptions& options) {
    const std::string name = fromPath(path);
    std::array<std::uint8_t, 20> head{};
    std::size_t got = 0;
    {
        InFile in;
        if (auto opened = in.open(path); !opened)
            return Error{name, "cannot be opened: " + opened.error().reason};
        const Result<std::size_t> n = in.readAt(0, head);
        if (!n) return Error{name, "cannot be read"};
        got = *n;
    }
    const std::string_view h(reinterpret_cast<const char*>(head.data()), got);
    // The signature fills all 20 bytes of head, so a shorter file cannot match.
    if (h == "Creative Voice File\x1A") {
        auto d = std::make_unique<VocDecoder>();
        if (auto st = d->open(path, options); !st) return st.error();
        return std::unique_ptr<Decoder>(std::move(d));
    }
    // The length is tested first because substr(8, 4) throws on fewer than 8 bytes.
    if (h.size() >= 12 && h.substr(0, 4) == "RIFF" && h.substr(8, 4) == "WAVE")
        return wavDecoder(path, options);
    if (h.substr(0, 4) == "OggS") return compressed(path, "Ogg", UINT64_MAX, options);
    if (h.substr(0, 4) == "fLaC") return compressed(path, "FLAC", UINT64_MAX, options);
    return Error{name, "neither a VOC, a WAV, an Ogg nor a FLAC file"};
}

} // namespace vorlix
