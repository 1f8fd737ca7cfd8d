#pragma once
// One running copy at a time: two would share the scratch folders, and the
// shut-down of one would delete the other's working copies.

#include <string>

#include "base/error.h"

namespace vorlix {

class InstanceLock {
  public:
    // The lock file's name. It lies beside the temp folder, in its parent:
    // removing the temp folder while Vorlix runs cannot take the lock with it.
    static constexpr const char* kFileName = "vorlix.lock";

    enum class State { Held, HeldByAnother };

    // The lock of the scratch folders under tempFolder (a folder path).
    explicit InstanceLock(const std::string& tempFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The system holds the lock for the process: a copy that ended in any way
    // left nothing to take over, and what the file holds does not matter.
    // Fails, naming the lock file, when the file cannot be used as a lock.
    Result<State> acquire();
    // Drops the lock and its file.
    void release();
    // Whether the file this copy locked still has the lock's name: a removal
    // of the folder the lock lies in takes the name away.
    bool stillHeld() const;
    // The lock held again under its name, once the name was taken away; a
    // copy that started meanwhile may hold it now.
    Result<State> retake();
    const std::string& fileName() const { return path_; }

  private:
    std::string path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace vorlix
