#pragma once
// One running copy at a time: two would share the scratch folders, and the
// shut-down of one would delete the other's working copies.

#include <QLockFile>
#include <QString>
#include <memory>

namespace vorlix {

class InstanceLock {
public:
    // The lock file's name inside the temp folder; shut-down leaves it alone.
    static constexpr const char* kFileName = "vorlix.lock";

    explicit InstanceLock(const QString& tempFolder);
    // True when this process now holds the lock. A lock left by a process
    // that no longer runs is taken over.
    bool acquire();
    void release();
    // The temp folder was removed and made again, the lock file with it:
    // takes the lock anew. True when this process holds it again.
    bool retake();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace vorlix
