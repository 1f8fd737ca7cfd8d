#pragma once
// Writing a bank from ten sounds, and the entry names derived from their file
// names.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "rts/bank.h"
#include "rts/placement.h"

namespace vorlix {

// The eight Windows-1252 bytes of one name before the duplicate rule: the file
// name without its last four characters, cut to eight and filled with "_".
std::string entryStem(std::string_view fileNameUtf8);

// All ten names in order; a name equal to an earlier one gets its eighth
// character replaced by its own position's digit, scanning forward only.
std::array<std::string, kSounds>
deriveEntryNames(const std::array<std::string, kSounds>& fileNames);

// Appends ".rts" unless the last four characters already read ".RTS" in any case.
std::string withRtsSuffix(std::string name);

struct BankSound {
    std::filesystem::path path; // the bytes to write
    std::string entryName;      // exactly eight bytes
    // A link in path's place is refused, not read through: for a copy the
    // program made itself, where a link can only have been put by someone else.
    bool refuseLinks = false;
};

// Writes the bank completely to a temporary file beside out, then renames it
// over out: a failure leaves neither a partial file nor a damaged old bank.
Status writeBank(const std::filesystem::path& out, const std::array<BankSound, kSounds>& sounds);

// A sound at its directory position: the game plays entries 1 to 10 by
// position (ALT+F1 to ALT+F10), whatever their names.
struct PlacedSound {
    int position = 0;
    std::filesystem::path path;
    std::string entryName;    // one to eight bytes, filled with NUL bytes to eight
    bool refuseLinks = false; // as BankSound::refuseLinks
};

// Writes one to ten sounds at their positions, atomically as writeBank does.
// Every position up to the highest is a directory entry; one without a sound
// is empty (size 0, at the running offset, no name). When position 0 is free
// it holds "REMOSTRT" and "REMOSTOP" follows the last sound, so sounds at
// positions 1 to 10 give exactly the bank writeBank writes.
Status writePlacedBank(const std::filesystem::path& out, std::vector<PlacedSound> sounds);

// Whether eight bytes can be an entry name here, or why not. NUL bytes at the
// end are the format's own filling; elsewhere NUL, the other control
// characters and \ / : * ? " < > | are refused, because no bank with them
// could be unpacked into files (nor would entryStem ever make them).
Status checkEntryName(std::string_view name8);

// An entry name typed as text (UTF-8): one Windows-1252 byte per character,
// one to eight of them, short names filled with "_" as entryStem fills them.
// Refused with the reason when it cannot be one.
Result<std::string> entryNameFromText(std::string_view utf8);

} // namespace vorlix
