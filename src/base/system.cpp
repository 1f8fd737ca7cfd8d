/*
 * Turns errno values and Windows error codes into text through the standard library's categories.
 */
#include "base/system.h"

#include <system_error>

namespace vorlix {

std::string systemReason(int err) {
    return std::generic_category().message(err);
}

#ifdef _WIN32
std::string windowsReason(DWORD err) {
    return std::system_category().message(static_cast<int>(err));
}
#endif

} // namespace vorlix
