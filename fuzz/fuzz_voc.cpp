// Arbitrary bytes converted as a VOC file, and analysed as a sound on its own
// and as an entry inside a larger file. Besides crashes, it stops on a WAV
// whose header does not describe its data, a failed conversion that leaves a
// file behind, an analysis that reads outside its byte range or counts other
// frames than the converter writes, repeats counted otherwise than walked, a
// stream that differs from the file, and a file left open.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "base/fileio.h"
#include "fuzz_support.h"
#include "sound/sound_check.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound/wav.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

// Small enough to keep each run quick; loops and silence reach it easily.
constexpr std::uint64_t kMaxData = 1u << 20;
// Inputs that visit no more blocks than this are also walked round by round.
constexpr std::uint64_t kMaxWalked = 200000;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_voc: %s\n", what.c_str());
    std::abort();
}

using fuzz::openFds;
using fuzz::readFile;

void writeAll(const fs::path& p, std::string_view bytes) {
    if (!fuzz::writeFile(p, bytes)) fault("cannot write " + p.string());
}

struct Scratch {
    fs::path root, in, padded, out, stream;
    Scratch() {
        root = fuzz::scratchRoot("vorlix-fuzz-voc-");
        in = root / "in.voc";
        padded = root / "padded.bin";
        out = root / "out.wav";
        stream = root / "stream.wav";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::size_t entries(const fs::path& dir) {
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
        ++n;
    return n;
}

std::string reasonOf(const voc::Info& i) {
    return i.status ? std::string() : i.status.error().reason;
}

bool sameInfo(const voc::Info& a, const voc::Info& b) {
    return a.isVoc == b.isVoc && reasonOf(a) == reasonOf(b) && a.hasSound == b.hasSound &&
           a.first == b.first && a.frames == b.frames && a.terminator == b.terminator &&
           a.truncated == b.truncated && a.blockCounts == b.blockCounts &&
           a.unknownBlocks == b.unknownBlocks && a.codecs == b.codecs && a.warnings == b.warnings;
}

bool sameCheck(const SoundCheck& a, const SoundCheck& b) {
    return a.kind == b.kind && a.coding == b.coding && a.rate == b.rate && a.bits == b.bits &&
           a.channels == b.channels && a.bytes == b.bytes && a.original.plays == b.original.plays &&
           a.original.reason == b.original.reason && a.ports.plays == b.ports.plays &&
           a.ports.reason == b.ports.reason && a.notes == b.notes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch s;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    fs::remove(s.out, ec);
    writeAll(s.in, input);
    // The same bytes as an entry inside a bank: other bytes on both sides.
    const std::string before(37, '\x01'), after(23, '\x02');
    writeAll(s.padded, before + std::string(input) + after);

    const int fdsBefore = openFds();
    voc::ConvertOptions options;
    options.maxDataBytes = kMaxData;
    const Result<voc::Converted> r = voc::convertToWav(s.in, s.out, options);

    InFile alone, inside;
    if (!alone.open(s.in) || !inside.open(s.padded)) fault("cannot reopen the input");
    const voc::Info info = voc::analyse(alone, 0, size);
    const voc::Info infoInside = voc::analyse(inside, before.size(), size);
    const SoundCheck check = checkSound(alone, 0, size);
    const SoundCheck checkInside = checkSound(inside, before.size(), size);
    std::uint64_t visits = info.unknownBlocks;
    for (auto n : info.blockCounts)
        visits += n;
    if (visits <= kMaxWalked) {
        if (!sameInfo(info, voc::analyse(alone, 0, size, voc::Repeats::Walked)))
            fault("the analysis counts repeats otherwise than it walks them");
        if (!sameCheck(check, checkSound(alone, 0, size, voc::Repeats::Walked)))
            fault("the check counts repeats otherwise than it walks them");
    }
    alone.close();
    inside.close();
    if (openFds() != fdsBefore) fault("a file was left open");

    if (!sameInfo(info, infoInside)) fault("the analysis of an entry reads outside its bytes");
    if (!sameCheck(check, checkInside)) fault("the check of an entry reads outside its bytes");
    if (readFile(s.in) != input) fault("the input changed");

    if (!r) {
        const std::string why = r.error().message();
        if (why.empty() || why.find('\n') != std::string::npos)
            fault("failure without a one-line reason");
        if (entries(s.root) != 2) fault("a failed conversion left a file behind");
        return 0;
    }
    if (entries(s.root) != 3) fault("the conversion left other files than its output");
    if ((r->channels != 1 && r->channels != 2) || (r->bits != 8 && r->bits != 16) || r->rate == 0)
        fault("unusable WAV shape");
    const std::uint64_t frameBytes = std::uint64_t{r->channels} * (r->bits / 8);
    const std::uint64_t dataBytes = r->frames * frameBytes;
    if (dataBytes > kMaxData) fault("the output exceeds its limit");
    const std::string wav = readFile(s.out);
    if (wav.size() != 44 + dataBytes + (dataBytes & 1)) fault("WAV size differs from its frames");
    const auto h = wav::header(r->channels, r->rate, r->bits, dataBytes);
    if (std::memcmp(wav.data(), h.data(), h.size()) != 0) fault("WAV header differs from its data");
    if (!info.isVoc) fault("converted although the analysis refuses it");
    // Unless cut at the limit, the converter writes exactly the frames analysed.
    const bool cut = r->cut != voc::Cut::None;
    if (!cut && info.frames != r->frames)
        fault("the analysis counts " + std::to_string(info.frames) +
              " frames, the converter wrote " + std::to_string(r->frames));

    // To a stream, whose header is written before the data, the same bytes.
    std::FILE* f = std::fopen(s.stream.c_str(), "wb");
    if (!f) fault("cannot write " + s.stream.string());
    const Result<voc::Converted> rs = voc::convertToStream(s.in, f, "stream", options);
    std::fclose(f);
    if (!rs || readFile(s.stream) != wav)
        fault("the stream differs from the file: " + (rs ? std::string() : rs.error().message()));
    fs::remove(s.stream, ec);
    return 0;
}
