#include <QTemporaryDir>
#include <QtTest>

#ifdef _WIN32
#include <QProcess>
#include <cstdlib>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32
    // No fork here: a second copy of this program takes the lock and dies.
    void lockOfACrashedRunIsTakenOver() {
        if (const QString held = qEnvironmentVariable("VORLIX_LOCK_HOLDER"); !held.isEmpty()) {
            InstanceLock l(held);
            std::_Exit(l.acquire() ? 0 : 1); // dies holding it
        }
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLIX_LOCK_HOLDER"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("lockOfACrashedRunIsTakenOver")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(QFile::exists(dir.filePath(InstanceLock::kFileName)));
        InstanceLock next(dir.path());
        QVERIFY(next.acquire());
    }
#else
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
#endif
};

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "instance_lock_test.moc"
