/*
 * Builds the argument list without the program name. On Windows it splits the wide command line
 * itself and ignores argv; if that split fails, or on other systems, argv is copied as it stands.
 */
#include "base/arguments.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>
#endif

namespace vorlix {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i) {
            // Unpaired surrogates become U+FFFD rather than an exception.
            int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            // The count n includes the terminating NUL, which pop_back removes: "abc" gives n = 4
            // and leaves 3 bytes. A failed conversion starts from one NUL and so becomes an empty
            // argument, which keeps later arguments in position.
            std::string a(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
            if (n > 0)
                ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, a.data(), n, nullptr, nullptr);
            a.pop_back();
            args.push_back(std::move(a));
        }
        ::LocalFree(wide);
        return args;
    }
#endif
    // With argc 0 both ends are argv, giving an empty list instead of a range that starts past its
    // end.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace vorlix
