#include "app/instance_lock.h"

#include <QDir>

namespace vorlix {

InstanceLock::InstanceLock(const QString& tempFolder)
    : lock_(std::make_unique<QLockFile>(QDir(tempFolder).filePath(kFileName))) {
    // Never stale by age: only a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
}

bool InstanceLock::acquire() { return lock_->tryLock(0); }

void InstanceLock::release() { lock_->unlock(); }

} // namespace vorlix
