#include "sound/playable.h"

#include <cstdint>
#include <span>
#include <vector>

#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "rts/bank.h"
#include "rts/fileio.h"
#include "rts/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The most sound data whose WAV (header, data, pad byte) still fits in a bank.
constexpr std::uint64_t kMaxPlayableData = kMaxTotalSoundBytes - 44 - 1;

// The data chunk of a WAV the ports read, as one channel of the same sample
// size. The check before has made sure of PCM, 8 or 16 bits, one or two
// channels and a data chunk that is all there.
std::string copyWavData(InFile& in, const SoundCheck& c, OutFile& out) {
    voc::Source src(in, 0, in.size(), kChunk);
    const WavChunks chunks = findWavChunks(src);
    if (chunks.readFailed || !chunks.data) return "cannot be read";
    const unsigned sampleBytes = c.bits / 8;
    const unsigned frameBytes = c.channels * sampleBytes;
    const std::uint64_t frames = chunks.data->size / frameBytes;
    const std::uint64_t outBytes = frames * sampleBytes;
    if (auto err = out.write(voc::wavHeader(1, c.rate, c.bits, outBytes)); !err)
        return err.error().reason;

    std::vector<std::uint8_t> buf(kChunk / frameBytes * frameBytes);
    std::vector<std::uint8_t> mixed(buf.size() / c.channels);
    std::uint64_t at = chunks.data->body, left = frames * frameBytes;
    while (left > 0) {
        const std::size_t want = left < buf.size() ? static_cast<std::size_t>(left) : buf.size();
        const std::int64_t n = in.readAt(at, std::span(buf.data(), want));
        if (n < 0) return "cannot be read at offset " + std::to_string(at);
        if (static_cast<std::size_t>(n) != want) return "the file changed while it was converted";
        std::span<const std::uint8_t> piece(buf.data(), want);
        if (c.channels == 2) {
            std::size_t o = 0;
            for (std::size_t i = 0; i < want; i += frameBytes) {
                if (sampleBytes == 1) {
                    mixed[o++] = voc::mixDown8(buf[i], buf[i + 1]);
                } else {
                    auto s16 = [&](std::size_t k) {
                        return static_cast<std::int16_t>(buf[k] | (buf[k + 1] << 8));
                    };
                    const auto m = static_cast<std::uint16_t>(voc::mixDown16(s16(i), s16(i + 2)));
                    mixed[o++] = static_cast<std::uint8_t>(m & 0xFF);
                    mixed[o++] = static_cast<std::uint8_t>(m >> 8);
                }
            }
            piece = std::span<const std::uint8_t>(mixed.data(), o);
        }
        if (auto err = out.write(piece); !err) return err.error().reason;
        at += want;
        left -= want;
    }
    if (outBytes & 1) {
        const std::uint8_t pad = 0;
        if (auto err = out.write(std::span(&pad, 1)); !err) return err.error().reason;
    }
    return {};
}

// The converter's error begins with the name of the file it is about.
Error converterError(const std::string& message, const std::string& inName,
                     const std::string& outName) {
    const bool outFirst = outName.size() > inName.size();
    for (const std::string* name : {outFirst ? &outName : &inName, outFirst ? &inName : &outName})
        if (message.starts_with(*name + ": ")) return Error{*name, message.substr(name->size() + 2)};
    return Error{inName, message};
}

} // namespace

std::optional<std::string> playableRefusal(const SoundCheck& c) {
    if (c.kind == "WAV") {
        // What the ports play, this makes playable in the original too.
        if (!c.ports.plays) return c.ports.reason;
        if (c.seconds <= 0) return std::string("holds no whole sample");
        return std::nullopt;
    }
    if (c.kind == "VOC") {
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
    return c.original.reason.empty() ? std::string("neither a VOC nor a WAV file") : c.original.reason;
}

PlayableResult makePlayable(const fs::path& inPath, const fs::path& outPath) {
    const std::string inName = fromPath(inPath), outName = fromPath(outPath);
    PlayableResult res;
    InFile in;
    if (auto opened = in.open(inPath); !opened) {
        res.error = Error{inName, "cannot be opened: " + opened.error().reason};
        return res;
    }
    const SoundCheck c = checkSound(in, 0, in.size());
    if (auto why = playableRefusal(c)) {
        res.error = Error{inName, "cannot be made playable: " + *why};
        return res;
    }

    OutFile out; // deleted on every early return
    if (auto made = out.createReplacing(outPath); !made) {
        res.error = made.error();
        return res;
    }

    if (c.kind == "WAV") {
        if (auto err = copyWavData(in, c, out); !err.empty()) {
            res.error = out.writeFailed() ? Error{outName, "cannot be written: " + err}
                                          : Error{inName, err};
            return res;
        }
    } else {
        voc::ConvertOptions options;
        options.mono = true;
        options.maxDataBytes = kMaxPlayableData;
        in.close();
        voc::ConvertResult r = voc::convertInto(inPath, out, outName, options);
        if (!r.ok) {
            res.error = converterError(r.error, inName, outName);
            return res;
        }
        // Reached when the estimate above fell short (blocks at other rates).
        if (r.cut == voc::Cut::AtSizeLimit) {
            res.error = Error{inName, "cannot be made playable: the sound is longer than a bank "
                                      "can hold"};
            return res;
        }
        res.warnings = std::move(r.warnings);
    }
    // The source may be the file replaced: it is let go of first.
    in.close();

    // What is renamed into place is what the game plays, whatever got in the way.
    if (const Verdict v = originalGamePlays(out.path()); !v.plays) {
        res.error = Error{inName, "cannot be made playable: the converted sound would still not "
                                  "play: " + v.reason};
        return res;
    }
    if (auto err = out.commit(); !err) {
        res.error = Error{outName, "cannot be saved: " + err.error().reason};
        return res;
    }
    return res;
}

} // namespace vorlix
