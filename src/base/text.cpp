/*
 * Converts path texts between UTF-8 and the system's path type, and handles UTF-8 by whole
 * characters for case, counting, cutting, Windows-1252 and file name checks. The character loops
 * share one decoder, which moves the caller's index on by at least one byte, so they end on
 * malformed input too. Where text is rebuilt as UTF-8, the encoder is its counterpart. Nothing
 * here keeps state between calls, and the cut texts are views into the caller's text, valid only
 * as long as it is.
 */
#include "base/text.h"

#include <cstdio>

#include <array>
#include <cstdint>
#include <vector>

namespace vorlix {

namespace fs = std::filesystem;

fs::path toPath(std::string_view utf8) {
    // As char8_t the bytes count as UTF-8 on every system; a path built from plain char would be
    // read in the code page on Windows.
    std::u8string s(utf8.begin(), utf8.end());
    return fs::path(s);
}

std::string fromPath(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

bool endsWithSep(std::string_view folder) {
    if (folder.empty()) return false;
    char c = folder.back();
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

std::string withSep(std::string folder) {
    // An empty text also gains the separator, so on Linux "" becomes "/", the root, and not the
    // current folder.
    if (!endsWithSep(folder)) folder += kSep;
    return folder;
}

std::string currentFolderText() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    if (ec) return {};
    std::string s = fromPath(p.make_preferred());
    // Only a root keeps its separator, as the system reports it.
    while (s.size() > 1 && endsWithSep(s) && fs::path(toPath(s)).has_relative_path())
        s.pop_back();
    return s;
}

namespace {

// Decodes one code point; malformed bytes come back one at a time as U+FFFD.
char32_t decode(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size()) return -1;
        auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Bytes from F5 up also land in the 3 case here; the test below turns them away.
    int len = (b0 >= 0xF0 && b0 < 0xF5) ? 4 : (b0 >= 0xE0) ? 3 : (b0 >= 0xC2 && b0 < 0xE0) ? 2 : 0;
    if (len == 0 || b0 >= 0xF5) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload of the lead byte: 0x7F >> 3 is 0x0F, so E2 leaves 2, and E2 82 AC
    // ends as U+20AC.
    char32_t cp = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        int c = cont(static_cast<std::size_t>(k));
        if (c < 0) {
            // Only the lead byte is skipped, so a valid character right after a cut-off sequence
            // is still found: E2 41 gives U+FFFD and then A.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137 && (c & 1)) return c - 1;
    if (c >= 0x139 && c <= 0x148 && !(c & 1)) return c - 1;
    if (c >= 0x14A && c <= 0x177 && (c & 1)) return c - 1;
    if (c == 0x17A || c == 0x17C || c == 0x17E) return c - 1;
    if (c == 0x192) return 0x191;
    // Final sigma must be taken before the range below, which would turn it into U+03A2, an
    // unassigned code.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

// The characters of Windows-1252 bytes 0x80 to 0x9F; the five unassigned
// bytes stand for the C1 control of the same number, as Windows maps them.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v & 0xFFFFu);
    return b;
}

std::string upperText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        encode(upper(decode(utf8, i)), out);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return upperText(a) == upperText(b);
}

std::size_t charCount(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n)
        decode(utf8, i);
    return n;
}

std::string_view dropLastChars(std::string_view utf8, std::size_t n) {
    if (n == 0) return utf8;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < utf8.size();) {
        starts.push_back(i);
        decode(utf8, i);
    }
    if (n >= starts.size()) return utf8.substr(0, 0);
    // For "añb" the starts are 0, 1 and 3; dropping one character cuts at starts[2], so the ñ
    // stays whole.
    return utf8.substr(0, starts[starts.size() - n]);
}

std::string_view lastChars(std::string_view utf8, std::size_t n) {
    return utf8.substr(dropLastChars(utf8, n).size());
}

std::string cp1252FromUtf8(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = decode(utf8, i);
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        // Stays for whatever has no byte, U+FFFD from malformed input included. The euro sign sits
        // at k = 0 and becomes 0x80.
        char byte = '_';
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == c) byte = static_cast<char>(0x80 + k);
        out += byte;
    }
    return out;
}

std::string utf8FromCp1252(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // Outside 0x80 to 0x9F the byte equals the code point: 0xE9 becomes U+00E9, while 0x93
        // takes kHigh[19], U+201C.
        encode(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t{b}, out);
    }
    return out;
}

bool isPortableFileName(std::string_view utf8) {
    if (utf8.empty()) return false;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = decode(utf8, i);
        // U+FFFD is what malformed bytes decode to, so a name holding such bytes is refused here.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD) return false;
        switch (c) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
#ifdef _WIN32
    if (isWindowsDeviceName(utf8)) return false;
#endif
    return utf8 != "." && utf8 != "..";
}

bool isWindowsDeviceName(std::string_view utf8) {
    // Cutting at the first dot comes before trimming: "com1 .wav" gives "COM1 " and then "COM1".
    std::string stem = upperText(utf8.substr(0, utf8.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == name) return true;
    if (stem.starts_with("COM") || stem.starts_with("LPT")) {
        // What follows the prefix must be one character, so COM10 and a bare COM are no devices.
        std::string_view n = std::string_view(stem).substr(3);
        // A digit, or the superscripts one to three that Windows also takes.
        return (n.size() == 1 && n[0] >= '0' && n[0] <= '9') || n == "\xc2\xb9" ||
               n == "\xc2\xb2" || n == "\xc2\xb3";
    }
    return false;
}

} // namespace vorlix
