#pragma once
// A failure as a value: which file, why, and where in it.

#include <cstdint>
#include <string>

namespace vorlix {

struct Error {
    std::string file;         // the file concerned, as the user knows it
    std::string reason;       // one short sentence, no trailing full stop
    std::int64_t offset = -1; // byte offset in the file, when one applies
    int entry = -1;           // directory entry index, when one applies

    // "FILE: REASON (entry E, offset O)" with the parts that apply.
    std::string message() const;
};

} // namespace vorlix
