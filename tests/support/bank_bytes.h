#pragma once
// Banks written out byte by byte. Plain std and none of the project's code,
// so that a fault in the bank code cannot hide in the bytes that test it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlix::test {

inline std::string le16(unsigned v) {
    return {char(v & 255), char((v >> 8) & 255)};
}
inline std::string le24(unsigned v) {
    return {char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255)};
}
inline std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

struct RawEntry {
    std::uint32_t offset;
    std::uint32_t size;
    std::string name; // up to eight bytes; NUL-filled
};

// "IWAD", count, directory offset 12 + data size, data, directory.
inline std::string buildBank(const std::vector<RawEntry>& entries, std::string_view data) {
    std::string dir;
    for (const RawEntry& e : entries) {
        std::string name = e.name;
        name.resize(8, '\0');
        dir += le32(e.offset) + le32(e.size) + name;
    }
    return "IWAD" + le32(static_cast<std::uint32_t>(entries.size())) +
           le32(static_cast<std::uint32_t>(12 + data.size())) + std::string(data) + dir;
}

// A bank of the given sounds (entry name, data) between the two markers.
inline std::string bankOf(const std::vector<std::pair<std::string, std::string>>& sounds) {
    std::string data;
    std::vector<RawEntry> dir{{0, 0, "REMOSTRT"}};
    for (const auto& [name, bytes] : sounds) {
        dir.push_back({static_cast<std::uint32_t>(12 + data.size()),
                       static_cast<std::uint32_t>(bytes.size()), name});
        data += bytes;
    }
    dir.push_back({0, 0, "REMOSTOP"});
    return buildBank(dir, data);
}

} // namespace vorlix::test
