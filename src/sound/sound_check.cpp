#include "sound/sound_check.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "sound/voc.h"
#include "rts/bytes.h"
#include "rts/fileio.h"
#include "rts/reader.h"
#include "rts/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kPortsMinimum = 16;

// Problems in the order they are reported; each side gets its first.
class Problems {
public:
    void add(bool original, bool ports, std::string why) {
        if (original && original_.reason.empty()) original_.reason = why;
        if (ports && ports_.reason.empty()) ports_.reason = std::move(why);
    }
    void settle(SoundCheck& c) const {
        c.original = Verdict{original_.reason.empty(), original_.reason};
        c.ports = Verdict{ports_.reason.empty(), ports_.reason};
    }

private:
    Verdict original_, ports_;
};

std::string join(const std::vector<std::string>& parts, const char* sep) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : sep) + p;
    return s;
}

void addOnce(std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x == s) return;
    v.push_back(s);
}

std::string plural(std::uint64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// ---- VOC --------------------------------------------------------------------

// The samples each side plays, and what it skips.
class PlayTally final : public voc::Tally {
public:
    void take(const voc::Piece& p) override {
        if (p.kind == voc::Piece::Repeat) return;
        if (p.kind == voc::Piece::Silence) {
            ++silences;
            return;
        }
        if (p.blockStart) origin = p.blockType;
        const std::uint64_t n = voc::samplesIn(p.format.codec, p.dataSize, p.blockStart);
        if (n == 0) return;
        samples += n;
        const voc::Format& f = p.format;
        const bool pcm = (origin == 1 && f.codec == voc::kPcm8) ||
                         (origin == 9 && ((f.codec == voc::kPcm8 && f.bits == 8) ||
                                          (f.codec == voc::kPcm16 && f.bits == 16)));
        std::string what = (f.channels == 2 ? "stereo " : "") + voc::codecName(f.codec);
        if (f.codec == voc::kPcm16 && origin == 1) what += " in an old-style sound block";
        if (pcm && f.channels == 1) {
            originalSamples += n;
        } else if (p.blockStart) {
            ++originalSkipped;
            addOnce(originalSkips, what);
        }
        if (pcm) {
            portSamples += n;
        } else if (p.blockStart) {
            ++portSkipped;
            addOnce(portSkips, what);
        }
    }
    std::vector<std::uint64_t> state() const override {
        return {origin, originalSkips.size(), portSkips.size()};
    }
    std::vector<std::uint64_t> sums() const override {
        return {samples, originalSamples, portSamples, silences, originalSkipped, portSkipped};
    }
    void addRepeated(const std::vector<std::uint64_t>& before,
                     const std::vector<std::uint64_t>& after, std::uint64_t n) override {
        std::uint64_t* s[] = {&samples,  &originalSamples, &portSamples,
                              &silences, &originalSkipped, &portSkipped};
        for (std::size_t i = 0; i < std::size(s); ++i)
            *s[i] += (after[i] - before[i]) * n;
    }

    std::uint64_t samples = 0, originalSamples = 0, portSamples = 0, silences = 0;
    std::uint64_t originalSkipped = 0, portSkipped = 0;
    std::vector<std::string> originalSkips, portSkips;
    std::uint8_t origin = 0; // the block type a continuation carries on from
};

SoundCheck checkVoc(InFile& file, std::uint64_t begin, std::uint64_t size, voc::Repeats repeats) {
    SoundCheck c;
    c.kind = "VOC";
    c.bytes = size;
    Problems pr;
    if (size < kPortsMinimum)
        pr.add(false, true, "shorter than 16 bytes, too short for the source ports");

    const voc::Info info = voc::analyse(file, begin, size, repeats);
    if (!info.isVoc || !info.error.empty()) {
        pr.add(true, true, info.error.empty() ? "not a VOC file" : info.error);
        pr.settle(c);
        return c;
    }
    std::vector<std::string> codings;
    for (std::uint16_t codec : info.codecs)
        codings.push_back(voc::codecName(codec));
    c.coding = join(codings, " + ");
    if (info.hasSound || info.frames > 0) {
        c.rate = info.first.rate;
        c.bits = static_cast<unsigned>(voc::decodedBits(info.first.codec));
        c.channels = info.first.channels;
        c.seconds = info.seconds;
    }

    // A second walk for what each side plays.
    voc::Source src(file, begin, size, 64 * 1024);
    voc::Reader rd(src);
    rd.open();
    PlayTally t;
    voc::walk(rd, t, repeats);
    c.blocksRead = info.blocksRead + rd.blocksRead();
    const std::uint64_t samples = t.samples, originalSamples = t.originalSamples,
                        portSamples = t.portSamples;
    const std::uint64_t silences = t.silences, originalSkipped = t.originalSkipped,
                        portSkipped = t.portSkipped;
    const auto& originalSkips = t.originalSkips;
    const auto& portSkips = t.portSkips;

    if (info.truncated)
        pr.add(true, true, "cut short: the file ends inside a block (offset " + std::to_string(rd.truncatedAt()) + ")");
    if (samples == 0) {
        pr.add(true, false, "holds no samples");
        pr.add(false, true, "holds no samples (a source port crashes on such a VOC)");
    }
    if (samples > 0 && originalSamples == 0)
        pr.add(true, false,
               "holds nothing the original game plays (8-bit unsigned PCM, or mono 8- or 16-bit PCM in a "
               "new-format block), only " + join(originalSkips, ", "));
    if (samples > 0 && portSamples == 0)
        pr.add(false, true,
               "holds nothing the source ports play (8-bit unsigned PCM, or 8- or 16-bit PCM in a new-format "
               "block), only " + join(portSkips, ", "));
    if (!info.terminator) pr.add(true, false, "no terminator block ends the data");
    pr.settle(c);

    if (originalSamples > 0 && originalSkipped > 0)
        c.notes.push_back("the original game skips " + plural(originalSkipped, "block") + " of " +
                          join(originalSkips, ", "));
    if (portSamples > 0 && portSkipped > 0)
        c.notes.push_back("the source ports skip " + plural(portSkipped, "block") + " of " + join(portSkips, ", "));
    if (silences > 0 && originalSamples > 0)
        c.notes.push_back("the original game skips " + plural(silences, "silence block") + ", so the sound is shorter there");
    if (!info.terminator && c.ports.plays) c.notes.push_back("no terminator block; the source ports do without");
    if (!info.header.checkOk) c.notes.push_back("the header's check word does not match its version");
    return c;
}

// ---- WAV --------------------------------------------------------------------

std::string wavFormatName(unsigned tag) {
    switch (tag) {
    case 0x0002: return "format 0x0002 (Microsoft ADPCM)";
    case 0x0003: return "format 0x0003 (floating point)";
    case 0x0006: return "format 0x0006 (A-law)";
    case 0x0007: return "format 0x0007 (mu-law)";
    case 0x0011: return "format 0x0011 (IMA ADPCM)";
    case 0x0055: return "format 0x0055 (MP3)";
    case 0xFFFE: return "format 0xFFFE (extensible)";
    default: return "format " + hex4(tag);
    }
}

std::string chunkId(std::span<const std::uint8_t> id) {
    return "\"" + printable(std::string_view(reinterpret_cast<const char*>(id.data()), id.size())) +
           "\"";
}

// The chunk header at pos; nullopt past the end, or when unreadable (readFailed set).
std::optional<WavChunk> wavChunkAt(voc::Source& src, std::uint64_t pos, bool& readFailed) {
    const std::uint64_t size = src.size();
    if (pos > size || size - pos < 8) return std::nullopt;
    auto v = src.view(pos, 8);
    if (!v || v->size() < 8) {
        readFailed = true;
        return std::nullopt;
    }
    LittleEndianReader r(*v);
    auto id = *r.take(4);
    WavChunk ch;
    ch.id = chunkId(id);
    ch.isFmt = std::memcmp(id.data(), "fmt ", 4) == 0;
    ch.isData = std::memcmp(id.data(), "data", 4) == 0;
    ch.size = *r.u32();
    ch.body = pos + 8;
    ch.next = ch.body + ch.size + (ch.size & 1); // an odd chunk is padded
    return ch;
}

SoundCheck other(std::uint64_t size, const std::string& why) {
    SoundCheck c;
    c.kind = kOtherKind;
    c.bytes = size;
    c.original = c.ports = Verdict{false, why};
    return c;
}

// The original game takes the chunk right after the RIFF header as "fmt "
// and the one right after that as "data". The source ports walk the chunks,
// skipping what they do not know, to the first "fmt " and then to the first
// "data" after it.
SoundCheck checkWav(InFile& file, std::uint64_t begin, std::uint64_t size) {
    SoundCheck c;
    c.kind = "WAV";
    c.bytes = size;
    Problems pr;
    if (size < kPortsMinimum) pr.add(false, true, "shorter than 16 bytes, too short for the source ports");
    auto refuse = [&](std::string why) {
        pr.add(true, true, std::move(why));
        pr.settle(c);
        return c;
    };

    voc::Source src(file, begin, size, 64 * 1024);
    auto head = src.view(0, 12);
    if (!head) return refuse("cannot be read");
    if (head->size() < 12)
        return other(size, "neither a VOC nor a WAV file: a RIFF header cut short");
    if (std::string_view(reinterpret_cast<const char*>(head->data()) + 8, 4) != "WAVE")
        return other(size, "neither a VOC nor a WAV file: a RIFF file of the form " +
                               chunkId(head->subspan(8, 4)));

    bool readFailed = false;
    auto chunkAt = [&](std::uint64_t pos) { return wavChunkAt(src, pos, readFailed); };

    // The original's reading.
    std::optional<std::string> originalWrong;
    if (auto first = chunkAt(12); !first || !first->isFmt) {
        originalWrong =
            "the original game reads \"fmt \" right after the RIFF header; " +
            (first ? "this file has " + first->id + " there" : std::string("the file ends there"));
    } else if (auto second = chunkAt(first->next); !second || !second->isData) {
        originalWrong = "the original game reads \"data\" right after the \"fmt \" chunk; " +
                        (second ? "this file has " + second->id + " there"
                                : std::string("the file ends there"));
    }
    if (readFailed) return refuse("cannot be read");

    // The ports' reading, which finds the same chunks whenever the original's does.
    const WavChunks found = findWavChunks(src);
    if (found.readFailed) return refuse("cannot be read");
    const std::optional<WavChunk>& fmt = found.fmt;
    const std::optional<WavChunk>& data = found.data;
    const bool dataBeforeFmt = found.dataBeforeFmt;

    if (!fmt) return refuse("no \"fmt \" chunk");
    if (originalWrong) pr.add(true, false, *originalWrong);
    unsigned tag = 0, channels = 0, bits = 0, align = 0;
    std::uint32_t rate = 0;
    {
        auto f = src.view(fmt->body, 16);
        if (!f) return refuse("cannot be read");
        if (fmt->size < 16 || f->size() < 16) return refuse("the \"fmt \" chunk is too short");
        LittleEndianReader fr(*f);
        tag = *fr.u16();
        channels = *fr.u16();
        rate = *fr.u32();
        (void)fr.u32();
        align = *fr.u16();
        bits = *fr.u16();
    }
    c.coding = tag == 1 ? std::to_string(bits) + "-bit PCM" : wavFormatName(tag);
    c.rate = rate;
    c.bits = bits;
    c.channels = channels;
    const unsigned frameBytes = channels * ((bits + 7) / 8);
    if (data && rate > 0 && frameBytes > 0) {
        const std::uint64_t present =
            data->body <= size ? std::min(data->size, size - data->body) : 0;
        c.seconds = static_cast<double>(present / frameBytes) / rate;
    }

    if (tag != 1) pr.add(true, true, wavFormatName(tag) + " is not PCM");
    if (tag == 1 && bits != 8 && bits != 16)
        pr.add(true, true, std::to_string(bits) + "-bit samples; the game takes 8 or 16 bits");
    if (channels == 0) pr.add(true, true, "no channels");
    else if (channels == 2) pr.add(true, false, "stereo; the original game plays only mono");
    else if (channels > 2) pr.add(true, true, std::to_string(channels) + " channels; the game takes mono or stereo");
    if (rate == 0) pr.add(true, true, "a sample rate of 0");
    if (!data)
        return refuse(dataBeforeFmt ? "the \"data\" chunk comes before the \"fmt \" chunk"
                                    : "no \"data\" chunk");
    if (data->body > size || data->size > size - data->body)
        pr.add(true, true,
               "cut short: the \"data\" chunk claims " + std::to_string(data->size) + " bytes, " +
                   std::to_string(data->body > size ? 0 : size - data->body) + " are there");
    else if (data->size == 0)
        pr.add(true, true, "holds no samples");
    if (tag == 1 && frameBytes > 0 && align != frameBytes)
        c.notes.push_back("the block align field says " + std::to_string(align) + ", not " + std::to_string(frameBytes));
    pr.settle(c);
    return c;
}

} // namespace

WavChunks findWavChunks(voc::Source& src) {
    WavChunks found;
    for (std::uint64_t pos = 12;;) {
        auto ch = wavChunkAt(src, pos, found.readFailed);
        if (!ch) break;
        if (ch->isFmt && !found.fmt) {
            found.fmt = ch;
        } else if (ch->isData) {
            if (found.fmt) {
                found.data = ch;
                break;
            }
            found.dataBeforeFmt = true;
        }
        pos = ch->next;
    }
    return found;
}

SoundCheck checkSound(InFile& file, std::uint64_t begin, std::uint64_t size, voc::Repeats repeats) {
    constexpr std::string_view kVocMagic = "Creative Voice File\x1A";
    std::array<std::uint8_t, kVocMagic.size()> head{};
    const std::size_t want = size < head.size() ? static_cast<std::size_t>(size) : head.size();
    std::int64_t n = file.readAt(begin, std::span(head.data(), want));
    if (n < 0) {
        SoundCheck c;
        c.kind = "?";
        c.original = c.ports = Verdict{false, "cannot be read"};
        return c;
    }
    const std::string_view got(reinterpret_cast<const char*>(head.data()),
                               static_cast<std::size_t>(n));
    if (kindOfData(got) == SoundKind::Wav) return checkWav(file, begin, size);
    if (got == kVocMagic) return checkVoc(file, begin, size, repeats);
    return other(size, size == 0 ? "neither a VOC nor a WAV file: it is empty"
                                 : "neither a VOC nor a WAV file");
}

SoundCheck checkSoundFile(const fs::path& path) {
    InFile in;
    if (auto opened = in.open(path); !opened) {
        SoundCheck c;
        c.kind = "?";
        c.original = c.ports = Verdict{false, "cannot be opened: " + opened.error().reason};
        return c;
    }
    return checkSound(in, 0, in.size());
}

Verdict originalGamePlays(const fs::path& file) { return checkSoundFile(file).original; }

std::vector<EntryCheck> checkBank(InFile& bank, const Directory& directory) {
    std::vector<EntryCheck> out;
    for (const auto& e : directory.sounds) {
        EntryCheck ec;
        ec.index = e.index;
        ec.name = e.name;
        const auto start = static_cast<std::uint64_t>(e.offset);
        const auto bytes = static_cast<std::uint64_t>(e.size);
        if (start > bank.size() || bytes > bank.size() - start) {
            ec.sound.kind = "?";
            ec.sound.bytes = bytes;
            ec.sound.original = ec.sound.ports =
                Verdict{false, "the entry's data run past the end of the bank"};
        } else {
            ec.sound = checkSound(bank, start, bytes);
        }
        // The game picks sounds by position, whatever they hold.
        std::string place;
        if (e.index == 0) place = "entry 0 is never played (the game plays entries 1 to 10)";
        else if (e.index > kSounds) place = "entries past 10 are never played (the game plays entries 1 to 10)";
        if (!place.empty()) {
            ec.sound.original = Verdict{false, place};
            ec.sound.ports = Verdict{false, place};
        }
        out.push_back(std::move(ec));
    }
    return out;
}

} // namespace vorlix
