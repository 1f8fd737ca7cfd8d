// The preview's Sample.voc and Sample.wav: Vorlix deletes or overwrites only
// the ones it wrote. With the user's own files of those names in the start
// folder it previews through its private folder and leaves them alone; its
// own go at shut-down, or at the next start after a run that never got there.

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "app/own_samples.h"
#include "app/settings.h"
#include "flow/command_flow.h"
#include "gui_support.h"
#include "recording_launcher.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace vorlix;
using namespace vorlix::test;

namespace {

// One run of the commands on a Session's folders, with outside programs
// named in the settings (the route that writes Sample files), recorded.
struct Run {
    RecordingLauncher launcher;
    SettingsStore settings;
    CommandFlow flow;

    explicit Run(const Session& s)
        : settings(programs(s)),
          flow(Platform{nullptr, nullptr, &settings, &launcher}, currentFolderText()) {
        flow.loadSettings();
        if (auto refusal = flow.start()) qWarning("%s", refusal->text.c_str());
    }
    Status preview(const QString& sound) {
        flow.sessionToSetUp().sound.path = natStd(sound);
        return flow.play();
    }
    void quit() { flow.shutDown("MyCool.rts", std::nullopt, std::nullopt); }

    static QString programs(const Session& s) {
        const QString ini = s.root.path() + QStringLiteral("/settings.ini");
        writeFile(ini, "[Vorlix]\nConverter=conv {in} {out}\nPlayer=play {file}\n");
        return ini;
    }
};

QString vocSound(const Session& s) {
    const QString path = s.banks() + QStringLiteral("/Taunt.voc");
    writeFile(path, "Creative Voice File\x1a the sound");
    return path;
}

} // namespace

class OwnSamplesTest : public QObject {
    Q_OBJECT
  private slots:
    void userFilesAreNeverTouched_data();
    void userFilesAreNeverTouched();
    void leftoversOfARunThatDidNotEndGoAtTheNextStart();
    void theListIsWrittenOnlyWhenItChanges();
#ifdef _WIN32
    void oneAPlayerHoldsGoesAtTheNextStart();
#endif
};

void OwnSamplesTest::userFilesAreNeverTouched_data() {
    QTest::addColumn<bool>("userVoc");
    QTest::addColumn<bool>("userWav");
    QTest::newRow("none of the user's") << false << false;
    QTest::newRow("the user's Sample.wav") << false << true;
    QTest::newRow("the user's Sample.voc") << true << false;
    QTest::newRow("both") << true << true;
}

void OwnSamplesTest::userFilesAreNeverTouched() {
    QFETCH(bool, userVoc);
    QFETCH(bool, userWav);
    Session s;
    if (userVoc) writeFile(s.sample("Sample.voc"), "the user's voc");
    if (userWav) writeFile(s.sample("Sample.wav"), "the user's recording");
    const bool privately = userVoc || userWav;
    const QString sound = vocSound(s);
    {
        Run r(s);
        // Twice: the second preview replaces what the first wrote.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(r.preview(sound));
            const QString folder = privately ? s.preview() : s.start() + nat(QStringLiteral("/"));
            const RecordingLauncher::Call& converted = r.launcher.calls.at(std::size_t(2 * i));
            QCOMPARE(converted.cmd.arguments.mid(converted.cmd.arguments.size() - 2),
                     (QStringList{folder + "Sample.voc", folder + "Sample.wav"}));
            QCOMPARE(r.launcher.played(), folder + "Sample.wav");
            QCOMPARE(readFile(folder + "Sample.voc"), readFile(sound));
        }
        QCOMPARE(readFile(s.sample("Sample.voc")), userVoc     ? std::string("the user's voc")
                                                   : privately ? std::string()
                                                               : readFile(sound));
        if (userWav)
            QCOMPARE(readFile(s.sample("Sample.wav")), std::string("the user's recording"));
        r.quit();
    }
    QStringList left;
    if (userVoc) left << QStringLiteral("Sample.voc");
    if (userWav) left << QStringLiteral("Sample.wav");
    QCOMPARE(filesIn(s.start()), left);
    if (userVoc) QCOMPARE(readFile(s.sample("Sample.voc")), std::string("the user's voc"));
    if (userWav) QCOMPARE(readFile(s.sample("Sample.wav")), std::string("the user's recording"));
    QVERIFY(!QFile::exists(s.preview() + "Sample.voc") &&
            !QFile::exists(s.preview() + "Sample.wav"));
}

// A kill leaves the run's own Sample files: the next start deletes them, but
// not a file the user put under that name meanwhile.
void OwnSamplesTest::leftoversOfARunThatDidNotEndGoAtTheNextStart() {
    Session s;
    const QString sound = vocSound(s);
    {
        Run killed(s);
        QVERIFY(killed.preview(sound));
        QVERIFY(QFile::exists(s.sample("Sample.voc")) && QFile::exists(s.sample("Sample.wav")));
        // No shut-down: the run ends as a kill would end it.
    }
    QVERIFY(QFile::remove(s.sample("Sample.wav")));
    writeFile(s.sample("Sample.wav"), "recorded after the crash");
    {
        Run next(s);
        QVERIFY(!QFile::exists(s.sample("Sample.voc")));
        QCOMPARE(readFile(s.sample("Sample.wav")), std::string("recorded after the crash"));
        next.quit();
    }
    QCOMPARE(readFile(s.sample("Sample.wav")), std::string("recorded after the crash"));
}

// Each start and shut-down saves the list; one that already reads so stays
// the same file (written and flushed only when something changed).
void OwnSamplesTest::theListIsWrittenOnlyWhenItChanges() {
    Session s;
    const std::string folder = natStd(s.preview());
    const std::string list = folder + "samples.list";
    const std::string sample = natStd(s.sample("Sample.voc"));
    QVERIFY(QDir().mkpath(s.preview()));
    OwnSamples(folder).removeLeftovers();
    const std::string empty = writtenIdentity(list);
    QVERIFY(!empty.empty());
    OwnSamples(folder).removeLeftovers();
    QCOMPARE(writtenIdentity(list), empty);

    writeFile(s.sample("Sample.voc"), "written by the preview");
    {
        OwnSamples own(folder);
        QVERIFY(own.remember(sample));
    }
    const std::string one = writtenIdentity(list);
    QVERIFY(one != empty);
    QCOMPARE(readFile(QString::fromStdString(list)),
             writtenIdentity(sample) + '\t' + sample + '\n');
    {
        OwnSamples own(folder);
        QVERIFY(own.remember(sample));
    }
    QCOMPARE(writtenIdentity(list), one);

    // Not a plain file: saved as ever, which fails and says so.
    QVERIFY(QFile::remove(QString::fromStdString(list)));
    QVERIFY(QDir().mkdir(QString::fromStdString(list)));
    QVERIFY(!OwnSamples(folder).removeAll().empty());
    QVERIFY(QFileInfo(QString::fromStdString(list)).isDir());
}

#ifdef _WIN32
// Windows cannot delete a file a player holds open: it stays at shut-down and
// goes at the next start.
void OwnSamplesTest::oneAPlayerHoldsGoesAtTheNextStart() {
    Session s;
    const QString sound = vocSound(s);
    HANDLE held = INVALID_HANDLE_VALUE;
    {
        Run r(s);
        QVERIFY(r.preview(sound));
        held = ::CreateFileW(reinterpret_cast<const wchar_t*>(s.sample("Sample.wav").utf16()),
                             GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        r.quit();
    }
    QVERIFY(QFile::exists(s.sample("Sample.wav")));
    ::CloseHandle(held);
    {
        Run next(s);
        QVERIFY(!QFile::exists(s.sample("Sample.wav")));
        next.quit();
    }
}
#endif

QTEST_MAIN(OwnSamplesTest)
#include "own_samples_test.moc"
