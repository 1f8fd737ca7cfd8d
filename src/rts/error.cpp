/*
 * Builds the one-line text of an Error, leaving out an empty file name and a negative entry or
 * offset.
 */
#include "rts/error.h"

namespace vorlix {

std::string Error::message() const {
    std::string m = file.empty() ? reason : file + ": " + reason;
    // Entry 3 with offset 60 adds " (entry 3, offset 60)"; zero is a real position and is shown.
    if (entry >= 0 || offset >= 0) {
        m += " (";
        if (entry >= 0) m += "entry " + std::to_string(entry);
        if (entry >= 0 && offset >= 0) m += ", ";
        if (offset >= 0) m += "offset " + std::to_string(offset);
        m += ")";
    }
    return m;
}

} // namespace vorlix
