#pragma once
// Sound files built byte by byte for the tests, and a runner for the built
// programs.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "sound/voc.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vorlix::test {

namespace fs = std::filesystem;

// ---- VOC building -----------------------------------------------------------

inline std::string le16(unsigned v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
inline std::string le24(unsigned v) { return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255)}; }

inline std::string header(unsigned first = 26, unsigned version = 0x010A, int check = -1) {
    std::string h = "Creative Voice File\x1A" + le16(first) + le16(version) +
                    le16(check < 0 ? voc::expectedCheckWord(static_cast<std::uint16_t>(version))
                                   : static_cast<unsigned>(check));
    h.resize(first, '\0');
    return h;
}
inline std::string block(unsigned type, const std::string& body) { return char(type) + le24(unsigned(body.size())) + body; }
inline std::string sound1(unsigned tc, unsigned codec, const std::string& data) {
    return block(1, std::string{char(tc), char(codec)} + data);
}
inline std::string sound9(std::uint32_t rate, unsigned bits, unsigned channels, unsigned codec, const std::string& data) {
    return block(9, le32(rate) + char(bits) + char(channels) + le16(codec) + std::string(4, '\0') + data);
}
inline std::string continuation(const std::string& data) { return block(2, data); }
inline std::string silence(unsigned framesMinus1, unsigned tc) { return block(3, le16(framesMinus1) + char(tc)); }
inline std::string marker(unsigned m) { return block(4, le16(m)); }
inline std::string text(const std::string& t) { return block(5, t + '\0'); }
inline std::string repeat(unsigned count) { return block(6, le16(count)); }
inline std::string repeatEnd() { return block(7, ""); }
inline std::string extended(unsigned tc, unsigned pack, unsigned mode) { return block(8, le16(tc) + char(pack) + char(mode)); }
inline const std::string kEnd(1, '\0');

inline std::string s16(std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s += le16(static_cast<unsigned>(x) & 0xFFFF);
    return s;
}
inline std::string u8(std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s += char(x);
    return s;
}

// A canonical WAV, or one with another "fmt " size (padded when odd), chunks
// before "fmt " or between "fmt " and "data".
inline std::string wav(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                       const std::string& data, const std::string& between = "",
                       unsigned fmtSize = 16, const std::string& before = "") {
    const unsigned align = channels * ((bits + 7) / 8);
    std::string fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    fmt.resize(fmtSize + (fmtSize & 1), '\0');
    std::string body = "WAVE" + before + ("fmt " + le32(fmtSize) + fmt) + between + "data" +
                       le32(unsigned(data.size())) + data;
    if (data.size() & 1) body += '\0';
    return "RIFF" + le32(unsigned(body.size())) + body;
}

struct ProgramRun {
    int code = -1;
    std::string err;
};

// Runs a built program of the project with its standard error (and, when
// wanted, its output) caught in files.
inline ProgramRun runProgram(const std::string& name, const std::string& args, const fs::path& errFile,
                             std::string* output = nullptr) {
    const std::string program = (fs::path(VORLIX_BIN_DIR) / name).string();
    const std::string cmd = program + " " + args + " >" + errFile.string() + ".out 2>" + errFile.string();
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
