#include "rts/bank_lock.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/fileio.h"
#include "base/system.h"
#include "base/text.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kNameMax = 255;
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::chrono::milliseconds kPoll{20};

std::string waitedText(std::chrono::milliseconds wait) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    return s >= 1 ? std::to_string(s) + (s == 1 ? " second" : " seconds")
                  : std::to_string(wait.count()) + " ms";
}
} // namespace

std::string lockFileName(const std::string& name) {
    std::size_t keep = std::min(name.size(), kNameMax - 1 - kLockSuffix.size());
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + name.substr(0, keep) + std::string(kLockSuffix);
}

BankLock::~BankLock() {
    release();
}

BankLock::BankLock(BankLock&& other) noexcept {
    *this = std::move(other);
}

BankLock& BankLock::operator=(BankLock&& other) noexcept {
    if (this != &other) {
        release();
#ifdef _WIN32
        handle_ = other.handle_;
        other.handle_ = nullptr;
#else
        fd_ = other.fd_;
        other.fd_ = -1;
#endif
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

Result<BankLock> BankLock::take(const fs::path& bank, std::chrono::milliseconds wait) {
    const std::string bankName = fromPath(bank);
    const auto target = followLinks(bank);
    if (!target) {
        Error e = target.error();
        e.reason = "cannot be locked: " + e.reason;
        return e;
    }
    fs::path folder = target->parent_path();
    if (folder.empty()) folder = ".";
    const fs::path path = folder / toPath(lockFileName(fromPath(target->filename())));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto busy = [&]() -> Result<BankLock> {
        return Error{bankName,
                     "cannot be written: another program is writing it (waited " +
                         waitedText(wait) + "); nothing was changed",
                     -1, -1, ErrorCode::Refused};
    };
#ifdef _WIN32
    const auto cannot = [&](DWORD err) -> Result<BankLock> {
        return Error{bankName, "cannot be locked: " + fromPath(path) + ": " + windowsReason(err),
                     -1, -1, ErrorCode::WriteFailed};
    };
#else
    const auto cannot = [&](int err) -> Result<BankLock> {
        return systemError(bankName, err, ErrorCode::WriteFailed,
                           "cannot be locked: " + fromPath(path));
    };
#endif
    BankLock lock;
    lock.path_ = path;
#ifdef _WIN32
    // Deleted once the last writer that opened it lets go; while that is
    // pending it cannot be opened, which is waited out like a held lock.
    for (;;) {
        HANDLE h =
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) return cannot(e);
            if (std::chrono::steady_clock::now() >= deadline) return busy();
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        for (;;) {
            OVERLAPPED at{};
            if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                             &at)) {
                lock.handle_ = h;
                return lock;
            }
            const DWORD e = ::GetLastError();
            if (e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING) {
                ::CloseHandle(h);
                return cannot(e);
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::CloseHandle(h);
                return busy();
            }
            std::this_thread::sleep_for(kPoll);
        }
    }
#else
    for (;;) {
        // Read-only suffices for the lock, so that a lock file made by one
        // user serves another who may write the same bank.
        // O_NONBLOCK: a pipe planted under the lock's name must not hang us.
        const int fd =
            ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int e = errno;
            if (e != ELOOP && e != EISDIR) return cannot(e);
            return Error{bankName,
                         "cannot be locked: " + fromPath(path) +
                             ": it is not a plain file; nothing was changed",
                         -1, -1, ErrorCode::Refused};
        }
        struct stat kind {};
        if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            ::close(fd);
            return Error{bankName,
                         "cannot be locked: " + fromPath(path) +
                             ": it is not a plain file; nothing was changed",
                         -1, -1, ErrorCode::Refused};
        }
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                const int e = errno;
                ::close(fd);
                return cannot(e);
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return busy();
            }
            std::this_thread::sleep_for(kPoll);
        }
        // The holder before us may have removed it as it let go: only the
        // file still under the name is the lock.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lock.fd_ = fd;
            return lock;
        }
        ::close(fd);
    }
#endif
}

void BankLock::release() {
#ifdef _WIN32
    if (handle_) {
        OVERLAPPED at{};
        ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
        ::CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
#else
    if (fd_ >= 0) {
        // Removed while still held: a waiter that gets it afterwards sees
        // the name gone and starts again.
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
#endif
    path_.clear();
}

} // namespace vorlix
