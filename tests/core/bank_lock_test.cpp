#include <gtest/gtest.h>

#include <chrono>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "rts/bank_lock.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One holder at a time, whoever asks (the same program twice included, as
// the window and a script are two holders); the next gets it once the first
// lets go, and no lock file is left behind.
TEST(BankLock, OneHolderAtATimeAndNothingLeftBehind) {
    TempDir tmp;
    const fs::path bank = tmp / "duke.rts";
    auto first = BankLock::take(bank, 0ms);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_TRUE(fs::exists(tmp / ".duke.rts.lock"));

    const auto second = BankLock::take(bank, 100ms);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(),
              (tmp / "duke.rts").string() +
                  ": cannot be written: another program is writing it (waited 100 ms); nothing "
                  "was changed");

    first->release();
    EXPECT_FALSE(fs::exists(tmp / ".duke.rts.lock"));
    auto third = BankLock::take(bank, 0ms);
    EXPECT_TRUE(third);
    // Another bank in the same folder has a lock of its own.
    EXPECT_TRUE(BankLock::take(tmp / "other.rts", 0ms));
}

#ifndef _WIN32
// A link and the bank it leads to are one bank.
TEST(BankLock, ALinkSharesTheLockOfItsBank) {
    TempDir tmp;
    fs::create_directory(tmp / "banks");
    fs::create_symlink(tmp / "banks" / "duke.rts", tmp / "link.rts");
    auto held = BankLock::take(tmp / "banks" / "duke.rts", 0ms);
    ASSERT_TRUE(held);
    EXPECT_FALSE(BankLock::take(tmp / "link.rts", 50ms));
}

// Something planted under the lock's name is refused at once: a pipe must
// not hang the writer, a link must not be followed, and none is removed.
TEST(BankLock, APlantedLockNameThatIsNoPlainFileIsRefused) {
    const struct {
        const char* what;
        void (*plant)(const fs::path& lock, const fs::path& other);
    } cases[] = {
        {"pipe",
         [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0644), 0); }},
        {"folder", [](const fs::path& l, const fs::path&) { fs::create_directory(l); }},
        {"link", [](const fs::path& l, const fs::path& o) { fs::create_symlink(o, l); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path lock = tmp / ".duke.rts.lock";
        writeFile(tmp / "other", "keep");
        c.plant(lock, tmp / "other");
        const auto taken = BankLock::take(tmp / "duke.rts", 0ms);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().message(), (tmp / "duke.rts").string() +
                                               ": cannot be locked: " + lock.string() +
                                               ": it is not a plain file; nothing was changed");
        EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));
        EXPECT_EQ(readFile(tmp / "other"), "keep");
    }
}
#endif

TEST(BankLock, TheLockFileNameFitsWhereTheBanksNameDoes) {
    EXPECT_EQ(lockFileName("duke.rts"), ".duke.rts.lock");
    EXPECT_EQ(lockFileName(std::string(255, 'a')).size(), 255u);
    // Cut before a character of two bytes rather than inside it.
    EXPECT_EQ(lockFileName(std::string(248, 'a') + "\xC3\xA9"),
              "." + std::string(248, 'a') + ".lock");
}
