#pragma once
// Writing a bank from ten sounds, and the entry names derived from their file
// names.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "rts/bank.h"
#include "rts/error.h"

namespace vorlix {

// The eight Windows-1252 bytes of one name before the duplicate rule: the file
// name without its last four characters, cut to eight and filled with "_".
std::string entryStem(std::string_view fileNameUtf8);

// All ten names in order; a name equal to an earlier one gets its eighth
// character replaced by its own position's digit, scanning forward only.
std::array<std::string, kSounds> deriveEntryNames(const std::array<std::string, kSounds>& fileNames);

// Appends ".rts" unless the last four characters already read ".RTS" in any case.
std::string withRtsSuffix(std::string name);

struct BankSound {
    std::filesystem::path path; // the bytes to write
    std::string entryName;      // exactly eight bytes
    // A copy the program made itself: a link found in its place was put
    // there by someone else, and is not read through.
    bool ownCopy = false;
};

// Writes the bank completely to a temporary file beside out, then renames it
// over out: a failure leaves neither a partial file nor a damaged old bank.
std::optional<Error> writeBank(const std::filesystem::path& out,
                               const std::array<BankSound, kSounds>& sounds);

// The "Groovy!" report. Names are upper-cased only where the file system
// ignores case; elsewhere that would name a different file.
std::string savedReport(std::string_view fileName, std::string_view folder);

} // namespace vorlix
