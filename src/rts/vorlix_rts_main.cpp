// vorlix-rts: bank files from the command line, on the same library as the window.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "preview/playable.h"
#include "preview/sound_check.h"
#include "rts/arguments.h"
#include "rts/fileio.h"
#include "rts/reader.h"
#include "rts/text.h"
#include "rts/writer.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

// One row of the command table. It drives the help and the check that a command exists, but run
// picks the function by comparing names, so a new row needs its own branch there; without one it
// would end up in check.
struct Command {
    std::string_view name;
    std::string_view operands; // as the usage line shows them
    std::string_view help;
};

// The order here is the order of the usage and help output. Each help text ends its lines, the
// last included, with a newline, which printHelp and printCommandHelp count on.
constexpr std::array<Command, 5> kCommands{{
    {"list", "BANK",
     "Prints one line for each sound entry of BANK, fields separated by tabs:\n"
     "its position, its name in double quotes, its kind (wav or voc), its size\n"
     "and its offset. Exit status 1 when the directory is damaged or an entry's\n"
     "data run past the end of the file; the entries read are still printed.\n"},
    {"extract", "BANK DIR",
     "Writes each sound of BANK into DIR (created when missing) as NAME.wav or\n"
     "NAME.voc and prints each file name. When two entries make the same file\n"
     "name, both are kept: the later one is written as \"NAME (entry N).wav\",\n"
     "N being its position, with a warning on standard error.\n"},
    {"create", "OUT SOUND1 ... SOUND10",
     "Writes a bank of exactly ten sounds, in order (ALT+F1 to ALT+F10), and\n"
     "prints its name; \".rts\" is added to OUT unless it ends so already. A file\n"
     "that is neither a VOC nor a WAV is packed as it is, with a warning.\n"},
    {"check", "BANK-OR-SOUND...",
     "For each sound of each bank, VOC or WAV file: what it is, and whether the\n"
     "original game and the source ports play it. The game plays bank entries 1\n"
     "to 10 (ALT+F1 to ALT+F10), never entry 0. Exit status 1 when any would not\n"
     "play in the original game.\n"},
    {"convert", "IN OUT",
     "Writes the VOC or WAV file IN as OUT in the form the original game plays:\n"
     "a mono PCM WAV, its \"fmt \" chunk right after the RIFF header and \"data\"\n"
     "right after that. ADPCM is decoded and stereo mixed down; 8-bit stays\n"
     "8-bit, 16-bit stays 16-bit, and the rate is kept. OUT is replaced only\n"
     "when complete, and IN may be OUT. Prints the name of OUT.\n"},
}};

// Ends with a newline that both help printers take off again, because out adds its own.
constexpr std::string_view kExitStatus =
    "Exit status: 0 success, 1 a bad bank or bad input (or output that cannot be\n"
    "written), 2 a usage error. \"--\" ends the options, so that a file may be\n"
    "named \"--help\" or \"-x\".\n";

// The first failure to write standard output; reported once, at the end.
bool outputFailed = false;
// Stays 0 when no errno value was caught; finish then says just "write error".
int outputErrno = 0;

// Writes the line as it is, so a caller must pass names and other text from files through
// printable first. A failed write does not stop the command: it is remembered, and finish turns it
// into the exit status.
void out(std::string line) {
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() && !outputFailed) {
        outputFailed = true;
        outputErrno = errno;
    }
}

// One whole line on standard error. Everything in it may come from a file or
// an argument, so all of it is escaped.
void say(std::string_view message) {
    // A newline inside a file name comes out as \x0a, so one message stays one line.
    const std::string line = "vorlix-rts: " + printable(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void warn(std::string_view message) {
    say("warning: " + std::string(message));
}

// Always returns 1, so that a command can end with "return fail(...)"; check ignores the value and
// goes on with its next file. The error is taken by value because the name may be filled in.
int fail(Error e) {
    // Every error here is about a file; an empty argument is still named.
    if (e.file.empty()) e.file = "\"\"";
    say(e.message());
    return 1;
}

int finish(int status) {
    // Output is buffered, so a full disk may show only now. Without this flush the program could
    // report success for lines that never arrived.
    if (std::fflush(stdout) != 0 && !outputFailed) {
        outputFailed = true;
        outputErrno = errno;
    }
    if (!outputFailed && std::ferror(stdout)) outputFailed = true;
    if (!outputFailed) return status;
    say(std::string("standard output cannot be written: ") +
        (outputErrno != 0 ? std::strerror(outputErrno) : "write error"));
    // Lost output turns success into 1, but a status that already tells of a failure is kept.
    return status == 0 ? 1 : status;
}

// An entry name as it is shown: its Windows-1252 bytes decoded, blank-filled,
// then escaped like any other text.
std::string shownName(const std::string& rawName) {
    // The blanks are filled in while one byte is still one character; after decoding, a character
    // may take several bytes and eight could no longer be counted that way.
    return printable(utf8FromCp1252(slotName(rawName)));
}

std::string usageLine(const Command& c) {
    return "vorlix-rts " + std::string(c.name) + " [--] " + std::string(c.operands);
}

// Returns 2, the status for a wrong call, where fail gives 1. With no command known, the hint
// points to the general help.
int usageError(std::string_view command, const std::string& reason) {
    const std::string help =
        command.empty() ? "vorlix-rts --help" : "vorlix-rts " + std::string(command) + " --help";
    say(reason + " (see \"" + help + "\")");
    return 2;
}

int list(const std::string& bank) {
    InFile in;
    if (auto err = in.open(toPath(bank)); !err.empty()) return fail(Error{bank, "cannot be opened: " + err});
    DirectoryResult d = readDirectory(in, bank);
    // What the directory gave before any failure is listed all the same.
    std::vector<int> pastEnd;
    for (const auto& e : d.directory.sounds) {
        // An entry whose first bytes cannot be read is still listed, as voc; if its data lie past
        // the end, it is also named in the error below.
        const SoundKind kind = kindOfEntry(in, e).value_or(SoundKind::Voc);
        out(std::to_string(e.index) + "\t\"" + shownName(e.name) + "\"\t" +
            (extensionOf(kind) + 1) + "\t" + std::to_string(e.size) + "\t" +
            std::to_string(e.offset));
        const auto start = static_cast<std::uint64_t>(e.offset);
        // Testing start first keeps the subtraction from wrapping when the offset itself lies past
        // the end.
        if (start > in.size() || static_cast<std::uint64_t>(e.size) > in.size() - start)
            pastEnd.push_back(e.index);
    }
    if (d.status != ReadStatus::Ok) return fail(d.error);
    if (!pastEnd.empty()) {
        std::string which = pastEnd.size() == 1 ? "entry " : "entries ";
        // Entries 2, 5 and 7 give "entries 2, 5 and 7": "and" goes before the last one, commas
        // between the others.
        for (std::size_t i = 0; i < pastEnd.size(); ++i) {
            if (i > 0) which += i + 1 == pastEnd.size() ? " and " : ", ";
            which += std::to_string(pastEnd[i]);
        }
        return fail(Error{bank, "the data of " + which + " run past the end of the file (" +
                                    std::to_string(in.size()) + " bytes)"});
    }
    return 0;
}

// Reads the directory once just to test it, before any folder is made. That file is closed at the
// end of the inner block, and extractBank then opens the bank by its path again.
int extract(const std::string& bank, const std::string& dir) {
    {
        // A bank that cannot be read leaves no new empty folder behind.
        InFile in;
        if (auto err = in.open(toPath(bank)); !err.empty())
            return fail(Error{bank, "cannot be opened: " + err});
        if (DirectoryResult d = readDirectory(in, bank); d.status != ReadStatus::Ok)
            return fail(d.error);
    }
    const fs::path folder = toPath(dir);
    std::error_code ec;
    // symlink_status does not follow links, so a link that leads nowhere counts as something
    // already there and gets a clear refusal.
    if (fs::exists(fs::symlink_status(folder, ec)) && !fs::is_directory(folder, ec))
        return fail(Error{dir, "is not a folder"});
    // create_directories also returns false when the folder already exists, so only ec tells a
    // real failure.
    if (!fs::create_directories(folder, ec) && ec)
        return fail(Error{dir, "cannot be created: " + ec.message()});
    if (!fs::is_directory(folder, ec)) return fail(Error{dir, "is not a folder"});
    ExtractResult r = extractBank(toPath(bank), folder, nullptr, SameFileName::KeepBoth);
    // Files written before a failure are listed too, which is why the status is looked at only
    // after this loop.
    for (const auto& f : r.written) {
        out(printable(f.fileName));
        if (f.sameNameAs < 0) continue;
        std::string earlier;
        // sameNameAs is a directory position, not a place in written, so the earlier file has to
        // be searched for by its entry.
        for (const auto& g : r.written)
            if (g.entry == f.sameNameAs) earlier = g.fileName;
        warn(bank + ": entries " + std::to_string(f.sameNameAs) + " and " +
             std::to_string(f.entry) + " make the same file name \"" + earlier + "\"; entry " +
             std::to_string(f.entry) + " is written as \"" + f.fileName + "\"");
    }
    if (r.status != ReadStatus::Ok) return fail(r.error);
    return 0;
}

// A VOC or a WAV by its own first bytes, whatever its name says.
bool looksLikeSound(const std::string& file) {
    InFile in;
    if (!in.open(toPath(file)).empty()) return true; // the writer reports it
    std::array<std::uint8_t, 20> head{};
    const std::int64_t n = in.readAt(0, head);
    // A failed read gives a negative count, which becomes an empty view and matches nothing.
    const std::string_view h(reinterpret_cast<const char*>(head.data()),
                             n > 0 ? static_cast<std::size_t>(n) : 0);
    // The VOC signature fills all twenty bytes, so a shorter file cannot match it. A WAV needs
    // twelve; bytes 4 to 7 hold the RIFF size and are not compared.
    return h == "Creative Voice File\x1A" ||
           (h.size() >= 12 && h.substr(0, 4) == "RIFF" && h.substr(8, 4) == "WAVE");
}

// files must hold kSounds paths, as the loops index it without a check; run makes sure of that.
int create(const std::string& outArg, const std::vector<std::string>& files) {
    std::array<std::string, kSounds> names;
    for (int i = 0; i < kSounds; ++i) names[i] = fromPath(toPath(files[i]).filename());
    // The names are derived from all ten file names in one call, not one by one, and only the last
    // part of each path is used.
    auto entryNames = deriveEntryNames(names);
    std::array<BankSound, kSounds> sounds;
    for (int i = 0; i < kSounds; ++i) sounds[i] = BankSound{toPath(files[i]), entryNames[i]};
    const std::string outName = withRtsSuffix(outArg);
    // The bank is written before the warnings are given, so "it was packed" is said only of a bank
    // that exists.
    if (auto err = writeBank(toPath(outName), sounds)) return fail(*err);
    // The format takes any bytes; the warnings tell what the game will not.
    for (const auto& f : files)
        if (!looksLikeSound(f))
            warn(f + " is neither a VOC nor a WAV file; it was packed as it is");
    out(printable(outName));
    return 0;
}

// convert: one sound made playable for the original game.
int convert(const std::string& in, const std::string& outArg) {
    const PlayableResult r = makePlayable(toPath(in), toPath(outArg));
    // A failure ends here, so the warnings below always belong to a file that was made.
    if (r.error) return fail(*r.error);
    for (const auto& w : r.warnings) warn(in + ": " + w);
    out(printable(outArg));
    return 0;
}

// label is printed as it stands and must already be escaped by the caller; the rest is escaped
// here.
void printCheck(const std::string& label, const SoundCheck& c) {
    std::string what = c.kind;
    if (!c.coding.empty()) what += ", " + c.coding;
    // A rate of 0 leaves out the whole format part. Otherwise the line goes on like ", 11025 Hz, 8
    // bits, mono, 1.500 s".
    if (c.rate > 0) {
        const std::string channels = c.channels == 1   ? "mono"
                                     : c.channels == 2 ? "stereo"
                                                       : std::to_string(c.channels) + " channels";
        char b[96];
        std::snprintf(b, sizeof b, ", %u Hz, %u bits, %s, %.3f s", c.rate, c.bits, channels.c_str(),
                      c.seconds);
        what += b;
    }
    // Reasons and notes quote bytes of the file (chunk IDs): escaped here.
    out(label + ": " + printable(what));
    auto verdict = [](const Verdict& v) { return v.plays ? std::string("plays") : "does not play: " + v.reason; };
    out("  original game: " + printable(verdict(c.original)));
    out("  source ports: " + printable(verdict(c.ports)));
    for (const auto& n : c.notes)
        out("  note: " + printable(n));
}

// Goes through all the files even when one fails, and keeps the bad news in bad until the end, so
// one damaged file does not hide the results of the others.
int check(const std::vector<std::string>& files) {
    bool bad = false;
    for (const auto& f : files) {
        InFile in;
        if (auto err = in.open(toPath(f)); !err.empty()) {
            fail(Error{f, "cannot be opened: " + err});
            bad = true;
            continue;
        }
        std::array<std::uint8_t, 4> head{};
        std::int64_t n = in.readAt(0, head);
        // A bank is known by its first four bytes, not by its name. The test for n == 4 keeps a
        // shorter file from being compared together with the zeros left in head.
        if (n == 4 && std::string_view(reinterpret_cast<const char*>(head.data()), 4) == kSignature) {
            DirectoryResult d = readDirectory(in, f);
            if (d.status != ReadStatus::Ok) {
                fail(d.error);
                bad = true;
                continue;
            }
            if (d.directory.sounds.empty()) out(printable(f) + ": no sounds");
            for (const auto& e : checkBank(in, d.directory)) {
                // The player's view: entry N is ALT+FN.
                std::string label = printable(f) + " entry " + std::to_string(e.index);
                // Only positions a key can play get the key in their label; entry 0 is shown
                // without one.
                if (e.index >= 1 && e.index <= kSounds)
                    label += " (ALT+F" + std::to_string(e.index) + ")";
                printCheck(label + " \"" + shownName(e.name) + "\"", e.sound);
                // Only the verdict for the original game counts for the exit status; the one for
                // the source ports is just printed.
                bad = bad || !e.sound.original.plays;
            }
        } else {
            // Anything that is not a bank is examined as one sound that takes up the whole file.
            SoundCheck c = checkSound(in, 0, in.size());
            printCheck(printable(f), c);
            bad = bad || !c.original.plays;
        }
    }
    return bad ? 1 : 0;
}

void printUsage() {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        out((i == 0 ? "usage: " : "       ") + usageLine(kCommands[i]));
    out("       vorlix-rts --help | --version");
    out("       vorlix-rts COMMAND --help");
}

void printHelp() {
    out("vorlix-rts reads and writes RTS sound banks.");
    out("");
    printUsage();
    for (const auto& c : kCommands) {
        out("");
        out(std::string(c.name) + " " + std::string(c.operands));
        std::string_view text = c.help;
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            // A last line without a newline ends at the size of the text. When the text does end
            // in a newline, at reaches the size and the loop stops without an extra empty line.
            end = std::min(text.find('\n', at), text.size());
            out("  " + std::string(text.substr(at, end - at)));
        }
    }
    out("");
    std::string exits(kExitStatus);
    exits.pop_back();
    out(exits);
}

void printCommandHelp(const Command& c) {
    out("usage: " + usageLine(c));
    out("");
    // The help already ends in a newline, so the added one makes an empty line before the exit
    // statuses.
    std::string text = std::string(c.help) + "\n" + std::string(kExitStatus);
    text.pop_back();
    out(text);
}

std::string given(std::size_t n) {
    return n == 0 ? "none given" : std::to_string(n) + " given";
}

// Sorts out the arguments before any file is touched, so a usage error leaves everything as it
// was. The result is the exit status before finish has looked at the output.
int run(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("", "no command given");
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "--version") {
        if (args.size() > 1)
            return usageError("", first + " takes nothing after it; \"" + args[1] + "\" given");
        if (first == "--version")
            out(std::string("vorlix-rts ") + VORLIX_VERSION);
        else
            printHelp();
        return 0;
    }
    // A lone "-" is no option and is reported as an unknown command instead.
    if (first.size() > 1 && first[0] == '-')
        return usageError("", "unknown option \"" + first + "\"");
    const Command* cmd = nullptr;
    for (const auto& c : kCommands)
        if (c.name == first) cmd = &c;
    if (!cmd) return usageError("", "unknown command \"" + first + "\"");

    // Options may stand anywhere before "--"; "-" alone is a file name.
    std::vector<std::string> operands;
    bool options = true;
    // The arguments are taken from left to right and the first help or unknown option decides:
    // "list --help -x" prints the help, "list -x --help" is a usage error.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            printCommandHelp(*cmd);
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return usageError(cmd->name,
                              "unknown option \"" + a + "\" for " + std::string(cmd->name));
        } else {
            operands.push_back(a);
        }
    }

    const std::size_t n = operands.size();
    if (cmd->name == "list") {
        if (n != 1) return usageError(cmd->name, "list needs exactly one bank; " + given(n));
        return list(operands[0]);
    }
    if (cmd->name == "extract") {
        if (n != 2) return usageError(cmd->name, "extract needs a bank and a folder; " + given(n));
        return extract(operands[0], operands[1]);
    }
    if (cmd->name == "create") {
        // The output name is one operand more than the sounds. It is left out of the count in the
        // message: eight operands are reported as "7 given", and an output alone as "none given".
        if (n != 1 + kSounds)
            return usageError(cmd->name, "create needs an output and exactly ten sounds; " +
                                             (n == 0 ? std::string("none given") : given(n - 1)));
        return create(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()));
    }
    if (cmd->name == "convert") {
        if (n != 2) return usageError(cmd->name, "convert needs a sound and an output; " + given(n));
        return convert(operands[0], operands[1]);
    }
    // Every other command has returned by now, so what is left is check.
    if (n == 0) return usageError(cmd->name, "check needs at least one bank or sound; none given");
    return check(operands);
}

} // namespace

int main(int argc, char** argv) {
    // finish must come after run, since only then has all the output been handed over. The
    // arguments are made UTF-8 first because toPath and printable expect it.
    return finish(run(utf8Arguments(argc, argv)));
}
