#include "app/instance_lock.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/system.h"
#include "base/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

std::string lockFileFor(const std::string& tempFolder) {
    fs::path p = toPath(tempFolder);
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return fromPath(p.parent_path() / InstanceLock::kFileName);
}

} // namespace

InstanceLock::InstanceLock(const std::string& tempFolder) : path_(lockFileFor(tempFolder)) {}

InstanceLock::~InstanceLock() {
    release();
}

#ifdef _WIN32

// A handle that shares nothing but reading: a second copy is refused by the
// system, and the file goes with the last handle, however the process ends.
Result<InstanceLock::State> InstanceLock::acquire() {
    if (handle_) return State::Held;
    const fs::path p = toPath(path_);
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    if (fs::is_symlink(st))
        return Error{path_, "cannot be used: it is a link, not a file of its own"};
    if (fs::is_directory(st)) return Error{path_, "cannot be used: a folder has that name"};
    HANDLE h = ::CreateFileW(
        p.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_SHARING_VIOLATION) return State::HeldByAnother;
        return Error{path_, "cannot be created: " + windowsReason(err)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        ::CloseHandle(h);
        return Error{path_, "cannot be used: it is not a plain file"};
    }
    // Who holds it, for a person who looks; the lock does not depend on it.
    const std::string pid = std::to_string(::GetCurrentProcessId()) + "\r\n";
    DWORD written = 0;
    ::SetEndOfFile(h);
    ::WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    handle_ = h;
    return State::Held;
}

void InstanceLock::release() {
    if (!handle_) return;
    ::CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

// Nothing can delete a file held without leave to delete, nor the folder it is in.
bool InstanceLock::stillHeld() const {
    return handle_ != nullptr;
}

Result<InstanceLock::State> InstanceLock::retake() {
    return acquire();
}

#else

// An advisory lock on the file: the system drops it when the process ends,
// whichever way it ends.
Result<InstanceLock::State> InstanceLock::acquire() {
    if (fd_ >= 0) return State::Held;
    // A copy that is quitting removes the file it locked: what this copy
    // locked must still be the file of that name, or it tries again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd =
            ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int err = errno;
            struct stat st {};
            const bool exists = ::lstat(path_.c_str(), &st) == 0;
            if (err == ELOOP || (exists && S_ISLNK(st.st_mode)))
                return Error{path_, "cannot be used: it is a link, not a file of its own"};
            if (err == EISDIR || (exists && S_ISDIR(st.st_mode)))
                return Error{path_, "cannot be used: a folder has that name"};
            return Error{path_, (exists ? "cannot be opened: " : "cannot be created: ") +
                                    systemReason(err)};
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return Error{path_, "cannot be used: it is not a plain file"};
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return State::HeldByAnother;
            return Error{path_, "cannot be locked: " + systemReason(err)};
        }
        struct stat now {};
        if (::lstat(path_.c_str(), &now) != 0 || now.st_dev != held.st_dev ||
            now.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        // Who holds it, for a person who looks; the lock does not depend on it,
        // so a full disk that refuses these few bytes is no failure here.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
            const auto n = ::write(fd, pid.data(), pid.size());
        fd_ = fd;
        return State::Held;
    }
    return Error{path_, "cannot be locked: it keeps being replaced"};
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    // Removed while still locked, and only if it is still the file this copy
    // locked; a copy starting meanwhile finds its own file gone and retries.
    struct stat held {
    }, now{};
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino)
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool InstanceLock::stillHeld() const {
    struct stat held {
    }, now{};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

Result<InstanceLock::State> InstanceLock::retake() {
    if (stillHeld()) return State::Held;
    // The name leads elsewhere now: that file is not this copy's to remove.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return acquire();
}

#endif

} // namespace vorlix
