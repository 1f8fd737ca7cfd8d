#include "test_support.h"

#include <fstream>
#include <random>

#include "rts/codec.h"

namespace vorlix::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("vorlix-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 255);
    return s;
}

std::string buildBank(const std::vector<RawEntry>& entries, std::string_view data) {
    std::string dir;
    for (const auto& e : entries) {
        std::string name = e.name;
        name.resize(8, '\0');
        dir += le32(e.offset) + le32(e.size) + name;
    }
    return "IWAD" + le32(static_cast<std::uint32_t>(entries.size())) +
           le32(static_cast<std::uint32_t>(12 + data.size())) + std::string(data) + dir;
}

} // namespace vorlix::test
