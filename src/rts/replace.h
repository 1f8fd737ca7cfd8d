#pragma once
// Replacing one sound of a bank in place of the whole, keeping the rest.

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"

namespace vorlix {

// Writes the bank anew with the sound at directory position (1 to 10, the
// ALT+F key) taken from the file: the header, the order of the directory,
// every other entry's data and name and every empty entry's sixteen bytes are
// kept; the data are laid back to back in directory order, so a bank of the
// layout writeBank writes stays in that layout. entryName (eight bytes)
// replaces the entry's name when given. An empty entry gets the sound and
// keeps its name, or, when it has none, is named after the file as
// entryStem names it. Atomic and refused where writeBank
// would refuse to replace a file; nothing is written on failure.
Status replaceSound(const std::filesystem::path& bank, int position,
                    const std::filesystem::path& sound,
                    const std::optional<std::string>& entryName);

} // namespace vorlix
