/*
 * Turns a sound file into a one-channel WAV or refuses with a reason. makePlayable examines the
 * source with checkSound and lets playableRefusal turn down what cannot work before any output is
 * created. The sound then takes one of three ways into the same OutFile: PCM copied or mixed
 * directly, a VOC through its converter, or anything else through the decoder. The result is
 * tested as the game would see it while it is still under its temporary name, and only then
 * committed to outPath.
 */
#include "sound/playable.h"

#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "base/fileio.h"
#include "base/text.h"
#include "rts/bank.h"
#include "sound/decoder.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound/wav.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

// Bytes per read in copyWavData, but samples per read in writeDecoded.
constexpr std::size_t kChunk = 64 * 1024;

// The most sound data whose WAV (header, data, pad byte) still fits in a bank.
constexpr std::uint64_t kMaxPlayableData = kMaxTotalSoundBytes - 44 - 1;

// The data chunk of a WAV the ports read, as one channel of the same sample
// size. The check before has made sure of PCM, 8 or 16 bits, one or two
// channels and a data chunk that is all there.
Status copyWavData(InFile& in, const std::string& inName, const SoundCheck& c, OutFile& out,
                   const std::string& outName) {
    // Write errors are reported under the name the caller asked for.
    auto written = [&](const Status& st) -> Status {
        if (st) return Done{};
        return Error{outName, "cannot be written: " + st.error().reason};
    };
    FileRange src(in, 0, in.size(), kChunk);
    const Result<wav::Chunks> walked = wav::findChunks(src);
    if (!walked) return Error(walked.error()).about(inName);
    const wav::Chunks& chunks = *walked;
    if (!chunks.data) return Error{inName, "cannot be read"};
    const unsigned sampleBytes = c.bits / 8;
    const unsigned frameBytes = c.channels * sampleBytes;
    // Rounds down to whole frames: 10001 bytes of 16-bit stereo are 2500 frames, so 10000 bytes
    // are read and 5000 written.
    const std::uint64_t frames = chunks.data->size / frameBytes;
    const std::uint64_t outBytes = frames * sampleBytes;
    // The size is known beforehand, so this header is final, unlike the one writeDecoded begins
    // with.
    if (auto st = written(out.write(wav::header(1, c.rate, c.bits, outBytes))); !st) return st;

    // A whole number of frames, so that no frame is split between two reads and the mixing loop
    // has nothing to carry over.
    std::vector<std::uint8_t> buf(kChunk / frameBytes * frameBytes);
    std::vector<std::uint8_t> mixed;
    mixed.reserve(buf.size() / c.channels);
    std::uint64_t at = chunks.data->body, left = frames * frameBytes;
    while (left > 0) {
        const std::size_t want = left < buf.size() ? static_cast<std::size_t>(left) : buf.size();
        const Result<std::size_t> n = in.readAt(at, std::span(buf.data(), want));
        if (!n) return Error{inName, "cannot be read at offset " + std::to_string(at)};
        // A short piece would leave the file with less data than its header, already written,
        // declares.
        if (*n != want) return Error{inName, "the file changed while it was converted"};
        std::span<const std::uint8_t> piece(buf.data(), want);
        if (c.channels == 2) {
            mixed.clear();
            LittleEndianReader r(piece);
            LittleEndianWriter w(mixed);
            // A whole frame must remain, because the reads below are dereferenced without a test
            // of their own.
            while (r.remaining() >= frameBytes) {
                if (sampleBytes == 1) {
                    const std::uint8_t a = *r.u8(), b = *r.u8();
                    w.u8(voc::mixDown8(a, b));
                } else {
                    // The cast restores the sign before mixing: 0xFFFF has to count as -1, not as
                    // 65535.
                    const auto a = static_cast<std::int16_t>(*r.u16());
                    const auto b = static_cast<std::int16_t>(*r.u16());
                    w.u16(static_cast<std::uint16_t>(voc::mixDown16(a, b)));
                }
            }
            piece = mixed;
        }
        if (auto st = written(out.write(piece)); !st) return st;
        at += want;
        left -= want;
    }
    // RIFF chunks are padded to an even length; the pad byte is not counted in outBytes.
    if (outBytes & 1) {
        const std::uint8_t pad = 0;
        if (auto st = written(out.write(std::span(&pad, 1))); !st) return st;
    }
    return Done{};
}

// Anything else the decoder reads, mixed down to one channel: 8-bit stays
// 8-bit, the rest becomes 16-bit, the rate is kept.
Status writeDecoded(const fs::path& inPath, const std::string& inName, OutFile& out,
                    const std::string& outName) {
    auto written = [&](const Status& st) -> Status {
        if (st) return Done{};
        return Error{outName, "cannot be written: " + st.error().reason};
    };
    DecoderOptions options;
    options.mono = true;
    options.maxBytes = kMaxPlayableData;
    auto opened = openDecoder(inPath, options);
    if (!opened) return Error{inName, "cannot be made playable: " + opened.error().reason};
    Decoder& d = **opened;
    const DecodedFormat f = d.format();
    // The decoder sets cut() while opening, so a sound that is too long is refused before anything
    // is written.
    if (d.cut())
        return Error{inName, "cannot be made playable: the sound is longer than a bank can hold"};
    const unsigned bytesPer = f.bits / 8;
    // Holds the place with a data size of 0; the true size is known only after decoding and is
    // written over it at the end.
    if (auto st = written(out.write(wav::header(1, f.rate, f.bits, 0))); !st) return st;
    std::vector<std::int16_t> samples(kChunk);
    std::vector<std::uint8_t> bytes;
    std::uint64_t dataBytes = 0;
    for (;;) {
        // The decoder was opened for mono, so a frame is one sample and the vector's size serves
        // as the frame count.
        auto n = d.read(samples.data(), samples.size());
        if (!n) return Error{inName, "cannot be made playable: " + n.error().reason};
        if (*n == 0) break;
        bytes.clear();
        LittleEndianWriter w(bytes);
        for (std::size_t i = 0; i < *n; ++i) {
            // For an 8-bit sound this undoes the decoder's scaling: -32768 becomes 0, 0 becomes
            // 128 and 256 becomes 129.
            if (bytesPer == 1)
                w.u8(static_cast<std::uint8_t>((samples[i] >> 8) + 128));
            else
                w.u16(static_cast<std::uint16_t>(samples[i]));
        }
        if (auto st = written(out.write(bytes)); !st) return st;
        dataBytes += bytes.size();
    }
    if (dataBytes == 0) return Error{inName, "cannot be made playable: holds no samples"};
    if (dataBytes & 1) {
        const std::uint8_t pad = 0;
        if (auto st = written(out.write(std::span(&pad, 1))); !st) return st;
    }
    // Uses the bytes actually written, because the decoder may end before the length it announced.
    return written(out.writeAt(0, wav::header(1, f.rate, f.bits, dataBytes)));
}

} // namespace

// Gives the reason a sound cannot be converted, or nullopt when the conversion may be tried. The
// size is an estimate from seconds and rate, so the writers keep limits of their own.
std::optional<std::string> playableRefusal(const SoundCheck& c) {
    if (c.kind == "WAV" || c.kind == "Ogg" || c.kind == "FLAC") {
        if (!c.unfixable.empty()) return c.unfixable;
        // These two codings are read without libsndfile, even with more than two channels, where
        // makePlayable goes through the decoder.
        const bool byHand =
            c.kind == "WAV" && (c.coding == "8-bit PCM" || c.coding == "16-bit PCM");
        if (!byHand && !decodesCompressed())
            return c.coding + " cannot be decoded by this build (it has no libsndfile)";
        // Channels do not count, as the result is mono, and whatever is not 8-bit becomes 16-bit:
        // 60 seconds at 22050 and 24 bits give 60 * 22050 * 2 = 2646000 bytes. Reckoning in double
        // avoids integer overflow for very long sounds.
        const double bytes = c.seconds * c.rate * (c.bits == 8 ? 1 : 2);
        if (bytes > static_cast<double>(kMaxPlayableData))
            return "it would be " + std::to_string(static_cast<std::uint64_t>(bytes)) +
                   " bytes of sound, more than a bank can hold";
        return std::nullopt;
    }
    if (c.kind == "VOC") {
        // A rate of 0 is not judged here; such a sound is still subject to the tests below.
        if (c.rate > 0 && (c.rate < kMinRate || c.rate > kMaxRate)) return c.original.reason;
        // A VOC's repeats can make gigabytes of a few bytes: a sound no bank
        // can hold is refused before anything is written.
        const double bytes = c.seconds * c.rate * (c.bits / 8);
        if (bytes > static_cast<double>(kMaxPlayableData))
            return "it would be " + std::to_string(static_cast<std::uint64_t>(bytes)) +
                   " bytes of sound, more than a bank can hold";
        // The converter writes every sample it can decode, and silence too.
        if (c.seconds > 0) return std::nullopt;
        return c.original.reason.empty() ? std::string("holds no samples") : c.original.reason;
    }
    return c.original.reason.empty() ? std::string("neither a VOC nor a WAV file")
                                     : c.original.reason;
}

Result<std::vector<std::string>> makePlayable(const fs::path& inPath, const fs::path& outPath) {
    const std::string inName = fromPath(inPath), outName = fromPath(outPath);
    InFile in;
    if (auto opened = in.open(inPath); !opened)
        return Error{inName, "cannot be opened: " + opened.error().reason};
    const SoundCheck c = checkSound(in, 0, in.size());
    if (auto why = playableRefusal(c)) return Error{inName, "cannot be made playable: " + *why};

    OutFile out; // deleted on every early return
    if (auto made = out.createReplacing(outPath); !made) return made.error();

    std::vector<std::string> warnings;
    // PCM with more than two channels is left to writeDecoded, since copyWavData mixes exactly
    // two.
    if (c.kind == "WAV" && (c.coding == "8-bit PCM" || c.coding == "16-bit PCM") &&
        c.channels <= 2) {
        if (auto st = copyWavData(in, inName, c, out, outName); !st) return st.error();
    } else if (c.kind == "VOC") {
        voc::ConvertOptions options;
        options.mono = true;
        options.maxDataBytes = kMaxPlayableData;
        // The converter is given the path and not this handle, so the handle is let go of first.
        in.close();
        Result<voc::Converted> r = voc::convertInto(inPath, out, outName, options);
        if (!r) return r.error();
        // Reached when the estimate above fell short (blocks at other rates).
        if (r->cut == voc::Cut::AtSizeLimit)
            return Error{inName,
                         "cannot be made playable: the sound is longer than a bank can hold"};
        warnings = std::move(r->warnings);
    } else {
        if (auto st = writeDecoded(inPath, inName, out, outName); !st) return st.error();
    }
    // The source may be the file replaced: it is let go of first.
    in.close();

    // What is renamed into place is what the game plays, whatever got in the way.
    if (const Verdict v = originalGamePlays(out.path()); !v.plays)
        return Error{inName, "cannot be made playable: the converted sound would still not play: " +
                                 v.reason};
    // Comes after the check above, so a result the game would not play is never put in outPath's
    // place.
    if (auto committed = out.commit(); !committed)
        return Error{outName, "cannot be saved: " + committed.error().reason};
    return warnings;
}

} // namespace vorlix
