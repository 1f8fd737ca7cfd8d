#pragma once
// Sound files built byte by byte for the tests (from the shared support), and
// a runner for the built programs.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sound/voc.h"
#include "test_support.h"
#include "voc_wav_bytes.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vorlix::test {

namespace fs = std::filesystem;

struct ProgramRun {
    int code = -1;
    std::string err;
};

// Runs a built program of the project with its standard error (and, when
// wanted, its output) caught in files.
inline ProgramRun runProgram(const std::string& name, const std::string& args,
                             const fs::path& errFile, std::string* output = nullptr) {
    const std::string program = (fs::path(VORLIX_BIN_DIR) / name).string();
    const std::string cmd =
        program + " " + args + " >" + errFile.string() + ".out 2>" + errFile.string();
    int st = std::system(cmd.c_str());
    ProgramRun r;
#ifdef _WIN32
    r.code = st;
#else
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
#endif
    r.err = readFile(errFile);
    if (output) *output = readFile(errFile.string() + ".out");
#ifdef _WIN32
    // Text-mode streams end lines with CR LF there; compare the lines alone.
    std::erase(r.err, '\r');
    if (output) std::erase(*output, '\r');
#endif
    fs::remove(errFile.string() + ".out");
    return r;
}

} // namespace vorlix::test
