#include "app/instance_lock.h"

#include <QDir>
#include <QFile>

namespace vorlix {

InstanceLock::InstanceLock(const QString& tempFolder)
    : lock_(std::make_unique<QLockFile>(QDir(tempFolder).filePath(kFileName))) {
    // Never stale by age: only a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
}

bool InstanceLock::acquire() { return lock_->tryLock(0); }

void InstanceLock::release() { lock_->unlock(); }

bool InstanceLock::retake() {
    // Unlocking removes the lock file and complains when it is gone already;
    // an empty stand-in spares that.
    if (lock_->isLocked() && !QFile::exists(lock_->fileName())) {
        QFile standIn(lock_->fileName());
        if (standIn.open(QIODevice::WriteOnly)) standIn.close();
    }
    lock_->unlock();
    return acquire();
}

} // namespace vorlix
