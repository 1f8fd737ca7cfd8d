/*
 * Turns errno values into Error values and Error values into text. systemError gets its wording
 * from systemReason and its category from codeOf, and keeps the raw errno beside them.
 */
#include "base/error.h"

#include <cerrno>

#include "base/system.h"

namespace vorlix {

std::string Error::message() const {
    std::string m = file.empty() ? reason : file + ": " + reason;
    // Entry 0 and offset 0 are real places; only negative values mean absent. Entry 3 with offset
    // 12 adds " (entry 3, offset 12)".
    if (entry >= 0 || offset >= 0) {
        m += " (";
        if (entry >= 0) m += "entry " + std::to_string(entry);
        if (entry >= 0 && offset >= 0) m += ", ";
        if (offset >= 0) m += "offset " + std::to_string(offset);
        m += ")";
    }
    return m;
}

ErrorCode codeOf(int err, ErrorCode otherwise) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrorCode::NoPermission;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        // These override the caller's fallback, so inWriting() holds for a full disk even when
        // ReadFailed was passed.
        return ErrorCode::NoSpace;
    default:
        return otherwise;
    }
}

Error systemError(std::string file, int err, ErrorCode otherwise, std::string what) {
    std::string reason = what.empty() ? systemReason(err) : what + ": " + systemReason(err);
    return Error{std::move(file), std::move(reason), -1, -1, codeOf(err, otherwise), err};
}

} // namespace vorlix
