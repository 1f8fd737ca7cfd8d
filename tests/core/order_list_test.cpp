/*
 * Checks the list of ten sounds from which a bank is made: adding, removing and moving sounds, the
 * button states that follow, and the bytes of the bank written. Adding copies a loose file into
 * the working folder and then enters it in two parallel lists, the names and the paths of the
 * copies, which must stay in step through later edits. Writing reads those copies back in list
 * order, so the tests build the expected bank by hand and compare it whole. Workbench supplies
 * folders and an empty list; HeldBench starts from a full one with the working folder held open,
 * as removal needs it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "order/order_list.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// A working folder and a source folder of loose sounds under one temp dir.
struct Workbench {
    // Members are destroyed in reverse order, so the temporary folder, declared first, outlives
    // the others.
    TempDir tmp;
    ScratchFolders v;
    CurrentSound sound;
    OrderList list;
    OrderButtons buttons;

    // The working path ends in a separator, so the tests get the path of a copy by simply
    // appending the name.
    Workbench() {
        fs::create_directories(tmp / "work");
        fs::create_directories(tmp / "src");
        v.working = withSep(fromPath(tmp / "work"));
    }
    // Writes the loose file before returning its path, so the file exists in the source folder
    // even when the add that follows is refused.
    std::string source(const std::string& name, std::string_view bytes) {
        writeFile(tmp / "src" / name, bytes);
        return fromPath(tmp / "src" / name);
    }
    // Lists the sound under its own file name. Tests that need a name different from the source,
    // or a source changed after it was written, call addSound directly.
    Status add(const std::string& name, std::string_view bytes) {
        return addSound(v.working, list, buttons, sound, source(name, bytes), name);
    }
};

} // namespace

// One row of the table: the names already listed, the name asked about, and whether it counts as
// listed.
struct ListedCase {
    std::vector<std::string> names;
    std::string candidate;
    bool listed;
};
class Uniqueness : public testing::TestWithParam<ListedCase> {};
// The names also stand in for the working copies, just to keep the two lists equally long; no file
// is touched here.
TEST_P(Uniqueness, ComparesUpperCasedOverAllTenPositions) {
    OrderList list;
    list.names = GetParam().names;
    list.workingCopies = GetParam().names;
    EXPECT_EQ(isListed(list, GetParam().candidate), GetParam().listed);
}
// The accented row pairs C3 A9 with C3 89, the small and capital form of one letter, so
// upper-casing must go beyond ASCII. With one name listed, nine positions are unfilled and an
// empty candidate matches them; with ten names none is unfilled, so the same candidate is not
// found.
INSTANTIATE_TEST_SUITE_P(
    Table, Uniqueness,
    testing::Values(ListedCase{{"BOOM.WAV"}, "boom.wav", true},
                    ListedCase{{"BOOM.WAV", "Ding.voc"}, "dING.VOC", true},
                    ListedCase{{"BOOM.WAV"}, "BOOM.WA", false},
                    ListedCase{{"BOOM.WAV"}, "BOOM.WAV ", false},
                    ListedCase{{"caf\xC3\xA9.wav"}, "CAF\xC3\x89.WAV", true},
                    ListedCase{{}, "x.wav", false},
                    // Unfilled positions read as empty text.
                    ListedCase{{"a.wav"}, "", true},
                    ListedCase{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "", false},
                    ListedCase{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9", true}));

// The name keeps its letter case in the message, but a control character in it is escaped: the
// line feed in the second name comes out as \x0a and the message stays on one line.
TEST(Uniqueness, RefusalShowsTheCandidateAsTyped) {
    EXPECT_EQ(duplicateMessage("boom.WAV"),
              "You already have a file named boom.WAV!  All sounds must have a unique filename.");
    EXPECT_EQ(
        duplicateMessage("a\nb.wav"),
        "You already have a file named a\\x0ab.wav!  All sounds must have a unique filename.");
}

TEST(AddSound, CopiesFirstThenAppendsToBothLists) {
    Workbench w;
    // The bytes include a NUL and values outside ASCII, so a copy that stopped at a NUL or treated
    // the data as text would differ. The explicit length is needed because the literal holds that
    // NUL.
    const std::string bytes("RIFF\0\x01\x02\xff", 8);
    ASSERT_TRUE(w.add("Boom.wav", bytes).ok());
    const std::string copy = w.v.working + "Boom.wav";
    EXPECT_EQ(w.list.names, std::vector<std::string>{"Boom.wav"});
    EXPECT_EQ(w.list.workingCopies, std::vector<std::string>{copy});
    EXPECT_EQ(readFile(toPath(copy)), bytes);
}

// The old copy is longer than the new sound, so overwriting it without shortening the file would
// leave a tail of old bytes.
TEST(AddSound, ReplacesAStaleWorkingCopyOfThatName) {
    Workbench w;
    writeFile(w.tmp / "work" / "a.voc", "stale and longer");
    ASSERT_TRUE(w.add("a.voc", "new").ok());
    EXPECT_EQ(readFile(w.tmp / "work" / "a.voc"), "new");
}

TEST(AddSound, TenthSoundEnablesCreateAndSwitchesAddingOff) {
    Workbench w;
    w.buttons.addLocated = true; // a located file was waiting
    // The last of the four button values is addLocated. It was on before the loop, so the first
    // round shows that a successful add turns it off; the other values must stay the same up to
    // the ninth sound.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(w.add("s" + std::to_string(i) + ".wav", "x").ok());
        EXPECT_EQ(w.buttons, (OrderButtons{false, true, true, false})) << "after " << i + 1;
    }
    // Switched on again so that the tenth add is seen to turn it off as well, along with the other
    // ways of adding.
    w.buttons.addLocated = true;
    ASSERT_TRUE(w.add("last.voc", "y").ok());
    EXPECT_EQ(w.buttons, (OrderButtons{true, false, false, false}));
    EXPECT_TRUE(w.list.full());
    EXPECT_EQ(w.list.names.size(), 10u);
    EXPECT_EQ(w.list.workingCopies.size(), 10u);

    // A full list takes nothing more, whatever a caller does.
    const Status result = w.add("eleven.wav", "z");
    // The refusal has to come before the copying: neither the list nor the working folder may show
    // a trace of the eleventh sound.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(w.list.count(), 10);
    EXPECT_FALSE(fs::exists(w.tmp / "work" / "eleven.wav"));
}

// A copy can fail at either end, by a missing source or a missing target folder. Both must leave
// the lists, the buttons and the current sound as they were.
TEST(AddSound, FailedCopyNamesFileAndReasonAndChangesNothing) {
    struct Case {
        const char* what;
        bool removeSource;
        bool removeWorkingFolder;
    };
    for (const Case& c :
         {Case{"source gone", true, false}, Case{"working folder gone", false, true}}) {
        Workbench w;
        // One successful add comes first, so that there is a state to preserve; with an empty
        // list, a wrongly cleared list or current sound would go unnoticed.
        ASSERT_TRUE(w.add("first.wav", "1").ok());
        w.buttons.addLocated = true;
        const OrderList before = w.list;
        const OrderButtons buttonsBefore = w.buttons;

        const std::string second = w.source("second.wav", "2");
        if (c.removeSource) fs::remove(w.tmp / "src" / "second.wav");
        if (c.removeWorkingFolder) fs::remove_all(w.tmp / "work");

        // The helper add() would write the source file again and undo the removal above, so
        // addSound is called directly.
        const Status result =
            addSound(w.v.working, w.list, w.buttons, w.sound, second, "second.wav");
        ASSERT_FALSE(result.ok()) << c.what;
        const Error& err = result.error();
        // The error names the source even when it is the working folder that is gone, so the user
        // sees which sound was not added.
        EXPECT_EQ(err.file, second) << c.what;
        // The current sound is still the one that was added last.
        EXPECT_EQ(w.sound.name, "first.wav") << c.what;
        EXPECT_EQ(w.sound.path, fromPath(w.tmp / "src" / "first.wav")) << c.what;
        EXPECT_NE(err.message().find("second.wav"), std::string::npos) << c.what;
        EXPECT_NE(err.reason.find("No such file"), std::string::npos)
            << c.what << ": " << err.reason;
        EXPECT_EQ(w.list.names, before.names) << c.what;
        EXPECT_EQ(w.list.workingCopies, before.workingCopies) << c.what;
        EXPECT_EQ(w.buttons, buttonsBefore) << c.what;
        EXPECT_FALSE(fs::exists(w.tmp / "work" / "second.wav")) << c.what;
    }
}

// The two names differ only in letter case. Where the file system ignores case, copying the second
// would overwrite the copy of the first; elsewhere it would add a second file. The loop at the end
// catches both, since whatever lies in the working folder must hold the first sound's bytes.
TEST(AddSound, AListedNameIsRefusedWhateverTheCallerChecked) {
    Workbench w;
    ASSERT_TRUE(w.add("Boom.wav", "bank's own").ok());
    const std::string loose = w.source("BOOM.WAV", "loose");
    const Status result = addSound(w.v.working, w.list, w.buttons, w.sound, loose, "BOOM.WAV");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(w.list.names, std::vector<std::string>{"Boom.wav"});
    EXPECT_EQ(w.sound.name, "Boom.wav");
    for (const auto& e : fs::directory_iterator(w.tmp / "work"))
        EXPECT_EQ(readFile(e.path()), "bank's own");
}

// The name becomes part of a path in the working folder, so it has to be a single plain file name.
// "../escape.wav" would otherwise land beside the working folder, which is where the last check
// looks.
TEST(AddSound, NameThatLeavesTheWorkingFolderIsRefused) {
    for (const char* name : {"../escape.wav", "sub/x.wav", "..", ""}) {
        Workbench w;
        EXPECT_FALSE(
            addSound(w.v.working, w.list, w.buttons, w.sound, w.source("x.wav", "x"), name).ok())
            << name;
        EXPECT_EQ(w.list.count(), 0) << name;
        EXPECT_FALSE(fs::exists(w.tmp / "escape.wav")) << name;
    }
}

// An empty text does not switch the button off again: once a name has enabled sending, the state
// stays on.
TEST(LocatedNameChanged, ANameEnablesSendingAnEmptyTextChangesNothing) {
    OrderButtons b;
    locatedNameChanged(b, "");
    EXPECT_FALSE(b.addLocated);
    locatedNameChanged(b, "loose.wav");
    EXPECT_TRUE(b.addLocated);
    locatedNameChanged(b, "");
    EXPECT_TRUE(b.addLocated);
}

namespace {

// Ten listed sounds of sizes 10..100, with names that exercise the entry rules.
void fillTen(Workbench& w) {
    // The first two names share their first eight characters and so clash as entry names. "HELLO
    // " already fills eight positions with its spaces, "a" has to be padded, and "Ding____"
    // arrives with its padding in place.
    const char* names[] = {"Explosion01.wav", "Explosion02.wav", "BOOM.WAV", "a.wav",
                           "HELLO   .wav",    "b.voc",           "c.voc",    "d.voc",
                           "e.voc",           "Ding____.voc"};
    // Sound i consists of 10 * (i + 1) copies of the letter 'a' + i, so both its length and its
    // content tell which sound it is. A failed ASSERT leaves just this function, not the test that
    // called it.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(w.add(names[i], std::string(10 * (i + 1), static_cast<char>('a' + i))).ok());
}

} // namespace

TEST(WriteOrderList, WritesTheListedSoundsInOrderWithDerivedNames) {
    Workbench w;
    fillTen(w);
    fs::create_directories(w.tmp / "out");
    ASSERT_TRUE(writeBankFromOrderList(w.list, "MyCool.rts", fromPath(w.tmp / "out")).ok());

    std::string data;
    // The bank opens and closes with a marker entry of offset and size zero, so the sound in row 0
    // becomes entry 1.
    std::vector<RawEntry> dir{{0, 0, "REMOSTRT"}};
    // Both Explosion names shorten to "Explosio"; the second, in row 1, gets its row number as
    // last character and becomes "Explosi1".
    const char* entries[] = {"Explosio", "Explosi1", "BOOM____", "a_______", "HELLO   ",
                             "b_______", "c_______", "d_______", "e_______", "Ding____"};
    // Sound data start at offset 12 and follow one another without gaps: the first sound of 10
    // bytes lies at 12, the second of 20 bytes at 22, the third at 42.
    for (int i = 0; i < 10; ++i) {
        dir.push_back({static_cast<std::uint32_t>(12 + data.size()),
                       static_cast<std::uint32_t>(10 * (i + 1)), entries[i]});
        data += std::string(10 * (i + 1), static_cast<char>('a' + i));
    }
    dir.push_back({0, 0, "REMOSTOP"});
    const std::string got = readFile(w.tmp / "out" / "MyCool.rts");
    // The size is 12 bytes before the data, 10 + 20 + ... + 100 = 550 bytes of sound, and 12
    // entries of 16 bytes, the ten sounds and two markers: 12 + 550 + 192 = 754.
    EXPECT_EQ(got.size(), 754u);
    EXPECT_EQ(got, buildBank(dir, data));
}

TEST(WriteOrderList, RefusesWhatCannotBeWrittenAndLeavesNoFile) {
    Workbench w;
    fillTen(w);
    fs::create_directories(w.tmp / "out");
    const std::string out = fromPath(w.tmp / "out");
    // An existing bank under the target name shows whether a failed write damages what was there
    // before.
    writeFile(w.tmp / "out" / "old.rts", "old bank");

    EXPECT_FALSE(writeBankFromOrderList(w.list, "../up.rts", out).ok());
    EXPECT_FALSE(writeBankFromOrderList(w.list, "a:b.rts", out).ok());
    EXPECT_FALSE(fs::exists(w.tmp / "up.rts"));

    // Both lists are shortened together, so the refusal is due to the count of nine and not to
    // lists of unequal length.
    OrderList nine = w.list;
    nine.names.pop_back();
    nine.workingCopies.pop_back();
    EXPECT_FALSE(writeBankFromOrderList(nine, "old.rts", out).ok());

    // Row 7 is d.voc. Its copy vanishes behind the list's back, so the list still looks complete
    // and the failure shows up when the copies are read.
    fs::remove(w.list.workingCopies[7]);
    const Status result = writeBankFromOrderList(w.list, "old.rts", out);
    ASSERT_FALSE(result.ok());
    const Error& err = result.error();
    EXPECT_NE(err.message().find("d.voc"), std::string::npos) << err.message();
    EXPECT_EQ(readFile(w.tmp / "out" / "old.rts"), "old bank");
    // The old bank must be the one file in the folder, which rules out a temporary file left by
    // the failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(w.tmp / "out"), fs::directory_iterator()), 1);
}

namespace {

// A full list whose working folder is held open, as the window holds it.
struct HeldBench : Workbench {
    OpenedFolders folders;
    // The expected order, kept apart from the list under test. A test applies its own edit here
    // and then calls expectInStep(), which compares the list with it.
    std::vector<std::string> names; // as listed, in order

    HeldBench() {
        v.temp = withSep(fromPath(tmp.path()));
        fillTen(*this);
        // Taken once the list is full, so it starts out equal to the list.
        names = list.names;
        // A constructor cannot use the ASSERT macros, since they return from the function; the
        // failure is recorded and the test goes on.
        if (auto opened = folders.open(v, v.temp); !opened)
            ADD_FAILURE() << opened.error().message();
    }
    // Built from the expected names and not from the list, so a path that stayed in its old row is
    // noticed.
    std::vector<std::string> copies() const {
        std::vector<std::string> c;
        for (const std::string& n : names)
            c.push_back(v.working + n);
        return c;
    }
    // The lists as they should be now, and each copy still holding its sound.
    void expectInStep() const {
        // The two lists are compared separately, because an edit that reached just one of them
        // would pair a name with another sound's copy.
        EXPECT_EQ(list.names, names);
        EXPECT_EQ(list.workingCopies, copies());
        for (const std::string& c : list.workingCopies)
            EXPECT_TRUE(fs::is_regular_file(toPath(c))) << c;
    }
};

} // namespace

TEST(RemoveSound, TakesTheEntryAndItsCopyAndReopensAdding) {
    // The first, a middle and the last row, each on a fresh full list.
    for (int row : {0, 4, 9}) {
        HeldBench w;
        const std::string gone = w.names[static_cast<std::size_t>(row)];
        ASSERT_TRUE(removeSound(w.folders, w.list, w.buttons, row).ok()) << row;
        w.names.erase(w.names.begin() + row);
        w.expectInStep();
        EXPECT_FALSE(fs::exists(w.tmp / "work" / gone)) << row;
        EXPECT_EQ(std::distance(fs::directory_iterator(w.tmp / "work"), fs::directory_iterator()),
                  9);
        // Dropping from ten to nine undoes what the tenth add did: creating is off and adding is
        // on again, but no located name is waiting.
        EXPECT_EQ(w.buttons, (OrderButtons{false, true, true, false})) << row;

        // The name is free again, and a tenth add switches over as ever.
        ASSERT_TRUE(w.add(gone, "back").ok()) << row;
        // A sound added after a removal goes to the end of the list and does not take the row that
        // was freed.
        EXPECT_EQ(w.list.names.back(), gone);
        EXPECT_EQ(w.buttons, (OrderButtons{true, false, false, false})) << row;
    }
}

// The first removal leaves the full state and resets the buttons. The second starts from nine
// sounds, where adding was already possible, so the addLocated state set in between must survive.
TEST(RemoveSound, BelowTenALocatedNameStaysSendable) {
    HeldBench w;
    ASSERT_TRUE(removeSound(w.folders, w.list, w.buttons, 0).ok());
    w.buttons.addLocated = true;
    ASSERT_TRUE(removeSound(w.folders, w.list, w.buttons, 0).ok());
    EXPECT_EQ(w.buttons, (OrderButtons{false, true, true, true}));
    EXPECT_EQ(w.list.count(), 8);
}

TEST(RemoveSound, ACopyThatCannotBeDeletedKeepsTheEntry) {
    HeldBench w;
    // A folder in the copy's place: deleting it would take what it holds.
    const fs::path copy = w.tmp / "work" / "BOOM.WAV";
    // The folder holds a file, so it cannot be removed as an empty one, and the file shows
    // afterwards whether anything inside was touched.
    fs::remove(copy);
    fs::create_directory(copy);
    writeFile(copy / "keep", "k");
    const Status result = removeSound(w.folders, w.list, w.buttons, 2);
    ASSERT_FALSE(result.ok());
    const Error& err = result.error();
    // Here the error names the working copy, the thing that could not be deleted, while the
    // message tells the user that the sound stays listed.
    EXPECT_EQ(err.file, w.v.working + "BOOM.WAV");
    EXPECT_NE(err.message().find("BOOM.WAV stays in the order list"), std::string::npos)
        << err.message();
    EXPECT_EQ(w.list.names, w.names);
    EXPECT_EQ(w.list.workingCopies, w.copies());
    EXPECT_EQ(w.buttons, (OrderButtons{true, false, false, false}));
    EXPECT_EQ(readFile(copy / "keep"), "k");

    // Rows run from 0 to 9, so -1 and 10 are the nearest ones outside and must be refused without
    // changing the list.
    for (int row : {-1, 10}) {
        EXPECT_FALSE(removeSound(w.folders, w.list, w.buttons, row).ok()) << row;
        EXPECT_EQ(w.list.count(), 10) << row;
    }
}

// The aim of a removal is that the copy is gone, so a copy missing beforehand counts as success.
// Otherwise such an entry could never be taken off the list.
TEST(RemoveSound, ACopyGoneAlreadyStillLeavesTheList) {
    HeldBench w;
    fs::remove(w.tmp / "work" / "a.wav");
    ASSERT_TRUE(removeSound(w.folders, w.list, w.buttons, 3).ok());
    w.names.erase(w.names.begin() + 3);
    w.expectInStep();
}

// Deletion goes through the folder held: a working folder swapped for
// another one under its name loses nothing of the newcomer's.
TEST(RemoveSound, NeverDeletesInAFolderPutInTheWorkingFoldersPlace) {
    HeldBench w;
    fs::rename(w.tmp / "work", w.tmp / "moved");
    fs::create_directory(w.tmp / "work");
    // The newcomer's file bears the name of row 3, so deleting by path would hit it. Whether the
    // call reports success is left open; what counts is that this file survives.
    writeFile(w.tmp / "work" / "a.wav", "someone else's");
    (void)removeSound(w.folders, w.list, w.buttons, 3);
    EXPECT_EQ(readFile(w.tmp / "work" / "a.wav"), "someone else's");
}

struct MoveCase {
    // The target is the position the sound has after the move, not a gap between rows: moving 2 to
    // 6 puts it in row 6 and shifts the sounds from 3 to 6 up by one.
    int from, to;
    std::vector<int> order; // the old positions, as they stand after the move; empty: no change
};
class MoveSound : public testing::TestWithParam<MoveCase> {};
TEST_P(MoveSound, MovesBothListsAlike) {
    HeldBench w;
    const MoveCase& c = GetParam();
    // moveSound returns whether anything changed, so an empty order in the table stands for both
    // an unchanged list and a false result.
    EXPECT_EQ(moveSound(w.list, c.from, c.to), !c.order.empty());
    if (!c.order.empty()) {
        std::vector<std::string> moved;
        for (int i : c.order)
            moved.push_back(w.names[static_cast<std::size_t>(i)]);
        w.names = moved;
    }
    w.expectInStep();
}
// Moving 3 to 4 and 4 to 3 swap the same neighbours and so share one expected order. The moves
// from end to end shift the other nine sounds.
INSTANTIATE_TEST_SUITE_P(Table, MoveSound,
                         testing::Values(MoveCase{3, 4, {0, 1, 2, 4, 3, 5, 6, 7, 8, 9}},
                                         MoveCase{4, 3, {0, 1, 2, 4, 3, 5, 6, 7, 8, 9}},
                                         MoveCase{0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
                                         MoveCase{9, 0, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                         MoveCase{2, 6, {0, 1, 3, 4, 5, 6, 2, 7, 8, 9}},
                                         // Past either end, or onto itself: nothing moves.
                                         MoveCase{0, -1, {}}, MoveCase{9, 10, {}},
                                         MoveCase{-1, 0, {}}, MoveCase{5, 5, {}}));

// What the list shows is what the bank gets: after a remove, an add and a
// move, the bytes and the entry names follow the list.
TEST(WriteOrderList, WritesTheEditedOrder) {
    HeldBench w;
    ASSERT_TRUE(removeSound(w.folders, w.list, w.buttons, 4).ok()); // HELLO   .wav
    ASSERT_TRUE(w.add("new.voc", "NEWSOUND").ok());
    // After the removal and the add, the old rows stand as 0 1 2 3 5 6 7 8 9 new. This move brings
    // the new sound to the front: new 0 1 2 3 5 6 7 8 9.
    ASSERT_TRUE(moveSound(w.list, 9, 0));
    // Rows 3 and 4 now hold old sounds 2 and 3, BOOM.WAV and a.wav, so this swaps them and gives
    // new 0 1 3 2 5 6 7 8 9.
    ASSERT_TRUE(moveSound(w.list, 3, 4));
    fs::create_directories(w.tmp / "out");
    ASSERT_TRUE(writeBankFromOrderList(w.list, "Edit.rts", fromPath(w.tmp / "out")).ok());

    // Old positions 0..9 of fillTen, with 4 gone and "new" first.
    const int old[] = {-1, 0, 1, 3, 2, 5, 6, 7, 8, 9};
    // The second Explosion's name takes its new position's digit.
    const char* entries[] = {"new_____", "Explosio", "Explosi2", "a_______", "BOOM____",
                             "b_______", "c_______", "d_______", "e_______", "Ding____"};
    std::string data;
    std::vector<RawEntry> dir{{0, 0, "REMOSTRT"}};
    // The value -1 marks the added sound of 8 bytes; other values give the length and letter that
    // fillTen used. The first offsets are therefore 12, 20, 30 and 50, which shows that they
    // follow the new order and not the old one.
    for (int i = 0; i < 10; ++i) {
        const std::string bytes = old[i] < 0
                                      ? std::string("NEWSOUND")
                                      : std::string(static_cast<std::size_t>(10 * (old[i] + 1)),
                                                    static_cast<char>('a' + old[i]));
        dir.push_back({static_cast<std::uint32_t>(12 + data.size()),
                       static_cast<std::uint32_t>(bytes.size()), entries[i]});
        data += bytes;
    }
    dir.push_back({0, 0, "REMOSTOP"});
    EXPECT_EQ(readFile(w.tmp / "out" / "Edit.rts"), buildBank(dir, data));
}

// Keys go by the entry's position in the bank, and just entries 1 to 10 have one. Entry 0 and
// entry 11 lie right outside that range and get a sentence saying so.
TEST(Keys, EntriesOneToTenHaveKeysInTheGame) {
    struct Case {
        int entry;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "Entry 0: no key plays it in the game"}, Case{1, "Entry 1: ALT+F1 in the game"},
          Case{3, "Entry 3: ALT+F3 in the game"}, Case{10, "Entry 10: ALT+F10 in the game"},
          Case{11, "Entry 11: no key plays it in the game"}})
        EXPECT_EQ(entryKeyText(c.entry), c.text);
    // The bank written starts with its marker: row 0 is entry 1.
    EXPECT_EQ(orderKeyText(0), "ALT+F1 in the game");
    EXPECT_EQ(orderKeyText(3), "ALT+F4 in the game");
    EXPECT_EQ(orderKeyText(9), "ALT+F10 in the game");
    // A row past the tenth gives an empty text, unlike entryKeyText, which explains that no key
    // plays the entry.
    EXPECT_EQ(orderKeyText(10), "");
}

// Entries 1 and 5 have the same file name, so the search must prefer the later one and return 5,
// not stop at the first match. The .voc of the same stem is a different file and keeps its own
// entry; a name not found gives -1.
TEST(Keys, AFileShowsTheLastEntryWrittenUnderItsName) {
    const std::vector<ExtractedFile> written{
        {"TAUNT   .wav", SoundKind::Wav, 4, 1, -1, {}},
        {"TAUNT   .voc", SoundKind::Voc, 4, 2, -1, {}},
        {"TAUNT   .wav", SoundKind::Wav, 4, 5, -1, {}},
    };
    EXPECT_EQ(entryOfFile(written, "TAUNT   .wav"), 5);
    EXPECT_EQ(entryOfFile(written, "TAUNT   .voc"), 2);
    EXPECT_EQ(entryOfFile(written, "OTHER   .voc"), -1);
}
