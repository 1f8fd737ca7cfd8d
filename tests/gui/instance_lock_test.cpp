// POSIX only: fork, named pipes and mount namespaces. The core's lock tests run on Windows.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/instance_lock.h"

using vorlix::InstanceLock;
namespace fs = std::filesystem;

namespace {

// Set in the copy of this program that runs inside its own mount namespace.
constexpr const char* kInNamespace = "VORLIX_LOCK_IN_MOUNT_NAMESPACE";

// The temp folder's path as InstanceLock is given it, with a closing slash. The tests do not
// create the folder themselves, just its parent.
std::string tempIn(const QTemporaryDir& dir) {
    return dir.path().toStdString() + "/RTSTemp/";
}
// Where the lock file is expected: directly in the parent, not inside RTSTemp.
QString lockIn(const QTemporaryDir& dir) {
    return dir.filePath(QLatin1String(InstanceLock::kFileName));
}

// Returns void because QVERIFY leaves the function with a plain return. The file is closed when f
// goes out of scope, so the bytes are written before the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Tries InstanceLock against a living holder, a dead one, other things lying under the lock's name
// and a folder that takes no new file. Each test works in a fresh temporary folder. The answers
// fall into two kinds that must stay apart: a state, Held or HeldByAnother, and an error whose
// message gives the path and the reason. The last test needs its own mounts, so it starts this
// program again for one row and reads the result from the output.
class InstanceLockTest : public QObject {
    Q_OBJECT
  private slots:
    void secondHolderIsRefusedUntilReleased() {
        QTemporaryDir dir;
        InstanceLock first(tempIn(dir));
        QCOMPARE(first.acquire().value(), InstanceLock::State::Held);
        // Beside the temp folder, which may be removed while the lock is held.
        QCOMPARE(QString::fromStdString(first.fileName()), lockIn(dir));
        QVERIFY(QFile::exists(lockIn(dir)));
        // Both locks live in one process, so the refusal must also work between two objects of the
        // same program.
        InstanceLock second(tempIn(dir));
        QCOMPARE(second.acquire().value(), InstanceLock::State::HeldByAnother);
        first.release();
        QVERIFY(!QFile::exists(lockIn(dir)));
        // The object that was refused can ask again and gets the lock once the file is gone.
        QCOMPARE(second.acquire().value(), InstanceLock::State::Held);
    }

    void lockOfACrashedRunIsTakenOver() {
        QTemporaryDir dir;
        // A real second process is needed, since only its death leaves a lock that nobody
        // released.
        pid_t child = fork();
        if (child == 0) {
            InstanceLock l(tempIn(dir));
            const auto got = l.acquire();
            // _exit runs no destructors, so the lock is not released and the child's copy of dir
            // does not delete the folder the parent still uses. The result travels in the exit
            // code: 0 for Held, 1 for anything else.
            _exit(got && *got == InstanceLock::State::Held ? 0 : 1); // dies holding it
        }
        int status = 0;
        // Waits until the child is dead; before that the lock could rightly be refused.
        waitpid(child, &status, 0);
        QCOMPARE(WEXITSTATUS(status), 0);
        // Proves that the file was left behind, without which the takeover below would show
        // nothing.
        QVERIFY(QFile::exists(lockIn(dir)));
        InstanceLock next(tempIn(dir));
        QCOMPARE(next.acquire().value(), InstanceLock::State::Held);
    }

    // What an earlier run or anyone else left where the lock file goes.
    void somethingInItsPlace_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("refusal"); // "" when the lock is taken over
        QTest::newRow("empty file") << "empty"
                                    << "";
        QTest::newRow("damaged file") << "damaged"
                                      << "";
        // The number written is that of this very process, which is certainly running. The lock
        // must still be taken, so a live number in the file is not proof of a holder.
        QTest::newRow("a running process's number") << "pid"
                                                    << "";
        QTest::newRow("folder") << "folder"
                                << "a folder has that name";
        QTest::newRow("link to a file") << "link"
                                        << "it is a link";
        QTest::newRow("dangling link") << "dangling"
                                       << "it is a link";
        QTest::newRow("named pipe") << "pipe"
                                    << "not a plain file";
    }
    void somethingInItsPlace() {
        QFETCH(QString, left);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString lock = lockIn(dir);
        const QString target = dir.filePath(QStringLiteral("target"));
        writeFile(target, "the user's own");
        if (left == QLatin1String("empty")) writeFile(lock, "");
        // The length is given because of the zero byte: without it the array would end after the
        // first byte instead of holding all 10.
        if (left == QLatin1String("damaged")) writeFile(lock, QByteArray("\xff\x00garbage\n", 10));
        if (left == QLatin1String("pid"))
            writeFile(lock, QByteArray::number(getpid()) + "\nvorlix\nhost\n");
        if (left == QLatin1String("folder")) QVERIFY(QDir().mkpath(lock));
        if (left == QLatin1String("link"))
            fs::create_symlink(target.toStdString(), lock.toStdString());
        // Creating a file through this link would make target-gone, which the last check looks
        // for.
        if (left == QLatin1String("dangling"))
            fs::create_symlink((target + "-gone").toStdString(), lock.toStdString());
        // Opening one end of a pipe normally waits for the other end, so the refusal has to come
        // without such a wait.
        if (left == QLatin1String("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(lock).constData(), 0600), 0);

        InstanceLock l(tempIn(dir));
        const auto got = l.acquire();
        if (refusal.isEmpty()) {
            QVERIFY(got);
            QCOMPARE(*got, InstanceLock::State::Held);
            // A takeover counts only if the lock then works, so a second object must be refused.
            InstanceLock other(tempIn(dir));
            QCOMPARE(other.acquire().value(), InstanceLock::State::HeldByAnother);
        } else {
            QVERIFY(!got);
            const QString why = QString::fromStdString(got.error().message());
            QVERIFY2(why.startsWith(lock + QStringLiteral(": ")) && why.contains(refusal),
                     qPrintable(why));
        }
        // "the user's own" is 14 bytes; a write or truncation through the link would change the
        // size.
        QCOMPARE(QFile(target).size(), qint64(14)); // never written through
        QVERIFY(!QFile::exists(target + "-gone"));
    }

    // A temp folder's parent that takes no new file: the reason, not "running".
    void parentTakesNoFile_data() {
        QTest::addColumn<QByteArray>("options");
        // QFETCH needs the exact column type, hence the cast and the 0ul in the rows.
        QTest::addColumn<unsigned long>("flags");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only")
            << QByteArray("size=16k") << static_cast<unsigned long>(MS_RDONLY)
            << "Read-only file system";
        // The root folder of the tmpfs uses up the single inode, so creating a file fails even
        // though bytes are free.
        QTest::newRow("full") << QByteArray("size=16k,nr_inodes=1") << 0ul
                              << "No space left on device";
    }
    void parentTakesNoFile() {
        QFETCH(QByteArray, options);
        QFETCH(unsigned long, flags);
        QFETCH(QString, reason);
        // The variable tells the two runs apart: unset in the outer one, which starts the inner
        // one, and set in the inner one, which mounts. Without it the program would keep starting
        // itself.
        if (!qEnvironmentVariableIsSet(kInNamespace)) {
            // Mounting needs a mount namespace of our own: run this row again in one.
            QProcess probe;
            // A trial with a command that does nothing. Where it fails, the row is skipped instead
            // of failing for a reason unrelated to the lock.
            probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
            if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
                probe.exitCode() != 0)
                QSKIP("no private mount namespaces here (unshare -rm)");
            const QString tag = QString::fromLatin1(QTest::currentDataTag());
            QProcess inner;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kInNamespace), QStringLiteral("1"));
            inner.setProcessEnvironment(env);
            inner.setProcessChannelMode(QProcess::MergedChannels);
            inner.start(QStringLiteral("unshare"),
                        {QStringLiteral("-rm"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("parentTakesNoFile:") + tag});
            QVERIFY(inner.waitForFinished(60000));
            const QByteArray out = inner.readAll();
            QVERIFY2(inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0,
                     out.constData());
            // An exit code of 0 is not enough, because a skipped row also ends with 0. The PASS
            // line shows that this row really ran.
            QVERIFY2(
                out.contains("PASS   : InstanceLockTest::parentTakesNoFile(" + tag.toUtf8() + ")"),
                out.constData());
            return;
        }
        QTemporaryDir dir;
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(::mount("tmpfs", where.constData(), "tmpfs", flags, options.constData()) == 0);
        InstanceLock l(tempIn(dir));
        const auto got = l.acquire();
        ::umount2(where.constData(), MNT_DETACH);
        // Checked after unmounting, because a failing check returns at once and would leave the
        // mount over the folder that dir has to remove.
        QVERIFY(!got);
        const QString why = QString::fromStdString(got.error().message());
        QVERIFY2(why.startsWith(lockIn(dir) + QStringLiteral(": ")) && why.contains(reason),
                 qPrintable(why));
    }
};

// No widgets are used, so no display is needed; the core application is still required for
// applicationFilePath.
QTEST_GUILESS_MAIN(InstanceLockTest)
#include "instance_lock_test.moc"
