// The Windows side of paths: "\" separators, drive roots, windir-derived
// folders, upper-cased reports, wide file names and device names. The Linux
// build cannot reach these branches; the mingw build runs them under wine.

#include <gtest/gtest.h>

#include "base/text.h"
#include "order/bank_report.h"

#ifdef _WIN32

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>

#include "app/file_list.h"
#include "app/workspace.h"
#include "base/fileio.h"
#include "rts/reader.h"
#include "rts/writer.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// Success gives an empty text, so a test that expects a refusal fails on its comparison when the
// call unexpectedly succeeds, instead of reading an error that is not there.
std::string reasonOf(const Status& s) {
    return s ? std::string() : s.error().reason;
}

// Puts the process's current folder back when a test changed it.
class CurrentFolderGuard {
  public:
    // The folder is read on construction, so the guard has to be declared before the test changes
    // it.
    CurrentFolderGuard() : saved_(fs::current_path()) {}
    ~CurrentFolderGuard() {
        // The error_code overload reports failure without throwing, which matters here: an
        // exception leaving a destructor would end the whole test program. A failed restore is
        // ignored.
        std::error_code ec;
        fs::current_path(saved_, ec);
    }

  private:
    fs::path saved_;
};

// The folder as the user would type it: drive letter and backslashes.
std::string windowsText(const fs::path& p) {
    // make_preferred changes the path in place, so it works on a copy of the caller's path.
    fs::path q = p;
    return fromPath(q.make_preferred());
}

// The header text and its 0x1A byte take 20 bytes and n fill bytes follow, so voc('a', 40) is 60
// bytes long. A different fill letter for each sound makes swapped data show.
std::string voc(char fill, std::size_t n) {
    return "Creative Voice File\x1a" + std::string(n, fill);
}

} // namespace

TEST(WindowsPaths, SeparatorIsBackslashAndCaseIsIgnored) {
    EXPECT_EQ(kSep, '\\');
    EXPECT_TRUE(kCaseInsensitiveFileSystem);
}

// One row holds windir and the two folders expected from it. windir has no trailing backslash
// while both results end in one, because callers append file names straight to them, as v.temp +
// "DUKE    .voc" does further down.
struct FolderCase {
    const char* windir;
    const char* temp;
    const char* working;
};

class DeriveFoldersWindows : public testing::TestWithParam<FolderCase> {};

TEST_P(DeriveFoldersWindows, AppendsTempRtsTempAndWorking) {
    ScratchFolders v;
    v = deriveFolders(GetParam().windir);
    EXPECT_EQ(v.temp, GetParam().temp);
    EXPECT_EQ(v.working, GetParam().working);
}

// Two drives and two spellings show that the text of windir goes into the results unchanged, its
// letter case included.
INSTANTIATE_TEST_SUITE_P(Table, DeriveFoldersWindows,
                         testing::Values(FolderCase{"C:\\WINDOWS", "C:\\WINDOWS\\Temp\\RTSTemp\\",
                                                    "C:\\WINDOWS\\Temp\\RTSTemp\\Working\\"},
                                         FolderCase{"D:\\WinNT", "D:\\WinNT\\Temp\\RTSTemp\\",
                                                    "D:\\WinNT\\Temp\\RTSTemp\\Working\\"}));

TEST(WindowsPaths, WithoutWindirScratchGoesUnderLocalAppData) {
    const char* old = std::getenv("LOCALAPPDATA");
    // The value is copied before _putenv_s runs, since changing the environment can invalidate the
    // pointer getenv returned.
    const std::string saved = old ? old : "";
    ASSERT_EQ(_putenv_s("LOCALAPPDATA", "E:\\Users\\Zoe\\AppData\\Local"), 0);
    ScratchFolders v;
    // A null pointer stands for a windir that is not set. The fallback puts a Vorlix folder above
    // RTSTemp and has no Temp level, unlike the windir form.
    v = deriveFolders(nullptr);
    // deriveFolders has already returned its texts, so the variable can go back before the checks,
    // and later tests do not see the E: folder.
    _putenv_s("LOCALAPPDATA", saved.c_str());
    EXPECT_EQ(v.temp, "E:\\Users\\Zoe\\AppData\\Local\\Vorlix\\RTSTemp\\");
    EXPECT_EQ(v.working, "E:\\Users\\Zoe\\AppData\\Local\\Vorlix\\RTSTemp\\Working\\");
}

// A separator is added only where the text does not end in one, and a forward slash counts as one:
// "C:/Games/" stays as it is. "C:" has to become "C:\", because on Windows a bare drive letter
// means that drive's current folder, not its root.
TEST(WindowsPaths, WithSepKeepsARootsOwnBackslash) {
    const std::array<std::array<const char*, 2>, 6> cases = {{
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"C:\\Games", "C:\\Games\\"},
        {"C:\\Games\\", "C:\\Games\\"},
        {"C:/Games/", "C:/Games/"},
        {"\\\\server\\share", "\\\\server\\share\\"},
    }};
    for (const auto& c : cases)
        EXPECT_EQ(withSep(c[0]), c[1]) << c[0];
}

TEST(WindowsPaths, CurrentFolderTextAtADriveRootAndBelowIt) {
    CurrentFolderGuard guard;
    fs::current_path("C:\\");
    // At a drive root the backslash belongs to the path and stays; below the root, as checked
    // next, the text must not end in one.
    EXPECT_EQ(currentFolderText(), "C:\\");

    TempDir dir;
    fs::current_path(dir.path());
    const std::string text = currentFolderText();
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
    EXPECT_NE(text.back(), '\\') << text;
    // Case is left out of the comparison because Windows takes both spellings for the same folder;
    // canonical resolves any links in the path first.
    EXPECT_TRUE(equalsIgnoringCase(text, windowsText(fs::canonical(dir.path())))) << text;
}

TEST(WindowsPaths, ReportIsUpperCasedAsTheFileSystemIgnoresCase) {
    EXPECT_EQ(savedReport("MyCool.rts", "C:\\SOUNDS"),
              "Finished Saving MYCOOL.RTS!  This file was saved in C:\\SOUNDS");
    // Upper-casing works on characters, not bytes: é (C3 A9) becomes É (C3 89) and ü becomes Ü (C3
    // 9C), in the file name and in the folder alike.
    EXPECT_EQ(savedReport("caf\xc3\xa9.rts", "D:\\Jeux\\Dük"),
              "Finished Saving CAF\xc3\x89.RTS!  This file was saved in D:\\JEUX\\D\xc3\x9cK");
}

TEST(WindowsPaths, ExtractsABankIntoTheTempFolderUnderWindir) {
    TempDir dir;
    ScratchFolders v;
    // windir as Windows gives it: a drive, backslashes, no trailing one.
    v = deriveFolders(windowsText(dir.path() / "WINDOWS").c_str());
    auto made = createFolders(v);
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_TRUE(fs::is_directory(toPath(v.working)));

    // The sounds are 60, 40 and 29 bytes long. The first starts right after the 12-byte header, so
    // the offsets below come to 12, 72 and 112. The second begins with "RIFF" and the others with
    // the voice header, which decides the extensions expected later.
    const std::string a = voc('a', 40), b = "RIFF" + std::string(36, 'b'), c = voc('c', 9);
    const std::string bank = buildBank(
        {{12, static_cast<std::uint32_t>(a.size()), "DUKE"},
         {static_cast<std::uint32_t>(12 + a.size()), static_cast<std::uint32_t>(b.size()), "BLAST"},
         {static_cast<std::uint32_t>(12 + a.size() + b.size()),
          static_cast<std::uint32_t>(c.size()), "CAF\xc9"}},
        a + b + c);
    writeFile(toPath(fromPath(dir.path()) + "\\Banque \xc3\xa9t\xc3\xa9.rts"), bank);
    // The bank was written through the folder text as TempDir gives it and is opened through the
    // all-backslash spelling; both must reach the same accented file.
    const std::string bankPath = windowsText(dir.path()) + "\\Banque \xc3\xa9t\xc3\xa9.rts";

    EntryTables t;
    ExtractResult r = extractBank(toPath(bankPath), toPath(v.temp), &t);
    ASSERT_TRUE(r.status) << r.status.error().message();
    EXPECT_EQ(r.taken, 3);
    // The table keeps the bank's own single byte C9, padded to eight characters, while the file on
    // disk gets the same letter as UTF-8, C3 89.
    EXPECT_EQ(t.names[2], "CAF\xc9    ");

    EXPECT_EQ(listMatchingFiles(v.temp, "*.VOC;*.WAV"),
              (std::vector<std::string>{"BLAST   .wav", "CAF\xc3\x89    .voc", "DUKE    .voc"}));
    EXPECT_EQ(readFile(toPath(v.temp + "DUKE    .voc")), a);
    EXPECT_EQ(readFile(toPath(v.temp + "BLAST   .wav")), b);
    EXPECT_EQ(readFile(toPath(v.temp + "CAF\xc3\x89    .voc")), c);

    // Opening the next bank clears the sounds whatever their letter case.
    writeFile(toPath(v.temp + "OLD.WaV"), "x");
    OpenedFolders folders;
    ASSERT_TRUE(folders.open(v, windowsText(dir.path())));
    clearBankSounds(folders);
    // The Working folder is still inside temp, but the list takes plain files only, so it comes
    // back empty.
    EXPECT_TRUE(listMatchingFiles(v.temp, "*").empty());
}

TEST(WindowsPaths, DeviceNamesAreNeverWrittenThrough) {
    // "NUL     .voc" opens the null device on Windows: the sound would vanish
    // while the extraction reported success. It is written under its
    // position instead, which no device has.
    TempDir dir;
    for (const char* name : {"NUL", "con", "Aux", "COM1", "LPT9"}) {
        const std::string data = voc('n', 20);
        writeFile(dir / "dev.rts",
                  buildBank({{12, static_cast<std::uint32_t>(data.size()), name}}, data));
        // All five rounds share this folder; create_directories accepts one that is already there.
        fs::create_directories(dir / "out");
        ExtractResult r = extractBank(dir / "dev.rts", dir / "out");
        ASSERT_TRUE(r.status) << r.status.error().message();
        ASSERT_EQ(r.written.size(), 1u) << name;
        std::string file = name;
        // The name is padded to eight before the position is added: "NUL" gets five spaces and
        // gives "NUL      (entry 0).voc". Positions count from 0.
        file.resize(8, ' ');
        file += " (entry 0).voc";
        EXPECT_EQ(r.written[0].fileName, file);
        EXPECT_NE(r.written[0].unusableName.find("device"), std::string::npos) << name;
        EXPECT_EQ(readFile(dir / "out" / file), data);
    }
}

// An output named like a device, or with a ":" (a hidden stream of another
// file), is refused by name before anything is opened.
TEST(WindowsPaths, OutputNamesOfDevicesAndStreamsAreRefused) {
    TempDir dir;
    struct Case {
        fs::path out;
        std::string reason;
    };
    const Case cases[] = {
        {dir / "NUL.rts", "cannot be replaced: Windows keeps that name for a device"},
        {dir / "com1.wav", "cannot be replaced: Windows keeps that name for a device"},
        {dir / "bank.rts:hidden", "cannot be replaced: a \":\" in a file name makes a hidden "
                                  "stream of another file"},
    };
    for (const auto& c : cases) {
        OutFile out;
        EXPECT_EQ(reasonOf(out.createReplacing(c.out)), c.reason) << fromPath(c.out);
    }
}

TEST(WindowsPaths, HiddenAndSystemAttributesHideFromTheContentsList) {
    TempDir dir;
    writeFile(dir / "SHOWN.wav", "w");
    writeFile(dir / "HIDDEN.voc", "h");
    writeFile(dir / "SYSTEM.wav", "s");
    ASSERT_TRUE(SetFileAttributesW((dir / "HIDDEN.voc").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((dir / "SYSTEM.wav").c_str(), FILE_ATTRIBUTE_SYSTEM));
    // All three names match the patterns, so only the attributes can keep two of them out.
    EXPECT_EQ(listMatchingFiles(windowsText(dir.path()), "*.VOC;*.WAV"),
              (std::vector<std::string>{"SHOWN.wav"}));
    for (const char* n : {"HIDDEN.voc", "SYSTEM.wav"})
        SetFileAttributesW((dir / n).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsPaths, OpeningAFolderSaysSo) {
    TempDir dir;
    InFile in;
    EXPECT_EQ(reasonOf(in.open(dir.path())), "it is a folder");
}

TEST(WindowsPaths, ADeviceIsNeverReadAsAFile) {
    InFile in;
    EXPECT_EQ(reasonOf(in.open("NUL")), "it is a device or a pipe, not a regular file");
    // -1 means that no file is open: the refused device must not leave a descriptor behind.
    EXPECT_EQ(in.fd(), -1);
    // Without a console, opening CON itself fails; either way it is not read.
    EXPECT_FALSE(in.open("CON"));
    EXPECT_EQ(in.fd(), -1);
}

TEST(WindowsPaths, CreatesABankInAWideNamedFolderAndReplacesAnOldOne) {
    TempDir dir;
    // Code page 1252 has no Greek letters, so this folder can be reached only if the path stays
    // wide all the way to the system calls.
    const fs::path folder = toPath(fromPath(dir.path()) + "\\B\xc3\xa4nke \xce\xb1\xce\xb2");
    fs::create_directories(folder);
    std::array<BankSound, kSounds> sounds;
    std::string expectedData;
    for (int i = 0; i < kSounds; ++i) {
        // Each sound has its own letter and length, from 21 bytes for the first to 30 for the
        // tenth, 255 in all, so a wrong order or offset changes the bytes compared below.
        const std::string data = voc(static_cast<char>('a' + i), static_cast<std::size_t>(i) + 1);
        const fs::path p = folder / toPath("s\xc3\xb6und" + std::to_string(i) + ".voc");
        writeFile(p, data);
        expectedData += data;
        sounds[i] = BankSound{p, "SOUND" + std::to_string(i) + "__"};
    }
    const fs::path out = folder / toPath(withRtsSuffix("N\xc3\xa9w"));
    writeFile(out, "an older bank, replaced whole");
    ASSERT_TRUE(writeBank(out, sounds));

    const std::string bytes = readFile(out);
    // The header's 12 bytes and 255 bytes of sound make at least 267. The check guards the substr
    // calls and leaves room for the directory, which is read back separately.
    ASSERT_GE(bytes.size(), 12 + expectedData.size());
    EXPECT_EQ(bytes.substr(0, 4), "IWAD");
    EXPECT_EQ(bytes.substr(12, expectedData.size()), expectedData);
    InFile in;
    ASSERT_TRUE(in.open(out));
    DirectoryResult d = readDirectory(in, fromPath(out));
    ASSERT_TRUE(d.status) << d.status.error().message();
    ASSERT_EQ(d.directory.sounds.size(), 10u);
    EXPECT_EQ(d.directory.sounds[9].name, "SOUND9__");
    in.close();

    // Nothing but the bank is left beside it: no temporary file.
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder))
        files += e.path().extension() == ".rts";
    EXPECT_EQ(files, 1);
}

#endif // _WIN32

// Portable: the device-name rule is plain text, checked on every build.
TEST(WindowsDeviceName, MatchesTheReservedStemsOnly) {
    using vorlix::isWindowsDeviceName;
    // The stem ends at the first dot, loses its trailing spaces and is compared without case, so
    // "lpt9.x.y" and "NUL     .voc" both match. COM and LPT need one digit after them, and the
    // superscript ¹ (C2 B9) counts as one.
    for (const char* n :
         {"CON", "con.voc", "NUL     .voc", "Aux.wav", "PRN", "COM1    .wav", "lpt9.x.y",
          "COM0.voc", "LPT\xc2\xb9.wav", "CONIN$.voc", "conout$", "NUL. .voc"})
        EXPECT_TRUE(isWindowsDeviceName(n)) << n;
    // Near misses: a longer word, no digit, two digits as in "COM10", a letter in the digit's
    // place, a character before the stem, and an empty stem.
    for (const char* n : {"CONSOLE .voc", "NULL.voc", "COM .voc", "COM10.wav", "LPT10.voc",
                          "COMX.voc", "ACON.voc", "_NUL    .voc", "", ".voc"})
        EXPECT_FALSE(isWindowsDeviceName(n)) << n;
}
