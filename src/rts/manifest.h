#pragma once
// The manifest that extract leaves beside the sounds, so that a bank can be
// rebuilt with its own names on its own keys. One line per sound, three
// fields separated by tabs: the directory position, the eight name bytes
// (printable ASCII as itself, "\\" for a backslash, "\xNN" for every other
// byte) and the sound's file. Lines beginning with "#" and empty lines are
// left out.

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlix {

inline constexpr std::string_view kManifestName = "bank.txt";

struct ManifestSound {
    int position = 0;
    std::string entryName; // eight bytes
    std::string file;      // UTF-8; a name in the manifest's folder
    int line = 0;          // where it stands in the manifest, from 1
};

// Reversible for any bytes; the text holds only printable ASCII.
std::string escapeEntryName(std::string_view bytes);
// The bytes back, or false when the text is not one escapeEntryName could
// write (a bad escape, a byte that is not printable ASCII).
bool unescapeEntryName(std::string_view text, std::string& bytes);

// The whole manifest, its comment naming the bank it came from.
std::string manifestText(std::string_view bankName, const std::vector<ManifestSound>& sounds);

// The sounds in position order: one to ten, each position once, positions 0
// to kMaxPosition. A name shorter than eight bytes is filled with "_"; every
// name must pass checkEntryName. A refusal begins with "line N: " when it is
// about one line. A text that is not UTF-8 is read as Windows-1252.
Result<std::vector<ManifestSound>> parseManifest(std::string_view text);

} // namespace vorlix
