// Files dropped on the window: an .rts file opens as "Locate RTS..." would
// with that file chosen, a .voc or .wav file is located as "Locate voc or wav
// file..." would; anything else, several files, a modal box open, or a sound
// when the order list is full, does nothing.

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "gui_support.h"
#include "preview/process.h"
#include "recording_launcher.h"
#include "sound_bytes.h"

using namespace vorlix;
using namespace vorlix::test;

// Drives a real main window with synthetic drag and drop events and checks what it leaves behind.
// The tests send events through dropUrls or dropFile, or build them by hand where the timing
// between entry, drop and a modal box matters. An accepted drop only queues the opening, so the
// event loop has to run before a result can be checked. The two comparison tests run the same file
// through the dialog command and through a drop, each in a fresh session, take a snapshot with
// stateOf or soundStateOf, and require equal snapshots once the session's own root is replaced by
// "<root>".
class Drop : public QObject {
    Q_OBJECT
  private slots:
    void bankDropMatchesTheDialog_data();
    void bankDropMatchesTheDialog();
    void dropOnAControlCountsForTheWindow();
    void refused_data();
    void refused();
    void plainTextStaysWithTheTextBox();
    void nothingWhileAModalBoxIsOpen();
    void aBankStillOpensWhenTheOrderListIsFull();
    void secondBankDuringAnOpeningIsTurnedDown();
    void soundDropMatchesTheDialog_data();
    void soundDropMatchesTheDialog();
    void noSoundWhenTheOrderListIsFull();
};

namespace {

// A session whose window starts no outside program.
struct World {
    // Member order matters: s and launcher must exist before w, whose initializer opens the window
    // with both. Members are destroyed in reverse, so launcher would go before s and the window s
    // holds; the destructor therefore drops the window first.
    Session s;
    RecordingLauncher launcher;
    ui::MainWindow* w = nullptr;
    World() : w(&s.open(launcher)) {}
    // After the reset w dangles, so nothing below it may use it. Override cursors are a stack
    // belonging to the whole application, and one left here would carry over into the next test;
    // each restore pops one entry until overrideCursor() returns null.
    ~World() {
        s.window.reset();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

// The defaults describe a drag refused at entry: dropUrls returns early then, so dropped stays
// false and action stays IgnoreAction.
struct DropOutcome {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag that enters, moves and is let go over `target`, carrying these
// urls, then (with run) the event loop run so that the dropped file is opened.
// As with a real drag, a refused entry ends it: the toolkit then sends
// nothing more.
DropOutcome dropUrls(QWidget* target, const QList<QUrl>& urls,
                     Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                     bool run = true) {
    // The events hold a pointer to this local object, not a copy. With run false it is gone before
    // the event loop next runs, so the window has to take the paths out while it handles the drop.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    DropOutcome out;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    out.entered = enter.isAccepted();
    if (!out.entered) return out;
    // Qt passes the move and the drop on to the widget that accepted the entry, which may be a
    // parent of target. That is why a drop on a child control can be answered by the window, and
    // why the entry has to be sent first.
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    out.dropped = drop.isAccepted();
    out.action = drop.dropAction();
    // Without this the opening would still be queued when the caller looks at the window. Callers
    // that want several drops pending at once pass run as false and spin the loop themselves.
    if (run) QCoreApplication::processEvents();
    return out;
}

DropOutcome dropFile(QWidget* target, const QString& path) {
    return dropUrls(target, {QUrl::fromLocalFile(path)});
}

// Everything "Locate RTS..." leaves behind that a user or the next command sees.
struct BankState {
    QStringList contents;
    QString text1;
    std::string rtsPath;
    std::string lastRtsFolder;
    bool listen;
    QStringList boxes;
    QStringList temp;
    std::string current;
    // Compares every member, so a field added here joins the comparison by itself. It also needs a
    // place in stateOf, whose initializer list follows the field order, in toString, and in the
    // root stripping if it holds a path.
    bool operator==(const BankState&) const = default;
};

// Boxes are flattened to "title|text" so that two lists compare as plain strings. The values are
// copies, so a snapshot taken before a drop stays valid for comparison afterwards.
BankState stateOf(Session& s) {
    ui::MainWindow& w = *s.window;
    QStringList boxes;
    for (const ShownBox& b : s.script.boxes)
        boxes << b.title + QLatin1Char('|') + b.text;
    return {itemsOf(w.File1),           w.Text1->text(),         w.session().bankPath,
            w.session().lastBankFolder, w.Command4->isEnabled(), boxes,
            filesBesidesLock(s.temp()), currentFolderText()};
}

// QCOMPARE finds this overload by argument type and prints its result on a mismatch. QTest frees
// the string with delete[], which is why it comes from qstrdup. Each arg call fills the
// lowest-numbered markers still left, so the calls must stay in the order of the text.
char* toString(const BankState& b) {
    return qstrdup(qPrintable(
        QStringLiteral("contents=[%1] Text1=%2 RtsPath=%3 LastRtsFolder=%4 listen=%5 "
                       "boxes=[%6] temp=[%7] current=%8")
            .arg(b.contents.join(QLatin1Char(',')), b.text1, QString::fromStdString(b.rtsPath),
                 QString::fromStdString(b.lastRtsFolder))
            .arg(b.listen)
            .arg(b.boxes.join(QLatin1Char(',')), b.temp.join(QLatin1Char(',')),
                 QString::fromStdString(b.current))));
}

// May be called repeatedly in one test, since mkpath also succeeds when the folder exists. The
// folder lies beside the start folder, not in it, so a changed current or remembered folder shows
// up.
QString droppedFolder(Session& s) {
    const QString d = nat(s.root.path() + QStringLiteral("/dropped"));
    QDir().mkpath(d);
    return d;
}

} // namespace

// Each row runs twice, through the dialog and through a drop, after an
// earlier bank left its sounds: both must end the same.
void Drop::bankDropMatchesTheDialog_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The length is passed explicitly because the banks contain zero bytes, at which a conversion
    // from a C string would stop. The test turns the bytes back into a std::string the same way.
    auto bytes = [](const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    };
    QTest::newRow("a bank") << bytes(bankOf({{"TAUNT", wavBytes(1, 8)}, {"ADPCM", vocBytes(1)}}));
    QTest::newRow("not a bank") << bytes("PWAD" + std::string(20, '\0'));
    // A bare 12-byte header that announces one entry and a directory at offset 4000, far beyond
    // the end of the file.
    QTest::newRow("directory past the end") << bytes("IWAD" + le32(1) + le32(4000));
    // The entry itself is sound, pointing at the four bytes "RIFF" right behind the 12-byte
    // header, so the name is the one thing left to object to.
    std::vector<RawEntry> bad{{12, 4, "A\\B"}};
    QTest::newRow("name with a backslash") << bytes(buildBank(bad, "RIFF"));
}

void Drop::bankDropMatchesTheDialog() {
    QFETCH(QByteArray, bytes);
    const std::string file(bytes.constData(), static_cast<std::size_t>(bytes.size()));

    // Returns the state after one complete run. The older bank is opened first in both variants,
    // so that leftovers of it in the list or the temp folder would show.
    auto run = [&](bool byDrop) {
        Session s;
        ui::MainWindow& w = s.open();
        s.openBank(QStringLiteral("old.rts"), bankOf(tenSounds()));
        const QString path = droppedFolder(s) + QStringLiteral("/New Bank.RTS");
        writeFile(path, file);
        if (byDrop) {
            const DropOutcome d = dropFile(&w, path);
            // On failure QVERIFY and QCOMPARE expand to a plain return, which does not compile in
            // a lambda returning BankState. The inner void lambda takes that return; the run then
            // goes on, but the test still counts as failed.
            [&] {
                QVERIFY(d.entered);
                QVERIFY(d.dropped);
                QCOMPARE(d.action, Qt::CopyAction);
            }();
        } else {
            s.script.choose(path);
            w.Command1_Click();
        }
        const std::size_t dialogs = s.script.dialogs.size();
        // Opening old.rts already used one dialog. The dialog variant adds its own, which makes 2,
        // while the drop variant must stay at 1.
        [&] { QCOMPARE(dialogs, std::size_t(byDrop ? 1 : 2)); }(); // a drop shows none
        BankState st = stateOf(s);
        // Paths differ only by the session's own root.
        auto strip = [&](std::string& t) {
            const std::string root = s.root.path().toStdString();
            if (t.rfind(root, 0) == 0) t = "<root>" + t.substr(root.size());
        };
        strip(st.rtsPath);
        strip(st.lastRtsFolder);
        strip(st.current);
        for (QString& b : st.boxes)
            b.replace(s.root.path(), QStringLiteral("<root>"));
        return st;
    };
    const BankState byDialog = run(false);
    const BankState byDrop = run(true);
    QCOMPARE(byDrop, byDialog);
    // Equal states alone would also result if neither way did anything. This holds for the
    // unreadable banks too: even a failed opening has cleared the sounds of the bank before it.
    QVERIFY(!byDrop.temp.contains(QStringLiteral("SND0    .wav"))); // the old sounds are gone
}

// Opens the same bank three times in one window. One entry after each drop also shows that an
// opening replaces the list instead of adding to it.
void Drop::dropOnAControlCountsForTheWindow() {
    Session s;
    ui::MainWindow& w = s.open();
    const QString path = droppedFolder(s) + QStringLiteral("/one.rts");
    writeFile(path, bankOf({{"HELLO", wavBytes(1, 8)}}));
    // The list type is spelled out because the three pointers have different types and none could
    // be deduced. For the list box the viewport is used, since that is the child widget lying
    // under the mouse.
    for (QWidget* target :
         std::initializer_list<QWidget*>{w.Text2, w.SoundNames->viewport(), w.Label1}) {
        const DropOutcome d = dropFile(target, path);
        QVERIFY2(d.dropped, qPrintable(target->objectName()));
        QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("HELLO   .wav")});
        w.Text1->setText(QString());
    }
    QCOMPARE(w.Text2->text(), QStringLiteral("MyCool.rts")); // the path is not typed into it
    QVERIFY(s.script.dialogs.empty());
    // The remembered folder is stored with its trailing separator.
    QCOMPARE(w.session().lastBankFolder, (droppedFolder(s) + QLatin1Char(kSep)).toStdString());
}

void Drop::refused_data() {
    // Two more markers are used below: a trailing "/" makes the entry a folder, and a trailing "!"
    // is cut off and the file is not created.
    QTest::addColumn<QStringList>("files"); // relative to the drop folder; "http:" for a remote one
    QTest::addColumn<int>("offered");
    const int all = int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    QTest::newRow("two banks") << QStringList{QStringLiteral("a.rts"), QStringLiteral("b.rts")}
                               << all;
    QTest::newRow("a bank and a sound")
        << QStringList{QStringLiteral("a.rts"), QStringLiteral("s.wav")} << all;
    QTest::newRow("two sounds") << QStringList{QStringLiteral("s.wav"), QStringLiteral("t.voc")}
                                << all;
    QTest::newRow("other suffix") << QStringList{QStringLiteral("notes.txt")} << all;
    // The whole file name is "rts" without a dot, so it merely looks like the suffix.
    QTest::newRow("no suffix") << QStringList{QStringLiteral("rts")} << all;
    QTest::newRow("a folder") << QStringList{QStringLiteral("folder.rts/")} << all;
    QTest::newRow("missing file") << QStringList{QStringLiteral("gone.rts!")} << all;
    QTest::newRow("remote") << QStringList{QStringLiteral("http:a.rts")} << all;
    // Taking a move would let the source delete its file.
    QTest::newRow("only a move offered")
        << QStringList{QStringLiteral("a.rts")} << int(Qt::MoveAction);
}

// Opens a bank first, so that any effect of the refused drop has something to change. The state
// includes the message boxes, so equality also means that the refusal was silent.
void Drop::refused() {
    QFETCH(QStringList, files);
    QFETCH(int, offered);
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("old.rts"), bankOf(tenSounds()));
    const QString folder = droppedFolder(s);
    QList<QUrl> urls;
    for (QString f : files) {
        if (f.startsWith(QLatin1String("http:"))) {
            // Cuts the five characters of "http:", so "http:a.rts" becomes a remote URL ending in
            // "/a.rts". The suffix is then acceptable and only the remoteness is left as a reason
            // to refuse.
            urls << QUrl(QStringLiteral("http://example.invalid/") + f.mid(5));
            continue;
        }
        const bool missing = f.endsWith(QLatin1Char('!'));
        if (missing) f.chop(1);
        const QString path = folder + QLatin1Char('/') + f;
        if (f.endsWith(QLatin1Char('/')))
            QDir().mkpath(path);
        else if (!missing)
            writeFile(path, bankOf({{"HELLO", wavBytes(1, 8)}}));
        urls << QUrl::fromLocalFile(path);
    }
    const BankState before = stateOf(s);
    const DropOutcome d = dropUrls(&w, urls, Qt::DropActions(offered));
    QVERIFY(!d.entered);
    QVERIFY(!d.dropped);
    QCOMPARE(stateOf(s), before);
    // The one dialog is that of openBank above.
    QCOMPARE(s.script.dialogs.size(), std::size_t(1));
}

void Drop::plainTextStaysWithTheTextBox() {
    Session s;
    ui::MainWindow& w = s.open();
    QMimeData data;
    data.setText(QStringLiteral("Other.rts"));
    QDragEnterEvent enter(w.Text2->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(w.Text2, &enter);
    QVERIFY(enter.isAccepted());
    // Ends the drag without a drop, so no half-finished drag is left behind when the window goes
    // away.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(w.Text2, &leave);
}

void Drop::nothingWhileAModalBoxIsOpen() {
    World x;
    Session& s = x.s;
    ui::MainWindow& w = *x.w;
    const QString path = droppedFolder(s) + QStringLiteral("/one.rts");
    writeFile(path, bankOf({{"HELLO", wavBytes(1, 8)}}));
    const QString sound = droppedFolder(s) + QStringLiteral("/one.wav");
    writeFile(sound, wavBytes(1, 8));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(10, 10);
    // Runs whileOpen with the box really up: the zero timer fires only once exec() spins its own
    // event loop, when the box is already the active modal widget. done(0) then ends exec(), so
    // runBox returns with the box closed.
    auto runBox = [&](const std::function<void()>& whileOpen) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Busy"), QStringLiteral("Busy"),
                        QMessageBox::Ok, &w);
        QTimer::singleShot(0, &box, [&] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&box));
            whileOpen();
            box.done(0);
        });
        box.exec();
    };
    // The event loop runs first, so that an opening still queued would take effect and be caught.
    // "RTS File" is the text Text1 shows before any bank has been opened.
    auto nothingOpened = [&] {
        QCoreApplication::processEvents();
        QVERIFY(itemsOf(w.File1).isEmpty());
        QCOMPARE(w.Text1->text(), QStringLiteral("RTS File"));
        QVERIFY(w.WVFilename->text().isEmpty());
        QVERIFY(x.launcher.calls.empty());
    };

    // Dragged in while the box is up.
    DropOutcome bank, loose;
    runBox([&] {
        bank = dropFile(&w, path);
        loose = dropFile(&w, sound);
    });
    QVERIFY(!bank.entered);
    QVERIFY(!loose.entered);
    nothingOpened();

    // Dragged in before the box came up, let go while it is up.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    // Starts as true so that the check below fails if the callback never ran.
    bool droppedInBox = true;
    runBox([&] {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drop);
        droppedInBox = drop.isAccepted();
    });
    QVERIFY(!droppedInBox);
    nothingOpened();

    // Let go just before a box came up: by the time the drop would run the
    // box is up, and the drop does nothing.
    QDragEnterEvent enter2(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter2);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    QVERIFY(drop.isAccepted());
    // The callback has nothing to do: showing the box is enough, as its event loop delivers the
    // opening queued by the accepted drop while the box is active. No events may be processed
    // between the drop and this call, or the bank would open normally.
    runBox([] {});
    nothingOpened();

    // Afterwards the same drops work.
    QVERIFY(dropFile(&w, path).dropped);
    QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("HELLO   .wav")});
    QVERIFY(dropFile(&w, sound).dropped);
    QCOMPARE(w.WVFilename->text(), QStringLiteral("one.wav"));
}

// Opening a bank takes nothing from the order list, so it stays possible.
void Drop::aBankStillOpensWhenTheOrderListIsFull() {
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    // The disabled button confirms that the list is full, the condition under which a dropped
    // sound is refused.
    QVERIFY(!w.LocateVocWav->isEnabled());
    const QStringList listed = itemsOf(w.SoundNames);
    const QString path = droppedFolder(s) + QStringLiteral("/one.rts");
    writeFile(path, bankOf({{"HELLO", wavBytes(1, 8)}}));
    QVERIFY(dropFile(&w, path).dropped);
    QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("HELLO   .wav")});
    QCOMPARE(itemsOf(w.SoundNames), listed);
    QVERIFY(w.CreateRTS->isEnabled());
}

// Two banks dropped before the first is opened: the second comes in while the
// first opening's held work runs, and is turned down as a drop during it
// would be, not opened in the middle of it.
void Drop::secondBankDuringAnOpeningIsTurnedDown() {
    World x;
    Session& s = x.s;
    ui::MainWindow& w = *x.w;
    const QString first = droppedFolder(s) + QStringLiteral("/first.rts");
    const QString second = droppedFolder(s) + QStringLiteral("/second.rts");
    writeFile(first, bankOf({{"FIRST", wavBytes(1, 8)}}));
    writeFile(second, bankOf({{"SECOND", wavBytes(1, 8)}}));
    const auto offered = Qt::CopyAction;
    // With run false both drops are accepted and queued before either is acted on, so acceptance
    // says nothing yet about which bank opens.
    QVERIFY(dropUrls(&w, {QUrl::fromLocalFile(first)}, offered, false).dropped);
    QVERIFY(dropUrls(&w, {QUrl::fromLocalFile(second)}, offered, false).dropped);
    // A single pass over the event queue might end before the opening has finished its delayed
    // steps, so the loop is kept running for a while.
    QTest::qWait(200);
    QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("FIRST   .wav")});
    // The visible list, the temp folder and the window's own contents are checked separately,
    // because a second opening in the middle of the first could leave them disagreeing.
    QCOMPARE(filesBesidesLock(s.temp()), QStringList{QStringLiteral("FIRST   .wav")});
    QCOMPARE(w.Text1->text(), QStringLiteral("first.rts"));
    QCOMPARE(w.contents().size(), std::size_t(1));
    QCOMPARE(w.contents().front().fileName, std::string("FIRST   .wav"));
}

namespace {

// Everything "Locate voc or wav file..." leaves behind, the preview included.
struct SoundState {
    QString wvFilename;
    bool add;
    std::string locatedPath, soundPath, soundName, lastSoundFolder;
    int filterIndex;
    QStringList boxes;
    QStringList calls;
    // Holds the bytes of Sample.voc in the start folder, not a path. toString leaves it out, so if
    // a failed comparison prints two equal texts, this is the field that differs.
    std::string sampleVoc;
    std::string current;
    bool operator==(const SoundState&) const = default;
};

char* toString(const SoundState& x) {
    return qstrdup(qPrintable(
        QStringLiteral("WVFilename=%1 add=%2 located=%3 path=%4 name=%5 last=%6 filter=%7 "
                       "boxes=[%8] calls=[%9] current=%10")
            .arg(x.wvFilename)
            .arg(x.add)
            .arg(QString::fromStdString(x.locatedPath), QString::fromStdString(x.soundPath),
                 QString::fromStdString(x.soundName), QString::fromStdString(x.lastSoundFolder))
            .arg(x.filterIndex)
            .arg(x.boxes.join(QLatin1Char(',')), x.calls.join(QLatin1Char(',')),
                 QString::fromStdString(x.current))));
}

// Paths lose the root only where they start with it, while in program calls it is replaced
// anywhere, as it sits inside the arguments. Box texts are kept as they are.
SoundState soundStateOf(World& x) {
    const QString root = x.s.root.path();
    auto strip = [&](std::string t) {
        const std::string r = root.toStdString();
        return t.rfind(r, 0) == 0 ? "<root>" + t.substr(r.size()) : t;
    };
    QStringList boxes;
    for (const ShownBox& b : x.s.script.boxes)
        boxes << b.title + QLatin1Char('|') + b.text;
    QStringList calls = x.launcher.lines();
    for (QString& c : calls)
        c.replace(root, QStringLiteral("<root>"));
    // Programs are looked up beside the test program; only their order and
    // arguments matter here.
    return {x.w->WVFilename->text(),
            x.w->AddVocWav->isEnabled(),
            strip(x.w->session().locatedPath),
            strip(x.w->session().sound.path),
            x.w->session().sound.name,
            strip(x.w->session().lastSoundFolder),
            x.w->cdLocateSound.FilterIndex,
            boxes,
            calls,
            readFile(x.s.start() + QStringLiteral("/Sample.voc")),
            strip(currentFolderText())};
}

} // namespace

// Each row runs through the dialog and through a drop: both must end the same.
void Drop::soundDropMatchesTheDialog_data() {
    QTest::addColumn<QString>("file"); // under the session root
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lastFolderGone");
    QTest::addColumn<bool>("converterFails");
    QTest::addColumn<bool>("refused");
    const QByteArray wav = QByteArray::fromStdString(wavBytes(1, 8));
    const QByteArray voc = QByteArray::fromStdString(vocBytes(0));
    QTest::newRow("wav") << "dropped/Big Boom.WAV" << wav << false << false << false;
    QTest::newRow("voc") << "dropped/taunt.voc" << voc << false << false << false;
    // Together with the two "own" rows this shows that the name alone is no reason to refuse: the
    // same name is turned down in the start folder, in either case of letters, and accepted from
    // elsewhere.
    QTest::newRow("sample.wav elsewhere") << "dropped/sample.wav" << wav << false << false << false;
    QTest::newRow("remembered folder gone") << "dropped/a.wav" << wav << true << false << false;
    QTest::newRow("preview fails")
        << "dropped/bad.voc" << QByteArray("junk") << false << true << false;
    QTest::newRow("own Sample.wav") << "start/Sample.wav" << wav << false << false << true;
    QTest::newRow("own SAMPLE.VOC") << "start/SAMPLE.VOC" << voc << false << false << true;
}

void Drop::soundDropMatchesTheDialog() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lastFolderGone);
    QFETCH(bool, converterFails);
    QFETCH(bool, refused);

    auto run = [&](bool byDrop) {
        World x;
        if (converterFails) x.launcher.failConverter(QStringLiteral("Sample.voc: not a VOC file"));
        const QString path = x.s.root.path() + QLatin1Char('/') + file;
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, bytes.toStdString());
        // Remembered folder and filter index start at values that differ from the expected
        // results, so a path that forgot to update them would be noticed.
        x.w->sessionToSetUp().lastSoundFolder =
            lastFolderGone ? (x.s.root.path() + QStringLiteral("/gone/")).toStdString()
                           : (x.s.banks() + QLatin1Char(kSep)).toStdString();
        x.w->cdLocateSound.FilterIndex = 1;
        if (byDrop) {
            const DropOutcome d = dropFile(x.w, path);
            // Wrapped in a void lambda for the same reason as in bankDropMatchesTheDialog.
            [&] {
                QVERIFY(d.dropped);
                QCOMPARE(d.action, Qt::CopyAction);
                QVERIFY(x.s.script.dialogs.empty());
            }();
        } else {
            x.s.script.choose(path, 1);
            x.w->LocateVocWav_Click();
        }
        return soundStateOf(x);
    };
    const SoundState byDialog = run(false);
    const SoundState byDrop = run(true);
    QCOMPARE(byDrop, byDialog);
    // And the outcome is the one the command has.
    QCOMPARE(byDrop.boxes.isEmpty(), !refused && !converterFails);
    QCOMPARE(byDrop.wvFilename, refused ? QString() : QFileInfo(file).fileName());
    // A failed preview does not undo the locating: for bad.voc a box appears, yet WVFilename shows
    // the name and the sound can be added. Only a refusal leaves the button disabled.
    QCOMPARE(byDrop.add, !refused);
    // A refusal comes before any program is started; a failing converter, by contrast, has been
    // called.
    QCOMPARE(byDrop.calls.isEmpty(), refused);
    QCOMPARE(byDrop.filterIndex, 0);
    // A failed preview ends like a failure: the folder is the start folder then.
    QCOMPARE(byDrop.lastSoundFolder, refused || converterFails ? natStd("<root>/start") + kSep
                                                               : natStd("<root>/dropped") + kSep);
    QCOMPARE(byDrop.current, natStd("<root>/start"));
}

void Drop::noSoundWhenTheOrderListIsFull() {
    World x;
    x.s.fillOrderList();
    QVERIFY(!x.w->LocateVocWav->isEnabled());
    const QString path = droppedFolder(x.s) + QStringLiteral("/late.wav");
    writeFile(path, wavBytes(1, 8));
    // A copy, not a reference; a reference would follow the session and compare it with itself
    // below.
    const FlowState before = x.w->session();
    const DropOutcome d = dropFile(x.w, path);
    QVERIFY(!d.entered);
    QVERIFY(x.w->WVFilename->text().isEmpty());
    QVERIFY(!x.w->AddVocWav->isEnabled());
    QCOMPARE(x.w->session().sound.path, before.sound.path);
    QCOMPARE(x.w->session().locatedPath, before.locatedPath);
    QCOMPARE(x.w->session().lastSoundFolder, before.lastSoundFolder);
    QVERIFY(x.launcher.calls.empty());
    // The full list is no error to report: the drop is refused at entry without a message.
    QVERIFY(x.s.script.boxes.empty());
    QCOMPARE(x.w->SoundNames->count(), 10);
}

QTEST_MAIN(Drop)
#include "drop_test.moc"
