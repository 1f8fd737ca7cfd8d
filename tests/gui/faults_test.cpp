// Faults from outside the program, at the window: a disk that fills up, scratch
// folders removed or replaced under it, working copies gone, and links planted
// in the scratch folders to make it write or delete elsewhere.

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "gui_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

class Faults : public QObject {
    Q_OBJECT
  private slots:
#ifndef _WIN32 // a small disk here is a tmpfs in a mount namespace of our own
    void diskFull_data();
    void diskFull();
#endif
    void workingFolderRemoved_data();
    void workingFolderRemoved();
#ifndef _WIN32 // Windows refuses: the window's lock file is open in that folder
    void tempFolderRemoved();
    void lockRemovedWithTheFolders_data();
    void lockRemovedWithTheFolders();
    void lockFileRemovedAlone();
#endif
    void scratchFolderTaken_data();
    void scratchFolderTaken();
    void plantedLinksAreNeverFollowed();
#ifndef _WIN32 // Windows refuses to remove a folder that is a process's current folder
    void startFolderRemoved_data();
    void startFolderRemoved();
#endif
};

namespace {

#ifndef _WIN32
// Set in the copy of this program that runs inside its own mount namespace.
constexpr const char* kInNamespace = "VORLIX_FAULTS_IN_MOUNT_NAMESPACE";

// A tmpfs of a few KiB mounted over a folder for the life of the object.
class SmallDisk {
  public:
    SmallDisk(const QString& folder, int kib) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    QByteArray folder_;
    bool mounted_ = false;
};
#endif

// Ten sounds of 20000 bytes each, distinct, WAV and VOC by turns.
std::vector<std::pair<std::string, std::string>> bigSounds() {
    std::vector<std::pair<std::string, std::string>> s;
    for (int i = 0; i < 10; ++i) {
        std::string bytes = i % 2 == 0 ? std::string("RIFF") : std::string("Creative");
        bytes.resize(20000, static_cast<char>('a' + i));
        s.emplace_back("BIG" + std::to_string(i), bytes);
    }
    return s;
}

QString slotFile(const std::string& entryName, const std::string& bytes) {
    std::string name = entryName;
    name.resize(8, ' ');
    return QString::fromStdString(name) +
           (bytes.rfind("RIFF", 0) == 0 ? QStringLiteral(".wav") : QStringLiteral(".voc"));
}

struct Buttons {
    bool create, send, locate, add;
    bool operator==(const Buttons&) const = default;
};
Buttons buttonsOf(const ui::MainWindow& w) {
    return {w.CreateRTS->isEnabled(), w.Command2->isEnabled(), w.LocateVocWav->isEnabled(),
            w.AddVocWav->isEnabled()};
}

// What "Locate voc or wav file..." leaves behind for ">>".
void locate(ui::MainWindow& w, const QString& path) {
    w.sessionToSetUp().locatedPath = path.toStdString();
    w.sessionToSetUp().sound.path = path.toStdString();
    w.WVFilename->setText(QFileInfo(path).fileName());
    w.sessionToSetUp().sound.name = w.WVFilename->text().toStdString();
}

bool isLink(const QString& path) {
    return fs::is_symlink(fs::symlink_status(toPath(path.toStdString())));
}

} // namespace

#ifndef _WIN32
void Faults::diskFull_data() {
    QTest::addColumn<bool>("creating"); // else opening a bank
    QTest::newRow("opening a bank") << false;
    QTest::newRow("Create RTS...") << true;
}

void Faults::diskFull() {
    QFETCH(bool, creating);

    if (!qEnvironmentVariableIsSet(kInNamespace)) {
        // Mounting needs a mount namespace of our own: run this row again in one.
        QProcess probe;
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
                     QStringLiteral("diskFull:") + tag});
        QVERIFY(inner.waitForFinished(120000));
        const QByteArray out = inner.readAll();
        QVERIFY2(inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0,
                 out.constData());
        QVERIFY2(out.contains("PASS   : Faults::diskFull(" + tag.toUtf8() + ")"), out.constData());
        return;
    }

    Session s;
    const auto sounds = bigSounds();
    const std::string bank = bankOf(sounds);

    if (!creating) {
        // The temp folder on a disk with room for about three of the sounds.
        QVERIFY(QDir().mkpath(s.temp()));
        SmallDisk disk(s.temp(), 64);
        QVERIFY(disk.mounted());
        ui::MainWindow& w = s.open();
        QVERIFY(w.loaded());
        s.openBank(QStringLiteral("big.rts"), bank);

        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        const QString text = s.script.boxes[0].text;
        QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
        QVERIFY2(text.contains(QStringLiteral("big.rts")) &&
                     text.contains(QStringLiteral("No space left on device")),
                 qPrintable(text));
        // The sounds written before the disk filled are whole and listed; the
        // one being written went; the bank itself was only read.
        const QStringList listed = itemsOf(w.File1);
        QVERIFY2(!listed.isEmpty() && listed.size() < 10,
                 qPrintable(listed.join(QLatin1Char(','))));
        QCOMPARE(filesBesidesLock(s.temp()), listed);
        for (int i = 0; i < listed.size(); ++i) {
            const auto& [name, bytes] = sounds[static_cast<std::size_t>(i)];
            QCOMPARE(listed[i], slotFile(name, bytes));
            QVERIFY(readFile(s.temp() + listed[i]) == bytes);
        }
        const auto& failed = sounds[static_cast<std::size_t>(listed.size())];
        QVERIFY2(text.contains(slotFile(failed.first, failed.second)) &&
                     text.contains(
                         QStringLiteral("Only the first %1 sounds were opened").arg(listed.size())),
                 qPrintable(text));
        QVERIFY(w.Command4->isEnabled());
        QVERIFY(readFile(s.banks() + QStringLiteral("/big.rts")) == bank);
        QCOMPARE(currentFolderText(), s.start().toStdString());

        // Opening the next bank frees the room again.
        s.openBank(QStringLiteral("small.rts"), bankOf({{"HELLO", "RIFFhello"}}));
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("HELLO   .wav")});
        w.close();
        return;
    }

    // The order list's copies on the ordinary disk, the start folder on a
    // small one that already holds a bank of the name to create.
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("big.rts"), bank);
    for (int i = 0; i < 10; ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    QVERIFY(s.script.boxes.empty());
    const QStringList names = itemsOf(w.SoundNames);
    const Buttons buttons = buttonsOf(w);
    QCOMPARE(buttons, (Buttons{true, false, false, false}));

    SmallDisk disk(s.start(), 64);
    QVERIFY(disk.mounted());
    fs::current_path(toPath(s.start().toStdString())); // onto the mounted disk
    writeFile(s.start() + QStringLiteral("/MyCool.rts"), "an older bank");
    w.Text2->setText(QStringLiteral("MyCool.rts"));
    s.script.answer(true); // replace the older bank
    QTest::mouseClick(w.CreateRTS, Qt::LeftButton);

    QCOMPARE(s.script.boxes.size(), std::size_t(2));
    QVERIFY(s.script.boxes[0].question);
    const QString text = s.script.boxes[1].text;
    QCOMPARE(s.script.boxes[1].title, QStringLiteral("Damn!"));
    QVERIFY2(text.contains(QStringLiteral("MyCool.rts")) &&
                 text.contains(QStringLiteral("No space left on device")) &&
                 text.contains(QStringLiteral("No bank was written")),
             qPrintable(text));
    QCOMPARE(filesIn(s.start()), QStringList{QStringLiteral("MyCool.rts")});
    QCOMPARE(readFile(s.start() + QStringLiteral("/MyCool.rts")), std::string("an older bank"));
    QCOMPARE(itemsOf(w.SoundNames), names);
    QCOMPARE(filesIn(s.working()), names);
    QCOMPARE(buttonsOf(w), buttons);
    w.close();
    fs::current_path(toPath(s.root.path().toStdString())); // off the disk before it goes
}
#endif

void Faults::workingFolderRemoved_data() {
    QTest::addColumn<bool>("located"); // ">>" with a located file, else "Send to Order List >>"
    QTest::newRow("Send to Order List >>") << false;
    QTest::newRow(">>") << true;
}

void Faults::workingFolderRemoved() {
    QFETCH(bool, located);

    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    w.File1->setCurrentRow(0);
    w.Command2_Click();
    const QString loose = s.root.path() + QStringLiteral("/Loose.wav");
    writeFile(loose, "RIFFloose");

#ifdef _WIN32 // Windows refuses: the window holds its working folder without leave to delete
    QDir(s.working()).removeRecursively();
    QVERIFY(QDir(s.working()).exists());
    return;
#endif
    QVERIFY(QDir(s.working()).removeRecursively());
    auto send = [&] {
        if (located) {
            locate(w, loose);
            w.AddVocWav_Click();
        } else {
            w.File1->setCurrentRow(1);
            w.Command2_Click();
        }
    };
    send();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    const QString text = s.script.boxes[0].text;
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    // Which folder, that it is back, what to do, and what was lost with it.
    QVERIFY2(text.contains(s.working()) && text.contains(QStringLiteral("made again")) &&
                 text.contains(QStringLiteral("once more")) &&
                 text.contains(QStringLiteral("1 sound")),
             qPrintable(text));
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(workingCopiesOf(w.SoundNames).size(), 1);
    QVERIFY(QDir(s.working()).exists());
    QCOMPARE(w.AddVocWav->isEnabled(), located);

    // Once more, as the message says: the sound goes in.
    send();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    const QString added = located ? QStringLiteral("Loose.wav") : QStringLiteral("SND1    .voc");
    QCOMPARE(itemsOf(w.SoundNames), (QStringList{QStringLiteral("SND0    .wav"), added}));
    QCOMPARE(filesIn(s.working()), QStringList{added});
}

#ifndef _WIN32
void Faults::tempFolderRemoved() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    QVERIFY(QDir(s.temp()).removeRecursively());
    w.File1->setCurrentRow(2);
    w.Command2_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QVERIFY2(s.script.boxes[0].text.contains(s.temp()) &&
                 s.script.boxes[0].text.contains(QStringLiteral("made again")),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(w.SoundNames->count(), 0);
    QCOMPARE(w.File1->count(), 0); // its sounds went with it
    QVERIFY(!w.Command4->isEnabled());

    // Gone again before "Locate RTS...": made again without a word.
    QVERIFY(QDir(s.temp()).removeRecursively());
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(w.File1->count(), 10);
    QVERIFY(QDir(s.working()).exists());
    // The lock lies beside the folder and did not go with it: a second copy is still refused.
    InstanceLock other(s.temp().toStdString());
    QCOMPARE(other.acquire().value(), InstanceLock::State::HeldByAnother);
}

void Faults::lockRemovedWithTheFolders_data() {
    QTest::addColumn<bool>("otherCopy"); // another copy started on the folders meanwhile
    QTest::newRow("no other copy") << false;
    QTest::newRow("another copy started") << true;
}

// A cleaner takes the temp folder's parent, the lock with it.
void Faults::lockRemovedWithTheFolders() {
    QFETCH(bool, otherCopy);

    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    QVERIFY(QDir(s.scratchParent()).removeRecursively());
    std::unique_ptr<InstanceLock> other;
    if (otherCopy) {
        QVERIFY(QDir().mkpath(s.working()));
        other = std::make_unique<InstanceLock>(s.temp().toStdString());
        QCOMPARE(other->acquire().value(), InstanceLock::State::Held);
        writeFile(s.temp() + QStringLiteral("OTHER.wav"), "the other copy's");
        writeFile(s.working() + QStringLiteral("OTHER.wav"), "the other copy's");
    }
    w.File1->setCurrentRow(0);
    w.Command2_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    const QString text = s.script.boxes[0].text;
    QCOMPARE(w.SoundNames->count(), 0);
    if (!otherCopy) {
        QVERIFY2(text.contains(QStringLiteral("made again")), qPrintable(text));
        InstanceLock second(s.temp().toStdString());
        QCOMPARE(second.acquire().value(), InstanceLock::State::HeldByAnother); // held again
        w.close();
        return;
    }
    // Its folders are never taken from the copy that holds the lock now.
    QVERIFY2(text.contains(s.temp()) && text.contains(QStringLiteral("another copy")) &&
                 text.contains(QStringLiteral("not added")),
             qPrintable(text));
    QCOMPARE(filesIn(s.working()), QStringList{QStringLiteral("OTHER.wav")});
    w.close();
    QCOMPARE(filesIn(s.temp()), QStringList{QStringLiteral("OTHER.wav")});
    QCOMPARE(filesIn(s.working()), QStringList{QStringLiteral("OTHER.wav")});
    QVERIFY(other->stillHeld());
}

// Only the lock file goes, and another copy starts on the same folders: the
// first copy's shut-down leaves them to it.
void Faults::lockFileRemovedAlone() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    const QString lock =
        s.scratchParent() + QLatin1Char('/') + QLatin1String(InstanceLock::kFileName);
    QVERIFY(QFile::remove(lock));
    InstanceLock other(s.temp().toStdString());
    QCOMPARE(other.acquire().value(), InstanceLock::State::Held);
    w.close();
    QCOMPARE(filesIn(s.temp()).size(), 10);
    QVERIFY(other.stillHeld());
}

#endif

void Faults::scratchFolderTaken_data() {
    QTest::addColumn<QString>("taken"); // the scratch folder's name, below the lock's folder
    QTest::addColumn<bool>("byLink");   // a link to a folder outside, else a plain file
    QTest::newRow("temp folder is a file") << "RTSTemp" << false;
    QTest::newRow("working folder is a file") << "RTSTemp/Working" << false;
    QTest::newRow("temp folder is a link") << "RTSTemp" << true;
    QTest::newRow("working folder is a link") << "RTSTemp/Working" << true;
}

void Faults::scratchFolderTaken() {
    QFETCH(QString, taken);
    QFETCH(bool, byLink);

    Session s;
    const QString path = s.scratchParent() + QLatin1Char('/') + taken;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QString outside = s.root.path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/precious.wav"), "the user's own");
    if (byLink) {
        std::error_code ec;
        fs::create_directory_symlink(toPath(outside.toStdString()), toPath(path.toStdString()), ec);
        if (ec)
            QSKIP(qPrintable(QStringLiteral("no links to folders here: ") +
                             QString::fromStdString(ec.message())));
    } else
        writeFile(path, "not a folder");
    writeFile(s.start() + QStringLiteral("/Sample.wav"), "kept");
    {
        ui::MainWindow& w = s.open();
        QVERIFY(!w.loaded());
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        const QString text = s.script.boxes[0].text;
        QVERIFY2(text.contains(QFileInfo(path).fileName()) &&
                     text.contains(QStringLiteral("cannot be")) &&
                     text.contains(QStringLiteral("will close")),
                 qPrintable(text));
        w.close();
    }
    s.window.reset();
    // Nothing created, written or deleted, here or through the link.
    QCOMPARE(readFile(s.start() + QStringLiteral("/Sample.wav")), std::string("kept"));
    QCOMPARE(filesIn(outside), QStringList{QStringLiteral("precious.wav")});
    QCOMPARE(readFile(outside + QStringLiteral("/precious.wav")), std::string("the user's own"));
    if (byLink) {
        QVERIFY(isLink(path));
    } else {
        QCOMPARE(readFile(path), std::string("not a folder"));
    }
    QVERIFY(!QFile::exists(QFileInfo(path).path() + QLatin1Char('/') +
                           QLatin1String(InstanceLock::kFileName)));
}

void Faults::plantedLinksAreNeverFollowed() {
    Session s;
    const QString outside = s.root.path() + QStringLiteral("/outside/");
    QVERIFY(QDir().mkpath(outside + QStringLiteral("folder")));
    {
        std::error_code ec;
        fs::create_symlink(toPath((outside + QStringLiteral("folder")).toStdString()),
                           toPath((s.root.path() + QStringLiteral("/probe")).toStdString()), ec);
        if (ec)
            QSKIP(qPrintable(QStringLiteral("no links here: ") +
                             QString::fromStdString(ec.message())));
        fs::remove(toPath((s.root.path() + QStringLiteral("/probe")).toStdString()), ec);
    }
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav"),
                                QStringLiteral("c.wav"), QStringLiteral("folder/d.wav")})
        writeFile(outside + name, "the user's own");
    auto plant = [](const QString& target, const QString& link) {
        fs::create_symlink(toPath(target.toStdString()), toPath(link.toStdString()));
    };
    auto untouched = [&] {
        for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav"),
                                    QStringLiteral("c.wav"), QStringLiteral("folder/d.wav")})
            if (readFile(outside + name) != "the user's own") return false;
        return QDir(outside).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size() == 4;
    };
    const auto sounds = tenSounds();

    ui::MainWindow& w = s.open();
    // Temp folder: one link there before "Locate RTS..." (cleared with the old
    // sounds), two planted while its dialog is open (the extraction's names).
    plant(outside + QStringLiteral("a.wav"), s.temp() + QStringLiteral("SND0    .wav"));
    s.script.whileDialogOpen = [&] {
        plant(outside + QStringLiteral("b.wav"), s.temp() + QStringLiteral("SND2    .wav"));
        plant(outside + QStringLiteral("folder"), s.temp() + QStringLiteral("SND3    .voc"));
    };
    s.openBank(QStringLiteral("ten.rts"), bankOf(sounds));
    s.script.whileDialogOpen = nullptr;
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(w.File1->count(), 10);
    for (int i : {0, 2, 3}) {
        const QString f = s.temp() + slotFile(sounds[static_cast<std::size_t>(i)].first,
                                              sounds[static_cast<std::size_t>(i)].second);
        QVERIFY2(!isLink(f), qPrintable(f));
        QVERIFY(readFile(f) == sounds[static_cast<std::size_t>(i)].second);
    }
    QVERIFY(untouched());

    // Working folder: a link named like the working copy about to be made.
    plant(outside + QStringLiteral("c.wav"), s.working() + QStringLiteral("SND0    .wav"));
    w.File1->setCurrentRow(0);
    w.Command2_Click();
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(w.SoundNames->count(), 1);
    QVERIFY(!isLink(s.working() + QStringLiteral("SND0    .wav")));
    QVERIFY(readFile(s.working() + QStringLiteral("SND0    .wav")) == sounds[0].second);
    QVERIFY(untouched());

    // Shut-down: links in both folders go, what they point at stays.
    plant(outside + QStringLiteral("a.wav"), s.temp() + QStringLiteral("left.txt"));
    plant(outside + QStringLiteral("folder"), s.temp() + QStringLiteral("folder.wav"));
    plant(outside + QStringLiteral("b.wav"), s.working() + QStringLiteral("other.wav"));
    plant(outside + QStringLiteral("folder"), s.working() + QStringLiteral("folder"));
    w.close();
    QCOMPARE(QDir(s.temp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Working")});
    QCOMPARE(QDir(s.working())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(untouched());
}

#ifndef _WIN32
void Faults::startFolderRemoved_data() {
    QTest::addColumn<bool>("running"); // removed while the window runs, else before it starts
    QTest::newRow("before start-up") << false;
    QTest::newRow("before Create RTS...") << true;
}

void Faults::startFolderRemoved() {
    QFETCH(bool, running);

    Session s;
    const QString gone = QStringLiteral("The folder Vorlix was started in no longer exists");
    if (!running) {
        QVERIFY(QDir(s.start()).removeRecursively()); // the current folder
        ui::MainWindow& w = s.open();
        QVERIFY(!w.loaded());
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        QVERIFY2(s.script.boxes[0].text.contains(gone) &&
                     s.script.boxes[0].text.contains(QStringLiteral("will close")),
                 qPrintable(s.script.boxes[0].text));
        QVERIFY(!QDir(s.temp()).exists()); // nothing made, nothing touched
        return;
    }

    ui::MainWindow& w = s.open();
    s.fillOrderList();
    QVERIFY(s.script.boxes.empty());
    // A name of its own, so that a bank written to the root by mistake is
    // found and taken away again.
    const QString name =
        QStringLiteral("vorlix-start-gone-%1.rts").arg(QCoreApplication::applicationPid());
    w.Text2->setText(name);
    QVERIFY(QDir(s.start()).removeRecursively());
    QTest::mouseClick(w.CreateRTS, Qt::LeftButton);

    QStringList inRoot;
    for (const QString& f :
         QDir(QStringLiteral("/")).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f == name || f.startsWith(QLatin1Char('.') + name + QLatin1Char('.'))) inRoot << f;
    for (const QString& f : inRoot)
        QFile::remove(QLatin1Char('/') + f);
    QCOMPARE(inRoot, QStringList());
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    const QString text = s.script.boxes[0].text;
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QVERIFY2(text.contains(gone) && text.contains(s.start()) &&
                 text.contains(QStringLiteral("No bank was written")),
             qPrintable(text));
    QCOMPARE(w.SoundNames->count(), 10);
    QVERIFY(w.CreateRTS->isEnabled());
    w.close();
}
#endif

QTEST_MAIN(Faults)
#include "faults_test.moc"
