/*
 * Lists the files of a folder whose names fit a set of wildcard patterns. Each directory entry
 * passes the cheap tests on kind, attributes and temporary name before its name is matched, and
 * the survivors are sorted at the end. Matching and sorting both compare upper-cased names. A
 * folder that cannot be read gives an empty list, not an error.
 */
#include "app/file_list.h"

#include <algorithm>
#include <filesystem>

#include "base/fileio.h"
#include "base/text.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace vorlix {

namespace fs = std::filesystem;

namespace {

bool globMatch(std::string_view s, std::string_view p) {
    std::size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            // A mismatch after a star: the star takes in one more byte and the rest of the pattern
            // is tried again from there. For "abcb" and "*b", the "b" fits at 1, text is left
            // over, and the retries end with the fit at 3.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Hidden and system are attributes of Windows files. Elsewhere no file is
// hidden: a leading "." is part of an entry's name and the sound is listed.
bool isHidden([[maybe_unused]] const fs::directory_entry& e) {
#ifdef _WIN32
    DWORD a = GetFileAttributesW(e.path().c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
#else
    return false;
#endif
}

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    return globMatch(upperText(name), upperText(pattern));
}

bool matchesAnyPattern(std::string_view name, std::string_view patterns) {
    std::size_t start = 0;
    // With "<=" the piece after the last ";" is handled too, and an empty piece matches nothing.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view p = patterns.substr(start, end - start);
        if (!p.empty() && matchesPattern(name, p)) return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> listMatchingFiles(const std::string& folder, std::string_view patterns) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so one unreadable entry is skipped without ending the listing.
        std::error_code sec;
        if (!it->is_regular_file(sec) || isHidden(*it)) continue;
        std::string name = fromPath(it->path().filename());
        // A file still being written is never offered, whatever the pattern.
        if (isTemporaryName(name)) continue;
        if (matchesAnyPattern(name, patterns)) names.push_back(std::move(name));
    }
    sortFileNames(names);
    return names;
}

void sortFileNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = upperText(a), ub = upperText(b);
        // Names that differ only in case fall back to byte order, which keeps the result
        // independent of the directory's order.
        return ua != ub ? ua < ub : a < b;
    });
}

} // namespace vorlix
