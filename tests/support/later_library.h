#pragma once
// A library that appears while a test runs, as one installed meanwhile: the
// folder it goes into is one the test programs search by a bare name (their
// own folder on Windows, an absolute one in their RUNPATH elsewhere).

#include <filesystem>
#include <string>

#include "base/system.h"
#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace vorlix::test {

inline std::filesystem::path laterLibraryFolder() {
#ifdef _WIN32
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return std::filesystem::path(std::wstring(buf, n)).parent_path();
#else
    return VORLIX_LATER_LIBS;
#endif
}

// The file of the library holding that function ("" when unknown).
inline std::filesystem::path libraryFileOf(const void* function) {
#ifdef _WIN32
    HMODULE h = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(function), &h))
        return {};
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(h, buf, MAX_PATH);
    return std::filesystem::path(std::wstring(buf, n));
#else
    Dl_info info{};
    if (dladdr(function, &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
#endif
}

// A file name of the platform's for a library no system has.
inline std::string laterLibraryName(const std::string& stem) {
#ifdef _WIN32
    return stem + ".dll";
#else
    return "lib" + stem + ".so.1";
#endif
}

} // namespace vorlix::test
