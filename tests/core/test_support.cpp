/*
 * Gives each test a folder of its own under the system's temporary folder, and removes it with its
 * contents on destruction.
 */
#include "test_support.h"

#include <random>

#include "rts/bank_numbers.h"

namespace vorlix::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path_ =
        fs::temp_directory_path() / ("vorlix-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace vorlix::test
