/*
 * Sends text to a stream by one of two routes. On Windows, a successful GetConsoleMode marks a
 * console, whose text is converted to UTF-16 and written straight to its handle; other streams get
 * their bytes through fwrite. Elsewhere fwrite is the only route.
 */
#include "base/console.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>
#endif

namespace vorlix {

#ifdef _WIN32

namespace {

// A stream without a descriptor yields an invalid handle, on which GetConsoleMode fails, so it
// counts as no console.
HANDLE handleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

} // namespace

bool isConsole(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

bool writeText(std::FILE* stream, std::string_view utf8) {
    const HANDLE h = handleOf(stream);
    DWORD mode = 0;
    if (!GetConsoleMode(h, &mode))
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    // What went through the C library before stays in order.
    std::fflush(stream);
    // MultiByteToWideChar rejects a length of 0, so without this return empty text would be
    // reported as a failure.
    if (utf8.empty()) return true;
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    // A console takes a limited amount at once.
    constexpr std::size_t kChunk = 8192;
    // Advances by what was really written, so a short write resumes at the right unit: 20000 units
    // go as 8192, 8192 and 3616 when each call writes its whole part. A call that writes nothing
    // counts as failure, or the loop would never end.
    for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min(kChunk, wide.size() - at));
        if (!WriteConsoleW(h, wide.data() + at, part, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

#else

bool isConsole(std::FILE*) {
    return false;
}

bool writeText(std::FILE* stream, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

#endif

} // namespace vorlix
