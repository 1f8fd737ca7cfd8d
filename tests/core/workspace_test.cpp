/*
 * Checks the life of Vorlix's scratch folders, along with the file list, text helpers and instance
 * lock that go with them. Most tests build a false Windows folder inside a TempDir, derive the
 * temp and Working paths from it, and create them. Deletions then go through OpenedFolders, which
 * has to be opened after the folders exist and holds on to them from then on. Opening a bank
 * clears only the old sounds in temp, while quitting empties both scratch folders and sweeps the
 * start folder for unfinished temporaries. The tests plant files of the user's beside Vorlix's
 * own, to show that what is deleted stops at the right ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/file_list.h"
#include "app/instance_lock.h"
#include "app/workspace.h"
#include "base/fileio.h"
#include "base/text.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// Only the paths are worked out here, as tmp/WINDOWS/Temp/RTSTemp/ and Working/ below it. Nothing
// is made on disk, so a test calls createFolders before it writes into them.
ScratchFolders foldersUnder(const TempDir& tmp) {
    ScratchFolders v;
    v = deriveFolders(fromPath(tmp / "WINDOWS").c_str());
    return v;
}

} // namespace

TEST(Workspace, FoldersFollowWindirWithTrailingSeparators) {
#ifdef _WIN32
    const std::string windir = "C:\\x\\WINDOWS";
#else
    const std::string windir = "/x/WINDOWS";
#endif
    ScratchFolders v = deriveFolders(windir.c_str());
    // Both texts end in a separator, so a file name can be appended directly: "/x/WINDOWS" gives
    // "/x/WINDOWS/Temp/RTSTemp/".
    EXPECT_EQ(v.temp, windir + kSep + "Temp" + kSep + "RTSTemp" + kSep);
    EXPECT_EQ(v.working, v.temp + "Working" + kSep);
    // A relative one would put them wherever Vorlix starts, and a player
    // would take a path beginning with "-" for an option.
    for (const char* relative : {"WINDOWS", "-x"}) {
        v = deriveFolders(relative);
        EXPECT_TRUE(toPath(v.temp).is_absolute()) << v.temp;
    }
}

#ifndef _WIN32
TEST(Workspace, WithoutWindirFoldersArePrivateToTheUser) {
    TempDir tmp;
    const char* old = std::getenv("XDG_CACHE_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv; old itself is
    // used afterwards only to tell whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", fromPath(tmp / "cache").c_str(), 1);
    ScratchFolders v;
    v = deriveFolders(nullptr);
    // A variable that was not set is removed again, since one set to nothing is not the same as
    // none.
    if (old)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");

    EXPECT_EQ(v.temp, fromPath(tmp / "cache") + "/vorlix/RTSTemp/");
    ASSERT_TRUE(createFolders(v));
    // Each level is made by createFolders, the cache folder included, and each must be open to its
    // owner alone. The mask drops bits outside the nine access bits, such as a set-group bit
    // inherited from the parent folder.
    for (auto p : {tmp / "cache", tmp / "cache/vorlix", tmp / "cache/vorlix/RTSTemp",
                   tmp / "cache/vorlix/RTSTemp/Working"})
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
}
#endif

TEST(Workspace, CreatesBothFoldersAndAcceptsExistingOnes) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_TRUE(createFolders(v));
    EXPECT_TRUE(fs::is_directory(toPath(v.working)));
    EXPECT_TRUE(createFolders(v)); // again: nothing to do, no failure
}

TEST(Workspace, PlainFileInTheWayIsAClearError) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    // The folders stop at Temp, so that a plain file can take the place where RTSTemp belongs.
    fs::create_directories(tmp / "WINDOWS" / "Temp");
    writeFile(tmp / "WINDOWS" / "Temp" / "RTSTemp", "not a folder");
    auto err = createFolders(v);
    ASSERT_FALSE(err);
    // The message has to name the path in the way as well as the reason, so that the user can find
    // and move it.
    EXPECT_NE(err.error().message().find("RTSTemp"), std::string::npos);
    EXPECT_NE(err.error().message().find("not a folder"), std::string::npos);
}

TEST(Workspace, ShutDownEmptiesFoldersKeepsThemAndTheStartFoldersFiles) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_TRUE(createFolders(v));
    fs::create_directory(tmp / "start");
    for (auto name : {"X.wav", "Y.VOC", "notes.txt"})
        writeFile(toPath(v.temp) / name, "x");
    writeFile(toPath(v.working) / "BOOM.WAV", "x");
    writeFile(tmp / "start" / "Sample.voc", "x");
    writeFile(tmp / "start" / "Sample.wav", "x");
    writeFile(tmp / "start" / "keep.wav", "x");
    writeFile(tmp / "outside.txt", "precious");
#ifndef _WIN32
    // Clearing must remove the link itself; the file it points to is read back at the end.
    fs::create_symlink(tmp / "outside.txt", toPath(v.temp) / "link.wav");
#endif
    OpenedFolders folders;
    ASSERT_TRUE(folders.open(v, fromPath(tmp / "start")));

    // clearScratch returns a note for what went wrong, so an empty list means success.
    EXPECT_TRUE(clearScratch(folders).empty());
    EXPECT_TRUE(fs::is_empty(toPath(v.working)));
    // Quitting removes every plain file in temp, notes.txt and the link included, so the one entry
    // counted is the Working folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(toPath(v.temp)), {}), 1); // Working stays
    // Sample files Vorlix did not write are the user's.
    EXPECT_TRUE(fs::exists(tmp / "start" / "Sample.voc"));
    EXPECT_TRUE(fs::exists(tmp / "start" / "Sample.wav"));
    EXPECT_TRUE(fs::exists(tmp / "start" / "keep.wav"));
    EXPECT_EQ(readFile(tmp / "outside.txt"), "precious");

    EXPECT_TRUE(clearScratch(folders).empty()); // nothing left: no failure
}

TEST(Workspace, OpeningABankClearsOnlyOldSounds) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_TRUE(createFolders(v));
    for (auto name : {"A.wav", "B.VOC", "c.Voc", "notes.txt"})
        writeFile(toPath(v.temp) / name, "x");
    // Opening a bank does not go down into Working, so even a sound there has to survive.
    writeFile(toPath(v.working) / "KEEP.WAV", "x");
    OpenedFolders folders;
    ASSERT_TRUE(folders.open(v, fromPath(tmp.path())));
    clearBankSounds(folders);
    EXPECT_EQ(listMatchingFiles(v.temp, "*.*"), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(fs::exists(toPath(v.working) / "KEEP.WAV"));
}

TEST(Workspace, RememberedFolderFallsBackToTheCurrentOne) {
    TempDir tmp;
    // A folder that exists is returned with a trailing separator. A missing or empty one gives the
    // second argument instead, which is not itself required to exist: no /cur is made here.
    EXPECT_EQ(usableFolder(fromPath(tmp.path()), "/cur"), withSep(fromPath(tmp.path())));
    EXPECT_EQ(usableFolder(fromPath(tmp / "gone"), "/cur"), std::string("/cur") + kSep);
    EXPECT_EQ(usableFolder("", "/cur"), std::string("/cur") + kSep);
}

TEST(Workspace, ExtractingIntoTheTempFolderFillsTheTables) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_TRUE(createFolders(v));
    // Four bytes of "RIFF" are the whole sound, enough for it to be given the .wav extension.
    writeFile(tmp / "b.rts", buildBank({{12, 4, "RIFFY"}}, "RIFF"));
    const std::string bankPath = fromPath(tmp / "b.rts");
    EntryTables t;
    auto r = extractBank(toPath(bankPath), toPath(v.temp), &t);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(t.names[0], "RIFFY   ");
    // The table counts bytes from 1, so the sound at offset 12 in the bank is listed at 13.
    EXPECT_EQ(t.offsets[0], 13);
    EXPECT_EQ(t.sizes[0], 4);
    EXPECT_TRUE(fs::exists(toPath(v.temp) / "RIFFY   .wav"));
}

TEST(FileList, MatchesPatternsIgnoringCaseSortedPlainFilesOnly) {
    TempDir tmp;
    for (auto name : {"b.wav", "A.VOC", "c.Wav", "d.txt", "e.voc.bak"})
        writeFile(tmp / name, "x");
    std::vector<std::string> sounds{"A.VOC", "b.wav", "c.Wav"};
#ifndef _WIN32
    // A leading "." hides nothing: an entry may be named so. (On Windows the
    // attributes alone decide, and wine marks such files hidden.)
    for (auto name : {".dot.wav", "..      .voc"})
        writeFile(tmp / name, "x");
    // The new names go in front because a dot sorts before letters, and ".." comes before ".d" for
    // the same reason.
    sounds.insert(sounds.begin(), {"..      .voc", ".dot.wav"});
#endif
    // The name matches *.wav, but a folder is not a sound and must not be listed.
    fs::create_directory(tmp / "dir.wav");
    // A sound being written, under the name it gets meanwhile.
    const std::string part = temporaryName("F.wav", 0x1234);
    writeFile(tmp / part, "x");
    EXPECT_EQ(listMatchingFiles(fromPath(tmp.path()), "*.VOC;*.WAV"), sounds);
    EXPECT_EQ(listMatchingFiles(fromPath(tmp.path()), "*.txt"),
              (std::vector<std::string>{"d.txt"}));
    const auto all = listMatchingFiles(fromPath(tmp.path()), "*.*;*");
    // The two extra files are d.txt and e.voc.bak. Names that match both patterns are listed once;
    // the folder and the unfinished sound stay out.
    EXPECT_EQ(all.size(), sounds.size() + 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), part), 0);
    // A folder that is not there gives an empty list, not an error.
    EXPECT_TRUE(listMatchingFiles(fromPath(tmp / "missing"), "*.*").empty());
}

TEST(FileList, Wildcards) {
    EXPECT_TRUE(matchesPattern("BOOM.WAV", "*.wav"));
    EXPECT_TRUE(matchesPattern("a.b.voc", "*.VOC"));
    // The pattern's dot has to be in the name: a bare "voc" has no extension to match.
    EXPECT_FALSE(matchesPattern("voc", "*.voc"));
    EXPECT_TRUE(matchesPattern("x1.voc", "x?.voc"));
    EXPECT_TRUE(matchesAnyPattern("q.voc", "*.wav;*.voc"));
    EXPECT_FALSE(matchesAnyPattern("q.mp3", "*.wav;*.voc"));
}

TEST(Text, UpperCaseAndCharacterCounts) {
    EXPECT_EQ(upperText("boom.wav"), "BOOM.WAV");
    EXPECT_EQ(upperText("caf\xC3\xA9"), "CAF\xC3\x89");
    EXPECT_TRUE(equalsIgnoringCase("boom.wav", "BOOM.WAV"));
    // Lengths are counted in characters, not bytes: "été" takes five bytes and counts as three. In
    // the same way the last two characters of "abé" are three bytes, so a cut never splits a
    // letter.
    EXPECT_EQ(charCount("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(lastChars("ab\xC3\xA9", 2), "b\xC3\xA9");
    // Dropping more characters than there are gives an empty text.
    EXPECT_EQ(dropLastChars("ab", 4), "");
}

namespace {

enum class Make { File, Folder, Link, Pipe };
// One planted entry: its name, what kind of thing is made under it, and whether the sweep is
// expected to remove it.
struct Leftover {
    std::string name;
    Make make;
    bool goes;
};

// What an interrupted write leaves, beside names and kinds that only look alike.
std::vector<Leftover> leftoverCases() {
    // Name and kind both have to fit. A file without the number part stays, and so does a folder
    // or pipe that carries a complete temporary name.
    return {
        {temporaryName("MyCool.rts", 0x1234abcd), Make::File, true},
        {temporaryName("SND0    .wav", 7), Make::File, true},
        {".MyCool.rts.part", Make::File, false},
        {".x.0123456789ABCDEF.part", Make::File, false}, // not the hex digits it writes
        {"notes.txt", Make::File, false},
        {"A.wav", Make::File, false}, // a sound of the last run: listed at the next start
        {temporaryName("folder", 1), Make::Folder, false},
#ifndef _WIN32
        {temporaryName("link", 2), Make::Link, true}, // the link, never its target
        {temporaryName("pipe", 3), Make::Pipe, false},
#endif
    };
}

// The function returns nothing because ASSERT_EQ can only be used in a void function. A failure
// there ends plant, not the test that called it.
void plant(const fs::path& folder, const Leftover& c, const fs::path& linkTarget) {
    const fs::path p = folder / toPath(c.name);
    switch (c.make) {
    case Make::File:
        writeFile(p, "x");
        break;
    case Make::Folder:
        fs::create_directory(p);
        break;
    case Make::Link:
        fs::create_symlink(linkTarget, p);
        break;
#ifndef _WIN32
    case Make::Pipe:
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        break;
#else
    // No case asks for a pipe on Windows; the label keeps the switch complete.
    case Make::Pipe:
        break;
#endif
    }
}

} // namespace

TEST(Workspace, LeftoverTemporariesGoAndNothingElse) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_TRUE(createFolders(v));
    const fs::path start = tmp / "start";
    fs::create_directory(start);
    writeFile(tmp / "target.rts", "the user's own");
    OpenedFolders folders;
    ASSERT_TRUE(folders.open(v, fromPath(start)));

    // The first round runs the start-up sweep over all three folders, the second the clearing at
    // quit. Both use the same OpenedFolders.
    for (const bool atQuit : {false, true}) {
        // Quitting empties the scratch folders anyway: only the start folder shows the sweep.
        const std::vector<fs::path> where =
            atQuit ? std::vector<fs::path>{start}
                   : std::vector<fs::path>{toPath(v.temp), toPath(v.working), start};
        std::vector<std::unique_ptr<OutFile>> writing; // a write still going on
        std::vector<fs::path> busy;
        for (const fs::path& f : where) {
            for (const Leftover& c : leftoverCases())
                plant(f, c, tmp / "target.rts");
            // The OutFile stays open during the sweep, so its temporary belongs to a write in
            // progress and must be left alone, though its name has the same form as the
            // leftovers'.
            writing.push_back(std::make_unique<OutFile>());
            ASSERT_TRUE(writing.back()->createBeside(f / "Busy.rts"));
            busy.push_back(writing.back()->path());
        }

        const auto notes = atQuit ? clearScratch(folders) : removeLeftovers(folders);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(notes.empty()) << notes.front();
        for (const fs::path& f : where) {
            // symlink_status looks at the link itself, so a link counts as present or gone
            // whatever its target does.
            for (const Leftover& c : leftoverCases())
                EXPECT_EQ(fs::exists(fs::symlink_status(f / toPath(c.name))), !c.goes)
                    << fromPath(f) << " " << c.name << (atQuit ? " at quit" : " at start");
        }
        for (const fs::path& b : busy)
            EXPECT_TRUE(fs::exists(b)) << fromPath(b);
        EXPECT_EQ(readFile(tmp / "target.rts"), "the user's own");
        // The unfinished writes are let go before the next round uses the start folder again.
        writing.clear();
        // Entries that were meant to stay are removed by hand, since making the pipe a second time
        // under the same name would fail. Names already gone do no harm: remove just returns
        // false.
        for (const fs::path& f : where)
            for (const Leftover& c : leftoverCases())
                fs::remove(f / toPath(c.name));
    }
}

#ifndef _WIN32
// A folder is swapped for a link to a folder of the user's after start-up
// opened it: no deletion may reach the link's target.
TEST(Workspace, FolderSwappedForALinkRedirectsNoDeletion) {
    enum class Which { Temp, Working, Start };
    struct Case {
        Which which;
        bool moved;  // moved aside (it still holds its files), else removed
        bool atQuit; // clearScratch, else clearBankSounds
    };
    const std::string leftover = temporaryName("MyCool.rts", 1);
    // Opening a bank clears only temp, so Working and the start folder are tried at quit alone.
    for (const Case c : {Case{Which::Temp, true, true}, Case{Which::Temp, true, false},
                         Case{Which::Temp, false, true}, Case{Which::Temp, false, false},
                         Case{Which::Working, true, true}, Case{Which::Working, false, true},
                         Case{Which::Start, true, true}, Case{Which::Start, false, true}}) {
        const char* names[] = {"temp", "working", "start"};
        SCOPED_TRACE(std::string(names[static_cast<int>(c.which)]) +
                     (c.moved ? " moved" : " removed") +
                     (c.atQuit ? ", quit" : ", opening a bank"));
        TempDir tmp;
        auto v = foldersUnder(tmp);
        ASSERT_TRUE(createFolders(v));
        fs::create_directory(tmp / "start");
        OpenedFolders folders;
        ASSERT_TRUE(folders.open(v, fromPath(tmp / "start")));
        // The folder texts end in a separator, and parent_path takes it off: ".../RTSTemp/"
        // becomes ".../RTSTemp", the name that is renamed and then replaced by a link.
        const fs::path folder =
            c.which == Which::Start
                ? tmp / "start"
                : toPath(c.which == Which::Working ? v.working : v.temp).parent_path();
        // The order matters to the checks at the end: the first name goes in both kinds of
        // clearing, the second only at quit, so old.txt outlives the opening of a bank.
        const std::vector<std::string> ours =
            c.which == Which::Start
                ? std::vector<std::string>{leftover, temporaryName("Sample.wav", 2)}
                : std::vector<std::string>{"OLD.wav", "old.txt"};
        for (const auto& name : ours)
            writeFile(folder / name, "x");

        const fs::path outside = tmp / "outside";
        fs::create_directories(outside / "Working");
        // These names are ones a clearing would delete in its own folders, with a Working
        // subfolder to match. If a deletion went by path through the link, at least one would be
        // lost.
        std::vector<std::string> precious{"A.wav", "B.VOC", "notes.txt", "Working/C.wav"};
        precious.insert(precious.end(), {"Sample.voc", "Sample.wav", leftover});
        for (const auto& name : precious)
            writeFile(outside / name, "the user's own");
        const fs::path aside = tmp / "aside";
        if (c.moved)
            fs::rename(folder, aside);
        else
            fs::remove_all(folder);
        fs::create_directory_symlink(outside, folder);
        if (c.which != Which::Start) {
            // A swapped scratch folder is reported by its own path, with the trailing separator,
            // not by the link's target.
            EXPECT_EQ(folders.replaced(), withSep(fromPath(folder)));
        }

        std::vector<std::string> notes;
        if (c.atQuit)
            notes = clearScratch(folders);
        else
            clearBankSounds(folders);
        for (const auto& name : precious)
            EXPECT_EQ(readFile(outside / name), "the user's own") << name;
        if (c.atQuit && c.which != Which::Start) {
            ASSERT_FALSE(notes.empty());
            EXPECT_NE(notes.front().find("no longer the folder Vorlix opened"), std::string::npos)
                << notes.front();
        }
        // The folder held is still cleared, wherever it went.
        if (c.moved) {
            EXPECT_FALSE(fs::exists(aside / ours[0]));
            EXPECT_EQ(fs::exists(aside / ours[1]), !c.atQuit);
        }
    }
}
#endif

// The lock's own system part, on every platform: a second holder is refused
// until the first lets go, and the file goes with the lock.
TEST(InstanceLockFile, SecondHolderIsRefusedAndTheFileGoesWithTheLock) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_TRUE(createFolders(v));
    // The lock is given the temp folder, but its file lies one level above, beside RTSTemp and so
    // outside what quitting empties.
    const fs::path file = tmp / "WINDOWS" / "Temp" / InstanceLock::kFileName;
    InstanceLock first(v.temp);
    ASSERT_EQ(first.acquire().value(), InstanceLock::State::Held);
    EXPECT_EQ(toPath(first.fileName()), file);
    EXPECT_TRUE(first.stillHeld());
    InstanceLock second(v.temp);
    // Being refused is an ordinary result, not an error, and two locks in one process exclude each
    // other just the same.
    EXPECT_EQ(second.acquire().value(), InstanceLock::State::HeldByAnother);
    first.release();
    EXPECT_FALSE(fs::exists(file));
    // The object that was refused can try again and gets the lock once the first has let go.
    EXPECT_EQ(second.acquire().value(), InstanceLock::State::Held);
}
