/*
 * Reduces a path to a pair of numbers that the system assigns to the file behind it, so two paths
 * are compared by what they open rather than by spelling. Failures of any kind become nullopt.
 */
#include "base/file_identity.h"

#include "base/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vorlix {

std::optional<FileIdentity> fileIdentity(std::string_view utf8Path) {
    if (utf8Path.empty()) return std::nullopt;
    const std::filesystem::path p = toPath(utf8Path);
#ifdef _WIN32
    // No access asked for: a file another program holds open still answers.
    // Backup semantics open folders too.
    const HANDLE h =
        CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    // Closed before the result is tested, so the failure return does not leak the handle.
    CloseHandle(h);
    if (!ok) return std::nullopt;
    // The high half is widened before the shift: high 1 and low 2 give 0x100000002.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
#endif
}

bool sameFile(std::string_view a, std::string_view b) {
    const auto x = fileIdentity(a);
    // x is tested first because two empty optionals compare equal, which would make two missing
    // files the same file.
    return x && x == fileIdentity(b);
}

} // namespace vorlix
