#pragma once
// Whether the game will play a sound, engine by engine.
//
// The original DOS game plays a VOC only as 8-bit unsigned PCM (a sound-data
// block with codec 0, or a new-format block holding mono 8- or 16-bit PCM),
// skips ADPCM, stereo and silence blocks, and needs a terminator; it plays a
// WAV only as mono 8- or 16-bit PCM, reading its "fmt " chunk right after the
// RIFF header and its "data" chunk right after that.
//
// EDuke32, NBlood and JFDuke3D take a sound by its first bytes. A WAV needs
// "fmt " at byte 12 and the "data" chunk header at once after it (at byte 20
// plus the "fmt " size, no pad byte), format 1, one or two channels, 8 or 16
// bits. A VOC plays from its 8-bit sound blocks (after an extended block of
// pack 0, mono or stereo) and its new-format blocks of 8- or 16-bit PCM, mono
// or stereo; silence, marker and text blocks and packed blocks are skipped,
// repeats repeat, and an unknown block type ends the sound. Ogg Vorbis plays
// in all three (JFDuke3D only when built with Vorbis), FLAC in EDuke32 and
// NBlood only.
//
// No game plays a rate of 0, below 1000 Hz or above 192000 Hz. In a bank the
// game plays entries 1 to 10 by position (ALT+F1 to ALT+F10), never entry 0.
//
// Judging reads a bounded amount of any file: fixed offsets, at most
// wav::kMaxChunks chunk headers, at most voc::kMaxCheckedBlocks block
// headers, and the first and last pages of an Ogg file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rts/bank.h"
#include "sound/voc.h"

namespace vorlix {

class InFile;
struct Directory;

struct Verdict {
    Verdict(bool p = false, std::string why = {}, std::string when = {})
        : plays(p), reason(std::move(why)), condition(std::move(when)) {}
    bool plays = false;
    std::string reason;    // why not; empty when it plays
    std::string condition; // when it plays only so ("when built with Vorbis")
};

// The engines each verdict speaks for, as the check names them.
inline constexpr const char* kOriginalGame = "original game";
inline constexpr const char* kPorts = "EDuke32, NBlood, JFDuke3D";
inline constexpr const char* kPortsButJf = "EDuke32, NBlood";
inline constexpr const char* kJfDuke = "JFDuke3D";

// No game plays a sound outside these rates.
inline constexpr std::uint32_t kMinRate = 1000;
inline constexpr std::uint32_t kMaxRate = 192000;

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
    Verdict original;              // the DOS game
    Verdict ports;                 // EDuke32 and NBlood, and JFDuke3D unless jfduke says otherwise
    std::optional<Verdict> jfduke; // where JFDuke3D differs from the other two
    // Why "Make playable" cannot fix it (WAV, Ogg, FLAC); empty when it can.
    std::string unfixable;
    std::vector<std::string> notes; // what is skipped or odd without stopping play
    std::uint64_t blocksRead = 0;   // VOC blocks read to find all this: the work it took
};

// One verdict and the engines it speaks for.
struct EngineVerdict {
    std::string engines;
    Verdict verdict;
};
// The original game's verdict, then the ports' (split when JFDuke3D differs).
std::vector<EngineVerdict> engineVerdicts(const SoundCheck& sound);
// "plays", "plays when built with Vorbis", "does not play: REASON".
std::string verdictText(const Verdict& v);
// The ports' verdicts on one line: "EDuke32, NBlood, JFDuke3D: plays".
std::string portsLine(const SoundCheck& sound);

// A sound occupying [begin, begin + size) of an open file (a whole loose
// file, or an entry inside a bank): "RIFF" first means WAV, the VOC signature
// VOC, "OggS" Ogg, "fLaC" FLAC, anything else kOtherKind. A VOC's repeats are counted, not walked,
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
