#pragma once
// Fixtures for the core tests: a private temporary folder; whole-file I/O
// and bank bytes with any directory come from the shared support.

#include <filesystem>
#include <string_view>

#include "bank_bytes.h"
#include "whole_files.h"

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

} // namespace vorlix::test
