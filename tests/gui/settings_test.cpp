// The settings store and its loading and saving, on files in a temporary
// folder; the user's own settings are never opened.

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "app/ini_text.h"
#include "app/settings.h"
#include "app/workspace.h"
#include "base/text.h"

#include <filesystem>
#include <sys/stat.h>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <QSettings>
#include <optional>
#include <string>
#include <windows.h>
#endif

using namespace vorlix;

namespace {

// Reads in binary mode, so carriage returns stay visible to the caller. A file that can't be
// opened gives an empty string, which then fails the caller's comparison. Bytes that are no UTF-8
// are replaced in decoding, so tests about exact bytes use fileBytes instead.
QString fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Truncates and rewrites the file in place. The bytes have left the buffer when f is destroyed on
// return, so a store opened afterwards sees them. QVERIFY returns only from this helper: a failed
// open marks the test as failed, yet the calling slot runs on.
void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Undecoded content, for comparisons where line ends, a byte order mark or invalid UTF-8 matter. A
// file that can't be opened looks the same as an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The file's identity: a file written anew under its name has another.
std::pair<std::uint64_t, std::uint64_t> identity(const QString& path) {
    // Device and inode number together name one file. A failed stat gives {0, 0}, so two failures
    // compare equal; the caller compares the content as well.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {0, 0};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// One environment variable set (or unset, for a null value) for a scope.
class EnvSet {
  public:
    // The members are initialised before the body runs, so the old value is read before it is
    // overwritten. A null value unsets the variable while "" sets it to empty, and the HOME rows
    // test these as two cases.
    EnvSet(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Runs on early returns too, so a failed QCOMPARE doesn't leak a changed HOME into later
    // tests. Several objects in one scope are undone in reverse order.
    ~EnvSet() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    // Needed beside old_ because qgetenv gives an empty array both for an unset variable and for
    // an empty one.
    bool had_;
    QByteArray old_;
};

// The seven keys as saving writes them, all unchanged from what loading gave.
Status saveAsLoaded(SettingsStore& store) {
    // Loads the store and hands the same values straight back to saveSettings. Both folders, both
    // modes, the name and the two positions make the round trip, so any rewriting this causes
    // comes from saving itself and not from a change of value.
    StoredState v;
    const LoadedSettings s = loadSettings(store, v, "/cur");
    return saveSettings(store, v, s.bankName, s.formLeft, s.formTop);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named x_data supplies
// the rows for slot x. All slots share one temporary folder, so each must use file names of its
// own; the row-driven ones build theirs from the row's tag.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Outside Windows a store opened without a path lands in this folder, because initTestCase
    // points XDG_CONFIG_HOME at it. The folder is deleted along with the test object.
    QTemporaryDir configHome_;
    // Only builds the path and creates nothing, which firstRunGivesDefaults relies on.
    QString ini(const char* name) const { return tmp_.filePath(QLatin1String(name)); }

  private slots:
    // Qt Test calls this once before the other slots and runs none of them if it fails, so they
    // can rely on both folders and on the environment set here.
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        QVERIFY(configHome_.isValid());
        // Before any store is opened: the user's store then lies in here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
        // Code that takes the default locale now formats numbers alike on every machine. The
        // expected texts below use a decimal point, as in 12.5, and a comma locale on the host
        // would otherwise be able to change them.
        QLocale::setDefault(QLocale::c());
    }

    void firstRunGivesDefaults() {
        // The path names a file that doesn't exist, so every value loaded is a default. Both
        // folders then fall back to the folder passed as the third argument, with a separator
        // appended: "/start/here" becomes "/start/here" + kSep.
        SettingsStore store(ini("none.ini"));
        StoredState v;
        LoadedSettings s = loadSettings(store, v, "/start/here");
        QVERIFY(!s.formLeft);
        QVERIFY(!s.formTop);
        QCOMPARE(v.SndRecMode, std::string("1"));
        QCOMPARE(v.Voc2WavMode, std::string("1"));
        QCOMPARE(s.bankName, std::string("MyCool.rts"));
        QCOMPARE(v.LastSoundFolder, std::string("/start/here") + kSep);
        QCOMPARE(v.LastRtsFolder, std::string("/start/here") + kSep);
        QVERIFY(!QFile::exists(ini("none.ini"))); // reading creates nothing
    }

    void saveThenLoadRestoresEverything() {
        const QString path = ini("full.ini");
        StoredState out;
        out.LastSoundFolder = "/home/u/Sounds/";
        out.LastRtsFolder = "/home/u/Duke Nukem/";
        out.SndRecMode = "0";
        out.Voc2WavMode = "1";
        // Holds what an ini reader could take for syntax: blanks at both ends, an equals sign,
        // comment signs, brackets, a backslash and a line break, along with a letter outside
        // ASCII. Written unescaped, the line break alone would split the value over two lines.
        const std::string name = " odd=name;#[x]\\é\r\n.rts ";
        {
            SettingsStore store(path);
            QVERIFY(saveSettings(store, out, name, -1234.0f, 1234.5f));
        }
        // Read a copy under a new name, so the file itself is parsed, not a cache.
        QVERIFY(QFile::copy(path, path + ".read"));
        SettingsStore again(path + ".read");
        StoredState in;
        LoadedSettings s = loadSettings(again, in, "/elsewhere");
        QCOMPARE(s.bankName, name);
        QCOMPARE(in.LastSoundFolder, out.LastSoundFolder);
        QCOMPARE(in.LastRtsFolder, out.LastRtsFolder);
        QCOMPARE(in.SndRecMode, std::string("0"));
        QCOMPARE(in.Voc2WavMode, std::string("1"));
        // Both positions are exact in a float and have no more than seven significant digits, so
        // their text form reads back to the same value and an equality test is fair.
        QCOMPARE(s.formLeft, std::optional<float>(-1234.0f));
        QCOMPARE(s.formTop, std::optional<float>(1234.5f));
    }

    // Application (folder), section and every key can be read in the file.
    void fileShowsSectionAndKeysPlainly() {
        const QString path = ini("plain.ini");
        StoredState v;
        v.LastSoundFolder = "/a/";
        v.LastRtsFolder = "/b/";
        v.SndRecMode = "0";
        v.Voc2WavMode = "1";
        {
            SettingsStore store(path);
            QVERIFY(saveSettings(store, v, "Mine.rts", 3420.0f, 2655.0f));
        }
        // Skipping empty parts removes the piece after the last line break, so the list holds real
        // lines only. The comparison that follows also fixes the order of the keys in a new file,
        // and that whole positions carry no fraction: 3420.0f is written as "3420".
        const QStringList lines = fileText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList expected = {
            "[Vorlix]",
            "Form Left=3420",
            "Form Top=2655",
            "ImageSndRec Visiblity=0",
            "ImageVoc2Wav Visiblity=1",
            "LastOpened=/a/",
            "RTSLastOpened=/b/",
            "Text2.text=Mine.rts",
        };
        QCOMPARE(lines, expected);
    }

#ifdef _WIN32
    // Where the settings always were: the user's part of the registry. The
    // user's own value is put back afterwards.
    void userStoreLivesInTheRegistry() {
        const wchar_t* keyPath = L"Software\\VB and VBA Program Settings\\Zembrock\\Vorlix";
        // Reads through the Windows API rather than through the store, so the check doesn't depend
        // on the code being tested. The size goes in as bytes, not characters. A missing value and
        // a failed read both come back as nullopt.
        auto readValue = [&]() -> std::optional<std::wstring> {
            wchar_t buf[512];
            DWORD size = sizeof buf;
            if (RegGetValueW(HKEY_CURRENT_USER, keyPath, L"Text2.text", RRF_RT_REG_SZ, nullptr, buf,
                             &size) != ERROR_SUCCESS)
                return std::nullopt;
            return std::wstring(buf);
        };
        // Must be read before the store writes, as it is what the end of the test puts back. An
        // empty optional means there was no value, and then the value is removed again rather than
        // left behind as an empty string.
        const std::optional<std::wstring> before = readValue();
        {
            SettingsStore store;
            QCOMPARE(store.location(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\VB and VBA "
                                                      "Program Settings\\Zembrock\\Vorlix"));
            store.write("Text2.text", "Here.rts");
            QVERIFY(store.sync());
        }
        const std::optional<std::wstring> written = readValue();
        {
            SettingsStore store;
            if (before)
                store.write("Text2.text", QString::fromStdWString(*before));
            else
                QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program "
                                         "Settings\\Zembrock\\Vorlix"),
                          QSettings::NativeFormat)
                    .remove(QStringLiteral("Text2.text"));
        }
        // Compared only after the old value is back, because a failing QCOMPARE returns at once
        // and would skip the restoring.
        QCOMPARE(written, std::optional<std::wstring>(L"Here.rts"));
    }
#else
    void userStoreLivesUnderConfigFolder() {
        // Relies on initTestCase having redirected XDG_CONFIG_HOME. The store opened without a
        // path must create the Zembrock folder itself, since the fresh temporary folder doesn't
        // contain it.
        const QString expected = configHome_.filePath("Zembrock/Vorlix.ini");
        {
            SettingsStore store;
            QCOMPARE(store.location(), expected);
            store.write("Text2.text", "Here.rts");
            QVERIFY(store.sync());
        }
        QVERIFY(fileText(expected).contains("[Vorlix]\nText2.text=Here.rts\n"));
    }
#endif

    void handWrittenFileReads() {
        // The same key in three places shows how sections count: "Form Left" before any section is
        // ignored, "Form Top=2" under [Other] is ignored, and the indented "Form Top = 2655" under
        // [Vorlix] is read with its blanks trimmed. The file mixes both kinds of line ending, and
        // a line without an equals sign must not stop the reading.
        const QString path = ini("hand.ini");
        writeText(path, "; my settings\r\n"
                        "Form Left=1\r\n" // outside the section: not ours
                        "[Other]\nForm Top=2\n"
                        "[Vorlix]\n"
                        "  Form Top = 2655  \n"
                        "garbage line\n"
                        "LastOpened=/x/\\q\n" // an unknown escape stays
                        "Player=aplay -q {}\n"
                        "Converter=my-conv {in} {out}\n");
        SettingsStore store(path);
        StoredState v;
        LoadedSettings s = loadSettings(store, v, "/cur");
        QVERIFY(!s.formLeft);
        QCOMPARE(s.formTop, std::optional<float>(2655.0f));
        QCOMPARE(v.LastSoundFolder, std::string("/x/\\q") + kSep);
        QCOMPARE(playerSetting(store), std::string("aplay -q {}"));
        QCOMPARE(converterSetting(store), std::string("my-conv {in} {out}"));
        // Nothing was written to the store, so sync has nothing to save and must still report
        // success.
        QVERIFY(store.sync());
    }

    // Each row plants one raw value under one key and gives what loading makes of it. The other
    // keys are absent, so they take their defaults.
    void storedValues_data() {
        QTest::addColumn<QString>("k");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // "-" for no position
        QTest::newRow("empty Text2") << "Text2.text"
                                     << ""
                                     << "MyCool.rts";
        QTest::newRow("Text2 kept") << "Text2.text"
                                    << "a b.RTS"
                                    << "a b.RTS";
        QTest::newRow("folder with separator") << "LastOpened"
                                               << "/games/"
                                               << "/games/";
        const QString sep(QLatin1Char{kSep});
        QTest::newRow("folder without separator") << "LastOpened"
                                                  << "/games"
                                                  << "/games" + sep;
        // The root already ends in a separator, so loading must not add a second one.
        QTest::newRow("root") << "RTSLastOpened"
                              << "/"
                              << "/";
        // Loading doesn't look whether the folder exists. It keeps the path and only completes the
        // separator.
        QTest::newRow("missing folder kept") << "RTSLastOpened"
                                             << "/no/such/folder"
                                             << "/no/such/folder" + sep;
        QTest::newRow("empty folder") << "RTSLastOpened"
                                      << ""
                                      << "/cur" + sep;
        QTest::newRow("mode 0") << "ImageSndRec Visiblity"
                                << "0"
                                << "0";
        QTest::newRow("mode 1") << "ImageVoc2Wav Visiblity"
                                << "1"
                                << "1";
        // A mode is matched as text, not as a number: only "0" and "1" pass, and anything else
        // becomes "1". That is why the "00" row below gives "1" although its number is zero.
        QTest::newRow("mode 2") << "ImageSndRec Visiblity"
                                << "2"
                                << "1";
        QTest::newRow("mode -1") << "ImageVoc2Wav Visiblity"
                                 << "-1"
                                 << "1";
        QTest::newRow("mode word") << "ImageSndRec Visiblity"
                                   << "False"
                                   << "1";
        QTest::newRow("mode 00") << "ImageVoc2Wav Visiblity"
                                 << "00"
                                 << "1";
        QTest::newRow("left") << "Form Left"
                              << "-300"
                              << "-300";
        // Positions aren't clamped when loaded; a value far off any screen comes through
        // unchanged.
        QTest::newRow("left off screen") << "Form Left"
                                         << "250000"
                                         << "250000";
        QTest::newRow("left fraction") << "Form Left"
                                       << "12.5"
                                       << "12.5";
        QTest::newRow("left word") << "Form Left"
                                   << "left"
                                   << "-";
        // The whole text has to be a number. Reading just the leading 12 would put the window at a
        // place nobody stored.
        QTest::newRow("left trailing junk") << "Form Left"
                                            << "12px"
                                            << "-";
        QTest::newRow("left infinite") << "Form Left"
                                       << "inf"
                                       << "-";
        QTest::newRow("left nan") << "Form Left"
                                  << "nan"
                                  << "-";
        // The largest float is about 3.4e38, so 1e39 would overflow to infinity. It must count as
        // no position, like the "inf" and "nan" rows.
        QTest::newRow("left beyond float") << "Form Left"
                                           << "1e39"
                                           << "-";
        QTest::newRow("top word") << "Form Top"
                                  << "x"
                                  << "-";
    }
    void storedValues() {
        QFETCH(QString, k);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The row's tag serves as the file name, so a tag has to be unique and usable as one.
        const QString path = ini(QTest::currentDataTag());
        {
            // Writes through the store directly and not through saveSettings, so a row can plant
            // values that a normal save might not produce, such as "12px" or the mode "False".
            SettingsStore store(path);
            store.write(k, stored);
            QVERIFY(store.sync());
        }
        QVERIFY(QFile::copy(path, path + ".read"));
        SettingsStore store(path + ".read");
        StoredState v;
        LoadedSettings s = loadSettings(store, v, "/cur");
        std::string got;
        if (k == "Text2.text")
            got = s.bankName;
        else if (k == "LastOpened")
            got = v.LastSoundFolder;
        else if (k == "RTSLastOpened")
            got = v.LastRtsFolder;
        else if (k == "ImageSndRec Visiblity")
            got = v.SndRecMode;
        else if (k == "ImageVoc2Wav Visiblity")
            got = v.Voc2WavMode;
        else {
            // Turns the position back into text for the comparison. The row "left fraction" goes
            // from "12.5" to 12.5f and back to "12.5", while "left word" has no position and gives
            // "-".
            std::optional<float> pos = k == "Form Left" ? s.formLeft : s.formTop;
            got = pos ? vorlix::numberText(*pos, QLocale::c()).toStdString() : "-";
            QVERIFY(!(k == "Form Left" ? s.formTop : s.formLeft)); // the other axis stays centred
        }
        QCOMPARE(got, expected.toStdString());
    }

    void numberText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("C whole") << "C" << 3420.0f << "3420";
        QTest::newRow("C negative") << "C" << -1245.0f << "-1245";
        QTest::newRow("C zero") << "C" << 0.0f << "0";
        QTest::newRow("C fraction") << "C" << 1234.5f << "1234.5";
        QTest::newRow("C seven digits") << "C" << 1234567.0f << "1234567";
        // Seven significant digits are kept, so 12345678 no longer fits in plain form and is
        // rounded to 1.234568e+07. The row above, with exactly seven digits, is the largest size
        // still written out.
        QTest::newRow("C eight digits") << "C" << 12345678.0f << "1.234568e+07";
        QTest::newRow("C fraction cut") << "C" << 3.14159274f << "3.141593";
        QTest::newRow("de whole") << "de_DE" << 1234567.0f << "1234567";
        QTest::newRow("de fraction") << "de_DE" << -1234.5f << "-1234,5";
        // This locale would normally write 1,000,000. The group separators are left out.
        QTest::newRow("en_US no grouping") << "en_US" << 1000000.0f << "1000000";
        // Swedish locale data uses the Unicode minus sign U+2212. The expected text has the plain
        // ASCII hyphen with the locale's decimal comma.
        QTest::newRow("sv negative") << "sv_SE" << -2500.5f << "-2500,5";
    }
    void numberText() {
        QFETCH(QString, locale);
        QFETCH(float, value);
        QFETCH(QString, text);
        const QLocale l(locale);
        // The vorlix:: is required: inside the class the plain name finds this slot, which takes
        // no arguments, and hides the free function.
        QCOMPARE(vorlix::numberText(value, l), text);
        // The text must read back under the locale that wrote it. The value returns unchanged in
        // all rows but two, where digits were cut: 12345678 comes back as 12345680, and 3.14159274
        // as 3.141593.
        std::optional<float> back = parseNumberText(text, l);
        QVERIFY(back);
        // Seven significant digits: exact for the positions a window has.
        if (text.contains('e'))
            QCOMPARE(*back, 12345680.0f);
        else if (value == 3.14159274f)
            QCOMPARE(*back, 3.141593f);
        else
            QCOMPARE(*back, value);
    }

    void numberTextFromAnotherLocaleStillReads() {
        // A store written under the C locale, read under a comma locale.
        QCOMPARE(parseNumberText("-1245", QLocale("de_DE")), std::optional<float>(-1245.0f));
        // French uses a decimal comma, so "12.5" is no number by that locale's own rules and has
        // to be read by the C rules instead.
        QCOMPARE(parseNumberText("12.5", QLocale("fr_FR")), std::optional<float>(12.5f));
        // Empty text means no position. Taking it for zero would move the window to the corner.
        QCOMPARE(parseNumberText("", QLocale::c()), std::nullopt);
    }

    // Qt serves a file it has just written from its own cache, so the text is
    // read back from a copy under a new name: that parses the file itself.
    // White space other than blanks at either end used to be trimmed away.
    void valuesSurviveAFreshRead_data() {
        QTest::addColumn<QString>("text2");
        QTest::newRow("plain") << "Mine.rts";
        QTest::newRow("blanks at both ends") << "  Mine.rts  ";
        QTest::newRow("no-break space last") << QString::fromUtf8("Mine.rts\u00a0");
        QTest::newRow("no-break space first") << QString::fromUtf8("\u00a0Mine.rts");
        QTest::newRow("next line last") << QString::fromUtf8("Mine.rts\u0085");
        QTest::newRow("ideographic space last") << QString::fromUtf8("Mine.rts\u3000");
        QTest::newRow("escapes inside") << QString::fromUtf8("a\\x41\\u3000\tb\u00a0c");
        QTest::newRow("byte order mark first") << QString(QChar(0xFEFF)) + "Mine.rts";
    }
    void valuesSurviveAFreshRead() {
        QFETCH(QString, text2);
        const QString written = ini(QTest::currentDataTag()), copy = written + ".copy";
        StoredState v;
        v.LastSoundFolder = "/a/";
        v.LastRtsFolder = "/b/";
        v.SndRecMode = v.Voc2WavMode = "1";
        {
            SettingsStore store(written);
            // Both positions are nullopt: saving must also succeed when there is no window
            // position to store.
            QVERIFY(saveSettings(store, v, text2.toStdString(), std::nullopt, std::nullopt));
        }
        QVERIFY(QFile::copy(written, copy));
        SettingsStore store(copy);
        StoredState in;
        // Compared as bytes: QString::fromStdString would drop a leading byte order mark.
        QCOMPARE(QByteArray::fromStdString(loadSettings(store, in, "/cur").bankName),
                 text2.toUtf8());
    }

    // Every line Vorlix does not own stays where it was, byte for byte; its
    // own keys change on their own lines or join the end of their section.
    void editKeepsEverythingElse_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("sets"); // key=value
        QTest::addColumn<QByteArray>("after");
        // Changing "  Form Left = 10 " keeps the indent and the blanks around the equals sign, and
        // only the blank after the old value goes. Text2.text under [Other] isn't taken for
        // Vorlix's own key, so a new line is added, placed before the blank line that parts the
        // section from [Later].
        QTest::newRow("comments, other sections and keys")
            << QByteArray("; mine\n[Other]\nText2.text=keep\n\n[Vorlix]\n# note\n"
                          "Player=aplay {file}\n  Form Left = 10 \n\n[Later]\nx=1\n")
            << QStringList{"Form Left=20", "Text2.text=A.rts"}
            << QByteArray(
                   "; mine\n[Other]\nText2.text=keep\n\n[Vorlix]\n# note\n"
                   "Player=aplay {file}\n  Form Left = 20\nText2.text=A.rts\n\n[Later]\nx=1\n");
        // The last line has no line break, so one must be added before a key can follow. New lines
        // take the file's own CRLF ending, and the byte order mark must not hide the section
        // header behind it.
        QTest::newRow("CRLF, byte order mark, no last line break")
            << QByteArray("\xEF\xBB\xBF[Vorlix]\r\nForm Top=1")
            << QStringList{"Form Top=2", "LastOpened=/a/"}
            << QByteArray("\xEF\xBB\xBF[Vorlix]\r\nForm Top=2\r\nLastOpened=/a/\r\n");
        // The unfinished comment line is ended first; a blank line and a new section follow.
        // Without that break the header would become part of the comment.
        QTest::newRow("no section yet")
            << QByteArray("; only a comment") << QStringList{"Text2.text=A.rts"}
            << QByteArray("; only a comment\n\n[Vorlix]\nText2.text=A.rts\n");
        // When a key occurs twice, reading takes the last one. Changing the first would leave the
        // new value without effect.
        QTest::newRow("a key twice: the one read changes")
            << QByteArray("[Vorlix]\nForm Left=1\nForm Left=2\n") << QStringList{"Form Left=3"}
            << QByteArray("[Vorlix]\nForm Left=1\nForm Left=3\n");
        QTest::newRow("the section twice: new keys join the last")
            << QByteArray("[Vorlix]\na=1\n[Other]\nb=2\n[Vorlix]\nc=3\n\n; end\n")
            << QStringList{"Text2.text=x"}
            << QByteArray("[Vorlix]\na=1\n[Other]\nb=2\n[Vorlix]\nc=3\nText2.text=x\n\n; end\n");
        // The bytes E9 and FF are not valid UTF-8 here. Decoding the whole file and encoding it
        // again would replace them, so lines that aren't edited have to be carried over as bytes.
        QTest::newRow("bytes that are no UTF-8 stay")
            << QByteArray("; caf\xe9\n[Vorlix]\nForm Left=1 ; \xff\n") << QStringList{"Form Top=2"}
            << QByteArray("; caf\xe9\n[Vorlix]\nForm Left=1 ; \xff\nForm Top=2\n");
    }
    void editKeepsEverythingElse() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, sets);
        QFETCH(QByteArray, after);
        // Works on text in memory, with no file and no store involved. The sets are applied in
        // order, so new keys appear in the order of the row's list.
        IniText text(before);
        for (const QString& kv : sets) {
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            text.set(QStringLiteral("Vorlix"), kv.first(eq), kv.sliced(eq + 1));
        }
        QCOMPARE(text.bytes(), after);
        // What was set reads back.
        for (const QString& kv : sets) {
            // Read back only after all sets are done, so a later change that damaged an earlier
            // one would show. The split is at the first equals sign, which leaves any further ones
            // to the value.
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            QCOMPARE(text.value(QStringLiteral("Vorlix"), kv.first(eq)),
                     std::optional<QString>(kv.sliced(eq + 1)));
        }
    }

    // A run that changed nothing writes nothing; one that changed a key
    // rewrites that line alone, into the file as it is by then.
    void savesOnlyWhatChanged() {
        const QString path = ini("changed.ini");
        const QByteArray hand = "# by hand\n[Vorlix]\nForm Left=15\nForm Top=30\n"
                                "ImageSndRec Visiblity=0\nImageVoc2Wav Visiblity=1\n"
                                "Text2.text=Mine.rts\nLastOpened=/a/\nRTSLastOpened=/b/\n";
        writeText(path, hand);
        // Comparing bytes alone would miss a save that replaces the file with an identical one.
        // The identity would differ then, so the two checks together show that the file was left
        // alone.
        const auto before = identity(path);
        {
            SettingsStore store(path);
            QVERIFY(saveAsLoaded(store));
        }
        QCOMPARE(identity(path), before);
        QCOMPARE(fileBytes(path), hand);

        // This store is opened before the file is edited below, and its change stays pending until
        // sync. Writing out the content as first read would lose the added Player line, so sync
        // has to apply the change to the file as it finds it.
        SettingsStore store(path);
        store.write(QStringLiteral("Text2.text"), QStringLiteral("Other.rts"));
        // The user edits the file while Vorlix runs.
        QByteArray edited = hand;
        edited.replace("# by hand", "# by hand\nPlayer=aplay -q {file}");
        writeText(path, edited);
        QVERIFY(store.sync());
        QByteArray expected = edited;
        expected.replace("Text2.text=Mine.rts", "Text2.text=Other.rts");
        QCOMPARE(fileBytes(path), expected);
    }

    // A read-only file stays as it is, its bits too, and the save says why.
    void readOnlyFileIsLeftAsItIs() {
        const QString path = ini("readonly.ini");
        const QByteArray hand = "[Vorlix]\nText2.text=Mine.rts\n";
        writeText(path, hand);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        SettingsStore store(path);
        store.write(QStringLiteral("Text2.text"), QStringLiteral("Other.rts"));
        const Status saved = store.sync();
        // Write permission comes back before any check, because a failing check returns from the
        // slot and would leave the file read-only. Windows refuses to delete such a file, and the
        // temporary folder could then not be cleaned up.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!saved);
        QVERIFY2(QString::fromStdString(saved.error().reason).contains("read-only"),
                 saved.error().reason.c_str());
        QCOMPARE(fileBytes(path), hand);
    }

#ifndef _WIN32
    // A link (a dotfiles folder, say) stays a link; the file it leads to
    // gets the change.
    void linkIsWrittenThrough() {
        QVERIFY(QDir(tmp_.path()).mkpath("dotfiles"));
        const QString target = ini("dotfiles/Vorlix.ini"), link = ini("linked.ini");
        writeText(target, "; kept\n[Vorlix]\nText2.text=Mine.rts\n");
        // A relative target is resolved from the folder of the link, not from the working
        // directory.
        QVERIFY(QFile::link("dotfiles/Vorlix.ini", link)); // relative, as ln -s makes them
        SettingsStore store(link);
        QCOMPARE(store.read(QStringLiteral("Text2.text")), QStringLiteral("Mine.rts"));
        store.write(QStringLiteral("Text2.text"), QStringLiteral("Other.rts"));
        QVERIFY(store.sync());
        // Saving by renaming a new file over the given path would turn the link into a regular
        // file and leave the target with its old text. This check and the next catch both halves
        // of that.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(target), QByteArray("; kept\n[Vorlix]\nText2.text=Other.rts\n"));
    }

    // A pipe (or a device) in the file's place: the defaults at once, one
    // line on standard error, and it is never opened for writing.
    void pipeIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("path"); // empty: a named pipe made here
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << QString() << "it is a named pipe, not a regular file";
        QTest::newRow("device") << "/dev/zero"
                                << "it is a device, not a regular file";
    }
    void pipeIsRefusedAtOnce() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        if (path.isEmpty()) {
            path = ini("pipe.ini");
            // Nothing opens the other end of this pipe, so an ordinary open for reading would wait
            // for a writer that doesn't come. /dev/zero in the other row opens at once but has no
            // end, so reading it whole would not finish.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        }
        ::alarm(30); // a blocked open would hang for good
        // Has to be registered before the store is opened. Qt Test fails the slot if the expected
        // warning doesn't appear, so this both silences the message and checks its exact text.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("vorlix: the settings file %1: %2: Vorlix "
                                                       "starts with its defaults and leaves the "
                                                       "file as it is")
                                            .arg(path, reason)));
        SettingsStore store(path);
        StoredState v;
        const LoadedSettings s = loadSettings(store, v, "/cur");
        QCOMPARE(s.bankName, std::string("MyCool.rts"));
        QCOMPARE(playerSetting(store), std::string());
        store.write(QStringLiteral("Text2.text"), QStringLiteral("Other.rts"));
        // The pending change is dropped, yet sync reports success: the refusal was already
        // announced when loading, and it doesn't count as a failed save.
        QVERIFY(store.sync());
        ::alarm(0);
        QVERIFY(!QFileInfo(path).isFile());
    }

    // The settings and the scratch folders follow one home: $HOME when it is
    // absolute, else the account's; relative XDG folders are ignored, and
    // windir is Windows' alone.
    void settingsAndScratchFollowOneHome_data() {
        QTest::addColumn<QByteArray>("home"); // "-" unset
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<QByteArray>("windir");
        QTest::addColumn<QString>("settings"); // "~" the home that counts
        QTest::addColumn<QString>("temp");
        QTest::newRow("HOME") << QByteArray("/h") << QByteArray("-") << QByteArray("-")
                              << QByteArray("-") << "/h/.config/Zembrock/Vorlix.ini"
                              << "/h/.cache/vorlix/RTSTemp/";
        QTest::newRow("HOME unset") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                    << QByteArray("-") << "~/.config/Zembrock/Vorlix.ini"
                                    << "~/.cache/vorlix/RTSTemp/";
        // An empty HOME counts like an unset one. Joined as it stands it would give "/.config", a
        // path under the root folder.
        QTest::newRow("HOME empty") << QByteArray("") << QByteArray("-") << QByteArray("-")
                                    << QByteArray("-") << "~/.config/Zembrock/Vorlix.ini"
                                    << "~/.cache/vorlix/RTSTemp/";
        QTest::newRow("HOME relative") << QByteArray("here") << QByteArray("-") << QByteArray("-")
                                       << QByteArray("-") << "~/.config/Zembrock/Vorlix.ini"
                                       << "~/.cache/vorlix/RTSTemp/";
        QTest::newRow("XDG absolute") << QByteArray("/h") << QByteArray("/c") << QByteArray("/k")
                                      << QByteArray("-") << "/c/Zembrock/Vorlix.ini"
                                      << "/k/vorlix/RTSTemp/";
        QTest::newRow("XDG relative") << QByteArray("/h") << QByteArray("c") << QByteArray("k")
                                      << QByteArray("-") << "/h/.config/Zembrock/Vorlix.ini"
                                      << "/h/.cache/vorlix/RTSTemp/";
        // Only a value of exactly "-" means unset, so here windir really is set, to "-x". The
        // expected paths equal those of the HOME row, which shows that the variable has no
        // influence.
        QTest::newRow("windir") << QByteArray("/h") << QByteArray("-") << QByteArray("-")
                                << QByteArray("-x") << "/h/.config/Zembrock/Vorlix.ini"
                                << "/h/.cache/vorlix/RTSTemp/";
    }
    void settingsAndScratchFollowOneHome() {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, cache);
        QFETCH(QByteArray, windir);
        QFETCH(QString, settings);
        QFETCH(QString, temp);
        // Returns a pointer into the fetched array, or null for "-". The arrays are declared
        // before the EnvSet objects and so outlive them.
        const auto value = [](const QByteArray& b) { return b == "-" ? nullptr : b.constData(); };
        // These last until the slot returns, so both path functions below run under the row's
        // environment. Afterwards XDG_CONFIG_HOME points to the test's own folder again.
        const EnvSet h("HOME", value(home)), c("XDG_CONFIG_HOME", value(config)),
            k("XDG_CACHE_HOME", value(cache)), w("windir", value(windir));
        // Takes the home folder from the account database, which is independent of the HOME just
        // changed. It fills in the "~" of the expected paths.
        const passwd* pw = ::getpwuid(::getuid());
        QVERIFY(pw && pw->pw_dir);
        const QString account = QString::fromLocal8Bit(pw->pw_dir);
        settings.replace(QLatin1Char('~'), account);
        temp.replace(QLatin1Char('~'), account);
        QCOMPARE(settingsFilePath(), settings);
        const ScratchFolders v = deriveFolders(windirVariable());
        QCOMPARE(QString::fromStdString(v.temp), temp);
    }
#endif

    void unwritableStoreIsReported() {
        // A plain file where the store's folder should be: no permission bit
        // involved, so this fails for root too.
        writeText(ini("blocker"), "x");
        // Creating the folder "sub" below a plain file can't succeed, so the save has to fail.
        // Opening the store gives no error by itself; the failure arrives with the status of the
        // save.
        SettingsStore store(ini("blocker") + "/sub/settings.ini");
        StoredState v;
        v.SndRecMode = v.Voc2WavMode = "1";
        const Status saved = saveSettings(store, v, "a.rts", 0, 0);
        QVERIFY(!saved);
        // The reason must name the whole path, so that a user can tell which file couldn't be
        // written.
        const QString why = QString::fromStdString(saved.error().reason);
        QVERIFY2(why.contains("blocker/sub/settings.ini"), qPrintable(why));
    }
};

// Creates a QCoreApplication without any GUI, so the tests run on machines with no display. The
// moc file included next is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
