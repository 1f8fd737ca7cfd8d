#include "rts/manifest.h"

#include <algorithm>
#include <cstdio>

#include "base/printable.h"
#include "base/text.h"
#include "rts/bank.h"
#include "rts/placement.h"
#include "rts/writer.h"

namespace vorlix {

std::string escapeEntryName(std::string_view bytes) {
    std::string out;
    char buf[8];
    for (char c : bytes) {
        // Unsigned, so that a byte such as 0xE9 is printed as \xe9; a negative char would be
        // widened to an int with many more hex digits.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", b);
            out += buf;
        }
    }
    return out;
}

// On false, bytes may hold the part decoded before the bad place, so callers must not use it. Hex
// digits of either case are taken: \xE9 and \xe9 give the same byte.
bool unescapeEntryName(std::string_view text, std::string& bytes) {
    bytes.clear();
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b >= 0x7F) return false;
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            // The bound needs all four characters of \xNN to be present: \x41 at the end of the
            // text passes, \x4 is refused.
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 &&
                   hex(text[i + 3]) >= 0) {
            bytes += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The heading lines begin with "#", which parseManifest skips. Only the name is escaped: the file
// goes out as it stands and must hold no tab or line break for the line to be read back.
std::string manifestText(std::string_view bankName, const std::vector<ManifestSound>& sounds) {
    std::string t = "# The sounds of " + printable(bankName) +
                    ", one line each: position (ALT+F1 is 1), tab,\n"
                    "# entry name (eight bytes; \\\\ is a backslash, \\xNN any other byte that\n"
                    "# is not printable ASCII), tab, file. \"vorlix-rts create OUT --from DIR\"\n"
                    "# rebuilds the bank from it.\n";
    for (const auto& s : sounds)
        t +=
            std::to_string(s.position) + "\t" + escapeEntryName(s.entryName) + "\t" + s.file + "\n";
    return t;
}

Result<std::vector<ManifestSound>> parseManifest(std::string_view text) {
    std::vector<ManifestSound> sounds;
    Placement placed;
    auto fail = [](int line, std::string why) -> Result<std::vector<ManifestSound>> {
        return Error{"", (line > 0 ? "line " + std::to_string(line) + ": " : "") + why};
    };
    int lineNo = 0;
    // Some editors on Windows begin a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Others save in Windows-1252 ("ANSI"), where no byte is out of place:
    // a text that is not UTF-8 is taken as that.
    std::string decoded;
    if (!isUtf8(text)) {
        decoded = utf8FromCp1252(text);
        text = decoded;
    }
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        // Lines from an editor on Windows.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        const std::size_t t1 = line.find('\t');
        const std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos)
            return fail(lineNo, "not three fields separated by tabs (position, name, file)");
        const std::string_view pos = line.substr(0, t1);
        const std::string_view name = line.substr(t1 + 1, t2 - t1 - 1);
        const std::string_view file = line.substr(t2 + 1);

        ManifestSound s;
        s.line = lineNo;
        if (pos.empty() || pos.size() > 9 ||
            !std::all_of(pos.begin(), pos.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(lineNo, "the position \"" + printable(pos) + "\" is not a number");
        s.position = std::stoi(std::string(pos));
        if (!Placement::inRange(s.position))
            return fail(lineNo, "the position " + std::string(pos) + " is out of range (0 to " +
                                    std::to_string(kMaxPosition) + ")");
        if (!unescapeEntryName(name, s.entryName))
            return fail(lineNo, "the entry name \"" + printable(name) +
                                    "\" is not printable ASCII with \\\\ and \\xNN escapes");
        if (!Placement::nameFits(s.entryName.size()))
            return fail(lineNo, "the entry name \"" + printable(name) + "\" is " +
                                    (s.entryName.empty() ? "empty" : "longer than eight bytes"));
        s.entryName.resize(kNameSize, '_');
        if (auto usable = checkEntryName(s.entryName); !usable)
            return fail(lineNo, "the entry name \"" + printable(name) +
                                    "\" cannot be used: " + usable.error().reason);
        if (file.empty()) return fail(lineNo, "no file is named");
        // The manifest is input like any other: it names files in its own
        // folder and nowhere else (no path, no drive, no "..").
        if (file == "." || file == ".." || std::any_of(file.begin(), file.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':';
            }))
            return fail(lineNo, "the file \"" + printable(file) +
                                    "\" is not a file name in the manifest's own folder");
        s.file = std::string(file);
        if (const auto refused = placed.add(s.position)) {
            if (refused->kind == PlaceRefusal::TooMany)
                return fail(lineNo, "more than ten sounds: a bank holds at most ten");
            return fail(lineNo, "position " + std::to_string(s.position) +
                                    " is given twice (lines " +
                                    std::to_string(sounds[refused->earlier].line) + " and " +
                                    std::to_string(lineNo) + ")");
        }
        sounds.push_back(std::move(s));
    }
    if (!Placement::countFits(sounds.size())) return fail(0, "it lists no sound");
    std::sort(sounds.begin(), sounds.end(), [](const ManifestSound& a, const ManifestSound& b) {
        return a.position < b.position;
    });
    return sounds;
}

} // namespace vorlix
