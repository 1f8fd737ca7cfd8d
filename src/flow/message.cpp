/*
 * Works on a copy, so the caller's error keeps its raw file name and reason.
 */
#include "flow/message.h"

#include "base/printable.h"
#include "base/text.h"

namespace vorlix {

std::string printableMessage(const Error& e) {
    Error shown = e;
    shown.file = printable(e.file);
    shown.reason = printable(e.reason);
    return shown.message();
}

} // namespace vorlix
