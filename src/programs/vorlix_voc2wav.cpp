// vorlix-voc2wav: turns a VOC file into a WAV file the preview's player takes.

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/arguments.h"
#include "base/console.h"
#include "base/printable.h"
#include "base/system.h"
#include "base/text.h"
#include "sound/voc2wav.h"

using namespace vorlix;

namespace {

// The name it was called by: the window starts it as Voc2wav.exe on Windows.
std::string program = "vorlix-voc2wav";

// Cuts everything up to the last separator and, on Windows, a closing ".exe" in any case, so
// "C:\tools\Voc2wav.exe" gives "Voc2wav". A path that ends in a separator leaves nothing, and then
// the current value of program stays.
std::string programName(std::string_view called) {
#ifdef _WIN32
    // The colon covers a name given relative to a drive, such as "C:Voc2wav.exe".
    constexpr const char* kSeparators = "\\/:";
#else
    constexpr const char* kSeparators = "/";
#endif
    if (const auto sep = called.find_last_of(kSeparators); sep != std::string_view::npos)
        called.remove_prefix(sep + 1);
#ifdef _WIN32
    // Longer than 4, so that a file called just ".exe" keeps its name instead of ending up empty.
    if (called.size() > 4 && equalsIgnoringCase(called.substr(called.size() - 4), ".exe"))
        called.remove_suffix(4);
#endif
    return called.empty() ? program : std::string(called);
}

// Built anew at each call, because main changes program after start-up.
std::string usage() {
    return "usage: " + program + " [--max-seconds N] [--max-bytes N] [--] IN.voc OUT.wav|-\n" +
           "       " + program + " --help | --version\n";
}

// Starts with a space and without a name: main prints program right before it and usage() right
// after.
constexpr const char* kHelp =
    " converts a VOC sound file into a PCM WAV file: 8-bit unsigned\n"
    "for 8-bit sources, 16-bit signed otherwise, at the first block's rate and\n"
    "channel count. An endless repeat plays once. OUT.wav is replaced only once\n"
    "it is complete, keeping its permission bits; a read-only file, a device, a\n"
    "pipe or a link to one is refused. \"-\" writes the WAV to standard output\n"
    "instead (not to a terminal), \"./-\" names a file \"-\".\n"
    "\n"
    "  --max-seconds N   cut the sound after N seconds (a whole number from 1 up)\n"
    "  --max-bytes N     cut the sound's data at N bytes (a whole number from 1 up)\n"
    "  --                end of the options: the names that follow are files\n"
    "\n"
    "Exit status: 0 the whole sound converted (warnings go to standard error),\n"
    "1 the input is not a usable VOC file or the output cannot be written, 2 a\n"
    "usage error, 3 converted but cut at either limit or at the largest size a\n"
    "WAV file can hold (a warning says so).\n";

// Returns the exit status, so that main can report and leave in one statement. The text may quote
// raw arguments, hence printable().
int usageError(const std::string& what) {
    writeText(stderr, program + ": " + printable(what) + " (see \"" + program + " --help\")\n");
    return 2;
}

int failure(const std::string& what) {
    writeText(stderr, program + ": " + printable(what) + "\n");
    return 1;
}

// The whole string must be digits. from_chars takes no sign or leading space for an unsigned type,
// so "-5" and " 5" fail; "10s" stops before the end, and a number above 2^64 - 1 sets ec. Zero
// passes here and is refused by main.
std::optional<std::uint64_t> wholeNumber(const std::string& s) {
    std::uint64_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
    return v;
}

// The limit option a names, "--max-seconds" or "--max-bytes", alone or with
// "=value"; empty for any other.
std::string_view limitOption(const std::string& a) {
    // "--max-bytesX" matches neither form and ends as an unknown option, while "--max-bytes="
    // matches and fails later on its empty value. The view returned points into a literal, so it
    // doesn't depend on a.
    for (std::string_view name :
         {std::string_view("--max-seconds"), std::string_view("--max-bytes")})
        if (a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '='))
            return name;
    return {};
}

bool stdoutIsTerminal() {
#ifdef _WIN32
    // _isatty says yes to every character device, NUL included: "> NUL" is
    // a redirection, and only a console is a terminal.
    const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Only the call's success counts, not the mode it fetches: it fails for a handle that isn't a
    // console's.
    return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetFileType(h) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(h, &mode) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

Result<voc::Converted> convertToStandardOutput(const std::string& in,
                                               const voc::ConvertOptions& options) {
#ifdef _WIN32
    // In text mode each byte 0x0A of the sound would go out as 0x0D 0x0A and ruin the WAV, so this
    // must come before the first write.
    _setmode(_fileno(stdout), _O_BINARY);
#else
    // A reader that goes away is a write error, reported as one.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return voc::convertToStream(toPath(in), stdout, "standard output", options);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = utf8Arguments(argc, argv);
    if (argc > 0 && argv[0] != nullptr) program = programName(argv[0]);
    voc::ConvertOptions options;
    std::vector<std::string> files;
    bool optionsEnd = false;
    // Options and file names may be mixed in any order up to "--". The first argument that settles
    // the outcome ends the run: "--bogus --help" is a usage error, not a request for help.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument counts as a file name, so that it gets its own message below.
        if (optionsEnd || a == "-" || a.empty() || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            // Buffered text may fail only when flushed, on a full disk for example, so the status
            // depends on both calls.
            return writeText(stdout, program + kHelp + usage()) && std::fflush(stdout) == 0 ? 0 : 1;
        } else if (a == "--version") {
            return writeText(stdout, program + " " VORLIX_VERSION "\n") && std::fflush(stdout) == 0
                       ? 0
                       : 1;
        } else if (const std::string_view name = limitOption(a); !name.empty()) {
            std::string value;
            if (a == name) {
                if (i + 1 == args.size())
                    return usageError(a + (name == "--max-seconds" ? " needs a number of seconds"
                                                                   : " needs a number of bytes"));
                // Takes the next argument whatever it looks like: in "--max-bytes -- a b" the "--"
                // is the value, and is refused as no number.
                value = args[++i];
            } else {
                value = a.substr(name.size() + 1);
            }
            const auto n = wholeNumber(value);
            const char* unit = name == "--max-seconds" ? "seconds" : "bytes";
            if (!n || *n == 0)
                return usageError(std::string(name) + " takes a whole number of " + unit +
                                  " from 1 up, not \"" + value + "\"");
            // When a limit is given twice, the later value wins.
            if (name == "--max-seconds")
                options.maxSeconds = *n;
            else
                options.maxBytes = *n;
        } else {
            return usageError("unknown option \"" + a + "\"");
        }
    }
    if (files.size() != 2)
        return usageError("needs an input and an output file, " + std::to_string(files.size()) +
                          " given");
    if (files[0].empty() || files[1].empty()) return usageError("a file name is empty");

    const std::string& in = files[0];
    // Only the output gives "-" this meaning, and it does so even after "--". The check comes
    // before any conversion starts.
    if (files[1] == "-" && stdoutIsTerminal())
        return failure("standard output is a terminal; give a file name or redirect it");
    const Result<voc::Converted> r = files[1] == "-"
                                         ? convertToStandardOutput(in, options)
                                         : voc::convertToWav(toPath(in), toPath(files[1]), options);
    if (!r) return failure(r.error().message()); // one line; it says what matters
    for (const auto& w : r->warnings)
        writeText(stderr, program + ": warning: " + printable(in) + ": " + printable(w) + "\n");
    // A cut sound has still been written; status 3 only tells a calling script that it isn't
    // whole. Warnings alone leave the status at 0.
    return r->cut == voc::Cut::None ? 0 : 3;
}
