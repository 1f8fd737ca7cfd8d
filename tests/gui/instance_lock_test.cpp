#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include "app/instance_lock.h"

using vorlix::InstanceLock;

class InstanceLockTest : public QObject {
    Q_OBJECT
private slots:
    void secondHolderIsRefusedUntilReleased() {
        QTemporaryDir dir;
        InstanceLock first(dir.path());
        QVERIFY(first.acquire());
        InstanceLock second(dir.path());
        QVERIFY(!second.acquire());
        first.release();
        QVERIFY(second.acquire());
    }

    void lockOfACrashedRunIsTakenOver() {
        QTemporaryDir dir;
        pid_t child = fork();
        if (child == 0) {
            InstanceLock l(dir.path());
            _exit(l.acquire() ? 0 : 1); // dies holding it
        }
        int status = 0;
        waitpid(child, &status, 0);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(dir.filePath(InstanceLock::kFileName)));
        InstanceLock next(dir.path());
        QVERIFY(next.acquire());
    }
};

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "instance_lock_test.moc"
