/*
 * Judges whether a sound plays in the original game and in the ports, and says why not. The first
 * bytes pick one of the VOC, WAV, Ogg or FLAC checkers, which read a byte range of an open file,
 * so that a loose file and a bank entry take the same path. A checker describes the sound, hands
 * its findings to a collector that keeps the first reason for each side, then settles them into
 * two verdicts; the order of the findings therefore decides what the user reads. The functions at
 * the end turn the verdicts into text or apply the check to a bank.
 */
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

// For walks that read only headers: a few of them at a time, not the data.
constexpr std::size_t kHeaderBuffer = 4096;

// Problems in the order they are reported; each side gets its first.
class Problems {
  public:
    // A reason already held is never replaced, so callers must add the most important problem
    // first. The first line copies the text because the second may move it away.
    void add(bool original, bool ports, std::string why) {
        if (original && original_.reason.empty()) original_.reason = why;
        if (ports && ports_.reason.empty()) ports_.reason = std::move(why);
    }
    // An empty reason means the side plays, so a problem added with an empty text would count as
    // none. Problems added after this call do not reach c.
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

// Keeps the order of first appearance, which is the order the texts are later joined in. The
// linear search suits the handful of distinct codings it is used for.
void addOnce(std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x == s) return;
    v.push_back(s);
}

std::string plural(std::uint64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Why no game plays the rate, if none does.
std::optional<std::string> rateProblem(std::uint32_t rate) {
    if (rate == 0) return "a sample rate of 0 Hz";
    if (rate < kMinRate)
        return "a sample rate of " + std::to_string(rate) + " Hz; no game plays below " +
               std::to_string(kMinRate) + " Hz";
    if (rate > kMaxRate)
        return "a sample rate of " + std::to_string(rate) + " Hz; no game plays above " +
               std::to_string(kMaxRate) + " Hz";
    return std::nullopt;
}

// ---- VOC --------------------------------------------------------------------

// The samples each side plays, and what it skips.
class PlayTally final : public voc::Tally {
  public:
    // Judges one piece of a block for both sides at once. Silence is only counted, and a sound
    // piece adds its samples to the total and then to whichever sides play it. Skipped blocks are
    // counted at the piece that starts them, so a block handed over in several pieces counts once.
    void take(const voc::Piece& p) override {
        if (p.kind == voc::Piece::Repeat) return;
        if (p.kind == voc::Piece::Silence) {
            ++silences;
            return;
        }
        // Set before the early return below, so that a block without samples still fixes the type
        // for the continuations after it.
        if (p.blockStart) origin = p.blockType;
        const std::uint64_t n = voc::samplesIn(p.format.codec, p.dataSize, p.blockStart);
        if (n == 0) return;
        samples += n;
        const voc::Format& f = p.format;
        // Type 1 needs only the 8-bit codec, while type 9 must also state the matching width: the
        // 16-bit codec with a bits field of 8 is not taken as PCM. Any other origin fails both
        // tests.
        const bool pcm = (origin == 1 && f.codec == voc::kPcm8) ||
                         (origin == 9 && ((f.codec == voc::kPcm8 && f.bits == 8) ||
                                          (f.codec == voc::kPcm16 && f.bits == 16)));
        std::string what = (f.channels == 2 ? "stereo " : "") + voc::codecName(f.codec);
        if (f.codec == voc::kPcm16 && origin == 1) what += " in an old-style sound block";
        // Stereo PCM lands in the skipped branch here but still counts for the ports below.
        if (pcm && f.channels == 1) {
            originalSamples += n;
        } else if (p.blockStart) {
            ++originalSkipped;
            addOnce(originalSkips, what);
        }
        // These samples are kept apart from portSamples, so that the report can tell a sound the
        // ports cut off from one whose coding they do not know.
        if (pcm && p.afterUnknown) {
            afterUnknown += n; // the ports stopped at the unknown block
        } else if (pcm) {
            portSamples += n;
        } else if (p.blockStart) {
            ++portSkipped;
            addOnce(portSkips, what);
        }
    }
    // Holds what can make the same blocks tally differently in a later round: the type a
    // continuation inherits, and whether a new skip text was still being added. A new member that
    // steers take() belongs here too.
    std::vector<std::uint64_t> state() const override {
        return {origin, originalSkips.size(), portSkips.size()};
    }
    // The order must match the pointer list in addRepeated(), which pairs the values by index.
    std::vector<std::uint64_t> sums() const override {
        return {samples,         originalSamples, portSamples, silences,
                originalSkipped, portSkipped,     afterUnknown};
    }
    // Adds n more rounds without walking them, from the growth over one round. If samples went
    // from 100 to 150 and n is 3, it grows by another 150.
    void addRepeated(const std::vector<std::uint64_t>& before,
                     const std::vector<std::uint64_t>& after, std::uint64_t n) override {
        std::uint64_t* s[] = {&samples,         &originalSamples, &portSamples, &silences,
                              &originalSkipped, &portSkipped,     &afterUnknown};
        for (std::size_t i = 0; i < std::size(s); ++i)
            *s[i] += (after[i] - before[i]) * n;
    }

    std::uint64_t samples = 0, originalSamples = 0, portSamples = 0, silences = 0;
    std::uint64_t originalSkipped = 0, portSkipped = 0, afterUnknown = 0;
    std::vector<std::string> originalSkips, portSkips;
    std::uint8_t origin = 0; // the block type a continuation carries on from
};

// Walks the blocks once with a PlayTally attached, then reports in a fixed order: rate,
// truncation, no samples, nothing playable, missing terminator. Notes come after the verdicts are
// settled and never change them.
SoundCheck checkVoc(InFile& file, std::uint64_t begin, std::uint64_t size, voc::Repeats repeats) {
    SoundCheck c;
    c.kind = "VOC";
    c.bytes = size;
    Problems pr;

    // One walk for the sound's shape and for what each side plays.
    PlayTally t;
    // Walked (the tests' reference) visits each round: the bound would cut it short.
    const voc::Info info =
        voc::analyse(file, begin, size, repeats, &t,
                     repeats == voc::Repeats::Counted ? voc::kMaxCheckedBlocks : UINT64_MAX);
    // A failed walk leaves no figures worth judging, so its error becomes the reason for both
    // sides.
    if (!info.status) {
        pr.add(true, true, info.status.error().reason);
        pr.settle(c);
        return c;
    }
    std::vector<std::string> codings;
    for (std::uint16_t codec : info.codecs)
        codings.push_back(voc::codecName(codec));
    c.coding = join(codings, " + ");
    // The rate, width and channels come from the first sound format alone, even when later blocks
    // use others; the coding text above names every codec found.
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

    // A rate of 0 is passed over, so that a VOC without any sound block is reported as holding no
    // samples and not as having a bad rate.
    if (c.rate > 0)
        if (auto why = rateProblem(c.rate)) pr.add(true, true, *why);
    if (info.truncated)
        pr.add(true, true,
               "cut short: the file ends inside a block (offset " +
                   std::to_string(info.truncatedAt) + ")");
    // Two calls, because the sides get different wording for the same fact.
    if (samples == 0) {
        pr.add(true, false, "holds no samples");
        pr.add(false, true, "holds no samples (a port crashes on such a VOC)");
    }
    if (samples > 0 && originalSamples == 0)
        pr.add(true, false,
               "holds nothing the original game plays (8-bit unsigned PCM, or mono 8- or 16-bit "
               "PCM in a "
               "new-format block), only " +
                   join(originalSkips, ", "));
    // Tested before the general case below, whose list of skipped codings may be empty when the
    // only sound is playable PCM behind an unknown block.
    if (samples > 0 && portSamples == 0 && t.afterUnknown > 0)
        pr.add(false, true,
               std::string(kPorts) + " stop at the block of unknown type before the first sound");
    else if (samples > 0 && portSamples == 0)
        pr.add(false, true,
               std::string(kPorts) +
                   " play nothing here (they play 8-bit unsigned PCM, or 8- or 16-bit PCM in a "
                   "new-format block), only " +
                   join(portSkips, ", "));
    // A walk that stopped at its block limit has not seen the end of the data, so a missing
    // terminator proves nothing there.
    if (!info.terminator && !info.stoppedAtBound)
        pr.add(true, false, "no terminator block ends the data");
    pr.settle(c);

    // Partial skipping is worth a note only if something is left to hear. With no playable samples
    // the verdict above already names the codings.
    if (originalSamples > 0 && originalSkipped > 0)
        c.notes.push_back("the original game skips " + plural(originalSkipped, "block") + " of " +
                          join(originalSkips, ", "));
    if (portSamples > 0 && portSkipped > 0)
        c.notes.push_back(std::string(kPorts) + " skip " + plural(portSkipped, "block") + " of " +
                          join(portSkips, ", "));
    if (portSamples > 0 && t.afterUnknown > 0)
        c.notes.push_back(std::string(kPorts) +
                          " stop at a block of unknown type; they leave out the " +
                          plural(t.afterUnknown, "sample") + " after it");
    if (silences > 0 && originalSamples > 0)
        c.notes.push_back("the original game skips " + plural(silences, "silence block") +
                          ", so the sound is shorter there");
    if (!info.terminator && !info.stoppedAtBound && c.ports.plays)
        c.notes.push_back("no terminator block; " + std::string(kPorts) + " do without");
    if (info.stoppedAtBound)
        c.notes.push_back("judged on its first " + std::to_string(voc::kMaxCheckedBlocks) +
                          " blocks; the check reads no further, so the length is of those");
    if (!info.header.checkOk)
        c.notes.push_back("the header's check word does not match its version");
    return c;
}

// ---- WAV --------------------------------------------------------------------

SoundCheck other(std::uint64_t size, const std::string& why) {
    // For data that is no sound of a known kind: both sides refuse with the same reason, and
    // conversion is ruled out with it too.
    SoundCheck c;
    c.kind = kOtherKind;
    c.bytes = size;
    c.original = c.ports = Verdict{false, why, ""};
    c.unfixable = why;
    return c;
}

// The original game takes the chunk right after the RIFF header as "fmt "
// and the one right after that (past a pad byte) as "data"; the ports take
// "fmt " at byte 12 too, but "data" at byte 20 plus the "fmt " size, with no
// pad byte. What stands there instead, if anything does.
Result<std::optional<std::string>> layoutProblem(FileRange& src, bool original) {
    using Problem = std::optional<std::string>;
    auto there = [](const std::optional<wav::Chunk>& ch) {
        return ch ? "this file has " + ch->id + " there" : std::string("the file ends there");
    };
    // Byte 12 is where the 12-byte RIFF header ends: "RIFF", a 4-byte size and "WAVE".
    auto readFirst = wav::chunkAt(src, 12);
    if (!readFirst) return readFirst.error();
    const std::optional<wav::Chunk>& first = *readFirst;
    if (!first || !first->isFmt)
        return Problem((original ? "the original game reads \"fmt \" right after the RIFF header; "
                                 : "\"fmt \" must start at byte 12; ") +
                       there(first));
    // The two places differ only for an odd "fmt " size. With 17 bytes the body runs from 20 to
    // 37: the ports look at 37, the original game at 38. Some files can therefore satisfy one side
    // only.
    const std::uint64_t at = original ? first->next : first->body + first->size;
    auto readSecond = wav::chunkAt(src, at);
    if (!readSecond) return readSecond.error();
    const std::optional<wav::Chunk>& second = *readSecond;
    if (!second || !second->isData)
        return Problem(
            (original ? std::string("the original game reads \"data\" right after the \"fmt \" "
                                    "chunk; ")
                      : "\"data\" must follow the \"fmt \" chunk at once (at byte " +
                            std::to_string(at) + ", no pad byte); ") +
            there(second));
    // An empty problem means the layout suits this side; a failed read is returned as an error
    // instead, so the caller can tell the two apart.
    return Problem();
}

// The tag an extensible "fmt " chunk holds inside, from its sub-format.
std::optional<unsigned> subFormat(FileRange& src, const wav::Chunk& fmt) {
    // The extensible form has 16 basic bytes, a 2-byte extension size, 6 bytes for valid bits and
    // channel mask, then a 16-byte identifier: 40 in all. The first two bytes of the identifier,
    // at offset 24, hold the plain tag in little-endian order.
    if (fmt.size < 40) return std::nullopt;
    auto v = src.view(fmt.body + 24, 2);
    if (!v || v->size() < 2) return std::nullopt;
    return unsigned{(*v)[0]} | (unsigned{(*v)[1]} << 8);
}

// What the decoder makes of a "fmt " chunk: empty when it decodes it.
std::string undecodable(unsigned tag, std::optional<unsigned> sub, unsigned bits, unsigned channels,
                        unsigned align) {
    // An extensible chunk is judged by its inner tag; without a readable one, 0xFFFE stays and
    // falls through to the last return. For the block align test, stereo MS ADPCM needs more than
    // 7 * 2 = 14 bytes, so 14 is refused and 15 passes.
    const unsigned t = tag == 0xFFFE && sub ? *sub : tag;
    // An ADPCM block must hold its per-channel header (4 bytes IMA, 7 MS) and
    // some samples; otherwise the decoder only says "internal error".
    if ((t == 2 || t == 0x11) && channels > 0 && align <= (t == 2 ? 7u : 4u) * channels)
        return wav::formatName(tag) + " with a block align of " + std::to_string(align) +
               " cannot be decoded";
    // The width matters for integer PCM and floating point only; the other tags listed here pass
    // whatever their bits field says.
    const bool ok = (t == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                    (t == 3 && (bits == 32 || bits == 64)) || t == 2 || t == 6 || t == 7 ||
                    t == 0x11;
    if (ok) return "";
    if (t == 1 || t == 3) return std::to_string(bits) + "-bit samples cannot be decoded";
    return wav::formatName(tag) + " cannot be decoded";
}

// An absent sub-format compares unequal to 1 and 3, so it needs no test of its own and ends at the
// general name.
std::string codingOf(unsigned tag, std::optional<unsigned> sub, unsigned bits) {
    const std::string b = std::to_string(bits) + "-bit ";
    if (tag == 1) return b + "PCM";
    if (tag == 3) return b + "floating point";
    if (tag == 0xFFFE && sub == 1u) return b + "PCM (extensible)";
    if (tag == 0xFFFE && sub == 3u) return b + "floating point (extensible)";
    return wav::formatName(tag);
}

// Both sides' verdicts, reasons in the order that fixes the sound: the
// rate, the compression or sample format, the channels, then the chunks'
// places.
SoundCheck checkWav(InFile& file, std::uint64_t begin, std::uint64_t size) {
    // Two chains of reasons are built side by side. pr collects why each side refuses the file as
    // it stands, while c.unfixable is set only for faults that conversion cannot cure. Stereo or
    // 24-bit PCM fills the first and leaves the second empty.
    SoundCheck c;
    c.kind = "WAV";
    c.bytes = size;
    Problems pr;
    // Ends the check early with a reason for both sides. Reasons found earlier stay in front,
    // because pr and c.unfixable both keep what they already hold. c is returned as a copy.
    auto refuse = [&](std::string why) {
        pr.add(true, true, why);
        pr.settle(c);
        if (c.unfixable.empty()) c.unfixable = std::move(why);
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

    // Looks at the fixed places each side reads, whereas findChunks() below searches the whole
    // chunk list. A file can pass the search and still have its chunks where a side does not look.
    const auto originalLayout = layoutProblem(src, true);
    const auto portsLayout = layoutProblem(src, false);
    if (!originalLayout || !portsLayout) return refuse("cannot be read");
    const std::optional<std::string>& originalWrong = *originalLayout;
    const std::optional<std::string>& portsWrong = *portsLayout;
    const Result<wav::Chunks> walked = wav::findChunks(src);
    if (!walked) return refuse("cannot be read");
    const wav::Chunks& found = *walked;
    if (!found.fmt)
        return refuse(found.stoppedAtBound ? "no \"fmt \" chunk among the first 512 chunks (the "
                                             "search stops there)"
                                           : "no \"fmt \" chunk");

    auto fields = src.view(found.fmt->body, 16);
    if (!fields) return refuse("cannot be read");
    // Both sizes are tested: the chunk may declare fewer than 16 bytes, or declare enough while
    // the file ends first.
    if (found.fmt->size < 16 || fields->size() < 16)
        return refuse("the \"fmt \" chunk is too short");
    const wav::Format f = wav::parseFormat(*fields);
    const std::optional<unsigned> sub = f.tag == 0xFFFE ? subFormat(src, *found.fmt) : std::nullopt;
    const std::optional<wav::Chunk>& data = found.data;
    c.coding = codingOf(f.tag, sub, f.bits);
    c.rate = f.rate;
    c.bits = f.bits;
    c.channels = f.channels;
    const unsigned t = f.tag == 0xFFFE && sub ? *sub : f.tag;
    // These codings give each sample a fixed number of bytes, so frames can be counted from the
    // data size. ADPCM packs samples into blocks and needs the count from the "fact" chunk.
    const bool plainLayout = t == 1 || t == 3 || t == 6 || t == 7;
    // Widths are rounded up to whole bytes: 12-bit stereo gives 2 * ((12 + 7) / 8) = 4 bytes a
    // frame.
    const unsigned frameBytes = f.channels * ((f.bits + 7) / 8);
    std::uint64_t present = 0;
    // The declared size is capped at what the file holds: in a file of 1000 bytes with the data at
    // 44, a claim of 2000 counts as 956. The comparison comes first because size - data->body
    // would wrap around for a body past the end.
    if (data) present = data->body <= size ? std::min(data->size, size - data->body) : 0;
    // The integer division drops a partial last frame. If neither way of counting applies, the
    // length stays unset.
    if (data && f.rate > 0) {
        if (plainLayout && frameBytes > 0)
            c.seconds = static_cast<double>(present / frameBytes) / f.rate;
        else if (found.factFrames)
            c.seconds = static_cast<double>(*found.factFrames) / f.rate;
    }

    // A bad rate also rules out conversion, which keeps the rate as it is.
    if (auto why = rateProblem(f.rate)) {
        pr.add(true, true, *why);
        c.unfixable = *why;
    }
    // Only the two known inner formats get the special wording; every other tag but 1 is named
    // through formatName().
    if (f.tag == 0xFFFE && (sub == 1u || sub == 3u))
        pr.add(true, true,
               std::string(sub == 1u ? "extensible PCM" : "extensible floating point") +
                   " (format 0xFFFE); the game takes only format 1, plain PCM");
    else if (f.tag != 1)
        pr.add(true, true, wav::formatName(f.tag) + " is not PCM");
    if (f.tag == 1 && f.bits != 8 && f.bits != 16)
        pr.add(true, true, std::to_string(f.bits) + "-bit samples; the game takes 8 or 16 bits");
    // Goes into c.unfixable alone. An unusual tag or width has already given both sides their
    // reason above, and many of those can still be decoded and converted.
    if (const std::string why = undecodable(f.tag, sub, f.bits, f.channels, f.align);
        !why.empty() && c.unfixable.empty())
        c.unfixable = why;
    if (f.channels == 0) {
        pr.add(true, true, "no channels");
        if (c.unfixable.empty()) c.unfixable = "no channels";
    } else if (f.channels == 2) {
        // Refused for the original side only, since the ports play stereo.
        pr.add(true, false, "stereo; the original game plays only mono");
    } else if (f.channels > 2) {
        pr.add(true, true, std::to_string(f.channels) + " channels; the game takes mono or stereo");
    }
    // Added after the format problems, so a misplaced chunk is the reason given only when the
    // coding and channels are acceptable.
    if (originalWrong) pr.add(true, false, *originalWrong);
    if (portsWrong) pr.add(false, true, *portsWrong);

    // The ports take the chunk right after "fmt " when it is "data", even
    // where the walk (past a pad byte) finds none.
    std::optional<wav::Chunk> portsData;
    // Relies on the layout test having passed for the ports, so the chunk after "fmt " is known to
    // be "data". With a 17-byte "fmt " and no pad byte, this finds the chunk at 37 while the walk
    // looks from 38.
    if (!portsWrong)
        if (auto f12 = wav::chunkAt(src, 12); f12 && *f12)
            if (auto d = wav::chunkAt(src, (*f12)->body + (*f12)->size); d) portsData = *d;
    const std::string noData = found.dataBeforeFmt
                                   ? "the \"data\" chunk comes before the \"fmt \" chunk"
                               : found.stoppedAtBound ? wav::kNoDataWithinBound
                                                      : "no \"data\" chunk";
    if (!data && !portsData) return refuse(noData);
    // Reached when only the ports find data. The original side is refused, and conversion is ruled
    // out as well because the walk found no chunk to take samples from.
    if (!data) {
        pr.add(true, false, noData);
        if (c.unfixable.empty()) c.unfixable = noData;
    }
    // Shared by both views of the data chunk. Testing the body first keeps size - d.body from
    // wrapping, and comparing against the remainder avoids a sum that could overflow.
    auto dataProblem = [&](const wav::Chunk& d) -> std::optional<std::string> {
        if (d.body > size || d.size > size - d.body)
            return "cut short: the \"data\" chunk claims " + std::to_string(d.size) + " bytes, " +
                   std::to_string(d.body > size ? 0 : size - d.body) + " are there";
        if (d.size == 0) return "holds no samples";
        return std::nullopt;
    };
    if (data) {
        if (auto why = dataProblem(*data)) {
            // The ports get this reason only if they have no data chunk of their own; otherwise
            // theirs is judged separately below.
            pr.add(true, !portsData, *why);
            if (c.unfixable.empty()) c.unfixable = *why;
        } else if (plainLayout && frameBytes > 0 && present < frameBytes && c.unfixable.empty()) {
            // For example, 3 bytes of 16-bit stereo fall short of the 4-byte frame. The verdicts
            // are not touched, only whether a conversion would have anything to write.
            c.unfixable = "holds no whole sample";
        }
    }
    if (portsData)
        if (auto why = dataProblem(*portsData)) pr.add(false, true, *why);
    // A wrong align value is only noted; it makes neither side refuse the sound.
    if (f.tag == 1 && frameBytes > 0 && f.align != frameBytes)
        c.notes.push_back("the block align field says " + std::to_string(f.align) + ", not " +
                          std::to_string(frameBytes));
    pr.settle(c);
    return c;
}

// ---- Ogg and FLAC -----------------------------------------------------------

// Neither plays in the original game; the ports' verdict, then what differs
// in JFDuke3D.
void judgeCompressed(SoundCheck& c, bool portsDecode, std::optional<Verdict> jfduke,
                     bool lengthKnown = true) {
    // Expects c.rate, c.channels and c.seconds to be filled in. The original side ends up refused
    // in any case, but a bad rate is reported ahead of the file type because it is added first.
    Problems pr;
    if (auto why = rateProblem(c.rate)) {
        pr.add(true, true, *why);
        c.unfixable = *why;
    }
    if (!portsDecode) pr.add(false, true, "EDuke32, NBlood, JFDuke3D read only Ogg Vorbis");
    pr.add(true, false, "the original game plays only VOC and WAV files");
    if (c.channels == 0) {
        pr.add(true, true, "no channels");
        if (c.unfixable.empty()) c.unfixable = "no channels";
    } else if (c.channels > 2) {
        // Only the ports need this reason: the original side has just been refused for the file
        // type.
        pr.add(false, true,
               std::to_string(c.channels) + " channels; the game takes mono or stereo");
    }
    // Zero seconds means an empty sound only when the length is known; an unknown length must not
    // be reported as no samples.
    if (lengthKnown && c.seconds <= 0) {
        pr.add(true, true, "holds no samples");
        if (c.unfixable.empty()) c.unfixable = "holds no samples";
    }
    pr.settle(c);
    // The separate JFDuke3D verdict is kept only if the other ports play the sound. Otherwise the
    // shared refusal stands for all of them.
    if (jfduke && c.ports.plays) c.jfduke = std::move(jfduke);
}

// Reads a little-endian number by starting at the last byte: 34 12 (hex) gives 0x1234. It holds up
// to 8 bytes; with more, the highest would be shifted out.
std::uint64_t le(std::span<const std::uint8_t> b) {
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i-- > 0;)
        v = (v << 8) | b[i];
    return v;
}

// The identification header on the first page, and the length from the
// granule position of the last page: two reads whatever the file's size.
SoundCheck checkOgg(InFile& file, std::uint64_t begin, std::uint64_t size) {
    SoundCheck c;
    c.kind = "Ogg";
    c.bytes = size;
    // Room for the largest start that matters: 27 fixed page header bytes, up to 255 segment table
    // entries, and the 19 bytes of a basic Opus header.
    std::array<std::uint8_t, 27 + 255 + 19> first{};
    const Result<std::size_t> got1 =
        file.readAt(begin, std::span(first.data(), std::min<std::uint64_t>(size, first.size())));
    if (!got1) {
        c.original = c.ports = Verdict{false, "cannot be read", ""};
        c.unfixable = "cannot be read";
        return c;
    }
    const std::size_t n = *got1;
    const std::span<const std::uint8_t> page(first.data(), n);
    // Byte 26 of an Ogg page counts the segment table entries, one byte each, so a page with one
    // entry has its packet at 28. If the page is too short to hold that byte, body equals its size
    // and the packet comes out empty.
    const std::size_t body = page.size() > 26 ? 27 + std::size_t{page[26]} : page.size();
    const std::span<const std::uint8_t> packet =
        body < page.size() ? page.subspan(body) : std::span<const std::uint8_t>{};
    auto starts = [&](std::string_view magic) {
        return packet.size() >= magic.size() &&
               std::memcmp(packet.data(), magic.data(), magic.size()) == 0;
    };
    std::uint64_t preSkip = 0;
    bool vorbis = false;
    // The size test covers the last byte read here: channels are at 11 and the rate at 12 to 15,
    // after the 7-byte signature and a 4-byte version.
    if (starts("\x01vorbis") && packet.size() >= 16) {
        vorbis = true;
        c.coding = "Vorbis";
        c.channels = packet[11];
        c.rate = static_cast<std::uint32_t>(le(packet.subspan(12, 4)));
    } else if (starts("OpusHead") && packet.size() >= 19) {
        c.coding = "Opus";
        c.channels = packet[9];
        c.rate = 48000; // Opus always decodes at 48 kHz
        // Opus positions count these leading samples, which the decoder discards, so they must
        // come off the length.
        preSkip = le(packet.subspan(10, 2));
    } else {
        c.original = c.ports = Verdict{false, "an Ogg file of no sound codec the games read", ""};
        c.unfixable = "an Ogg file holding neither Vorbis nor Opus";
        return c;
    }
    c.bits = 16;
    // The last page that carries a position says how many frames there are.
    constexpr std::size_t kTail = 64 * 1024;
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::min<std::uint64_t>(kTail, size)));
    // The tail is never larger than the sound, so the read starts at or after begin and cannot
    // reach into a neighbouring bank entry.
    const Result<std::size_t> got = file.readAt(begin + size - tail.size(), tail);
    bool lengthKnown = false;
    if (got && *got == tail.size()) {
        // Searches backwards, so the first match is the last page. Starting below size - 14 leaves
        // room for the signature and the 8-byte position at offset 6; a tail shorter than that is
        // not searched at all.
        for (std::size_t i = tail.size() >= 14 ? tail.size() - 14 : 0; i-- > 0;) {
            if (std::memcmp(tail.data() + i, "OggS", 4) != 0) continue;
            const std::uint64_t granule = le(std::span(tail).subspan(i + 6, 8));
            if (granule == UINT64_MAX) continue; // no packet ends on this page
            // A position of 48312 with 312 to skip gives 48000 frames, one second at 48 kHz. A
            // position at or below the skip gives 0 and does not wrap around.
            const std::uint64_t frames = granule > preSkip ? granule - preSkip : 0;
            if (c.rate > 0) c.seconds = static_cast<double>(frames) / c.rate;
            lengthKnown = true;
            break;
        }
    }
    if (!vorbis) c.unfixable = "Ogg Opus cannot be decoded";
    if (!lengthKnown) c.notes.push_back("no page near the end gives the length");
    // Vorbis gets a conditional JFDuke3D verdict. For Opus, the ports are refused, so
    // judgeCompressed() drops it.
    judgeCompressed(c, vorbis, Verdict{true, "", "when built with Vorbis"}, lengthKnown);
    return c;
}

// STREAMINFO, the first metadata block, says it all.
SoundCheck checkFlac(InFile& file, std::uint64_t begin, std::uint64_t size) {
    SoundCheck c;
    c.kind = "FLAC";
    c.coding = "FLAC";
    c.bytes = size;
    // The 4-byte signature, a 4-byte metadata block header and the 34 bytes of STREAMINFO.
    std::array<std::uint8_t, 4 + 4 + 34> b{};
    const Result<std::size_t> got =
        file.readAt(begin, std::span(b.data(), std::min<std::uint64_t>(size, b.size())));
    if (!got) {
        c.original = c.ports = Verdict{false, "cannot be read", ""};
        c.unfixable = "cannot be read";
        return c;
    }
    // The low seven bits of the block header give its type, 0 being STREAMINFO. The top bit only
    // marks the last metadata block, so it is masked off.
    if (*got < b.size() || (b[4] & 0x7F) != 0) {
        c.original = c.ports = Verdict{false, "a FLAC file without its stream information", ""};
        c.unfixable = c.original.reason;
        return c;
    }
    const std::uint8_t* si = b.data() + 8;
    // The rate takes 20 bits across three bytes: 0A C4 4x (hex) gives 0xAC44, or 44100 Hz. The low
    // half of the third byte belongs to the next two fields.
    c.rate = (std::uint32_t{si[10]} << 12) | (std::uint32_t{si[11]} << 4) | (si[12] >> 4);
    // Channels and bits are stored less one, in 3 and 5 bits. With si[12] = 0x42 and si[13] = 0xF0
    // the stored values are 1 and 15, so the sound is 16-bit stereo.
    c.channels = ((si[12] >> 1) & 0x07) + 1u;
    c.bits = (((si[12] & 0x01) << 4) | (si[13] >> 4)) + 1u;
    // The frame count has 36 bits: the low half of si[13] supplies the top four. A count of 0
    // means the length is unknown, so it is passed on below as not known and not as empty.
    const std::uint64_t frames = (std::uint64_t{si[13] & 0x0Fu} << 32) |
                                 (std::uint64_t{si[14]} << 24) | (std::uint64_t{si[15]} << 16) |
                                 (std::uint64_t{si[16]} << 8) | si[17];
    c.coding = std::to_string(c.bits) + "-bit FLAC";
    if (c.rate > 0) c.seconds = static_cast<double>(frames) / c.rate;
    if (frames == 0) c.notes.push_back("the stream information gives no length");
    judgeCompressed(c, true, Verdict{false, "JFDuke3D reads no FLAC", ""}, frames > 0);
    return c;
}

} // namespace

// begin and size bound the sound inside a larger file, and the checkers get the same range.
// repeats matters to VOC data only.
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
    // Covers only the bytes actually read, so the zeros left in head by a short file take no part
    // in the comparisons. The VOC signature must match in full, the Ogg and FLAC ones by their
    // first four bytes.
    const std::string_view got(reinterpret_cast<const char*>(head.data()), *n);
    if (kindOfData(got) == SoundKind::Wav) return checkWav(file, begin, size);
    if (got == kVocMagic) return checkVoc(file, begin, size, repeats);
    if (got.substr(0, 4) == "OggS") return checkOgg(file, begin, size);
    if (got.substr(0, 4) == "fLaC") return checkFlac(file, begin, size);
    return other(size, size == 0 ? "neither a VOC nor a WAV file: it is empty"
                                 : "neither a VOC nor a WAV file");
}

// Treats the whole file as one sound. A failure to open is worded apart from a failure to read,
// and the system's reason is kept.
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

// Gives two rows, or three when JFDuke3D differs; the ports' row then carries the name that leaves
// JFDuke3D out.
std::vector<EngineVerdict> engineVerdicts(const SoundCheck& c) {
    std::vector<EngineVerdict> v{{kOriginalGame, c.original}};
    if (c.jfduke) {
        v.push_back({kPortsButJf, c.ports});
        v.push_back({kJfDuke, *c.jfduke});
    } else {
        v.push_back({kPorts, c.ports});
    }
    return v;
}

// The condition is shown only for a sound that plays, as in "plays when built with Vorbis".
std::string verdictText(const Verdict& v) {
    if (!v.plays) return "does not play: " + v.reason;
    return v.condition.empty() ? std::string("plays") : "plays " + v.condition;
}

// Joins the rows other than the original game's with "; ", so a difference in JFDuke3D shows up as
// a second part of the line.
std::string portsLine(const SoundCheck& c) {
    std::string line;
    for (const EngineVerdict& e : engineVerdicts(c))
        if (e.engines != kOriginalGame)
            line += (line.empty() ? "" : "; ") + e.engines + ": " + verdictText(e.verdict);
    return line;
}

Verdict originalGamePlays(const fs::path& file) {
    return checkSoundFile(file).original;
}

// Gives one result for each directory entry, in directory order. An entry that cannot be read
// still gets its place, so results and entries stay aligned.
std::vector<EntryCheck> checkBank(InFile& bank, const Directory& directory) {
    std::vector<EntryCheck> out;
    for (const auto& e : directory.sounds) {
        EntryCheck ec;
        ec.index = e.index;
        ec.name = e.name;
        const auto start = static_cast<std::uint64_t>(e.offset);
        const auto bytes = static_cast<std::uint64_t>(e.size);
        // Compares against what is left after start, so that start + bytes cannot overflow. In a
        // bank of 1000 bytes, an entry at 900 with 200 bytes fails because only 100 remain.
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
        // Runs after the content check and replaces its two verdicts, so the position is the
        // reason given even for a damaged entry. The description of the sound, such as its kind
        // and rate, is kept.
        if (!place.empty()) {
            ec.sound.original = Verdict{false, place};
            ec.sound.ports = Verdict{false, place};
        }
        out.push_back(std::move(ec));
    }
    return out;
}

} // namespace vorlix
