#pragma once
// The advisory lock every writer of a bank holds for the whole of its
// read-modify-write, so that two writers at once (two programs, or the window
// and a script) take turns instead of one renaming a bank over the other's
// change.
//
// The lock is a hidden file beside the bank, ".NAME.lock" (NAME the file a
// link in the bank's place leads to), never the bank itself: a bank is
// replaced by a rename, and a lock on the file renamed over would be a lock
// on a file nobody opens any more. The holder removes the lock file before it
// lets go; a waiter that then gets the lock on the removed file sees that
// the name leads elsewhere and takes the lock anew. A lock file left by a
// killed writer holds nothing: the system let go of its lock.

#include <chrono>
#include <filesystem>
#include <string>

#include "base/error.h"

namespace vorlix {

// How long a writer waits for another to finish before it gives up.
inline constexpr std::chrono::milliseconds kBankLockWait{10000};

class BankLock {
  public:
    BankLock() = default;
    ~BankLock();
    BankLock(BankLock&& other) noexcept;
    BankLock& operator=(BankLock&& other) noexcept;
    BankLock(const BankLock&) = delete;
    BankLock& operator=(const BankLock&) = delete;

    // The lock on bank, waiting at most wait for another holder; refused,
    // naming bank, when it stays held or the lock file cannot be made.
    static Result<BankLock> take(const std::filesystem::path& bank,
                                 std::chrono::milliseconds wait = kBankLockWait);
    void release();

  private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::filesystem::path path_;
};

// The lock file's name for a bank's file name, cut (at a character boundary)
// so that it fits wherever a name of 255 bytes does.
std::string lockFileName(const std::string& bankFileName);

} // namespace vorlix
