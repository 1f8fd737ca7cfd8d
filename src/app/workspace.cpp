#include "app/workspace.h"

#include <cstdlib>
#include <filesystem>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "app/file_list.h"
#include "rts/text.h"

namespace vorlix {

namespace fs = std::filesystem;

std::string privateScratchRoot() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return withSep(local) + "Vorlix\\";
    return withSep(fromPath(fs::temp_directory_path())) + "Vorlix\\";
#else
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = withSep(home) + ".cache";
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        base = withSep(pw->pw_dir) + ".cache";
    else
        base = ".";
    return withSep(base) + "vorlix/";
#endif
}

void deriveFolders(VorlixVariables& v, const char* windir) {
    if (windir && *windir)
        v.TempFolder = std::string(windir) + kSep + "Temp" + kSep + "RTSTemp" + kSep;
    else
        v.TempFolder = privateScratchRoot() + "RTSTemp" + kSep;
    v.WorkingFolder = v.TempFolder + "Working" + kSep;
}

namespace {

std::optional<Error> makeFolder(const std::string& folder) {
    fs::path p = toPath(folder);
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    std::error_code ec;
    // Shut-down empties these folders: a link in their place would have it
    // delete the files of whatever folder the link points to.
    if (fs::is_symlink(fs::symlink_status(p, ec)))
        return Error{folder, "cannot be used: it is a link, not a folder of its own"};
    auto st = fs::status(p, ec);
    if (fs::is_directory(st)) return std::nullopt;
    if (fs::exists(st))
        return Error{folder, "cannot be created: a file that is not a folder has that name"};
    // Create level by level so that every level we add is private to the user.
    // The root is taken whole: Windows cannot stat a bare drive name ("C:").
    fs::path partial = p.root_path();
    for (const auto& part : p.relative_path()) {
        partial /= part;
        if (part.empty() || fs::is_directory(partial, ec)) continue;
        if (!fs::create_directory(partial, ec) && ec)
            return Error{folder, "cannot be created: " + ec.message()};
        fs::permissions(partial, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (!fs::is_directory(p, ec)) return Error{folder, "cannot be created"};
    return std::nullopt;
}

void removePlainFiles(const std::string& folder, std::vector<std::string>& failures,
                      const std::string& keep = {}) {
    std::error_code ec;
    for (fs::directory_iterator it(toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        auto st = it->symlink_status(sec);
        if (sec || fs::is_directory(st)) continue;
        if (!keep.empty() && fromPath(it->path().filename()) == keep) continue;
        if (!fs::remove(it->path(), sec) && sec)
            failures.push_back(fromPath(it->path()) + ": " + sec.message());
    }
}

} // namespace

std::optional<Error> createFolders(const VorlixVariables& v) {
    if (auto e = makeFolder(v.TempFolder)) return e;
    return makeFolder(v.WorkingFolder);
}

std::vector<std::string> clearScratch(const VorlixVariables& v, const std::string& startFolder,
                                      const std::string& keep) {
    std::vector<std::string> failures;
    removePlainFiles(v.TempFolder, failures, keep);
    removePlainFiles(v.WorkingFolder, failures);
    for (const char* name : {"Sample.voc", "Sample.wav"}) {
        const fs::path p = toPath(samplePath(startFolder, name));
        std::error_code ec;
        auto st = fs::symlink_status(p, ec);
        if (ec || !fs::exists(st) || fs::is_directory(st)) continue;
        if (!fs::remove(p, ec) && ec) failures.push_back(fromPath(p) + ": " + ec.message());
    }
    return failures;
}

void clearBankSounds(const VorlixVariables& v) {
    std::error_code ec;
    for (fs::directory_iterator it(toPath(v.TempFolder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        auto st = it->symlink_status(sec);
        if (sec || fs::is_directory(st)) continue;
        if (matchesAnyPattern(fromPath(it->path().filename()), "*.wav;*.voc"))
            fs::remove(it->path(), sec);
    }
}

bool folderExists(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    return fs::is_directory(toPath(folder), ec);
}

std::string usableFolder(const std::string& remembered, const std::string& currentFolder) {
    return withSep(folderExists(remembered) ? remembered : currentFolder);
}

ExtractResult ExtractRts(VorlixVariables& v) {
    EntryTables t;
    t.names = v.EntryNames;
    t.offsets = v.EntryOffsets;
    t.sizes = v.EntrySizes;
    ExtractResult r = extractBank(toPath(v.RtsPath), toPath(v.TempFolder), &t);
    v.EntryNames = t.names;
    v.EntryOffsets = t.offsets;
    v.EntrySizes = t.sizes;
    return r;
}

std::string samplePath(const std::string& startFolder, const char* name) {
    return withSep(startFolder) + name;
}

} // namespace vorlix
