#pragma once
// Whether the game will play a sound. The original DOS game plays a VOC only
// as 8-bit unsigned PCM (a sound-data block with codec 0, or a new-format
// block holding mono 8- or 16-bit PCM), skips ADPCM, stereo and silence
// blocks, and needs a terminator; it plays a WAV only as mono 8- or 16-bit
// PCM, reading its "fmt " chunk right after the RIFF header and its "data"
// chunk right after that. The source ports also take stereo, do without a
// terminator, find "fmt " and then "data" among other chunks, need at least
// 16 bytes, and one of them crashes on a VOC that holds no samples. In a bank the game
// plays entries 1 to 10 by position (ALT+F1 to ALT+F10) and never entry 0.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rts/bank.h"
#include "sound/voc.h"

namespace vorlix {

class InFile;
struct Directory;

struct Verdict {
    bool plays = false;
    std::string reason; // why not; empty when it plays
};

// The kind of a file that is neither a VOC nor a WAV file.
inline constexpr const char* kOtherKind = "other";

struct SoundCheck {
    std::string kind;       // "VOC", "WAV", kOtherKind, or "?" when it cannot be read
    std::string coding;     // "8-bit PCM", "4-bit ADPCM + 8-bit PCM", "format 0x0003"
    std::uint32_t rate = 0; // of the first sound data; 0 when unknown
    unsigned bits = 0;
    unsigned channels = 0;
    double seconds = 0;
    std::uint64_t bytes = 0;
    Verdict original;               // the DOS game
    Verdict ports;                  // the source ports
    std::vector<std::string> notes; // what is skipped or odd without stopping play
    std::uint64_t blocksRead = 0;   // VOC blocks read to find all this: the work it took
};

// A sound occupying [begin, begin + size) of an open file (a whole loose
// file, or an entry inside a bank): "RIFF" first means WAV, the VOC signature
// VOC, anything else kOtherKind. A VOC's repeats are counted, not walked,
// unless the caller asks otherwise.
SoundCheck checkSound(InFile& file, std::uint64_t begin, std::uint64_t size,
                      voc::Repeats repeats = voc::Repeats::Counted);

// A loose file by path; a file that cannot be opened plays nowhere.
SoundCheck checkSoundFile(const std::filesystem::path& file);

// For the window: whether the original game plays the file, and why not.
Verdict originalGamePlays(const std::filesystem::path& file);

struct EntryCheck {
    int index = 0;    // position in the directory
    std::string name; // raw entry name, trailing NULs removed
    SoundCheck sound;
};

// Every sound entry of a bank, with the position rule applied on top.
std::vector<EntryCheck> checkBank(InFile& bank, const Directory& directory);

} // namespace vorlix
