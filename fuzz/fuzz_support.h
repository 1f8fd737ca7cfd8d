#pragma once
// Shared by the fuzz targets: whole-file I/O (the tests' own), the count of
// open files, and a private scratch root per process.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "whole_files.h"

namespace vorlix::fuzz {

using test::readFile;
using test::writeFile;

[[noreturn]] inline void fault(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target, what.c_str());
    std::abort();
}

inline int openFds() {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

// A fresh, empty folder prefix<pid> on tmpfs where there is one. Roots of
// runs that died (a finding ends the process) are cleared first.
inline std::filesystem::path scratchRoot(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    for (const auto& e : fs::directory_iterator(base, ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0 && !fs::exists("/proc/" + n.substr(prefix.size()), ec))
            fs::remove_all(e.path(), ec);
    }
    fs::path root = base / (prefix + std::to_string(::getpid()));
    fs::remove_all(root, ec);
    fs::create_directories(root);
    return root;
}

} // namespace vorlix::fuzz
