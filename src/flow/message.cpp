/*
 * Builds the message text from a cleaned copy, leaving the caller's error unchanged.
 */
#include "flow/message.h"

#include "rts/text.h"

namespace vorlix {

std::string printableMessage(const Error& e) {
    Error shown = e;
    shown.file = printable(e.file);
    shown.reason = printable(e.reason);
    return shown.message();
}

} // namespace vorlix
