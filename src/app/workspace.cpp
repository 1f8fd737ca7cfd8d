#include "app/workspace.h"

#include "base/system.h"
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <dirent.h>
#include <pwd.h>
#endif

#include "app/file_list.h"
#include "base/fileio.h"
#include "base/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

// The folder scratch files go under when windir is not set: private to the
// user (XDG cache folder, or the local application data folder on Windows).
std::string privateScratchRoot() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return withSep(local) + "Vorlix\\";
    return withSep(fromPath(fs::temp_directory_path())) + "Vorlix\\";
#else
    // The XDG rules: a relative value is ignored.
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const std::string home = userHome(); !home.empty())
        base = withSep(home) + ".cache";
    else
        // No home at all: a folder of the user's own in the system's.
        base =
            withSep(fromPath(fs::temp_directory_path())) + "vorlix-" + std::to_string(::getuid());
    return withSep(base) + "vorlix/";
#endif
}

} // namespace

std::string userHome() {
#ifdef _WIN32
    return {};
#else
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
#endif
}

const char* windirVariable() {
#ifdef _WIN32
    return std::getenv("windir");
#else
    return nullptr;
#endif
}

ScratchFolders deriveFolders(const char* windir) {
    ScratchFolders f;
    // A relative one would put the scratch folders wherever Vorlix starts.
    if (windir && *windir && toPath(windir).is_absolute())
        f.temp = std::string(windir) + kSep + "Temp" + kSep + "RTSTemp" + kSep;
    else
        f.temp = privateScratchRoot() + "RTSTemp" + kSep;
    f.working = f.temp + "Working" + kSep;
    return f;
}

namespace {

// Creates the missing levels of p one by one, so that every level added is
// private to the user. The root is taken whole: Windows cannot stat a bare
// drive name ("C:").
Status createLevels(const fs::path& p, const std::string& folder) {
    std::error_code ec;
    fs::path partial = p.root_path();
    for (const auto& part : p.relative_path()) {
        partial /= part;
        if (part.empty() || fs::is_directory(partial, ec)) continue;
        if (!fs::create_directory(partial, ec) && ec)
            return Error{folder, "cannot be created: " + folderTrouble(p, ec.value())};
        fs::permissions(partial, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (!fs::is_directory(p, ec)) return Error{folder, "cannot be created"};
    return Done{};
}

fs::path bare(const std::string& folder);

Status makeFolder(const std::string& folder) {
    const fs::path p = bare(folder);
    std::error_code ec;
    // Shut-down empties these folders: a link in their place would have it
    // delete the files of whatever folder the link points to.
    if (fs::is_symlink(fs::symlink_status(p, ec)))
        return Error{folder, "cannot be used: it is a link, not a folder of its own"};
    auto st = fs::status(p, ec);
    if (fs::is_directory(st)) return Done{};
    if (fs::exists(st))
        return Error{folder, "cannot be created: a file that is not a folder has that name"};
    return createLevels(p, folder);
}

} // namespace

Status createTempParent(const ScratchFolders& folders) {
    const fs::path parent = bare(folders.temp).parent_path();
    if (parent.empty()) return Done{};
    return createLevels(parent, folders.temp); // the folder the user would look for
}

Status createFolders(const ScratchFolders& folders) {
    if (auto made = makeFolder(folders.temp); !made) return made;
    if (auto made = makeFolder(previewFolder(folders)); !made) return made;
    return makeFolder(folders.working);
}

std::string previewFolder(const ScratchFolders& folders) {
    const fs::path parent = bare(folders.temp).parent_path();
    return withSep(fromPath(parent / "RTSPreview"));
}

// One folder held open. The name is kept for messages and for telling whether
// it still leads to the folder held.
struct FolderHandle {
    std::string name;     // with its trailing separator
    bool follows = false; // opened through a link in its name's place (the start folder)
#ifdef _WIN32
    HANDLE h = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION id{};
    ~FolderHandle() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
#else
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    ~FolderHandle() {
        if (fd >= 0) ::close(fd);
    }
#endif
};

namespace {

// The folder's name without its trailing separator: with one, the system
// would follow a link in its place.
fs::path bare(const std::string& folder) {
    fs::path p = toPath(folder);
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

enum class Kind { Folder, Link, Plain, Other };
struct Entry {
    std::string name;
    Kind kind;
};

#ifdef _WIN32

// A scratch folder is held without leave to delete: while Vorlix runs it can
// be neither removed nor renamed, so its name keeps leading to it.
Result<std::unique_ptr<FolderHandle>> openFolder(const FolderHandle*, const std::string& folder,
                                                 bool scratch) {
    const fs::path p = bare(folder);
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (scratch ? 0 : FILE_SHARE_DELETE);
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (scratch ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = ::CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING, flags,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Error{folder, "cannot be opened: " + windowsReason(::GetLastError())};
    auto f = std::make_unique<FolderHandle>();
    f->h = h;
    f->name = withSep(folder);
    f->follows = !scratch;
    if (!::GetFileInformationByHandle(h, &f->id))
        return Error{folder, "cannot be opened: " + windowsReason(::GetLastError())};
    if (f->id.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Error{folder, "cannot be used: it is a link, not a folder of its own"};
    if (!(f->id.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Error{folder, "cannot be used: it is not a folder"};
    return f;
}

bool stillThere(const FolderHandle& f) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (f.follows ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = ::CreateFileW(bare(f.name).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION now{};
    const bool ok = ::GetFileInformationByHandle(h, &now);
    ::CloseHandle(h);
    return ok && (f.follows || !(now.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) &&
           now.dwVolumeSerialNumber == f.id.dwVolumeSerialNumber &&
           now.nFileIndexHigh == f.id.nFileIndexHigh && now.nFileIndexLow == f.id.nFileIndexLow;
}

// What a name in a folder is, its link not followed.
Kind kindOfStatus(const fs::file_status& st) {
    return fs::is_symlink(st)        ? Kind::Link
           : fs::is_directory(st)    ? Kind::Folder
           : fs::is_regular_file(st) ? Kind::Plain
                                     : Kind::Other;
}

// Windows has no deletion relative to a handle: the name is checked first.
std::vector<Entry> entriesOf(const FolderHandle& f) {
    std::vector<Entry> out;
    if (!stillThere(f)) return out;
    std::error_code ec;
    for (fs::directory_iterator it(bare(f.name), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        const auto st = it->symlink_status(sec);
        if (sec) continue;
        out.push_back({fromPath(it->path().filename()), kindOfStatus(st)});
    }
    return out;
}

std::optional<Kind> kindOf(const FolderHandle& f, const std::string& name) {
    if (!stillThere(f)) return std::nullopt;
    std::error_code ec;
    const auto st = fs::symlink_status(bare(f.name) / toPath(name), ec);
    if (ec || !fs::exists(st)) return std::nullopt;
    return kindOfStatus(st);
}

// Empty on success or when it is gone already; the reason otherwise.
Status removeEntry(const FolderHandle& f, const Entry& e, bool* inUse = nullptr) {
    const auto refuse = [&](std::string why) -> Status {
        return Error{f.name + e.name, std::move(why)};
    };
    if (!stillThere(f)) return refuse("the folder is no longer the one Vorlix opened");
    const fs::path p = bare(f.name) / toPath(e.name);
    if (e.kind == Kind::Link) {
        std::error_code ec;
        fs::remove(p, ec);
        if (ec) return refuse(ec.message());
        return Done{};
    }
    if (::DeleteFileW(p.c_str())) return Done{};
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return Done{};
    // A file still open in a writer cannot be deleted here.
    if (inUse && err == ERROR_SHARING_VIOLATION) {
        *inUse = true;
        return Done{};
    }
    return refuse(windowsReason(err));
}

#else

Result<std::unique_ptr<FolderHandle>> openFolder(const FolderHandle* parent,
                                                 const std::string& folder, bool scratch) {
    const fs::path p = bare(folder);
    // Within the parent held already, so that the working folder is the one
    // inside the temp folder just opened.
    const int at = parent ? parent->fd : AT_FDCWD;
    const std::string where = parent ? fromPath(p.filename()) : fromPath(p);
    const int fd = ::openat(at, where.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (scratch ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (err == ELOOP ||
            (err == ENOTDIR && ::fstatat(at, where.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISLNK(st.st_mode)))
            return Error{folder, "cannot be used: it is a link, not a folder of its own"};
        if (err == ENOTDIR) return Error{folder, "cannot be used: it is not a folder"};
        return Error{folder, "cannot be opened: " + systemReason(err)};
    }
    auto f = std::make_unique<FolderHandle>();
    f->fd = fd;
    f->name = withSep(folder);
    f->follows = !scratch;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Error{folder, "cannot be opened: " + systemReason(errno)};
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    return f;
}

bool stillThere(const FolderHandle& f) {
    struct stat st {};
    const std::string name = fromPath(bare(f.name));
    return (f.follows ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) == 0 &&
           S_ISDIR(st.st_mode) && st.st_dev == f.dev && st.st_ino == f.ino;
}

Kind kindOfMode(mode_t mode) {
    return S_ISLNK(mode) ? Kind::Link
           : S_ISDIR(mode) ? Kind::Folder
           : S_ISREG(mode) ? Kind::Plain
                           : Kind::Other;
}

// The kind of one name in the folder, not following a link; nullopt when
// there is none.
std::optional<Kind> kindOf(const FolderHandle& f, const std::string& name) {
    struct stat st {};
    if (::fstatat(f.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return kindOfMode(st.st_mode);
}

// Listed through a duplicate of the handle, wherever the folder now is.
std::vector<Entry> entriesOf(const FolderHandle& f) {
    std::vector<Entry> out;
    const int dup = ::fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return out;
    DIR* dir = ::fdopendir(dup);
    if (!dir) {
        ::close(dup);
        return out;
    }
    ::rewinddir(dir); // the duplicate shares its position with every earlier one
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(f.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        out.push_back({name, kindOfMode(st.st_mode)});
    }
    ::closedir(dir);
    return out;
}

// Empty on success or when it is gone already; the reason otherwise. With
// inUse, a plain file that a writer still holds locked stays and is reported
// there.
Status removeEntry(const FolderHandle& f, const Entry& e, bool* inUse = nullptr) {
    int held = -1;
    if (inUse && e.kind == Kind::Plain) {
        held = ::openat(f.fd, e.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        // What cannot be looked at cannot be known to be unused.
        if (held < 0 || ::fstat(held, &st) != 0 || !S_ISREG(st.st_mode) ||
            ::flock(held, LOCK_EX | LOCK_NB) != 0) {
            if (held >= 0) ::close(held);
            *inUse = true;
            return Done{};
        }
    }
    const int r = ::unlinkat(f.fd, e.name.c_str(), 0);
    const int err = errno;
    if (held >= 0) ::close(held);
    if (r == 0 || err == ENOENT) return Done{};
    return Error{f.name + e.name, systemReason(err)};
}

#endif

void removeAll(const FolderHandle& f, std::vector<std::string>& notes) {
    for (const Entry& e : entriesOf(f)) {
        if (e.kind == Kind::Folder) continue;
        if (auto removed = removeEntry(f, e); !removed)
            notes.push_back("could not delete " + f.name + e.name + ": " + removed.error().reason);
    }
}

// Only names that temporaryName gives, and of those no folder, device or pipe;
// a link goes itself, its target stays.
void removeTemporaries(const FolderHandle& f, std::vector<std::string>& notes) {
    for (const Entry& e : entriesOf(f)) {
        if (!isTemporaryName(e.name) || (e.kind != Kind::Plain && e.kind != Kind::Link)) continue;
        bool inUse = false;
        if (auto removed = removeEntry(f, e, &inUse); !removed)
            notes.push_back("could not delete " + f.name + e.name + ": " + removed.error().reason);
    }
}

std::string replacedNote(const FolderHandle& f) {
    return f.name + " is no longer the folder Vorlix opened (it was moved, removed or replaced "
                    "while Vorlix ran): nothing was deleted where that name now leads";
}

} // namespace

OpenedFolders::OpenedFolders() = default;
OpenedFolders::~OpenedFolders() = default;

Status OpenedFolders::open(const ScratchFolders& folders, const std::string& startFolder) {
    if (startFolder.empty()) return Error{"", "The folder Vorlix was started in no longer exists"};
    auto start = openFolder(nullptr, startFolder, false);
    if (!start) return start.error();
    if (auto scratch = reopenScratch(folders); !scratch) return scratch;
    start_ = std::move(*start);
    return Done{};
}

Status OpenedFolders::reopenScratch(const ScratchFolders& folders) {
    auto temp = openFolder(nullptr, folders.temp, true);
    if (!temp) return temp.error();
    auto working = openFolder(temp->get(), folders.working, true);
    if (!working) return working.error();
    temp_ = std::move(*temp);
    working_ = std::move(*working);
    return Done{};
}

std::string OpenedFolders::replaced() const {
    if (temp_ && !stillThere(*temp_)) return temp_->name;
    if (working_ && !stillThere(*working_)) return working_->name;
    return {};
}

fs::path OpenedFolders::pinnedTemp() const {
    if (!temp_) return {};
#ifdef __linux__
    const fs::path held = "/proc/self/fd/" + std::to_string(temp_->fd);
    std::error_code ec;
    if (fs::is_directory(held, ec)) return held;
#endif
    return toPath(temp_->name);
}

Status OpenedFolders::removeWorkingCopy(const std::string& name) const {
    if (!working_) return Error{name, "the working folder is not open"};
#ifdef _WIN32
    constexpr const char* separators = "/\\:";
#else
    constexpr const char* separators = "/";
#endif
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(separators) != std::string::npos)
        return Error{name, "it is not a file of the working folder"};
    const std::optional<Kind> kind = kindOf(*working_, name);
    if (!kind) return Done{};
    if (*kind == Kind::Folder) return Error{name, "a folder has that name"};
    return removeEntry(*working_, Entry{name, *kind});
}

std::vector<std::string> clearScratch(const OpenedFolders& folders) {
    std::vector<std::string> notes;
    for (const FolderHandle* f : {folders.temp_.get(), folders.working_.get()}) {
        if (!f) continue;
        if (!stillThere(*f)) notes.push_back(replacedNote(*f));
        removeAll(*f, notes);
    }
    // The preview's Sample files are OwnSamples' to delete: only those
    // Vorlix wrote.
    if (const FolderHandle* start = folders.start_.get()) removeTemporaries(*start, notes);
    return notes;
}

void clearBankSounds(const OpenedFolders& folders) {
    if (!folders.temp_) return;
    for (const Entry& e : entriesOf(*folders.temp_))
        if (e.kind != Kind::Folder && matchesAnyPattern(e.name, "*.wav;*.voc"))
            // Best effort: a sound that stays is listed again, nothing worse.
            static_cast<void>(removeEntry(*folders.temp_, e));
}

std::vector<std::string> removeLeftovers(const OpenedFolders& folders) {
    std::vector<std::string> notes;
    for (const FolderHandle* f :
         {folders.temp_.get(), folders.working_.get(), folders.start_.get()})
        if (f) removeTemporaries(*f, notes);
    return notes;
}

std::vector<std::string> clearWorkingCopies(const OpenedFolders& folders) {
    std::vector<std::string> notes;
    if (folders.working_) removeAll(*folders.working_, notes);
    return notes;
}

namespace {
bool folderExists(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    return fs::is_directory(toPath(folder), ec);
}
} // namespace

std::string usableFolder(const std::string& remembered, const std::string& currentFolder) {
    return withSep(folderExists(remembered) ? remembered : currentFolder);
}

std::string samplePath(const std::string& startFolder, const char* name) {
    return withSep(startFolder) + name;
}

} // namespace vorlix
