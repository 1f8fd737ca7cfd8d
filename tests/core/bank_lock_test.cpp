#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
#endif

TEST(BankLock, TheLockFileNameFitsWhereTheBanksNameDoes) {
    EXPECT_EQ(lockFileName("duke.rts"), ".duke.rts.lock");
    EXPECT_EQ(lockFileName(std::string(255, 'a')).size(), 255u);
    // Cut before a character of two bytes rather than inside it.
    EXPECT_EQ(lockFileName(std::string(248, 'a') + "\xC3\xA9"),
              "." + std::string(248, 'a') + ".lock");
}
