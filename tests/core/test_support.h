#pragma once
// Fixtures for the core tests: a private temporary folder, whole-file I/O and
// a builder of bank bytes with any directory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& p, std::string_view bytes);
std::string readFile(const std::filesystem::path& p);
std::string le32(std::uint32_t v);

struct RawEntry {
    std::uint32_t offset;
    std::uint32_t size;
    std::string name; // up to eight bytes; NUL-filled
};
// "IWAD", count, directory offset 12 + data.size(), data, directory.
std::string buildBank(const std::vector<RawEntry>& entries, std::string_view data);

} // namespace vorlix::test
