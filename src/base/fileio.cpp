#include "base/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>
#ifdef __linux__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "base/system.h"
#ifdef _WIN32
#include <io.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "base/copy.h"
#include "base/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
int openPath(const fs::path& p, int flags, int mode = 0) {
    return ::_wopen(p.c_str(), flags | _O_BINARY, mode);
}
std::int64_t preadAt(int fd, void* buf, std::size_t n, std::uint64_t off) {
    if (::_lseeki64(fd, static_cast<__int64>(off), SEEK_SET) < 0) return -1;
    return ::_read(fd, buf, static_cast<unsigned>(n));
}
std::int64_t writeSome(int fd, const void* buf, std::size_t n) {
    return ::_write(fd, buf, static_cast<unsigned>(n));
}
int closeFd(int fd) {
    return ::_close(fd);
}
std::int64_t pwriteAt(int fd, const void* buf, std::size_t n, std::uint64_t off) {
    const __int64 end = ::_lseeki64(fd, 0, SEEK_END);
    if (end < 0 || ::_lseeki64(fd, static_cast<__int64>(off), SEEK_SET) < 0) return -1;
    const int r = ::_write(fd, buf, static_cast<unsigned>(n));
    if (::_lseeki64(fd, end, SEEK_SET) < 0) return -1;
    return r;
}
#else
int openPath(const fs::path& p, int flags, int mode = 0) {
    return ::open(p.c_str(), flags | O_CLOEXEC, mode);
}
std::int64_t preadAt(int fd, void* buf, std::size_t n, std::uint64_t off) {
    return ::pread(fd, buf, n, static_cast<off_t>(off));
}
std::int64_t writeSome(int fd, const void* buf, std::size_t n) {
    return ::write(fd, buf, n);
}
int closeFd(int fd) {
    return ::close(fd);
}
std::int64_t pwriteAt(int fd, const void* buf, std::size_t n, std::uint64_t off) {
    return ::pwrite(fd, buf, n, static_cast<off_t>(off));
}
#endif

#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif

} // namespace

InFile::~InFile() {
    close();
}

namespace {

#ifndef _WIN32
// What a file that is not a regular file is.
std::string kindOf(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe";
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "something other than a file";
    }
}

// Why a file of this kind cannot be read as a bank or a sound: a pipe or a
// device would block the reader or never end.
std::string notRegularReason(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "it is a folder";
    case S_IFIFO:
    case S_IFCHR:
    case S_IFBLK:
    case S_IFSOCK:
        return "it is " + kindOf(mode) + ", not a regular file";
    default:
        return "it is not a regular file";
    }
}

// Whether the link p, or a link it leads to, points into a process's table
// of open files, as /dev/stdout does (to /proc/self/fd/1).
bool linksToAnOpenStream(const fs::path& p) {
#ifdef __linux__
    fs::path at = p;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return false;
        fs::path target = fs::read_symlink(at, ec);
        if (ec) return false;
        if (target.is_relative()) target = at.parent_path() / target;
        const fs::path folder = fs::weakly_canonical(target.parent_path(), ec);
        if (ec) return false;
        auto part = folder.begin();
        if (part != folder.end() && *part == "/" && ++part != folder.end() && *part == "proc")
            return true;
        at = target;
    }
    return false;
#else
    (void)p;
    return false;
#endif
}
#endif

} // namespace

Status InFile::open(const fs::path& p, bool followLinks) {
    close();
    const auto refuse = [&](std::string why) -> Status {
        return Error{fromPath(p), std::move(why), -1, -1, ErrorCode::Refused};
    };
    const auto failed = [&](int err) -> Status {
        return systemError(fromPath(p), err, ErrorCode::ReadFailed);
    };
    constexpr const char* kLink = "it is a link, not the file itself";
#ifdef _WIN32
    {
        std::error_code ec;
        if (!followLinks && fs::is_symlink(fs::symlink_status(p, ec))) return refuse(kLink);
    }
    int fd = openPath(p, O_RDONLY);
    // Windows refuses to open a folder as a file with "access denied".
    if (fd < 0 && errno == EACCES) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) return refuse("it is a folder");
    }
    if (fd < 0) return failed(errno);
    // A console, NUL, a printer port or a pipe would block or never end.
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        closeFd(fd);
        return refuse("it is a device or a pipe, not a regular file");
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        int e = errno;
        closeFd(fd);
        return failed(e);
    }
    if ((st.st_mode & S_IFMT) != S_IFREG) {
        closeFd(fd);
        return refuse((st.st_mode & S_IFMT) == S_IFDIR ? "it is a folder"
                                                       : "it is not a regular file");
    }
#else
    // Refused before opening where possible: opening a device can itself act.
    struct stat st {};
    if (!followLinks && ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return refuse(kLink);
    if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(notRegularReason(st.st_mode));
    // Non-blocking, so that a pipe put in its place meanwhile cannot hold the
    // open; no terminal becomes ours.
    int fd = openPath(p, O_RDONLY | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno == ELOOP && !followLinks ? refuse(kLink) : failed(errno);
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        closeFd(fd);
        return failed(e);
    }
    if (!S_ISREG(st.st_mode)) {
        closeFd(fd);
        return refuse(notRegularReason(st.st_mode));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int e = errno;
        closeFd(fd);
        return failed(e);
    }
#endif
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return Done{};
}

void InFile::close() {
    if (fd_ >= 0) closeFd(fd_);
    fd_ = -1;
    size_ = 0;
}

Result<std::size_t> InFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        std::int64_t n = preadAt(fd_, out.data() + done, out.size() - done, offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Error e = systemError("", errno, ErrorCode::ReadFailed);
            e.offset = static_cast<std::int64_t>(offset + done);
            return e;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

OutFile::OutFile() = default;

OutFile::~OutFile() {
    discard();
}

namespace {
constexpr std::size_t kNameMax = 255;
constexpr std::string_view kPartSuffix = ".part";
constexpr std::size_t kUniqueDigits = 16;
} // namespace

std::string temporaryName(const std::string& stem, std::uint64_t unique) {
    const std::size_t fixed = 1 + 1 + kUniqueDigits + kPartSuffix.size();
    std::size_t keep = std::min(stem.size(), kNameMax - fixed);
    // Never cut inside a UTF-8 sequence.
    while (keep > 0 && keep < stem.size() &&
           (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
        --keep;
    char digits[kUniqueDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(unique));
    return "." + stem.substr(0, keep) + "." + digits + std::string(kPartSuffix);
}

bool isTemporaryName(std::string_view name) {
    const std::size_t fixed = 1 + 1 + kUniqueDigits + kPartSuffix.size();
    if (name.size() < fixed || name.size() > kNameMax || name.front() != '.') return false;
    if (!name.ends_with(kPartSuffix)) return false;
    const std::string_view digits =
        name.substr(name.size() - kPartSuffix.size() - kUniqueDigits, kUniqueDigits);
    if (name[name.size() - kPartSuffix.size() - kUniqueDigits - 1] != '.') return false;
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

Error OutFile::failure(int err) const {
    return systemError(fromPath(final_), err, ErrorCode::WriteFailed);
}

Error OutFile::failure(Error e, const std::string& what) const {
    e.file = fromPath(final_);
    e.reason = what + e.reason;
    return e;
}

Status OutFile::createBeside(const fs::path& final, std::optional<unsigned> mode) {
    fs::path folder = final.parent_path();
    if (folder.empty()) folder = ".";
    if (auto made = createTemporaryIn(folder, fromPath(final.filename())); !made) return made;
    final_ = final;
    target_ = final;
    if (mode)
        if (auto kept = setMode(*mode); !kept) return kept;
    return Done{};
}

Status OutFile::createReplacing(const fs::path& final) {
    const auto cannot = [&](Error e, const char* what) {
        e.file = fromPath(final);
        e.reason = what + e.reason;
        return e;
    };
    // Checked on the name given: a link to a device or a stream is refused
    // as such.
    const auto old = replaceableMode(final);
    if (!old) return cannot(old.error(), "cannot be replaced: ");
    const auto target = followLinks(final);
    if (!target) return cannot(target.error(), "cannot be replaced: ");
    if (auto made = createBeside(*target, *old); !made)
        return cannot(made.error(), "cannot be created: ");
    final_ = final;
    if (*old)
        if (auto kept = keepOwnerOf(*target); !kept) {
            discard();
            return cannot(kept.error(), "cannot be created: ");
        }
    return Done{};
}

// A new file would split a file of several names (hard links) in two, and
// one we cannot give the old owner and group would take them from their
// owner: such a file is written into, once the new one is complete.
Status OutFile::keepOwnerOf(const fs::path& old) {
#ifdef _WIN32
    const HANDLE h = ::CreateFileW(old.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Error{fromPath(old), windowsReason(::GetLastError()), -1, -1, ErrorCode::Failed};
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL got = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (got && info.nNumberOfLinks > 1) inPlace_ = true;
    return Done{};
#else
    struct stat was {
    }, now{};
    if (::stat(old.c_str(), &was) != 0 || ::fstat(fd_, &now) != 0)
        return systemError(fromPath(old), errno, ErrorCode::Failed);
    oldDevice_ = static_cast<std::uint64_t>(was.st_dev);
    oldInode_ = static_cast<std::uint64_t>(was.st_ino);
    if (was.st_nlink > 1) inPlace_ = true;
    if (was.st_uid != now.st_uid || was.st_gid != now.st_gid) {
        if (::fchown(fd_, was.st_uid, was.st_gid) != 0)
            inPlace_ = true;
        else if (auto kept = setMode(was.st_mode & 0777); !kept) // a change of owner clears bits
            return kept;
    }
    return Done{};
#endif
}

Status OutFile::createTemporaryIn(const fs::path& folder, const std::string& stem) {
    discard();
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = folder / toPath(temporaryName(stem, gen()));
        int fd = openPath(p, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0) {
#ifndef _WIN32
            // Held while it is written: the sweep of leftovers passes over it.
            ::flock(fd, LOCK_EX | LOCK_NB);
#endif
            fd_ = fd;
            path_ = p;
            return Done{};
        }
        if (errno != EEXIST) return systemError(fromPath(p), errno, ErrorCode::WriteFailed);
    }
    return Error{fromPath(folder), "no unused temporary name", -1, -1, ErrorCode::Refused};
}

Status OutFile::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::int64_t n = writeSome(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) return failure(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    wrote(bytes.size());
    return Done{};
}

Status OutFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::int64_t n = pwriteAt(fd_, bytes.data() + done, bytes.size() - done, offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) return failure(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return Done{};
}

// The flush before the rename waits until every byte is on the disk. Asked
// to start writing each piece back as soon as it is complete, the disk
// writes while the rest is copied, and that wait is mostly gone. Asking
// costs the asker about a tenth of the copy's time (the file system places
// the blocks then), so a thread of the file's own asks, beside the copy.
#ifdef __linux__
class WriteBehind {
  public:
    explicit WriteBehind(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~WriteBehind() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The bytes before end are complete.
    void upTo(std::uint64_t end) {
        {
            std::lock_guard lock(mutex_);
            asked_ = end;
        }
        wake_.notify_one();
    }

  private:
    void run() {
        std::uint64_t done = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || asked_ > done; });
            // What is left is the flush's.
            if (stop_) return;
            const std::uint64_t end = asked_;
            lock.unlock();
            // Only a hint: what fails to be written shows at the flush.
            (void)::sync_file_range(fd_, static_cast<off_t>(done), static_cast<off_t>(end - done),
                                    SYNC_FILE_RANGE_WRITE);
            done = end;
            lock.lock();
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t asked_ = 0;
    bool stop_ = false;
    std::thread thread_; // last: it starts once the rest is there
};
#else
class WriteBehind {};
#endif

namespace {
constexpr std::uint64_t kWriteBehindPiece = std::uint64_t{8} << 20;
}

void OutFile::wrote(std::uint64_t bytes) {
    end_ += bytes;
#ifdef __linux__
    // Whole pages only: the last one may still be written to.
    const std::uint64_t complete = end_ / 4096 * 4096;
    if (complete < behind_ + kWriteBehindPiece) return;
    behind_ = complete;
    if (!writer_) {
        try {
            writer_ = std::make_unique<WriteBehind>(fd_);
        } catch (const std::system_error&) {
            // No thread to be had: asked from here, at the copy's cost.
            (void)::sync_file_range(fd_, 0, static_cast<off_t>(complete), SYNC_FILE_RANGE_WRITE);
            return;
        }
    }
    writer_->upTo(complete);
#endif
}

void OutFile::stopWritingBehind() {
    // Joined before the descriptor it uses is closed (and its number reused).
    writer_.reset();
    end_ = behind_ = 0;
}

Status OutFile::copyFrom(InFile& in, std::uint64_t offset, std::uint64_t size, CopyBuffer* buffer) {
    std::optional<CopyBuffer> own;
    if (!buffer) buffer = &own.emplace();
    while (size > 0) {
        const std::uint64_t piece = std::min(size, kWriteBehindPiece);
        Status copied = copyRange(in.fd(), offset, fd_, piece, *buffer);
        if (!copied) {
            Error e = copied.error();
            e.file = fromPath(final_);
            return e;
        }
        wrote(piece);
        offset += piece;
        size -= piece;
    }
    return Done{};
}

Status OutFile::close() {
    stopWritingBehind();
    if (fd_ < 0) return Done{};
    int fd = fd_;
    fd_ = -1;
    if (closeFd(fd) != 0) {
        int e = errno;
        std::error_code ec;
        fs::remove(path_, ec);
        return failure(e);
    }
    return Done{};
}

void OutFile::discard() {
    stopWritingBehind();
    if (fd_ >= 0) {
        closeFd(fd_);
        fd_ = -1;
        std::error_code ec;
        fs::remove(path_, ec);
    }
    path_.clear();
}

Status OutFile::setMode(unsigned mode) {
#ifdef _WIN32
    (void)mode; // a read-only file is never replaced, so there is nothing to keep
    return Done{};
#else
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return failure(errno);
    return Done{};
#endif
}

namespace {

// Renames from over to, replacing to; on Windows through to the disk.
Status replaceFile(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD e = ::GetLastError();
        return Error{fromPath(to), windowsReason(e), -1, -1,
                     e == ERROR_ACCESS_DENIED ? ErrorCode::NoPermission : ErrorCode::WriteFailed};
    }
#else
    if (::rename(from.c_str(), to.c_str()) != 0)
        return systemError(fromPath(to), errno, ErrorCode::WriteFailed);
#endif
    return Done{};
}

int flushFd(int fd) {
#ifdef _WIN32
    return ::_commit(fd);
#else
    return ::fsync(fd);
#endif
}

} // namespace

Status flushFolder(const fs::path& folder) {
#ifdef _WIN32
    (void)folder; // a rename with MOVEFILE_WRITE_THROUGH is flushed already
    return Done{};
#else
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    const int fd = openPath(where, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return systemError(fromPath(where), errno, ErrorCode::WriteFailed);
    const int result = ::fsync(fd);
    const int e = errno;
    closeFd(fd);
    // Some file systems cannot flush a folder, and say so.
    if (result != 0 && e != EINVAL) return systemError(fromPath(where), e, ErrorCode::WriteFailed);
    return Done{};
#endif
}

Status OutFile::commit() {
    const fs::path temp = path_;
    stopWritingBehind();
    if (fd_ >= 0 && flushFd(fd_) != 0) {
        const int e = errno;
        discard();
        return systemError(fromPath(final_), e, ErrorCode::WriteFailed,
                           "cannot be flushed to disk");
    }
    if (auto err = close(); !err) return err;
    path_.clear();
    if (inPlace_) return commitInPlace(temp);
    if (auto err = replaceFile(temp, target_); !err) {
        std::error_code ec;
        fs::remove(temp, ec);
        return failure(err.error(), "");
    }
    if (auto flushed = flushFolder(target_.parent_path()); !flushed)
        return failure(flushed.error(), "its folder cannot be flushed to disk: ");
    return Done{};
}

// The complete new file, flushed, is copied over the old one's bytes, which
// keeps that file's every name, owner and group. Should the copy fail
// midway, the new file stays where it is and the message names it.
Status OutFile::commitInPlace(const fs::path& temp) {
    const auto keptIn = [&](Error e) {
        e.file = fromPath(final_);
        e.reason = "cannot be written in place: " + e.reason + "; the new content is kept in " +
                   fromPath(temp);
        return e;
    };
    InFile in;
    if (auto opened = in.open(temp, false); !opened) return keptIn(opened.error());
    const int fd = openPath(target_, O_WRONLY | O_NOFOLLOW);
    if (fd < 0) return keptIn(systemError("", errno, ErrorCode::WriteFailed));
#ifndef _WIN32
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != oldDevice_ ||
        static_cast<std::uint64_t>(st.st_ino) != oldInode_) {
        closeFd(fd);
        in.close();
        std::error_code ec;
        fs::remove(temp, ec);
        return Error{fromPath(final_), "another file took its place meanwhile; nothing was written",
                     -1, -1, ErrorCode::Refused};
    }
#endif
    CopyBuffer buffer;
    Status done = copyRange(in.fd(), 0, fd, in.size(), buffer);
#ifdef _WIN32
    if (done && ::_chsize_s(fd, static_cast<__int64>(in.size())) != 0)
        done = systemError("", errno, ErrorCode::WriteFailed);
#else
    if (done && ::ftruncate(fd, static_cast<off_t>(in.size())) != 0)
        done = systemError("", errno, ErrorCode::WriteFailed);
#endif
    if (done && flushFd(fd) != 0)
        done = systemError("", errno, ErrorCode::WriteFailed, "cannot be flushed to disk");
    if (closeFd(fd) != 0 && done) done = systemError("", errno, ErrorCode::WriteFailed);
    if (!done) return keptIn(done.error());
    in.close();
    std::error_code ec;
    fs::remove(temp, ec);
    return Done{};
}

Result<fs::path> followLinks(const fs::path& p) {
    fs::path at = p;
    // As many as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) return systemError(fromPath(p), ec.value(), ErrorCode::Failed);
        if (next.is_relative()) next = at.parent_path() / next;
        at = next;
    }
    return systemError(fromPath(p), ELOOP, ErrorCode::Refused);
}

bool removingLosesSomething(const fs::path& p) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(p, ec))) return true;
#ifdef _WIN32
    return fs::hard_link_count(p, ec) > 1 && !ec;
#else
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return false;
    return st.st_nlink > 1 || st.st_uid != ::geteuid() || st.st_gid != ::getegid();
#endif
}

std::string folderTrouble(const fs::path& p, int err) {
    fs::path partial = p.root_path();
    for (const auto& part : p.relative_path()) {
        if (part.empty()) continue;
        const fs::path next = partial / part;
        std::error_code ec;
        const auto st = fs::status(next, ec);
        // Only a refusal is the containing folder's fault; a name too long
        // or the like is the system's reason alone.
        if (!fs::exists(st) && err != EACCES && err != EPERM && err != EROFS)
            return systemReason(err);
        if (!fs::exists(st))
            return "no folder can be made in " +
                   fromPath(partial.empty() ? fs::path(".") : partial) + " (" + systemReason(err) +
                   ")";
        if (!fs::is_directory(st)) return fromPath(next) + " is a file, not a folder";
        partial = next;
    }
    return systemReason(err);
}

Status writeWholeFile(const fs::path& p, std::string_view bytes) {
    OutFile file;
    if (auto made = file.createReplacing(p); !made) return made;
    if (auto written = file.write(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        !written) {
        Error e = written.error();
        e.reason = "cannot be written: " + e.reason;
        return e;
    }
    if (auto committed = file.commit(); !committed) {
        Error e = committed.error();
        e.reason = "cannot be saved: " + e.reason;
        return e;
    }
    return Done{};
}

Result<std::optional<unsigned>> replaceableMode(const fs::path& p) {
    const auto refuse = [&](std::string why) -> Result<std::optional<unsigned>> {
        return Error{fromPath(p), std::move(why), -1, -1, ErrorCode::Refused};
    };
    const std::optional<unsigned> nothingThere;
#ifdef _WIN32
    // Refused by name before anything is opened: Windows gives a device for
    // such a name in any folder, and a ":" makes a hidden stream of another
    // file on NTFS.
    const std::string name = fromPath(p.filename());
    if (isWindowsDeviceName(name)) return refuse("Windows keeps that name for a device");
    if (name.find(':') != std::string::npos)
        return refuse("a \":\" in a file name makes a hidden stream of another file");
    const auto target = followLinks(p);
    if (!target) return target.error();
    const DWORD a = ::GetFileAttributesW(target->c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return *target == p ? nothingThere : refuse("it is a link to a file that does not exist");
    if (a & FILE_ATTRIBUTE_DIRECTORY) return refuse("it is a folder");
    if (a & FILE_ATTRIBUTE_READONLY) return refuse("it is read-only");
    return nothingThere;
#else
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        if (errno == ENOENT) return nothingThere;
        return systemError(fromPath(p), errno, ErrorCode::Failed);
    }
    // A link is written through, to the file it leads to; one to a pipe, a
    // device or an open stream of a process (/dev/stdout) would not take a
    // file, and one to nothing would make a file the user never had.
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(p.c_str(), &target) != 0) {
            if (errno == ENOENT) return refuse("it is a link to a file that does not exist");
            return systemError(fromPath(p), errno, ErrorCode::Failed);
        }
        if (!S_ISREG(target.st_mode))
            return refuse("it is a link to " + kindOf(target.st_mode) + ", not to a regular file");
        if (linksToAnOpenStream(p))
            return refuse("it is a link to an open stream of a process, not a file");
        st = target;
    }
    if (!S_ISREG(st.st_mode)) return refuse(notRegularReason(st.st_mode));
    // No write bit at all is the read-only mark, which binds root too; for
    // everyone else the system says whether they may write to it.
    if ((st.st_mode & 0222) == 0) return refuse("it is read-only");
    if (::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        const int err = errno;
        return Error{fromPath(p),
                     "you may not write to it (" + systemReason(err) + ")",
                     -1,
                     -1,
                     ErrorCode::NoPermission,
                     err};
    }
    return std::optional<unsigned>(static_cast<unsigned>(st.st_mode & 0777));
#endif
}

PinnedFolder::PinnedFolder(const fs::path& folder) : where_(folder) {
#ifdef __linux__
    fd_ = openPath(folder, O_RDONLY | O_DIRECTORY);
    if (fd_ < 0) return;
    const fs::path held = "/proc/self/fd/" + std::to_string(fd_);
    std::error_code ec;
    if (fs::is_directory(held, ec)) where_ = held;
#endif
}

PinnedFolder::~PinnedFolder() {
    if (fd_ >= 0) closeFd(fd_);
}

Status copyFileSafely(const fs::path& from, const fs::path& to) {
    InFile in;
    if (auto err = in.open(from); !err) return err;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(to, ec)))
        return Error{fromPath(to), "a folder has that name", -1, -1, ErrorCode::Refused};
    OutFile out;
    if (auto err = out.createBeside(to); !err) return err;
    if (auto err = out.copyFrom(in, 0, in.size()); !err) return err;
    return out.commit();
}

} // namespace vorlix
