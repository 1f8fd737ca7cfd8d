/*
 * Turns the bytes of a VOC into a run of pieces (sound, silence, jumps back), decodes sound data
 * to 16-bit samples and adds up what the whole run holds. Reader::open has to succeed before next,
 * which takes blocks one by one and keeps the current format, a pending extended block and the
 * running repeat between them. walk passes the pieces to a Tally and, once the rounds of a repeat
 * come out alike, adds most of the rest by multiplication. analyse joins reader, walk and a frame
 * count into one Info. Decoder works apart from that: start sets it to a format, then data must
 * come in order, since its prediction carries over from call to call.
 */
#include "sound/voc.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/bytes.h"
#include "base/fileio.h"
#include "base/text.h"

namespace vorlix::voc {

namespace {

constexpr std::string_view kMagic = "Creative Voice File\x1A";
// Bounds both the memory for warnings and the search through them in Warnings::add, however
// damaged the file is.
constexpr std::size_t kMaxDistinctWarnings = 32;

// Expands each A-law byte to a 16-bit sample. The XOR undoes the inverted even bits; then the low
// four bits are the mantissa, the next three the segment and the top bit means positive. Byte 0xD5
// gives a = 0x80, so segment 0 and +8; byte 0xAA gives a = 0xFF, so (240 + 264) << 6 = 32256.
constexpr std::array<std::int16_t, 256> makeAlaw() {
    std::array<std::int16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int a = i ^ 0x55;
        int v = (a & 0x0F) << 4;
        int seg = (a & 0x70) >> 4;
        if (seg == 0)
            v += 8;
        else if (seg == 1)
            v += 0x108;
        else
            v = (v + 0x108) << (seg - 1);
        t[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((a & 0x80) ? v : -v);
    }
    return t;
}

// Mu-law bytes are stored complemented, and a bias of 0x84 is added before the segment shift and
// taken off after it. Byte 0xFF becomes u = 0 and sample 0; byte 0x00 becomes u = 0xFF, (120 +
// 132) << 7 = 32256, and so 132 - 32256 = -32124.
constexpr std::array<std::int16_t, 256> makeMulaw() {
    std::array<std::int16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int u = ~i & 0xFF;
        int v = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
        t[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>((u & 0x80) ? (0x84 - v) : (v - 0x84));
    }
    return t;
}

constexpr auto kAlawTable = makeAlaw();
constexpr auto kMulawTable = makeMulaw();

// Step factors in 256ths, indexed by the magnitude of a code: 230 shrinks the step for small
// codes, 307 to 614 widen it for large ones.
constexpr std::array<int, 8> kAdpcm16Scale = {230, 230, 230, 230, 307, 409, 512, 614};

} // namespace

bool isKnownCodec(std::uint16_t c) {
    switch (c) {
    case kPcm8:
    case kAdpcm4:
    case kAdpcm26:
    case kAdpcm2:
    case kPcm16:
    case kAlaw:
    case kMulaw:
    case kAdpcm16:
        return true;
    default:
        return false;
    }
}

std::string codecName(std::uint16_t c) {
    switch (c) {
    case kPcm8:
        return "8-bit PCM";
    case kAdpcm4:
        return "4-bit ADPCM";
    case kAdpcm26:
        return "2.6-bit ADPCM";
    case kAdpcm2:
        return "2-bit ADPCM";
    case kPcm16:
        return "16-bit PCM";
    case kAlaw:
        return "A-law";
    case kMulaw:
        return "mu-law";
    case kAdpcm16:
        return "16-bit 4-bit ADPCM";
    default:
        return "codec " + hex4(c);
    }
}

// Every codec outside the 8-bit group counts as 16 bits, unknown ones too, so usableFormat tests
// isKnownCodec before relying on this.
int decodedBits(std::uint16_t c) {
    return (c == kPcm8 || c == kAdpcm4 || c == kAdpcm26 || c == kAdpcm2) ? 8 : 16;
}

// ---- warnings ---------------------------------------------------------------

void Warnings::add(std::uint64_t offset, std::string text) {
    // Warnings with the same text share one entry, which keeps the offset of the first and counts
    // the rest.
    for (auto& w : list_)
        if (w.text == text) {
            ++w.count;
            return;
        }
    // The search above comes first, so a text already listed goes on being counted when the list
    // is full. dropped_ counts warnings, not distinct texts.
    if (list_.size() == kMaxDistinctWarnings) {
        ++dropped_;
        return;
    }
    list_.push_back(Warning{std::move(text), offset, 1});
}

// Entries are appended and never reordered, so two of these snapshots can be compared index by
// index.
std::vector<std::uint64_t> Warnings::counts() const {
    std::vector<std::uint64_t> c;
    for (const auto& w : list_)
        c.push_back(w.count);
    return c;
}

void Warnings::addRepeated(const std::vector<std::uint64_t>& before,
                           const std::vector<std::uint64_t>& after, std::uint64_t droppedBefore,
                           std::uint64_t droppedAfter, std::uint64_t n) {
    // Adds the growth between two snapshots n more times: a count that went from 3 to 5, with n =
    // 10, rises by another 20. Entries beyond the shorter snapshot stay as they are.
    for (std::size_t i = 0; i < list_.size() && i < before.size() && i < after.size(); ++i)
        list_[i].count += (after[i] - before[i]) * n;
    dropped_ += (droppedAfter - droppedBefore) * n;
}

std::vector<std::string> Warnings::lines() const {
    std::vector<std::string> out;
    for (const auto& w : list_) {
        std::string s = "offset " + std::to_string(w.offset) + ": " + w.text;
        if (w.count > 1) s += " (" + std::to_string(w.count) + " times)";
        out.push_back(std::move(s));
    }
    if (dropped_ > 0)
        out.push_back(std::to_string(dropped_) + " more warnings of other kinds left out");
    return out;
}

// ---- reader -----------------------------------------------------------------

Status Reader::open() {
    auto refuse = [](std::string reason) -> Status {
        return Error{"", std::move(reason), -1, -1, ErrorCode::BadData};
    };
    // A file shorter than the header may still give a view; the reads below then come back empty
    // and the file is refused.
    auto v = src_.view(0, kHeaderSize);
    if (!v) return Error{"", "cannot be read", -1, -1, ErrorCode::ReadFailed};
    LittleEndianReader r(*v);
    auto magic = r.take(kMagic.size());
    if (!magic ||
        std::string_view(reinterpret_cast<const char*>(magic->data()), magic->size()) != kMagic)
        return refuse("not a VOC file: it does not begin with \"Creative Voice File\"");
    auto first = r.u16();
    auto version = r.u16();
    auto check = r.u16();
    if (!first || !version || !check) return refuse("not a VOC file: the header is cut short");
    // A smaller offset would have header bytes read as blocks.
    if (*first < kHeaderSize)
        return refuse("not a VOC file: the first block offset " + std::to_string(*first) +
                      " points inside the 26-byte header");
    // A wrong check word is recorded and warned about but does not stop the reading.
    header_ = Header{*first, *version, *check, *check == expectedCheckWord(*version)};
    if (!header_.checkOk)
        warnings_.add(24, "the check word " + hex4(*check) + " does not match version " +
                              hex4(*version) + " (expected " + hex4(expectedCheckWord(*version)) +
                              ")");
    pos_ = *first;
    return Done{};
}

// Ends the walk with a read error, which is kept apart from truncated_ so that a file that cannot
// be read is not taken for one that is cut short.
bool Reader::fail(std::string reason) {
    done_ = true;
    readError_ = Error{"", std::move(reason), -1, -1, ErrorCode::ReadFailed};
    return false;
}

Status Reader::readStatus() const {
    if (readError_) return *readError_;
    return Done{};
}

// Setting done_ stops further block reads, yet a piece already being built can still be handed
// out, as soundPiece does with the bytes that are there.
void Reader::cutShort(std::uint64_t at, const std::string& what) {
    truncated_ = true;
    truncatedAt_ = at;
    done_ = true;
    warnings_.add(at, "the file ends inside " + what);
}

// Codecs are noted before the format is judged, so unknown ones are listed too. The list never
// shrinks, so its length is enough for sameState to see that a new one turned up.
void Reader::noteCodec(std::uint16_t codec) {
    if (std::find(codecs_.begin(), codecs_.end(), codec) == codecs_.end()) codecs_.push_back(codec);
}

bool Reader::usableFormat(const Format& f, std::uint64_t at) {
    if (!isKnownCodec(f.codec)) {
        warnings_.add(at, codecName(f.codec) + " is not known; block skipped");
        return false;
    }
    if (f.channels < 1 || f.channels > 2) {
        warnings_.add(at,
                      std::to_string(f.channels) + " channels are not supported; block skipped");
        return false;
    }
    // Keeps rate times frame size within 32 bits. A 16-bit stereo frame has 4 bytes, so the
    // highest rate let through is 1073741823 Hz. The channel check above rules out a division by
    // zero.
    const std::uint64_t frameBytes = std::uint64_t{f.channels} * (decodedBits(f.codec) / 8);
    if (f.rate == 0 || f.rate > 0xFFFFFFFFull / frameBytes) {
        warnings_.add(at, "the sample rate " + std::to_string(f.rate) +
                              " Hz is unusable; block skipped");
        return false;
    }
    return true;
}

// Reads the block head at pos_ and moves pos_ past the whole block before anyone acts on it, so
// repeatStart can take pos_ as the start of the body and repeatEnd can overwrite it. Each empty
// return leaves done_ set.
std::optional<Reader::Block> Reader::readBlock() {
    const std::uint64_t at = pos_;
    if (at > src_.size()) { // only the header's offset can point there
        cutShort(src_.size(),
                 "the header: the first block would start at offset " + std::to_string(at));
        return std::nullopt;
    }
    // Ending exactly on a block boundary is not truncation; the missing terminator shows in
    // terminated_ staying false.
    if (at == src_.size()) {
        done_ = true;
        return std::nullopt;
    }
    // Blocks are counted here while a repeat is being replayed, and the count is not reset when
    // the repeat ends. Past the limit the round under way still finishes; with left at 0 the
    // repeat end then lets go, and the warning does not recur for this repeat.
    if (replaying_ && ++repeatedVisits_ > kMaxRepeatedVisits && loop_ && loop_->left > 0) {
        warnings_.add(at, "the repeat revisits too many blocks; it stops after this round");
        loop_->left = 0;
    }
    // Tested before the read, so exactly maxBlocks_ blocks can be read, a terminator being one of
    // them.
    if (blocksRead_ >= maxBlocks_) {
        stoppedAtBound_ = true;
        done_ = true;
        return std::nullopt;
    }
    ++blocksRead_;
    auto v = src_.view(at, kBlockHead);
    if (!v) {
        fail("cannot be read at offset " + std::to_string(at));
        return std::nullopt;
    }
    // Fewer bytes than the known size promises means the file shrank while open. Without this test
    // it would pass for a cut-off block.
    if (v->size() < std::min<std::uint64_t>(kBlockHead, src_.size() - at)) {
        fail("cannot be read at offset " + std::to_string(at) + ": the file got shorter");
        return std::nullopt;
    }
    LittleEndianReader r(*v);
    Block b;
    b.type = *r.u8();
    b.at = at;
    // A terminator is a lone type byte with no length, so it must be handled before the length is
    // read; otherwise one in the last byte of the file would look like a cut header.
    if (b.type == 0) {
        ++blockCounts_[0];
        terminated_ = true;
        done_ = true;
        return std::nullopt;
    }
    auto len24 = r.u24();
    if (!len24) {
        cutShort(at, "a block header");
        return std::nullopt;
    }
    b.len = *len24;
    b.dataAt = at + 4;
    // Cannot wrap: the four header bytes were read, so dataAt is at most the size.
    const std::uint64_t avail = src_.size() - b.dataAt;
    // len is what the block claims and present what the file holds: a claim of 1000 bytes with 600
    // left gives isShort and present = 600.
    b.isShort = b.len > avail;
    b.present = b.isShort ? avail : b.len;
    // These bytes can reach past a small block into the one after it, so hasFields must check
    // present before a field is read.
    b.fields = v->subspan(4);
    pos_ = b.dataAt + b.len;
    if (b.type < blockCounts_.size())
        ++blockCounts_[b.type];
    else
        ++unknownBlocks_;
    return b;
}

// Passes over blocks that yield no piece until one does or the walk is done. False means the end,
// whether by terminator, end of file, block limit, truncation or read error.
bool Reader::next(Piece& p) {
    while (!done_) {
        const std::optional<Block> b = readBlock();
        if (!b) break;
        if (takeBlock(*b, p)) {
            p.afterUnknown = unknownBlocks_ > 0;
            return true;
        }
        // The done_ test avoids a second report when the handler of the block has already called
        // cutShort.
        if (b->isShort && !done_) cutShort(b->at, "a type " + std::to_string(b->type) + " block");
    }
    // Truncation or a read error already explains the missing repeat end, so no warning is added
    // then. Dropping loop_ afterwards keeps a further call from warning again.
    if (loop_ && loop_->left > 0 && !truncated_ && !readError_)
        warnings_.add(pos_, "a repeat start with no repeat end; played once");
    loop_.reset();
    return false;
}

// True means p was filled; false means there is nothing to hand out, whether the block was
// skipped, merely changed the state or ended the walk.
bool Reader::takeBlock(const Block& b, Piece& p) {
    switch (b.type) {
    case 1:
        return soundBlock(b, p);
    case 2:
        return continuationBlock(b, p);
    case 3:
        return silenceBlock(b, p);
    case 4:
    case 5:
        return false; // markers and text carry no sound
    case 6:
        repeatStart(b);
        return false;
    case 7:
        return repeatEnd(b, p);
    case 8:
        extendedBlock(b);
        return false;
    case 9:
        return newFormatBlock(b, p);
    default:
        warnings_.add(b.at, "unknown block type " + std::to_string(b.type) + " skipped");
        return false;
    }
}

// Tells two cases apart: fields missing because the file ends stop the walk, while a block whose
// own length is too small is skipped and the walk goes on.
bool Reader::hasFields(const Block& b, std::uint64_t n) {
    if (b.present >= n) return true;
    if (b.isShort)
        cutShort(b.at, "the fields of a type " + std::to_string(b.type) + " block");
    else
        warnings_.add(b.at, "a type " + std::to_string(b.type) +
                                " block too short for its fields; skipped");
    return false;
}

// fieldBytes must not exceed b.present, or the sizes would wrap; callers with fields check that
// through hasFields, and a continuation block passes 0.
void Reader::soundPiece(const Block& b, Piece& p, const Format& f, std::uint64_t fieldBytes,
                        bool start) {
    p = Piece{};
    p.kind = Piece::Sound;
    p.format = f;
    p.blockType = b.type;
    p.blockStart = start;
    p.blockOffset = b.at;
    p.dataOffset = b.dataAt + fieldBytes;
    p.dataSize = b.present - fieldBytes;
    p.declaredSize = b.len - fieldBytes;
    // Half a sample cannot be decoded: 101 bytes become 100. For a block cut by the end of the
    // file the truncation warning is enough.
    if (f.codec == kPcm16 && p.dataSize % 2 != 0) {
        --p.dataSize;
        if (!b.isShort)
            warnings_.add(b.at,
                          "a 16-bit block holds an odd number of bytes; the last is left out");
    }
    if (b.isShort)
        cutShort(b.at, "a sound block (" + std::to_string(p.dataSize) + " of " +
                           std::to_string(p.declaredSize) + " bytes there; those are converted)");
    if (loop_) loop_->bodyHadSound = true;
}

// Sound data with a time constant and codec, or the format of an extended
// block just before it.
bool Reader::soundBlock(const Block& b, Piece& p) {
    if (!hasFields(b, 2)) return false;
    LittleEndianReader r(b.fields);
    const std::uint8_t tc = *r.u8();
    const std::uint8_t codec = *r.u8();
    noteCodec(codec);
    Format f;
    // An extended block serves one sound block: it is taken and cleared before the format is
    // judged, so a rejected one does not linger. The time constant of the sound block is then
    // ignored.
    if (extended_) {
        f = *extended_;
        extended_.reset();
        if (codec != f.codec)
            warnings_.add(b.at, "the sound block says " + codecName(codec) +
                                    ", the extended block before it " + codecName(f.codec) +
                                    "; the extended block holds");
    } else {
        f = Format{rateFromTimeConstant(tc), codec, 1,
                   static_cast<std::uint8_t>(decodedBits(codec))};
    }
    // Forgetting the format makes a continuation block after this one be skipped instead of being
    // read in an older format.
    if (!usableFormat(f, b.at)) {
        current_.reset();
        return false;
    }
    current_ = f;
    soundPiece(b, p, f, 2, true);
    return true;
}

// More data in the format of the sound block before.
bool Reader::continuationBlock(const Block& b, Piece& p) {
    if (!current_) {
        warnings_.add(b.at, "a continuation block with no usable sound block before it; skipped");
        if (b.isShort) cutShort(b.at, "a continuation block");
        return false;
    }
    // Passing false for start lets the data go on where the last block stopped, with no new ADPCM
    // reference byte and with any split frame kept.
    soundPiece(b, p, *current_, 0, false);
    return true;
}

bool Reader::silenceBlock(const Block& b, Piece& p) {
    if (!hasFields(b, 3)) return false;
    LittleEndianReader r(b.fields);
    // The stored count is one less than the length, so 0 means 1 frame and 65535 means 65536.
    const std::uint64_t frames = std::uint64_t{*r.u16()} + 1;
    const std::uint8_t tc = *r.u8();
    p = Piece{};
    p.kind = Piece::Silence;
    p.format.rate = rateFromTimeConstant(tc);
    p.blockType = 3;
    p.blockOffset = b.at;
    p.silenceFrames = frames;
    // Silence also makes a body worth repeating. current_ is left alone, so a continuation block
    // after silence still has its format.
    if (loop_) loop_->bodyHadSound = true;
    return true;
}

void Reader::repeatStart(const Block& b) {
    if (!hasFields(b, 2)) return;
    LittleEndianReader r(b.fields);
    const std::uint16_t count = *r.u16();
    // There is one loop_, so the outer repeat stays in force and the next repeat end, even one
    // meant for the inner repeat, closes the outer round.
    if (loop_) {
        warnings_.add(b.at, "a repeat inside a repeat is ignored");
        return;
    }
    // count + 1 plays in all; an endless repeat plays once.
    loop_ = Loop{pos_, count == 0xFFFF ? 0u : count, false};
}

// Goes back to the body's start while rounds are left; a Repeat piece marks it.
bool Reader::repeatEnd(const Block& b, Piece& p) {
    if (!loop_) {
        warnings_.add(b.at, "a repeat end with no repeat start; ignored");
        return false;
    }
    // The repeat ends when no rounds are left, or when its body gave no piece, since going back
    // would then read the same blocks for nothing.
    if (loop_->left == 0 || !loop_->bodyHadSound) {
        loop_.reset();
        replaying_ = false;
        return false;
    }
    // With a count of 2, left goes 2, 1, 0 and the body plays three times. replaying_ makes
    // readBlock count the blocks of the later rounds.
    --loop_->left;
    replaying_ = true;
    pos_ = loop_->bodyStart;
    // No piece is given for a repeat end cut by the end of the file, so next goes on to report it
    // and stop.
    if (b.isShort) return false;
    p = Piece{};
    p.kind = Piece::Repeat;
    p.blockType = 7;
    p.blockOffset = b.at;
    return true;
}

// The format the next sound block takes, stereo possibly.
void Reader::extendedBlock(const Block& b) {
    if (!hasFields(b, 4)) return;
    LittleEndianReader r(b.fields);
    const std::uint16_t tc = *r.u16();
    const std::uint8_t pack = *r.u8();
    const std::uint8_t mode = *r.u8();
    unsigned channels = 1;
    if (mode == 1)
        channels = 2;
    else if (mode != 0)
        warnings_.add(b.at, "extended block mode " + std::to_string(mode) + " taken as mono");
    noteCodec(pack);
    // Not judged here: soundBlock runs usableFormat when it takes this format. Another extended
    // block before then replaces it.
    extended_ = Format{rateFromExtended(tc, channels), pack, static_cast<std::uint8_t>(channels),
                       static_cast<std::uint8_t>(decodedBits(pack))};
}

// Sound data that carries its own rate, sample size, channels and codec.
bool Reader::newFormatBlock(const Block& b, Piece& p) {
    if (!hasFields(b, 12)) return false;
    LittleEndianReader r(b.fields);
    Format fm;
    fm.rate = *r.u32();
    fm.bits = *r.u8();
    fm.channels = *r.u8();
    fm.codec = *r.u16();
    noteCodec(fm.codec);
    // The stated bits draw a warning at most; sizes and decoding go by the codec, though fm.bits
    // keeps the stated value.
    if ((fm.codec == kPcm8 && fm.bits != 8) || (fm.codec == kPcm16 && fm.bits != 16))
        warnings_.add(b.at, "the block says " + std::to_string(fm.bits) + " bits for " +
                                codecName(fm.codec) + "; the codec holds");
    if (!usableFormat(fm, b.at)) {
        current_.reset();
        return false;
    }
    current_ = fm;
    soundPiece(b, p, fm, 12, true);
    return true;
}

// Taken by walk just after a Repeat piece, when pos_ is back at the start of the body. Part of it
// is the state that sameState compares, the rest are counters whose growth repeatRounds
// multiplies.
Reader::Round Reader::round() const {
    Round r;
    r.pos = pos_;
    r.current = current_;
    r.extended = extended_;
    r.bodyHadSound = loop_ && loop_->bodyHadSound;
    r.warningKinds = warnings_.list().size();
    r.codecKinds = codecs_.size();
    r.left = loop_ ? loop_->left : 0;
    r.repeatedVisits = repeatedVisits_;
    r.blockCounts = blockCounts_;
    r.unknownBlocks = unknownBlocks_;
    r.warningCounts = warnings_.counts();
    r.warningsDropped = warnings_.dropped();
    return r;
}

// Compares what decides how the next round goes. Plain counters are left out because they rise
// each round, but a new kind of warning or codec means the round was not like the one before.
bool Reader::sameState(const Round& a, const Round& b) {
    return a.pos == b.pos && a.current == b.current && a.extended == b.extended &&
           a.bodyHadSound == b.bodyHadSound && a.warningKinds == b.warningKinds &&
           a.codecKinds == b.codecKinds;
}

// Books the given number of periods as if they had been played: with left going from 9 to 8 over
// one period, 5 periods leave 3. blocksRead_ is untouched because no block is read.
void Reader::repeatRounds(const Round& a, const Round& b, std::uint64_t periods) {
    repeatedVisits_ += (b.repeatedVisits - a.repeatedVisits) * periods;
    for (std::size_t i = 0; i < blockCounts_.size(); ++i)
        blockCounts_[i] += (b.blockCounts[i] - a.blockCounts[i]) * periods;
    unknownBlocks_ += (b.unknownBlocks - a.unknownBlocks) * periods;
    warnings_.addRepeated(a.warningCounts, b.warningCounts, a.warningsDropped, b.warningsDropped,
                          periods);
    if (loop_) loop_->left -= (a.left - b.left) * periods;
}

// For a count of 1000, visit limit permitting: the first two Repeat pieces come with left at 999
// and 998. If the states match, 998 rounds are added at once and left becomes 0. The round just
// begun is still walked, which makes 1001 plays in all.
void walk(Reader& rd, Tally& tally, Repeats repeats) {
    struct Start {
        Reader::Round reader;
        std::vector<std::uint64_t> state, sums;
    };
    // The starts of the latest rounds of the repeat being played. Its state
    // comes back after one round, or after two when a frame split across
    // the body's end alternates.
    std::vector<Start> starts;
    Piece p;
    while (rd.next(p)) {
        tally.take(p);
        if (p.kind != Piece::Repeat || repeats == Repeats::Walked) continue;
        Start now{rd.round(), tally.state(), tally.sums()};
        // Another body start means another repeat, so the earlier starts say nothing about it.
        if (!starts.empty() && starts.back().reader.pos != now.reader.pos) starts.clear();
        starts.push_back(std::move(now));
        // Three starts are enough to compare across one round and across two.
        if (starts.size() > 3) starts.erase(starts.begin());
        const Start& last = starts.back();
        for (std::size_t period = 1; period < starts.size(); ++period) {
            const Start& then = starts[starts.size() - 1 - period];
            if (then.state != last.state || !Reader::sameState(then.reader, last.reader)) continue;
            // As many whole periods as the repeat has left, and as stay within
            // the visits after which the reader stops repeating.
            const std::uint64_t visits = last.reader.repeatedVisits - then.reader.repeatedVisits;
            // Rounds that do not fill a period are walked as usual: 7 left with a period of 2
            // gives 3 periods and one round over.
            std::uint64_t n = last.reader.left / period;
            const std::uint64_t used = last.reader.repeatedVisits;
            // With the limit used up nothing is skipped, and the reader meets the limit itself and
            // gives its warning.
            n = std::min(n, used < Reader::kMaxRepeatedVisits
                                ? (Reader::kMaxRepeatedVisits - used) / visits
                                : 0);
            if (n > 0) {
                rd.repeatRounds(then.reader, last.reader, n);
                tally.addRepeated(then.sums, last.sums, n);
                // The stored totals date from before the jump; comparing later rounds with them
                // would count the added rounds twice.
                starts.clear();
            }
            break;
        }
    }
}

// ---- decoding ---------------------------------------------------------------

std::uint64_t samplesIn(std::uint16_t codec, std::uint64_t bytes, bool withReference) {
    // Needed because bytes - 1 below would wrap.
    if (bytes == 0) return 0;
    auto adpcm = [&](std::uint64_t perByte) {
        // The reference byte is itself one sample: 101 bytes of 4-bit data are 1 + 100 * 2 = 201
        // samples with it and 202 without.
        return withReference ? 1 + (bytes - 1) * perByte : bytes * perByte;
    };
    switch (codec) {
    case kPcm16:
        return bytes / 2;
    case kAdpcm4:
        return adpcm(2);
    case kAdpcm26:
        return adpcm(3);
    case kAdpcm2:
        return adpcm(4);
    case kAdpcm16:
        return bytes * 2;
    default:
        return bytes;
    }
}

namespace {

// One code of the 8-bit ADPCM schemes; inlined where width and shift are
// constants.
inline int adpcm8(int& pred, int& step, unsigned code, unsigned width, unsigned shift) {
    // The top bit of a code is its sign and the rest its magnitude, which step scales as a shift
    // of 0 to 3. For the 4-bit code 1011 at step 1, the delta is 3 << 1 = 6 and a prediction of
    // 128 falls to 122; large magnitudes raise step and zero lowers it.
    const unsigned signBit = 1u << (width - 1);
    const int magnitude = static_cast<int>(code & (signBit - 1));
    const int delta = magnitude << (step + static_cast<int>(shift));
    pred = std::clamp((code & signBit) ? pred - delta : pred + delta, 0, 255);
    const int limit = static_cast<int>(2 * width - 3); // 5, 3 and 1 for 4-, 3- and 2-bit codes
    if (magnitude >= limit && step < 3)
        ++step;
    else if (magnitude == 0 && step > 0)
        --step;
    return pred;
}

// One code of the 16-bit scheme. The prediction decays by 254/256 each
// step: (pred * 254) >> 8 is pred - ceil(pred / 128) for every 16-bit pred,
// which spares a multiply on the chain from one sample to the next.
inline std::int16_t adpcm16(int& pred, int& step, unsigned code) {
    // From the starting state (pred 0, step 511), code 7 gives diff = (15 * 511) >> 3 = 958, so
    // pred is 958 and step grows to (614 * 511) >> 8 = 1225. The floor of 511 keeps a run of small
    // codes from shrinking the step to nothing.
    const int magnitude = static_cast<int>(code & 7);
    const int diff = ((2 * magnitude + 1) * step) >> 3;
    const int signedDiff = (code & 8) ? -diff : diff;
    pred = std::clamp(pred - ((pred + 127) >> 7) + signedDiff, -32768, 32767);
    step = std::clamp((kAdpcm16Scale[static_cast<std::size_t>(magnitude)] * step) >> 8, 511, 32767);
    return static_cast<std::int16_t>(pred);
}

// Moves unsigned samples to signed 16-bit: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
inline std::int16_t from8(int u) {
    return static_cast<std::int16_t>((u - 128) * 256);
}

} // namespace

// Resets the prediction and makes the next ADPCM byte a reference, so a continuation block has to
// be decoded without calling this again.
void Decoder::start(const Format& f) {
    codec_ = f.codec;
    channels_ = f.channels;
    needReference_ = true;
    pred_ = 128;
    step_ = 0;
    pred16_.fill(0);
    step16_.fill(511);
}

// out needs room for samplesIn(codec, in.size(), reference still due) samples, counted over all
// channels; nothing here checks it. The return value is the number written.
std::size_t Decoder::decode(std::span<const std::uint8_t> in, std::int16_t* out) {
    const std::uint8_t* p = in.data();
    const std::size_t n = in.size();
    std::int16_t* o = out;
    switch (codec_) {
    case kPcm8:
        for (std::size_t i = 0; i < n; ++i)
            o[i] = from8(p[i]);
        return n;
    case kPcm16: {
        LittleEndianReader r(in);
        // A single byte left at the end is dropped, not kept for the next call, so 16-bit data
        // must be split at even sizes.
        while (auto v = r.u16())
            *o++ = static_cast<std::int16_t>(*v);
        return static_cast<std::size_t>(o - out);
    }
    case kAlaw:
        for (std::size_t i = 0; i < n; ++i)
            o[i] = kAlawTable[p[i]];
        return n;
    case kMulaw:
        for (std::size_t i = 0; i < n; ++i)
            o[i] = kMulawTable[p[i]];
        return n;
    case kAdpcm4:
    case kAdpcm26:
    case kAdpcm2: {
        std::size_t i = 0;
        // With empty input the reference stays due, so it is taken from the first data that does
        // come.
        if (needReference_ && n > 0) {
            pred_ = p[0];
            *o++ = from8(pred_);
            needReference_ = false;
            i = 1;
        }
        int pred = pred_, step = step_;
        if (codec_ == kAdpcm4) {
            for (; i < n; ++i) {
                *o++ = from8(adpcm8(pred, step, p[i] >> 4, 4, 0));
                *o++ = from8(adpcm8(pred, step, p[i] & 0x0F, 4, 0));
            }
        } else if (codec_ == kAdpcm26) {
            // Each byte holds codes of 3, 3 and 2 bits, high bits first. The 2-bit one passes
            // width 2, so its sign bit and limit differ while prediction and step are shared.
            for (; i < n; ++i) {
                *o++ = from8(adpcm8(pred, step, p[i] >> 5, 3, 0));
                *o++ = from8(adpcm8(pred, step, (p[i] >> 2) & 7, 3, 0));
                *o++ = from8(adpcm8(pred, step, p[i] & 3, 2, 0));
            }
        } else {
            // Four codes a byte from the top down. The extra shift of 2 makes the one nonzero
            // magnitude worth 4, 8, 16 or 32, depending on step.
            for (; i < n; ++i)
                for (int s = 6; s >= 0; s -= 2)
                    *o++ = from8(adpcm8(pred, step, (p[i] >> s) & 3, 2, 2));
        }
        pred_ = pred;
        step_ = step;
        return static_cast<std::size_t>(o - out);
    }
    case kAdpcm16: {
        // Two codes a byte: both of one channel in mono, one of each in stereo.
        int pred0 = pred16_[0], step0 = step16_[0];
        if (channels_ == 1) {
            for (std::size_t i = 0; i < n; ++i) {
                *o++ = adpcm16(pred0, step0, p[i] >> 4);
                *o++ = adpcm16(pred0, step0, p[i] & 0x0F);
            }
        } else {
            int pred1 = pred16_[1], step1 = step16_[1];
            for (std::size_t i = 0; i < n; ++i) {
                *o++ = adpcm16(pred0, step0, p[i] >> 4);
                *o++ = adpcm16(pred1, step1, p[i] & 0x0F);
            }
            pred16_[1] = pred1;
            step16_[1] = step1;
        }
        pred16_[0] = pred0;
        step16_[0] = step0;
        return static_cast<std::size_t>(o - out);
    }
    default:
        return 0;
    }
}

// ---- analysis ---------------------------------------------------------------

namespace {

// The frames the converter writes, counted from the pieces.
class FrameTally final : public Tally {
  public:
    void take(const Piece& p) override {
        if (p.kind == Piece::Repeat) return;
        if (p.kind == Piece::Silence) {
            // Silence before any sound has no format to belong to, so it is held back until the
            // first sound adds it to frames, or until analyse finds that there was none.
            if (!hasSound) {
                pendingSilence += p.silenceFrames;
                if (silenceRate == 0) silenceRate = p.format.rate;
            } else {
                frames += p.silenceFrames;
            }
            carry = 0;
            return;
        }
        // Partial frames are dropped where a block starts, as the converter does.
        if (p.blockStart) {
            carry = 0;
            needReference = true;
        }
        // Samples of a split frame carry over within a block and its continuations: in stereo, 5
        // samples give 2 frames and carry 1, and 3 more then give another 2.
        const std::uint64_t s = carry + samplesIn(p.format.codec, p.dataSize, needReference);
        if (p.dataSize > 0) needReference = false;
        if (!hasSound) {
            if (s == 0) return; // an empty block sets no format
            hasSound = true;
            first = p.format;
            frames += pendingSilence;
        }
        frames += s / p.format.channels;
        carry = s % p.format.channels;
    }
    // Holds what affects how later pieces are counted. The totals are left to sums, since they
    // grow and would keep two rounds from ever matching.
    std::vector<std::uint64_t> state() const override {
        return {hasSound,   first.rate, first.codec,   first.channels,
                first.bits, carry,      needReference, silenceRate};
    }
    std::vector<std::uint64_t> sums() const override { return {frames, pendingSilence}; }
    void addRepeated(const std::vector<std::uint64_t>& before,
                     const std::vector<std::uint64_t>& after, std::uint64_t n) override {
        // The indices follow the order in sums: frames first, then pending silence.
        frames += (after[0] - before[0]) * n;
        pendingSilence += (after[1] - before[1]) * n;
    }

    bool hasSound = false;
    Format first;
    std::uint64_t frames = 0;
    std::uint64_t carry = 0;
    std::uint64_t pendingSilence = 0;
    std::uint32_t silenceRate = 0;
    // An ADPCM block's reference byte comes with its first data, which may
    // only arrive in a continuation block.
    bool needReference = true;
};

// Two tallies fed the same pieces in one walk.
class PairTally final : public Tally {
  public:
    PairTally(Tally& a, Tally& b) : a_(a), b_(b) {}
    void take(const Piece& p) override {
        a_.take(p);
        b_.take(p);
    }
    std::vector<std::uint64_t> state() const override { return joined(a_.state(), b_.state()); }
    std::vector<std::uint64_t> sums() const override { return joined(a_.sums(), b_.sums()); }
    void addRepeated(const std::vector<std::uint64_t>& before,
                     const std::vector<std::uint64_t>& after, std::uint64_t n) override {
        // a_ must return the same number of sums each time, as that number tells where the part of
        // b_ begins.
        const auto split = static_cast<std::ptrdiff_t>(a_.sums().size());
        a_.addRepeated({before.begin(), before.begin() + split},
                       {after.begin(), after.begin() + split}, n);
        b_.addRepeated({before.begin() + split, before.end()}, {after.begin() + split, after.end()},
                       n);
    }

  private:
    static std::vector<std::uint64_t> joined(std::vector<std::uint64_t> a,
                                             const std::vector<std::uint64_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    Tally& a_;
    Tally& b_;
};

// Only block headers and fields are read, a few blocks' worth at a time.
constexpr std::size_t kHeaderWalkBuffer = 4096;

} // namespace

// also may be null; otherwise it sees the same pieces as the frame count, in the same walk.
Info analyse(InFile& file, std::uint64_t begin, std::uint64_t size, Repeats repeats, Tally* also,
             std::uint64_t maxBlocks) {
    Info info;
    FileRange src(file, begin, size, kHeaderWalkBuffer);
    Reader rd(src);
    rd.limitBlocks(maxBlocks);
    // A refused header leaves isVoc false and the rest of info at its defaults, apart from status
    // and warnings.
    if (Status opened = rd.open(); !opened) {
        info.status = std::move(opened);
        info.warnings = rd.warnings().lines();
        return info;
    }
    info.isVoc = true;
    info.header = rd.header();
    FrameTally t;
    if (also) {
        PairTally both(t, *also);
        walk(rd, both, repeats);
    } else {
        walk(rd, t, repeats);
    }
    info.hasSound = t.hasSound;
    info.first = t.first;
    info.frames = t.frames;
    // A file of nothing but silence is described as 8-bit mono at the first silence rate, so it
    // still has a length.
    if (!t.hasSound && t.pendingSilence > 0) {
        info.first = Format{t.silenceRate, kPcm8, 1, 8};
        info.frames = t.pendingSilence;
    }
    const std::uint32_t rate = info.first.rate;
    info.seconds = rate > 0 ? static_cast<double>(info.frames) / rate : 0.0;
    info.terminator = rd.terminated();
    info.truncated = rd.truncated();
    info.truncatedAt = rd.truncatedAt();
    info.blockCounts = rd.blockCounts();
    info.unknownBlocks = rd.unknownBlocks();
    info.codecs = rd.codecsSeen();
    info.warnings = rd.warnings().lines();
    info.blocksRead = rd.blocksRead();
    info.stoppedAtBound = rd.stoppedAtBound();
    // Filled in last: a read that fails midway shows here, while the counts up to that point stay
    // in info.
    info.status = rd.readStatus();
    return info;
}

} // namespace vorlix::voc
