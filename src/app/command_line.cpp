/*
 * Sorts the window program's arguments into an action, at most one bank and the positions of Qt's
 * options, without calling Qt. One pass from left to right settles each argument before the next
 * is looked at, so the first help or version request, or the first error, ends it. Qt's arguments
 * are noted by index rather than copied, so a caller can pick them out of the list it passed in.
 * The help text states the same rules and has to change along with the parser.
 */
#include "app/command_line.h"

#include <array>
#include <string_view>

namespace vorlix {

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform), each
// with one dash or two. Those that take a value take the next argument.
constexpr std::array<std::string_view, 16> kQtWithValue{
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-title",         "-icon",   "-name",
    "-visual"};
constexpr std::array<std::string_view, 6> kQtAlone{"-reverse", "-widgetcount", "-nograb",
                                                   "-dograb",  "-sync",        "-testability"};
// Matched as prefixes: the value sits in the same argument, as in "-style=fusion", so no further
// argument is taken.
constexpr std::array<std::string_view, 3> kQtJoined{"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool isOneOf(std::string_view s, const std::array<std::string_view, N>& list) {
    for (std::string_view x : list)
        if (s == x) return true;
    return false;
}

Error usageError(std::string reason) {
    return Error{"", std::move(reason)};
}

} // namespace

Result<WindowCommandLine> parseWindowCommandLine(const std::vector<std::string>& args) {
    WindowCommandLine c;
    std::vector<std::string> banks;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is under two characters and so counts as a bank. An empty argument also lands
        // here, to be refused.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            if (a.empty()) return usageError("the bank's name is empty");
            banks.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns without looking at the rest, so "--help --bogus" asks for help while "--bogus
        // --help" is an error.
        if (a == "--help" || a == "-h") {
            c.action = WindowCommandLine::Action::Help;
            return c;
        }
        if (a == "--version") {
            c.action = WindowCommandLine::Action::Version;
            return c;
        }
        // Qt reads "--platform" as "-platform".
        const std::string_view qt =
            a.starts_with("--") ? std::string_view(a).substr(1) : std::string_view(a);
        if (isOneOf(qt, kQtWithValue)) {
            if (i + 1 >= args.size()) return usageError("option " + a + " needs a value");
            // The value is taken whatever it looks like: in "-title --help" the second argument is
            // the title. Stepping over it here keeps the loop from reading it as a bank or an
            // option.
            c.qtArguments.push_back(i);
            c.qtArguments.push_back(++i);
            continue;
        }
        bool joined = qt.starts_with("-psn_"); // what macOS adds when a bundle is opened
        for (std::string_view prefix : kQtJoined)
            joined = joined || qt.starts_with(prefix);
        if (isOneOf(qt, kQtAlone) || joined) {
            c.qtArguments.push_back(i);
            continue;
        }
        return usageError("unknown option " + a);
    }
    // Counted after the loop, so the message can give the full number and a wrong option anywhere
    // is reported first.
    if (banks.size() > 1)
        return usageError("one bank at most can be opened at start; " +
                          std::to_string(banks.size()) + " given");
    if (!banks.empty()) c.bank = banks.front();
    return c;
}

std::string windowHelp() {
    return "usage: vorlix [OPTION...] [BANK]\n"
           "\n"
           "Opens the Vorlix window, which builds RTS sound banks for Duke Nukem 3D.\n"
           "\n"
           "  BANK        an RTS file to open at start, as \"Locate RTS...\" would\n"
           "  -h, --help  print this help and exit\n"
           "  --version   print the version and exit\n"
           "  --          everything after it is the bank, even if it begins with \"-\"\n"
           "\n"
#ifdef _WIN32
           "Qt's own options, such as -platform NAME or -style NAME, are passed on to Qt.\n"
#else
           "Qt's own options, such as -platform NAME, -style NAME or -display HOST:SCREEN,\n"
           "are passed on to Qt.\n"
#endif
           "\n"
           "Sounds play through Vorlix's own player (SDL2; SDL_AUDIODRIVER picks the\n"
           "sound system). The \"Converter\" and \"Player\" settings name outside\n"
           "programs instead.\n"
           "\n"
           "Exit status: 0 when the window was closed, 1 when Vorlix could not start,\n"
           "2 for a usage error.\n";
}

} // namespace vorlix
