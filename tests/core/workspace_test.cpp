#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/file_list.h"
#include "app/workspace.h"
#include "rts/fileio.h"
#include "rts/text.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

VorlixVariables foldersUnder(const TempDir& tmp) {
    VorlixVariables v;
    deriveFolders(v, fromPath(tmp / "WINDOWS").c_str());
    return v;
}

} // namespace

TEST(Workspace, FoldersFollowWindirWithTrailingSeparators) {
    VorlixVariables v;
    deriveFolders(v, "/x/WINDOWS");
    EXPECT_EQ(v.TempFolder, std::string("/x/WINDOWS") + kSep + "Temp" + kSep + "RTSTemp" + kSep);
    EXPECT_EQ(v.WorkingFolder, v.TempFolder + "Working" + kSep);
}

#ifndef _WIN32
TEST(Workspace, WithoutWindirFoldersArePrivateToTheUser) {
    TempDir tmp;
    const char* old = std::getenv("XDG_CACHE_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", fromPath(tmp / "cache").c_str(), 1);
    VorlixVariables v;
    deriveFolders(v, nullptr);
    if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1); else unsetenv("XDG_CACHE_HOME");

    EXPECT_EQ(v.TempFolder, fromPath(tmp / "cache") + "/vorlix/RTSTemp/");
    ASSERT_FALSE(createFolders(v));
    for (auto p : {tmp / "cache", tmp / "cache/vorlix", tmp / "cache/vorlix/RTSTemp",
                   tmp / "cache/vorlix/RTSTemp/Working"})
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
}
#endif

TEST(Workspace, CreatesBothFoldersAndAcceptsExistingOnes) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_FALSE(createFolders(v));
    EXPECT_TRUE(fs::is_directory(toPath(v.WorkingFolder)));
    EXPECT_FALSE(createFolders(v)); // again: nothing to do, no failure
}

TEST(Workspace, PlainFileInTheWayIsAClearError) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    fs::create_directories(tmp / "WINDOWS" / "Temp");
    writeFile(tmp / "WINDOWS" / "Temp" / "RTSTemp", "not a folder");
    auto err = createFolders(v);
    ASSERT_TRUE(err);
    EXPECT_NE(err->message().find("RTSTemp"), std::string::npos);
    EXPECT_NE(err->message().find("not a folder"), std::string::npos);
}

TEST(Workspace, ShutDownEmptiesFoldersKeepsThemAndRemovesSamples) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_FALSE(createFolders(v));
    fs::create_directory(tmp / "start");
    for (auto name : {"X.wav", "Y.VOC", "notes.txt"}) writeFile(toPath(v.TempFolder) / name, "x");
    writeFile(toPath(v.WorkingFolder) / "BOOM.WAV", "x");
    writeFile(tmp / "start" / "Sample.voc", "x");
    writeFile(tmp / "start" / "Sample.wav", "x");
    writeFile(tmp / "start" / "keep.wav", "x");
    writeFile(tmp / "outside.txt", "precious");
#ifndef _WIN32
    fs::create_symlink(tmp / "outside.txt", toPath(v.TempFolder) / "link.wav");
#endif

    EXPECT_TRUE(clearScratch(v, fromPath(tmp / "start")).empty());
    EXPECT_TRUE(fs::is_empty(toPath(v.WorkingFolder)));
    EXPECT_EQ(std::distance(fs::directory_iterator(toPath(v.TempFolder)), {}), 1); // Working stays
    EXPECT_FALSE(fs::exists(tmp / "start" / "Sample.voc"));
    EXPECT_FALSE(fs::exists(tmp / "start" / "Sample.wav"));
    EXPECT_TRUE(fs::exists(tmp / "start" / "keep.wav"));
    EXPECT_EQ(readFile(tmp / "outside.txt"), "precious");

    EXPECT_TRUE(clearScratch(v, fromPath(tmp / "start")).empty()); // nothing left: no failure
}

TEST(Workspace, OpeningABankClearsOnlyOldSounds) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_FALSE(createFolders(v));
    for (auto name : {"A.wav", "B.VOC", "c.Voc", "notes.txt"}) writeFile(toPath(v.TempFolder) / name, "x");
    writeFile(toPath(v.WorkingFolder) / "KEEP.WAV", "x");
    clearBankSounds(v);
    EXPECT_EQ(listMatchingFiles(v.TempFolder, "*.*"), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(fs::exists(toPath(v.WorkingFolder) / "KEEP.WAV"));
}

TEST(Workspace, RememberedFolderFallsBackToTheCurrentOne) {
    TempDir tmp;
    EXPECT_EQ(usableFolder(fromPath(tmp.path()), "/cur"), withSep(fromPath(tmp.path())));
    EXPECT_EQ(usableFolder(fromPath(tmp / "gone"), "/cur"), std::string("/cur") + kSep);
    EXPECT_EQ(usableFolder("", "/cur"), std::string("/cur") + kSep);
}

TEST(Workspace, ExtractRtsFillsTheSharedTables) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_FALSE(createFolders(v));
    writeFile(tmp / "b.rts", buildBank({{12, 4, "RIFFY"}}, "RIFF"));
    v.RtsPath = fromPath(tmp / "b.rts");
    auto r = ExtractRts(v);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    EXPECT_EQ(v.EntryNames[0], "RIFFY   ");
    EXPECT_EQ(v.EntryOffsets[0], 13);
    EXPECT_EQ(v.EntrySizes[0], 4);
    EXPECT_TRUE(fs::exists(toPath(v.TempFolder) / "RIFFY   .wav"));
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
    sounds.insert(sounds.begin(), {"..      .voc", ".dot.wav"});
#endif
    fs::create_directory(tmp / "dir.wav");
    // A sound being written, under the name it gets meanwhile.
    const std::string part = temporaryName("F.wav", 0x1234);
    writeFile(tmp / part, "x");
    EXPECT_EQ(listMatchingFiles(fromPath(tmp.path()), "*.VOC;*.WAV"), sounds);
    EXPECT_EQ(listMatchingFiles(fromPath(tmp.path()), "*.txt"), (std::vector<std::string>{"d.txt"}));
    const auto all = listMatchingFiles(fromPath(tmp.path()), "*.*;*");
    EXPECT_EQ(all.size(), sounds.size() + 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), part), 0);
    EXPECT_TRUE(listMatchingFiles(fromPath(tmp / "missing"), "*.*").empty());
}

TEST(FileList, Wildcards) {
    EXPECT_TRUE(matchesPattern("BOOM.WAV", "*.wav"));
    EXPECT_TRUE(matchesPattern("a.b.voc", "*.VOC"));
    EXPECT_FALSE(matchesPattern("voc", "*.voc"));
    EXPECT_TRUE(matchesPattern("x1.voc", "x?.voc"));
    EXPECT_TRUE(matchesAnyPattern("q.voc", "*.wav;*.voc"));
    EXPECT_FALSE(matchesAnyPattern("q.mp3", "*.wav;*.voc"));
}

TEST(Text, UpperCaseAndCharacterCounts) {
    EXPECT_EQ(upperText("boom.wav"), "BOOM.WAV");
    EXPECT_EQ(upperText("caf\xC3\xA9"), "CAF\xC3\x89");
    EXPECT_TRUE(equalsIgnoringCase("boom.wav", "BOOM.WAV"));
    EXPECT_EQ(charCount("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(lastChars("ab\xC3\xA9", 2), "b\xC3\xA9");
    EXPECT_EQ(dropLastChars("ab", 4), "");
}

TEST(Workspace, ShutDownLeavesTheInstanceLockToItsOwner) {
    TempDir tmp;
    auto v = foldersUnder(tmp);
    ASSERT_FALSE(createFolders(v));
    writeFile(toPath(v.TempFolder) / "vorlix.lock", "1");
    writeFile(toPath(v.TempFolder) / "A.wav", "x");
    clearScratch(v, fromPath(tmp.path()), "vorlix.lock");
    EXPECT_TRUE(fs::exists(toPath(v.TempFolder) / "vorlix.lock"));
    EXPECT_FALSE(fs::exists(toPath(v.TempFolder) / "A.wav"));
}
