#pragma once
// Reading VOC sound files as a stream of blocks, and decoding their samples.
// The reader never holds more of the file than one bounded buffer, so it
// serves the converter on large files and the analysis of sounds inside a
// bank alike (it reads a byte range of an open file).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_range.h"

namespace vorlix {

class InFile;

namespace voc {

inline constexpr std::size_t kHeaderSize = 26;
inline constexpr std::size_t kBufferSize = FileRange::kDefaultBuffer;

// Codec numbers as block types 1 and 9 give them.
enum Codec : std::uint16_t {
    kPcm8 = 0x0000,    // 8-bit unsigned
    kAdpcm4 = 0x0001,  // Creative 8-bit ADPCM, 4 bits a sample
    kAdpcm26 = 0x0002, // Creative 8-bit ADPCM, 2.6 bits a sample
    kAdpcm2 = 0x0003,  // Creative 8-bit ADPCM, 2 bits a sample
    kPcm16 = 0x0004,   // 16-bit signed, little-endian
    kAlaw = 0x0006,
    kMulaw = 0x0007,
    kAdpcm16 = 0x0200, // Creative 4-bit ADPCM decoding to 16 bits
};

bool isKnownCodec(std::uint16_t codec);
// A short name for messages ("8-bit PCM", "A-law", "codec 0x0005").
std::string codecName(std::uint16_t codec);
// 8 for 8-bit PCM and the 8-bit ADPCM schemes, 16 for the rest.
int decodedBits(std::uint16_t codec);

inline constexpr std::uint32_t rateFromTimeConstant(std::uint8_t tc) {
    return 1000000u / (256u - tc);
}
inline constexpr std::uint32_t rateFromExtended(std::uint16_t tc, unsigned channels) {
    return 256000000u / (channels * (65536u - tc));
}
// What the header's check word must be for its version.
inline constexpr std::uint16_t expectedCheckWord(std::uint16_t version) {
    return static_cast<std::uint16_t>(~version + 0x1234);
}

struct Format {
    std::uint32_t rate = 0;
    std::uint16_t codec = kPcm8;
    std::uint8_t channels = 1;
    std::uint8_t bits = 8; // as the block declares it (block 9), else implied by the codec
    bool operator==(const Format&) const = default;
};

// One step of the stream: sound data (a byte range of the file, not yet
// read), a run of silence, or a repeat going back to the start of its body
// (the body's pieces follow again).
struct Piece {
    enum Kind { Sound, Silence, Repeat } kind = Sound;
    Format format;                 // for silence only rate matters
    std::uint8_t blockType = 0;    // 1, 2, 9 or 3
    bool blockStart = false;       // a new sound-data block: decoding starts afresh
    std::uint64_t blockOffset = 0; // where the block's type byte is, within the range
    std::uint64_t dataOffset = 0;  // within the range
    std::uint64_t dataSize = 0;    // coded bytes present (a cut-short block gives fewer)
    std::uint64_t declaredSize = 0;
    std::uint64_t silenceFrames = 0;
    bool afterUnknown = false; // a block of unknown type came before it
};

// Warnings by kind: the same text from many blocks is one line with a count.
struct Warning {
    std::string text;
    std::uint64_t offset = 0; // of the first block it came from
    std::uint64_t count = 1;
};

class Warnings {
  public:
    void add(std::uint64_t offset, std::string text);
    // Each kind's count grows by n times its growth from `before`, and the
    // dropped ones likewise (repeats counted rather than walked).
    void addRepeated(const std::vector<std::uint64_t>& before,
                     const std::vector<std::uint64_t>& after, std::uint64_t droppedBefore,
                     std::uint64_t droppedAfter, std::uint64_t n);
    std::vector<std::uint64_t> counts() const;
    const std::vector<Warning>& list() const { return list_; }
    std::uint64_t dropped() const { return dropped_; }
    // One line each: "offset O: TEXT (N times)".
    std::vector<std::string> lines() const;

  private:
    std::vector<Warning> list_;
    std::uint64_t dropped_ = 0;
};

struct Header {
    std::uint16_t firstBlock = 26;
    std::uint16_t version = 0;
    std::uint16_t checkWord = 0;
    bool checkOk = true;
};

class Reader {
  public:
    explicit Reader(FileRange& src) : src_(src) {}

    // Reads and checks the header: why it is no VOC (BadData), or cannot be
    // read (ReadFailed). The error names no file; the caller knows it.
    Status open();
    // The next sound or silence piece; false at the end of the data, or where
    // the file could not be read (readStatus() then says so).
    bool next(Piece& p);
    // Whether the blocks read so far could all be read.
    Status readStatus() const;

    const Header& header() const { return header_; }
    bool terminated() const { return terminated_; } // a type 0 block ended the data
    // Reads no more than n blocks; stoppedAtBound() once it stopped there.
    void limitBlocks(std::uint64_t n) { maxBlocks_ = n; }
    bool stoppedAtBound() const { return stoppedAtBound_; }
    bool truncated() const { return truncated_; } // the file ends inside a block
    std::uint64_t truncatedAt() const { return truncatedAt_; }
    // Block types met, 0 to 9, each counted once per visit; others in unknownBlocks.
    const std::array<std::uint64_t, 10>& blockCounts() const { return blockCounts_; }
    std::uint64_t unknownBlocks() const { return unknownBlocks_; }
    const std::vector<std::uint16_t>& codecsSeen() const { return codecs_; }
    Warnings& warnings() { return warnings_; }
    const Warnings& warnings() const { return warnings_; }

    // A loop that would revisit more blocks than this stops repeating.
    static constexpr std::uint64_t kMaxRepeatedVisits = std::uint64_t{1} << 24;

    // Blocks read so far: the work done, whatever the repeats add up to.
    std::uint64_t blocksRead() const { return blocksRead_; }

    // Where a walk stands at the start of a repeat's round: the state that
    // decides what the round does, and the counts it adds to.
    struct Round {
        std::uint64_t pos = 0;
        std::optional<Format> current, extended;
        bool bodyHadSound = false;
        std::size_t warningKinds = 0, codecKinds = 0;
        std::uint64_t left = 0; // rounds still to come after this one
        std::uint64_t repeatedVisits = 0;
        std::array<std::uint64_t, 10> blockCounts{};
        std::uint64_t unknownBlocks = 0;
        std::vector<std::uint64_t> warningCounts;
        std::uint64_t warningsDropped = 0;
    };
    // Only right after a Repeat piece.
    Round round() const;
    static bool sameState(const Round& a, const Round& b);
    // Counts `periods` more runs of what happened from a to b (a the earlier
    // start of a round, b the current one) as if they had been walked.
    void repeatRounds(const Round& a, const Round& b, std::uint64_t periods);

  private:
    // A block's header as read, and the first of its fields.
    struct Block {
        std::uint8_t type = 0;
        std::uint64_t at = 0, dataAt = 0;
        std::uint64_t len = 0;                // as declared
        std::uint64_t present = 0;            // of those, in the file
        bool isShort = false;                 // the file ends inside it
        std::span<const std::uint8_t> fields; // up to 12 bytes after the header
    };
    // Enough for the longest fixed fields (block 9's) after the header.
    static constexpr std::size_t kBlockHead = 16;

    // The next block's header; nullopt at the end of the data, at a
    // terminator, or where the file ends or cannot be read.
    std::optional<Block> readBlock();
    // True when the block gave a piece.
    bool takeBlock(const Block& b, Piece& p);
    bool soundBlock(const Block& b, Piece& p);
    bool continuationBlock(const Block& b, Piece& p);
    bool silenceBlock(const Block& b, Piece& p);
    void repeatStart(const Block& b);
    bool repeatEnd(const Block& b, Piece& p);
    void extendedBlock(const Block& b);
    bool newFormatBlock(const Block& b, Piece& p);
    // The block holds its n bytes of fixed fields; else it is skipped or cut short.
    bool hasFields(const Block& b, std::uint64_t n);
    void soundPiece(const Block& b, Piece& p, const Format& f, std::uint64_t fieldBytes,
                    bool start);
    bool fail(std::string reason);
    void cutShort(std::uint64_t at, const std::string& what);
    void noteCodec(std::uint16_t codec);
    bool usableFormat(const Format& f, std::uint64_t at);

    FileRange& src_;
    Header header_;
    std::optional<Error> readError_;
    std::uint64_t pos_ = 0;
    bool done_ = false;
    bool terminated_ = false;
    bool stoppedAtBound_ = false;
    std::uint64_t maxBlocks_ = UINT64_MAX;
    bool truncated_ = false;
    std::uint64_t truncatedAt_ = 0;

    // The format a continuation block carries on, when there is one.
    std::optional<Format> current_;
    // Set by block 8, taken by the next block 1.
    std::optional<Format> extended_;

    struct Loop {
        std::uint64_t bodyStart = 0;
        std::uint64_t left = 0;    // repetitions still to come
        bool bodyHadSound = false; // a loop without sound is not worth repeating
    };
    std::optional<Loop> loop_;
    bool replaying_ = false;
    std::uint64_t repeatedVisits_ = 0;
    std::uint64_t blocksRead_ = 0;

    std::array<std::uint64_t, 10> blockCounts_{};
    std::uint64_t unknownBlocks_ = 0;
    std::vector<std::uint16_t> codecs_;
    Warnings warnings_;
};

// Samples a block of a given codec gives for n coded bytes, over all channels.
// For the 8-bit ADPCM schemes, withReference counts the leading raw byte.
std::uint64_t samplesIn(std::uint16_t codec, std::uint64_t bytes, bool withReference);

// Turns coded bytes into 16-bit samples, keeping its state from one call to
// the next within a block (and across continuation blocks).
class Decoder {
  public:
    void start(const Format& f); // a new sound-data block
    // At most kMaxOutputPerByte * in.size() samples are written to out. For
    // 16-bit PCM, in holds whole samples (the reader sees to that).
    std::size_t decode(std::span<const std::uint8_t> in, std::int16_t* out);
    static constexpr std::size_t kMaxOutputPerByte = 4;

  private:
    std::uint16_t codec_ = kPcm8;
    unsigned channels_ = 1;
    // 8-bit ADPCM
    bool needReference_ = true;
    int pred_ = 128;
    int step_ = 0;
    // 16-bit ADPCM, per channel
    std::array<int, 2> pred16_{};
    std::array<int, 2> step16_{};
};

// Sums gathered over the pieces of a VOC. A round of a repeat that starts in
// the same state as an earlier one does what that one did, so such rounds
// are counted rather than walked and the cost stays bounded by the file's
// size, however often the file repeats.
class Tally {
  public:
    virtual void take(const Piece& p) = 0;
    // What decides what later pieces add.
    virtual std::vector<std::uint64_t> state() const = 0;
    // What only adds up.
    virtual std::vector<std::uint64_t> sums() const = 0;
    // Each sum grows by n times its growth from before to after.
    virtual void addRepeated(const std::vector<std::uint64_t>& before,
                             const std::vector<std::uint64_t>& after, std::uint64_t n) = 0;

  protected:
    ~Tally() = default;
};

// Walked visits every round, as the converter does; the tests hold the two
// against each other.
enum class Repeats { Counted, Walked };

// Feeds the pieces to the tally (Repeat pieces included) until the end.
void walk(Reader& reader, Tally& tally, Repeats repeats = Repeats::Counted);

// What a VOC holds, gathered without decoding its samples.
struct Info {
    bool isVoc = false;
    Status status = Done{}; // why it is none, or why it could not be read to the end
    Header header;
    bool hasSound = false;
    Format first;             // of the first sound-data block
    std::uint64_t frames = 0; // as the converter writes them, silence and repeats included
    double seconds = 0;
    bool terminator = false;
    bool truncated = false;
    std::uint64_t truncatedAt = 0; // where the block cut short starts
    std::array<std::uint64_t, 10> blockCounts{};
    std::uint64_t unknownBlocks = 0;
    std::vector<std::uint16_t> codecs;
    std::vector<std::string> warnings;
    std::uint64_t blocksRead = 0; // the work it took
    bool stoppedAtBound = false;  // maxBlocks read: what follows is not known
};

// What the game check reads of a VOC at most: real files hold a few blocks,
// and a file of millions of tiny ones costs no more than this.
inline constexpr std::uint64_t kMaxCheckedBlocks = 2048;

// Reads only block headers and fields, at most maxBlocks of them. `also`,
// when given, is fed the same pieces in the same walk.
Info analyse(InFile& file, std::uint64_t begin, std::uint64_t size,
             Repeats repeats = Repeats::Counted, Tally* also = nullptr,
             std::uint64_t maxBlocks = UINT64_MAX);

} // namespace voc
} // namespace vorlix
