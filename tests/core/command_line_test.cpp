/*
 * Runs parseWindowCommandLine over a table of argument lists and compares the outcome with what
 * the row states. A row names either an action, with the bank and the positions left to Qt, or the
 * full reason of a usage error. The test body first checks that success or failure agrees with the
 * row, then compares the fields that outcome has. A separate test looks at the help text.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/command_line.h"

using namespace vorlix;
using Action = WindowCommandLine::Action;

namespace {

// No action: the arguments are a usage error.
const std::optional<Action> kUsageError;

// A row with an action expects success and its error is not looked at; a row without one expects
// failure and just its error is compared.
struct LineCase {
    std::vector<std::string> args;
    std::optional<Action> action;
    std::string bank;                 // Run
    std::string error;                // UsageError: the whole reason
    std::vector<std::size_t> qt = {}; // Run: positions left to Qt
};

class WindowCommandLineTable : public testing::TestWithParam<LineCase> {};

} // namespace

TEST_P(WindowCommandLineTable, Parses) {
    const LineCase& c = GetParam();
    const auto got = parseWindowCommandLine(c.args);
    // This has to stop the test on a mismatch: below it, c.action is dereferenced on the strength
    // of got having succeeded.
    ASSERT_EQ(got.ok(), c.action.has_value());
    if (!got) {
        EXPECT_EQ(got.error().reason, c.error);
        return;
    }
    EXPECT_EQ(got->action, *c.action);
    EXPECT_EQ(got->bank, c.bank);
    // The positions are compared for Run alone, so a Help or Version row says nothing about them.
    if (c.action == Action::Run) {
        EXPECT_EQ(got->qtArguments, c.qt);
    }
}

// Positions count from 0 over the whole argument list, the bank included: in "a.rts --style fusion
// -reverse" the bank is 0 and Qt gets 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowCommandLineTable,
    testing::Values(
        LineCase{{}, Action::Run, "", ""}, LineCase{{"Duke.rts"}, Action::Run, "Duke.rts", ""},
        LineCase{{"--help"}, Action::Help, "", ""}, LineCase{{"-h"}, Action::Help, "", ""},
        LineCase{{"a.rts", "--version"}, Action::Version, "", ""},
        LineCase{{"--bogus"}, kUsageError, "", "unknown option --bogus"},
        LineCase{{"-x", "--help"}, kUsageError, "", "unknown option -x"},
        LineCase{{"--help=yes"}, kUsageError, "", "unknown option --help=yes"},
        LineCase{{"a.rts", "b.rts"},
                 kUsageError,
                 "",
                 "one bank at most can be opened at start; 2 given"},
        LineCase{{""}, kUsageError, "", "the bank's name is empty"},
        // Qt's own options pass with their values; neither is a bank.
        LineCase{{"-platform", "offscreen", "a.rts"}, Action::Run, "a.rts", "", {0, 1}},
        LineCase{{"a.rts", "--style", "fusion", "-reverse"}, Action::Run, "a.rts", "", {1, 2, 3}},
        LineCase{{"-style=fusion", "-qmljsdebugger=port:1"}, Action::Run, "", "", {0, 1}},
        LineCase{{"-display", ":1", "-geometry", "10x10", "-sync"},
                 Action::Run,
                 "",
                 "",
                 {0, 1, 2, 3, 4}},
        LineCase{{"-platform"}, kUsageError, "", "option -platform needs a value"},
        // "--" ends the options: a bank may be named like one.
        LineCase{{"--", "-platform"}, Action::Run, "-platform", ""},
        LineCase{{"--", "--help"}, Action::Run, "--help", ""},
        LineCase{{"-"}, Action::Run, "-", ""}));

TEST(WindowHelp, NamesTheBankArgumentAndTheOptions) {
    const std::string help = windowHelp();
    // Searching backwards from position 0 can match at the very start or nowhere, so a result of 0
    // means the help begins with this line.
    EXPECT_EQ(help.rfind("usage: vorlix [OPTION...] [BANK]\n", 0), 0u) << help;
    for (const char* words : {"BANK", "--help", "--version", "Locate RTS..."})
        EXPECT_NE(help.find(words), std::string::npos) << words;
}
