#pragma once
// Which file a path leads to, whatever the path: another drive letter, a
// subst drive, a link or a letter case of its own all lead to one identity.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlix {

// Windows: the volume's serial number and the file's index on it
// (GetFileInformationByHandle); elsewhere the device and the inode.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file or folder the UTF-8 path leads to (links
// followed); nothing when there is none or it cannot be read.
std::optional<FileIdentity> fileIdentity(std::string_view utf8Path);

// Whether both paths lead to one existing file or folder.
bool sameFile(std::string_view a, std::string_view b);

} // namespace vorlix
