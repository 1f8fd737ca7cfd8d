#include "sound/sound_check.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/fileio.h"
#include "base/text.h"
#include "rts/reader.h"
#include "sound/voc.h"
#include "sound/wav.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kPortsMinimum = 16;
// For walks that read only headers: a few of them at a time, not the data.
constexpr std::size_t kHeaderBuffer = 4096;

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
    for (const auto& p : parts)
        s += (s.empty() ? "" : sep) + p;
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

    // One walk for the sound's shape and for what each side plays.
    PlayTally t;
    const voc::Info info = voc::analyse(file, begin, size, repeats, &t);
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

    c.blocksRead = info.blocksRead;
    const std::uint64_t samples = t.samples, originalSamples = t.originalSamples,
                        portSamples = t.portSamples;
    const std::uint64_t silences = t.silences, originalSkipped = t.originalSkipped,
                        portSkipped = t.portSkipped;
    const auto& originalSkips = t.originalSkips;
    const auto& portSkips = t.portSkips;

    if (info.truncated)
        pr.add(true, true,
               "cut short: the file ends inside a block (offset " +
                   std::to_string(info.truncatedAt) + ")");
    if (samples == 0) {
        pr.add(true, false, "holds no samples");
        pr.add(false, true, "holds no samples (a source port crashes on such a VOC)");
    }
    if (samples > 0 && originalSamples == 0)
        pr.add(true, false,
               "holds nothing the original game plays (8-bit unsigned PCM, or mono 8- or 16-bit "
               "PCM in a "
               "new-format block), only " +
                   join(originalSkips, ", "));
    if (samples > 0 && portSamples == 0)
        pr.add(false, true,
               "holds nothing the source ports play (8-bit unsigned PCM, or 8- or 16-bit PCM in a "
               "new-format "
               "block), only " +
                   join(portSkips, ", "));
    if (!info.terminator) pr.add(true, false, "no terminator block ends the data");
    pr.settle(c);

    if (originalSamples > 0 && originalSkipped > 0)
        c.notes.push_back("the original game skips " + plural(originalSkipped, "block") + " of " +
                          join(originalSkips, ", "));
    if (portSamples > 0 && portSkipped > 0)
        c.notes.push_back("the source ports skip " + plural(portSkipped, "block") + " of " +
                          join(portSkips, ", "));
    if (silences > 0 && originalSamples > 0)
        c.notes.push_back("the original game skips " + plural(silences, "silence block") +
                          ", so the sound is shorter there");
    if (!info.terminator && c.ports.plays)
        c.notes.push_back("no terminator block; the source ports do without");
    if (!info.header.checkOk)
        c.notes.push_back("the header's check word does not match its version");
    return c;
}

// ---- WAV --------------------------------------------------------------------

SoundCheck other(std::uint64_t size, const std::string& why) {
    SoundCheck c;
    c.kind = kOtherKind;
    c.bytes = size;
    c.original = c.ports = Verdict{false, why};
    return c;
}

// The original game takes the chunk right after the RIFF header as "fmt "
// and the one right after that as "data": what stands there instead, if
// anything does.
std::optional<std::string> originalLayoutProblem(FileRange& src, bool& readFailed) {
    if (auto first = wav::chunkAt(src, 12, readFailed); !first || !first->isFmt)
        return "the original game reads \"fmt \" right after the RIFF header; " +
               (first ? "this file has " + first->id + " there"
                      : std::string("the file ends there"));
    else if (auto second = wav::chunkAt(src, first->next, readFailed); !second || !second->isData)
        return "the original game reads \"data\" right after the \"fmt \" chunk; " +
               (second ? "this file has " + second->id + " there"
                       : std::string("the file ends there"));
    return std::nullopt;
}

// What the "fmt " fields tell about play, and what the check shows of them.
void judgeWavFormat(const wav::Format& f, SoundCheck& c, Problems& pr) {
    c.coding = f.tag == 1 ? std::to_string(f.bits) + "-bit PCM" : wav::formatName(f.tag);
    c.rate = f.rate;
    c.bits = f.bits;
    c.channels = f.channels;
    if (f.tag != 1) pr.add(true, true, wav::formatName(f.tag) + " is not PCM");
    if (f.tag == 1 && f.bits != 8 && f.bits != 16)
        pr.add(true, true, std::to_string(f.bits) + "-bit samples; the game takes 8 or 16 bits");
    if (f.channels == 0)
        pr.add(true, true, "no channels");
    else if (f.channels == 2)
        pr.add(true, false, "stereo; the original game plays only mono");
    else if (f.channels > 2)
        pr.add(true, true, std::to_string(f.channels) + " channels; the game takes mono or stereo");
    if (f.rate == 0) pr.add(true, true, "a sample rate of 0");
}

// The ports walk the chunks, skipping what they do not know, to the first
// "fmt " and then to the first "data" after it; they find the same chunks
// whenever the original does.
SoundCheck checkWav(InFile& file, std::uint64_t begin, std::uint64_t size) {
    SoundCheck c;
    c.kind = "WAV";
    c.bytes = size;
    Problems pr;
    if (size < kPortsMinimum)
        pr.add(false, true, "shorter than 16 bytes, too short for the source ports");
    auto refuse = [&](std::string why) {
        pr.add(true, true, std::move(why));
        pr.settle(c);
        return c;
    };

    // Only chunk headers and the "fmt " fields are read.
    FileRange src(file, begin, size, kHeaderBuffer);
    auto head = src.view(0, 12);
    if (!head) return refuse("cannot be read");
    if (head->size() < 12)
        return other(size, "neither a VOC nor a WAV file: a RIFF header cut short");
    if (std::string_view(reinterpret_cast<const char*>(head->data()) + 8, 4) != "WAVE")
        return other(size, "neither a VOC nor a WAV file: a RIFF file of the form " +
                               wav::chunkId(head->subspan(8, 4)));

    bool readFailed = false;
    const std::optional<std::string> originalWrong = originalLayoutProblem(src, readFailed);
    if (readFailed) return refuse("cannot be read");
    const wav::Chunks found = wav::findChunks(src);
    if (found.readFailed) return refuse("cannot be read");
    if (!found.fmt)
        return refuse(found.stoppedAtBound ? "no \"fmt \" chunk among the first 512 chunks (the "
                                             "search stops there)"
                                           : "no \"fmt \" chunk");
    if (originalWrong) pr.add(true, false, *originalWrong);

    auto fields = src.view(found.fmt->body, 16);
    if (!fields) return refuse("cannot be read");
    if (found.fmt->size < 16 || fields->size() < 16)
        return refuse("the \"fmt \" chunk is too short");
    const wav::Format format = wav::parseFormat(*fields);
    const std::optional<wav::Chunk>& data = found.data;
    const unsigned frameBytes = format.channels * ((format.bits + 7) / 8);
    if (data && format.rate > 0 && frameBytes > 0) {
        const std::uint64_t present =
            data->body <= size ? std::min(data->size, size - data->body) : 0;
        c.seconds = static_cast<double>(present / frameBytes) / format.rate;
    }
    judgeWavFormat(format, c, pr);

    if (!data)
        return refuse(found.dataBeforeFmt    ? "the \"data\" chunk comes before the \"fmt \" chunk"
                      : found.stoppedAtBound ? wav::kNoDataWithinBound
                                             : "no \"data\" chunk");
    if (data->body > size || data->size > size - data->body)
        pr.add(true, true,
               "cut short: the \"data\" chunk claims " + std::to_string(data->size) + " bytes, " +
                   std::to_string(data->body > size ? 0 : size - data->body) + " are there");
    else if (data->size == 0)
        pr.add(true, true, "holds no samples");
    if (format.tag == 1 && frameBytes > 0 && format.align != frameBytes)
        c.notes.push_back("the block align field says " + std::to_string(format.align) + ", not " +
                          std::to_string(frameBytes));
    pr.settle(c);
    return c;
}

} // namespace

SoundCheck checkSound(InFile& file, std::uint64_t begin, std::uint64_t size, voc::Repeats repeats) {
    constexpr std::string_view kVocMagic = "Creative Voice File\x1A";
    std::array<std::uint8_t, kVocMagic.size()> head{};
    const std::size_t want = size < head.size() ? static_cast<std::size_t>(size) : head.size();
    const Result<std::size_t> n = file.readAt(begin, std::span(head.data(), want));
    if (!n) {
        SoundCheck c;
        c.kind = "?";
        c.original = c.ports = Verdict{false, "cannot be read"};
        return c;
    }
    const std::string_view got(reinterpret_cast<const char*>(head.data()), *n);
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

Verdict originalGamePlays(const fs::path& file) {
    return checkSoundFile(file).original;
}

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
        if (e.index == 0)
            place = "entry 0 is never played (the game plays entries 1 to 10)";
        else if (e.index > kSounds)
            place = "entries past 10 are never played (the game plays entries 1 to 10)";
        if (!place.empty()) {
            ec.sound.original = Verdict{false, place};
            ec.sound.ports = Verdict{false, place};
        }
        out.push_back(std::move(ec));
    }
    return out;
}

} // namespace vorlix
