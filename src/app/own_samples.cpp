#include "app/own_samples.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>

#include "base/fileio.h"
#include "base/system.h"
#include "base/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNames[] = {"Sample.voc", "Sample.wav"};
constexpr const char* kListName = "samples.list";

// What one deletion did.
enum class Removal { Gone, Stays, Failed };

Removal removeFile(const std::string& path, std::string& why) {
#ifdef _WIN32
    if (::DeleteFileW(toPath(path).c_str())) return Removal::Gone;
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return Removal::Gone;
    // A player still holding it: the next start deletes it.
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED) return Removal::Stays;
    why = windowsReason(err);
#else
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Removal::Gone;
    why = systemReason(errno);
#endif
    return Removal::Failed;
}

// The whole text of the list when it is a plain file that can be read.
std::optional<std::string> listText(const fs::path& list) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(list, ec))) return std::nullopt;
    std::ifstream in(list, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return whole.str();
}

bool taken(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(toPath(path), ec));
}

} // namespace

std::string writtenIdentity(const std::string& path) {
#ifdef _WIN32
    HANDLE h = ::CreateFileW(toPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = ::GetFileInformationByHandle(h, &i);
    ::CloseHandle(h);
    if (!ok || (i.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return {};
    std::ostringstream s;
    s << i.dwVolumeSerialNumber << ':' << i.nFileIndexHigh << ':' << i.nFileIndexLow << ':'
      << i.nFileSizeHigh << ':' << i.nFileSizeLow << ':' << i.ftLastWriteTime.dwHighDateTime << ':'
      << i.ftLastWriteTime.dwLowDateTime;
    return s.str();
#else
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // The size and the time too: a file number is given out again once its
    // file is gone.
    std::ostringstream s;
    s << st.st_dev << ':' << st.st_ino << ':' << st.st_size << ':' << st.st_mtim.tv_sec << '.'
      << st.st_mtim.tv_nsec << ':' << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec;
    return s.str();
#endif
}

OwnSamples::OwnSamples(std::string folder) : folder_(withSep(std::move(folder))) {
    load();
}

void OwnSamples::load() {
    written_.clear();
    std::ifstream in(toPath(folder_ + kListName), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) continue;
        written_.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
}

Status OwnSamples::save() const {
    std::string text;
    for (const Written& w : written_)
        text += w.identity + '\t' + w.path + '\n';
    const fs::path list = toPath(folder_ + kListName);
    // Every start and shut-down saves: a list that already reads so is left
    // alone, not written and flushed to disk once more.
    if (listText(list) == text) return Done{};
    OutFile out;
    Status s = out.createBeside(list, 0600u);
    if (s)
        s = out.write(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (s) s = out.commit();
    if (!s) out.discard();
    return s;
}

OwnSamples::Outcome OwnSamples::removeIfOwn(const std::string& path, std::string& why) {
    const std::string now = writtenIdentity(path);
    for (auto it = written_.begin(); it != written_.end(); ++it) {
        if (it->path != path) continue;
        if (now.empty() || now != it->identity) {
            // Gone, or another file under that name now: not Vorlix's.
            written_.erase(it);
            break;
        }
        switch (removeFile(path, why)) {
        case Removal::Gone:
            written_.erase(it);
            return Outcome::Absent;
        case Removal::Stays:
            return Outcome::Held;
        case Removal::Failed:
            return Outcome::Failed;
        }
    }
    return taken(path) ? Outcome::NotOurs : Outcome::Absent;
}

std::vector<std::string> OwnSamples::removeAll() {
    std::vector<std::string> notes;
    const std::vector<Written> all = written_;
    for (const Written& w : all) {
        std::string why;
        if (removeIfOwn(w.path, why) == Outcome::Failed)
            notes.push_back("could not delete " + w.path + ": " + why);
    }
    if (Status s = save(); !s)
        notes.push_back("could not note the preview's files: " + s.error().message());
    return notes;
}

std::vector<std::string> OwnSamples::removeLeftovers() {
    return removeAll();
}

Result<std::string> OwnSamples::prepare(const std::string& startFolder) {
    // A list line holds one path: a name with a line break or a tab cannot
    // be listed, so nothing goes there.
    bool startFree = startFolder.find_first_of("\t\n") == std::string::npos;
    std::optional<Error> failed;
    for (const char* name : kNames) {
        std::string why;
        const std::string path = withSep(startFolder) + name;
        // One of its own that a player still holds stays; the private folder
        // serves meanwhile.
        if (removeIfOwn(path, why) != Outcome::Absent) startFree = false;
    }
    for (const char* name : kNames) {
        std::string why;
        const std::string path = folder_ + name;
        if (removeIfOwn(path, why) == Outcome::Absent) continue;
        // The private folder is Vorlix's alone: whatever is there goes.
        why.clear();
        if (removeFile(path, why) != Removal::Gone && !failed)
            failed = Error{
                path, "cannot be deleted" +
                          (why.empty() ? std::string(" (a player still holds it)") : ": " + why)};
    }
    if (Status s = save(); !s && !failed) failed = s.error();
    if (failed && !startFree) return *failed;
    return startFree ? withSep(startFolder) : folder_;
}

Status OwnSamples::remember(const std::string& path) {
    const std::string id = writtenIdentity(path);
    if (id.empty()) return Done{};
    for (Written& w : written_)
        if (w.path == path) {
            w.identity = id;
            return save();
        }
    written_.push_back({id, path});
    return save();
}

} // namespace vorlix
