#pragma once
// The window program's command line, read before any window exists: --help
// and --version must work without a display. Qt's own options (-platform,
// -style...) are recognised with their values and left to Qt.

#include <cstddef>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlix {

struct WindowCommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string bank; // the bank to open at start; "" for none
    // Positions in the arguments of Qt's options and their values, in order.
    std::vector<std::size_t> qtArguments;
};

// args: argv without the program name, as UTF-8. A usage error says what was
// wrong in one line.
Result<WindowCommandLine> parseWindowCommandLine(const std::vector<std::string>& args);

// What --help prints.
std::string windowHelp();

} // namespace vorlix
