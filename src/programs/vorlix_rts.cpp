// vorlix-rts: bank files from the command line, on the same library as the window.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/arguments.h"
#include "base/console.h"
#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"
#include "rts/manifest.h"
#include "rts/reader.h"
#include "rts/replace.h"
#include "rts/writer.h"
#include "sound/playable.h"
#include "sound/sound_check.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

// Windows has no manual pages to point to.
#ifdef _WIN32
#define VORLIX_FIELDS_DESCRIBED ""
#else
// This is a macro and not a constant because the kCommands table joins it to the string literals
// beside it, which the compiler does for literals alone. Defined as "" it adds nothing to the help
// text.
#define VORLIX_FIELDS_DESCRIBED "vorlix-rts(1) describes each field.\n"
#endif

// One row of the command table. run finds a row by name, but options and operands are display
// text: what a command really accepts is decided by the name comparisons in readOptions and
// runCommand. A new row therefore needs its branches there too; without one in runCommand its
// operands would fall through to check.
struct Command {
    std::string_view name;
    std::string_view options;  // before "[--]", as the usage line shows them
    std::string_view operands; // after it
    std::string_view help;
    std::string_view other = {}; // a second usage line, after the name
};

// The order here is the order in which the usage and the help list the commands. Each help text
// ends with a newline, and both help printers count on that: printHelp splits the text at the
// newlines, and printCommandHelp adds one more to get a blank line before the exit statuses.
constexpr std::array<Command, 6> kCommands{{
    {"list", "[--json]", "BANK",
     "Prints one line for each sound entry of BANK, fields separated by tabs:\n"
     "its position, its name in double quotes, its kind (wav or voc), its size\n"
     "and its offset. Exit status 1 when the directory is damaged or an entry's\n"
     "data run past the end of the file; the entries read are still printed.\n"
     "--json prints one JSON object instead: {\"bank\", \"entries\": [{\"position\",\n"
     "\"key\", \"name\", \"kind\", \"size\", \"offset\", \"past_end\"}], "
     "\"error\"}.\n" VORLIX_FIELDS_DESCRIBED},
    {"extract", "", "BANK DIR",
     "Writes each sound of BANK into DIR (created when missing) as NAME.wav or\n"
     "NAME.voc and prints each file name. When two entries make the same file\n"
     "name, both are kept: the later one is written as \"NAME (entry N).wav\",\n"
     "N being its position, with a warning on standard error. A file already in\n"
     "DIR is replaced, keeping its mode; one you could not write over (read-only,\n"
     "a device, a pipe, a link to one) is refused and the extraction stops there.\n"
     "DIR/bank.txt then lists each sound's position, entry name and file, for\n"
     "\"create --from\".\n"},
    {"create", "", "OUT SOUND1 ... SOUND10",
     "Writes a bank of exactly ten sounds, in order (ALT+F1 to ALT+F10), and\n"
     "prints its name; \".rts\" is added to OUT unless it ends so already. A file\n"
     "that is neither a VOC, a WAV, an Ogg nor a FLAC file is packed as it is,\n"
     "with a warning.\n"
     "With --from DIR: the sounds of DIR/bank.txt (as extract writes it), each\n"
     "with its entry name at its position, so on its own ALT+F key; a bank that\n"
     "Vorlix wrote comes back byte for byte.\n",
     "--from DIR [--] OUT"},
    {"replace", "[--name NAME]", "BANK POSITION FILE",
     "Replaces the sound at POSITION (1 to 10: the ALT+F key) of BANK with FILE\n"
     "and prints the bank's name. Every other entry keeps its data and name; the\n"
     "replaced one keeps its name unless --name gives one (one to eight\n"
     "characters, filled with \"_\"). An empty key gets the sound, and a name\n"
     "from FILE when it has none. The bank is written anew and renamed over\n"
     "the old one when complete, as create writes one.\n"},
    {"check", "[--json]", "BANK-OR-SOUND...",
     "For each sound of each bank, VOC, WAV, Ogg or FLAC file: what it is, and\n"
     "whether the original game and EDuke32, NBlood, JFDuke3D play it. The\n"
     "original plays mono 8- or 16-bit PCM: a WAV with \"fmt \" right after the\n"
     "RIFF header and \"data\" right after it, or a VOC of 8-bit sound blocks or\n"
     "new-format blocks of mono PCM, with a terminator. The ports also play\n"
     "stereo, VOCs without a terminator, Ogg Vorbis (JFDuke3D only when built\n"
     "with Vorbis) and FLAC (not JFDuke3D); their WAV needs format 1 with \"fmt \"\n"
     "at byte 12 and \"data\" at once after it. No game plays a rate below\n"
     "1000 or above 192000 Hz. The game plays bank entries 1\n"
     "to 10 (ALT+F1 to ALT+F10), never entry 0. Exit status 3 when every file\n"
     "was read but some sound would not play in the original game or some key\n"
     "of a bank plays nothing (an empty entry), 1 when a file or a sound in it\n"
     "could not be read. --json prints one JSON object instead:\n"
     "{\"files\": [{\"file\", \"type\", \"error\", \"silent_keys\", \"sounds\": "
     "[...]}]}.\n" VORLIX_FIELDS_DESCRIBED},
    {"convert", "", "IN OUT",
     "Writes the VOC, WAV, Ogg Vorbis or FLAC file IN as OUT in the form the\n"
     "original game plays: a mono PCM WAV, its \"fmt \" chunk right after the\n"
     "RIFF header and \"data\" right after that. ADPCM, A-law, mu-law, floating\n"
     "point, 24- and 32-bit samples, extensible WAVs, Vorbis and FLAC are\n"
     "decoded and stereo mixed down; 8-bit stays 8-bit, anything wider becomes\n"
     "16-bit, and the rate is kept (a rate no game plays is refused). OUT is\n"
     "replaced only when complete, and IN may be OUT. Prints the name of OUT.\n"},
}};

// Ends with a newline like the help texts, so the functions that print it take that last character
// off again before out adds its own.
constexpr std::string_view kExitStatus =
    "Exit status: 0 success, 1 a bad bank or bad input (or output that cannot be\n"
    "written), 2 a usage error, 3 for check: some sound would not play in the\n"
    "original game. \"--\" ends the options, so that a file may be named \"--help\"\n"
    "or \"-x\".\n";

// The first failure to write standard output; reported once, at the end.
bool outputFailed = false;
// The errno of that first failure. It stays 0 when the stream reports an error without a known
// cause, and finish then says "write error" instead of a system message.
int outputErrno = 0;

// Writes one line as it is given, without escaping, so the callers pass file names and other
// foreign text through printable, shownName or jsonString first. errno is cleared beforehand so
// that a value left by an earlier call is not taken for the cause. A failure does not stop the
// run; finish turns it into the exit status.
void out(std::string line) {
    line += '\n';
    errno = 0;
    if (!writeText(stdout, line) && !outputFailed) {
        outputFailed = true;
        outputErrno = errno;
    }
}

// One whole line on standard error. Everything in it may come from a file or
// an argument, so all of it is escaped.
void say(std::string_view message) {
    writeText(stderr, "vorlix-rts: " + printable(message) + "\n");
}

// A warning leaves the exit status alone: the command goes on and can still end with 0.
void warn(std::string_view message) {
    say("warning: " + std::string(message));
}

// Every error here is about a file; an empty argument is still named.
std::string errorText(Error e) {
    if (e.file.empty()) e.file = "\"\"";
    return e.message();
}

// Returns the status 1 so that a command can report and leave in one statement. check calls it for
// the message alone and works out its own status at the end.
int fail(const Error& e) {
    say(errorText(e));
    return 1;
}

// Has to run after the last out call, since buffered text may fail only when it is flushed. A lost
// report turns 0 and 3 into 1, while 1 and 2 stay: a usage error is still a usage error when
// standard output is full.
int finish(int status) {
    if (std::fflush(stdout) != 0 && !outputFailed) {
        outputFailed = true;
        outputErrno = errno;
    }
    // Catches an error the stream remembers although neither out nor the flush above recorded one.
    // No errno is stored here, because by now it could belong to some other call.
    if (!outputFailed && std::ferror(stdout)) outputFailed = true;
    if (!outputFailed) return status;
    say(std::string("standard output cannot be written: ") +
        (outputErrno != 0 ? std::strerror(outputErrno) : "write error"));
    // A report that never arrived tells nothing about the sounds either.
    return status == 0 || status == 3 ? 1 : status;
}

// An entry name as it is shown between double quotes: its Windows-1252
// bytes decoded, blank-filled, a backslash as "\\" and a quote as "\x22"
// (as the manifest writes them, so that a name typed as "\x00" never looks
// like a NUL), then escaped like any other text.
std::string shownName(const std::string& rawName) {
    // Going byte by byte is sound for UTF-8: every byte of a multi-byte character is 0x80 or
    // above, so none of them can be mistaken for a backslash or a quote. The doubling comes before
    // printable, so that the backslashes of the name itself are marked before any escape is added.
    std::string name;
    for (char c : utf8FromCp1252(slotName(rawName)))
        name += c == '\\'  ? std::string("\\\\")
                : c == '"' ? std::string("\\x22")
                           : std::string(1, c);
    return printable(name);
}

// The keys 1 to 10 that play nothing in a bank: an empty entry, or none.
// sizes holds the size of the sound at each position given.
std::vector<std::string> silentKeys(const std::vector<std::pair<int, std::int64_t>>& sizes,
                                    std::int32_t count) {
    // count is the number of directory entries including entry 0, so a position exists when it is
    // below count. With count 5 and sounds at 1 and 2, keys 3 and 4 are reported as empty and keys
    // 5 to 10 as not in the directory.
    std::vector<std::string> silent;
    for (int p = 1; p <= kSounds; ++p) {
        // A position counts as sounding as soon as one pair for it has a size above 0. A position
        // without a pair and one with size 0 are both silent, and count alone chooses between the
        // two messages.
        bool sound = false;
        for (const auto& [position, size] : sizes)
            if (position == p && size > 0) sound = true;
        if (sound) continue;
        // check takes this text apart again for its JSON: it reads the number after the six
        // characters of "entry " and the reason after the first ": ". Changing the wording or the
        // punctuation here means changing the parsing there.
        silent.push_back("entry " + std::to_string(p) + " (ALT+F" + std::to_string(p) + "): " +
                         (p < count ? "empty: this key plays nothing"
                                    : "not in the directory: this key plays nothing"));
    }
    return silent;
}

// Gives for example "vorlix-rts list [--json] [--] BANK". A command without options leaves that
// part out together with its space, so no double space appears.
std::string usageLine(const Command& c) {
    std::string line = "vorlix-rts " + std::string(c.name) + " ";
    if (!c.options.empty()) line += std::string(c.options) + " ";
    return line + "[--] " + std::string(c.operands);
}

std::string otherUsageLine(const Command& c) {
    return "vorlix-rts " + std::string(c.name) + " " + std::string(c.other);
}

// Reports a wrong command line and returns its status, 2. The command is empty when none was
// recognised yet, and the hint then points to the general help instead of the command's own.
int usageError(std::string_view command, const std::string& reason) {
    const std::string help =
        command.empty() ? "vorlix-rts --help" : "vorlix-rts " + std::string(command) + " --help";
    say(reason + " (see \"" + help + "\")");
    return 2;
}

// --- JSON: every text through jsonString; names decoded from Windows-1252 ---

std::string jsonOrNull(const std::string& text) {
    return text.empty() ? "null" : jsonString(text);
}

// The key that plays a directory position, or null for those never played.
std::string jsonKey(int index) {
    // Positions are counted from 0 but the keys from 1, so entry 0 and entries above 10 get a bare
    // null, without quotes, which a JSON reader can tell from a text.
    return index >= 1 && index <= kSounds ? jsonString("ALT+F" + std::to_string(index)) : "null";
}

// The name as every reader takes it: trailing NULs dropped, one character per byte.
std::string jsonName(const std::string& rawName) {
    return jsonString(utf8FromCp1252(rawName));
}

// --- list ---

struct ListedEntry {
    BankEntry entry;
    // Also the value given to an entry whose kind cannot be told from its data, so "voc" in a
    // listing is no proof that the data are a VOC.
    SoundKind kind = SoundKind::Voc;
    // Shown per entry in the JSON alone; the plain listing names all such entries together in the
    // one error line.
    bool pastEnd = false;
};

// Writes one entry per line. JSON allows no comma after the last element, so each line adds one
// only when another entry follows, and an empty list is closed on the line that opens it.
void printListJson(const std::string& bank, const std::vector<ListedEntry>& entries,
                   const std::optional<Error>& error) {
    out("{");
    out("  \"bank\": " + jsonString(bank) + ",");
    out(std::string("  \"entries\": [") + (entries.empty() ? "]," : ""));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BankEntry& e = entries[i].entry;
        // The + 1 after extensionOf steps over the first character of the extension, so that the
        // kind reads "wav" or "voc" as the help promises.
        out("    {\"position\": " + std::to_string(e.index) + ", \"key\": " + jsonKey(e.index) +
            ", \"name\": " + jsonName(e.name) + ", \"kind\": \"" +
            (extensionOf(entries[i].kind) + 1) + "\", \"size\": " + std::to_string(e.size) +
            ", \"offset\": " + std::to_string(e.offset) + ", \"past_end\": " +
            (entries[i].pastEnd ? "true" : "false") + "}" + (i + 1 < entries.size() ? "," : ""));
    }
    if (!entries.empty()) out("  ],");
    out("  \"error\": " + (error ? jsonString(errorText(*error)) : std::string("null")));
    out("}");
}

// Collects the entries and at most one error, prints the entries, and reports the error last. A
// damaged bank thus still shows what could be read, and the exit status is 1 all the same.
int list(const std::string& bank, bool json) {
    std::vector<ListedEntry> entries;
    std::optional<Error> error;
    InFile in;
    if (auto opened = in.open(toPath(bank)); !opened) {
        error = Error{bank, "cannot be opened: " + opened.error().reason};
    } else {
        DirectoryResult d = readDirectory(in, bank);
        // What the directory gave before any failure is listed all the same.
        std::vector<int> pastEnd;
        for (const auto& e : d.directory.sounds) {
            // Working in unsigned 64 bits makes a negative offset or size a huge number, which the
            // test below then counts as past the end.
            const auto start = static_cast<std::uint64_t>(e.offset);
            // The start is compared first because the subtraction would wrap around for a start
            // beyond the file. In a file of 100 bytes, an entry at offset 90 with size 10 fits (10
            // > 10 is false), and one with size 11 runs past the end.
            const bool past =
                start > in.size() || static_cast<std::uint64_t>(e.size) > in.size() - start;
            entries.push_back(ListedEntry{e, kindOfEntry(in, e).value_or(SoundKind::Voc), past});
            if (past) pastEnd.push_back(e.index);
        }
        // There is room for one error only, and a directory that could not be read in full matters
        // more than entries that run past the end.
        if (!d.status) {
            error = d.status.error();
        } else if (!pastEnd.empty()) {
            // Joins the positions as a sentence would: 4 gives "entry 4", 2 and 5 give "entries 2
            // and 5", and 2, 5 and 7 give "entries 2, 5 and 7".
            std::string which = pastEnd.size() == 1 ? "entry " : "entries ";
            for (std::size_t i = 0; i < pastEnd.size(); ++i) {
                if (i > 0) which += i + 1 == pastEnd.size() ? " and " : ", ";
                which += std::to_string(pastEnd[i]);
            }
            error = Error{bank, "the data of " + which + " run past the end of the file (" +
                                    std::to_string(in.size()) + " bytes)"};
        }
    }
    if (json) {
        printListJson(bank, entries, error);
    } else {
        for (const auto& l : entries)
            out(std::to_string(l.entry.index) + "\t\"" + shownName(l.entry.name) + "\"\t" +
                (extensionOf(l.kind) + 1) + "\t" + std::to_string(l.entry.size) + "\t" +
                std::to_string(l.entry.offset));
    }
    // With --json the error is both inside the object and on standard error, so a script can use
    // either one, and the exit status is the same as without the option.
    return error ? fail(*error) : 0;
}

// --- extract, and the manifest it leaves for create --from ---

// Written whole under a temporary name, then renamed into place (through a
// link, to the file it leads to).
Status writeManifest(const fs::path& folder, const std::string& bank,
                     const std::vector<ManifestSound>& sounds) {
    return writeWholeFile(folder / toPath(kManifestName), manifestText(bank, sounds));
}

// The steps depend on their order: the directory is read before the folder is touched, the old
// manifest goes before the sounds are written, and the new one is written last, from what
// extractBank says it wrote.
int extract(const std::string& bank, const std::string& dir) {
    Directory directory;
    {
        // A bank that cannot be read leaves no new empty folder behind.
        InFile in;
        if (auto opened = in.open(toPath(bank)); !opened)
            return fail(Error{bank, "cannot be opened: " + opened.error().reason});
        DirectoryResult d = readDirectory(in, bank);
        if (!d.status) return fail(d.status.error());
        // Copied out of the block because the warnings and the manifest need the entry names
        // later, after this reader is closed. extractBank is given the path and not this reader.
        directory = d.directory;
    }
    const fs::path folder = toPath(dir);
    std::error_code ec;
    // symlink_status looks at the link itself and is_directory at what it leads to. A link to a
    // folder is therefore accepted, while a link that leads nowhere exists without being a folder
    // and is refused here with a plain message.
    if (fs::exists(fs::symlink_status(folder, ec)) && !fs::is_directory(folder, ec))
        return fail(Error{dir, "is not a folder"});
    // create_directories returns false both when the folder was already there and when it failed,
    // so the error code has to decide between the two.
    if (!fs::create_directories(folder, ec) && ec)
        return fail(Error{dir, "cannot be created: " + folderTrouble(folder, ec.value())});
    if (!fs::is_directory(folder, ec)) return fail(Error{dir, "is not a folder"});
    // An older manifest would describe other sounds once these replace some;
    // one that is a link, has other names or another owner stays, and the
    // new one is written into it.
    const fs::path manifest = folder / toPath(kManifestName);
    // Removing it before the sounds are written means that an extraction that stops half-way does
    // not leave the old list beside new files. A failed removal is ignored, as the new manifest is
    // written over that name in the end.
    if (fs::is_regular_file(fs::symlink_status(manifest, ec)) && !removingLosesSomething(manifest))
        fs::remove(manifest, ec);
    // Every sound goes into the folder checked here, even if its name is
    // swapped for a link to elsewhere while they are written.
    const PinnedFolder held(folder);
    ExtractResult r = extractBank(toPath(bank), held.where(), nullptr, SameFileName::KeepBoth,
                                  ExistingFile::KeepUnwritable);
    // r.status is looked at after this loop, not before it: the sounds written before a failure
    // are in the folder, so their names and warnings are printed first. The failure then ends the
    // command without a manifest.
    std::vector<ManifestSound> sounds;
    for (const auto& f : r.written) {
        out(printable(f.fileName));
        // When not empty, this is the reason shown in the parentheses of the warning. The entry's
        // own name is not in f, so it is looked up in the directory by position.
        if (!f.unusableName.empty())
            for (const auto& e : directory.sounds)
                if (e.index == f.entry)
                    warn(bank + ": the entry name \"" + utf8FromCp1252(e.name) +
                         "\" cannot be a file name (" + f.unusableName + "); entry " +
                         std::to_string(f.entry) + " is written as \"" + f.fileName + "\"");
        for (const auto& e : directory.sounds)
            if (e.index == f.entry) {
                // The manifest gets the name at its full width of kNameSize bytes, filled with
                // NULs, and not the shortened form used for display. createFrom hands these bytes
                // on to the new bank, which is how a bank can come back byte for byte.
                std::string name8 = e.name;
                name8.resize(kNameSize, '\0');
                sounds.push_back(ManifestSound{e.index, name8, f.fileName});
            }
        // A negative value means that no earlier entry made the same file name. Otherwise it is a
        // position in the bank and not an index into r.written, which is why the earlier file has
        // to be searched for.
        if (f.sameNameAs < 0) continue;
        std::string earlier;
        for (const auto& g : r.written)
            if (g.entry == f.sameNameAs) earlier = g.fileName;
        warn(bank + ": entries " + std::to_string(f.sameNameAs) + " and " +
             std::to_string(f.entry) + " make the same file name \"" + earlier + "\"; entry " +
             std::to_string(f.entry) + " is written as \"" + f.fileName + "\"");
    }
    if (!r.status) return fail(r.status.error());
    // A bank without sounds gives no manifest: nothing could be built from it.
    if (!sounds.empty())
        if (auto written = writeManifest(held.where(), bank, sounds); !written)
            return fail(written.error());
    return 0;
}

// A VOC or a WAV by its own first bytes, whatever its name says.
bool looksLikeSound(const std::string& file) {
    InFile in;
    // True here keeps a missing file from being called "not a sound": the function that reads the
    // file gives the real reason.
    if (!in.open(toPath(file))) return true; // the writer reports it
    // Twenty bytes is the length of the longest signature tested, the 19 characters of "Creative
    // Voice File" and the 0x1A after them. RIFF with WAVE needs 12 and the other two need 4.
    std::array<std::uint8_t, 20> head{};
    const Result<std::size_t> n = in.readAt(0, head);
    // The view covers just the bytes that were read, so a short file cannot match on the zeros
    // left in the array. A failed read gives an empty view and the answer false.
    const std::string_view h(reinterpret_cast<const char*>(head.data()), n ? *n : 0);
    // The length test has to stand before substr(8, 4), which throws when the view is shorter than
    // 8 bytes. The substr calls that start at 0 are fine on any length, even on an empty view.
    return h == "Creative Voice File\x1A" ||
           (h.size() >= 12 && h.substr(0, 4) == "RIFF" && h.substr(8, 4) == "WAVE") ||
           h.substr(0, 4) == "OggS" || h.substr(0, 4) == "fLaC";
}

// files must hold at least kSounds paths, as the loops index it without a check; runCommand has
// counted them before it comes here. File i becomes key ALT+F(i + 1).
int create(const std::string& outArg, const std::vector<std::string>& files) {
    std::array<std::string, kSounds> names;
    // The file name alone goes into the derivation, without its folder, and all ten are handed
    // over together.
    for (int i = 0; i < kSounds; ++i)
        names[i] = fromPath(toPath(files[i]).filename());
    auto entryNames = deriveEntryNames(names);
    std::array<BankSound, kSounds> sounds;
    for (int i = 0; i < kSounds; ++i)
        sounds[i] = BankSound{toPath(files[i]), entryNames[i]};
    const std::string outName = withRtsSuffix(outArg);
    // The format takes any bytes; the warnings tell what the game will not.
    // Judged before writing: a sound may be the very file the bank replaces.
    std::vector<std::string> notSounds;
    for (const auto& f : files)
        if (!looksLikeSound(f)) notSounds.push_back(f);
    std::vector<std::pair<int, std::int64_t>> sizes;
    for (int i = 0; i < kSounds; ++i) {
        std::error_code ec;
        const auto size = fs::file_size(toPath(files[i]), ec);
        // A size that cannot be read is entered as 1, so that the key is not reported as silent
        // for a file nobody could measure. If the file really is missing, writeBank fails and no
        // warning is printed at all.
        sizes.emplace_back(i + 1, ec ? 1 : static_cast<std::int64_t>(size));
    }
    if (auto written = writeBank(toPath(outName), sounds); !written) return fail(written.error());
    for (const auto& f : notSounds)
        warn(f + " is neither a VOC nor a WAV file; it was packed as it is");
    // kSounds + 2 is 12, more than any key's position, so silentKeys words each silent key as
    // "empty" and not as "not in the directory". It is also the count createFrom works out for
    // sounds at 1 to 10.
    for (const auto& s : silentKeys(sizes, kSounds + 2))
        warn(outName + ": " + s + " (its sound file is empty)");
    // The name is printed last and after a successful write alone, so a script that reads it from
    // standard output can count on the bank being there.
    out(printable(outName));
    return 0;
}

// --- create --from ---

// Far more than ten lines of any manifest; a bigger file is not one.
constexpr std::uint64_t kMaxManifestBytes = 1 << 20;

int createFrom(const std::string& outArg, const std::string& dir) {
    const fs::path folder = toPath(dir);
    const fs::path path = folder / toPath(kManifestName);
    const std::string manifestName = fromPath(path);
    std::string text;
    {
        InFile in;
        if (auto opened = in.open(path, false); !opened)
            return fail(Error{manifestName, "cannot be opened: " + opened.error().reason});
        // Tested before the buffer is sized, so a wrong or huge file costs an error message and
        // not its own size in memory. The limit is 1 << 20, or 1,048,576 bytes.
        if (in.size() > kMaxManifestBytes)
            return fail(Error{manifestName, "is too large for a list of ten sounds"});
        // The whole file has to arrive: a read that ends early is refused as well, since a list
        // cut in the middle could still parse and would give a bank with fewer sounds. In that
        // case there is no system reason to add to the message.
        text.resize(static_cast<std::size_t>(in.size()));
        if (const Result<std::size_t> n =
                in.readAt(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
            !n || *n != text.size())
            return fail(Error{manifestName,
                              "cannot be read" + (n ? std::string() : ": " + n.error().reason)});
    }
    const auto listed = parseManifest(text);
    // parseManifest sees the text and not the path, so the error is built again here with the
    // manifest's name in front of its reason.
    if (!listed) return fail(Error{manifestName, listed.error().reason});
    std::vector<PlacedSound> sounds;
    for (const auto& ms : *listed) {
        const fs::path p = folder / toPath(ms.file);
        // A link would lead out of the folder the manifest speaks for.
        std::error_code ec;
        // symlink_status is needed because status would follow the link and describe its target.
        // The check comes before anything is written, so one link in the list means no bank.
        if (fs::is_symlink(fs::symlink_status(p, ec)))
            return fail(
                Error{manifestName, "line " + std::to_string(ms.line) + ": " + printable(ms.file) +
                                        " is a link; the manifest names files in its own folder"});
        sounds.push_back(PlacedSound{ms.position, p, ms.entryName});
    }
    const std::string outName = withRtsSuffix(outArg);
    // Judged before writing, as create judges them: the bank may replace
    // one of its own sounds.
    std::vector<std::string> notSounds;
    std::vector<std::pair<int, std::int64_t>> sizes;
    for (const auto& ps : sounds) {
        if (!looksLikeSound(fromPath(ps.path))) notSounds.push_back(fromPath(ps.path));
        std::error_code ec;
        const auto size = fs::file_size(ps.path, ec);
        // As in create, a size that cannot be read counts as 1 and does not make the key silent.
        sizes.emplace_back(ps.position, ec ? 1 : static_cast<std::int64_t>(size));
    }
    if (auto written = writePlacedBank(toPath(outName), sounds); !written)
        return fail(written.error());
    // This takes the list to be non-empty and in ascending order of position, so that its first
    // and last elements hold the lowest and the highest one.
    const bool markers = sounds.front().position > 0;
    // The number of directory entries, which silentKeys compares the keys with. Sounds at 1 to 10
    // give 10 + 1 + 1 = 12, and a list that starts at 0 and ends at 10 gives 11. Sounds at 1 to 4
    // give 6, so key 5 is called empty and keys 6 to 10 not in the directory.
    const std::int32_t count = sounds.back().position + 1 + (markers ? 1 : 0);
    for (const auto& ps : sounds) {
        const std::string f = fromPath(ps.path);
        // Such sounds are packed all the same, so that a bank with an entry 0 or more than ten
        // sounds can be rebuilt; the warning is all they cause. For the message the NULs that fill
        // the name are cut off. For a name of nothing but NULs, npos + 1 wraps to 0 and the text
        // is empty.
        if (ps.position < 1 || ps.position > kSounds)
            warn(outName + ": entry " + std::to_string(ps.position) + " \"" +
                 utf8FromCp1252(ps.entryName.substr(0, ps.entryName.find_last_not_of('\0') + 1)) +
                 "\" (" + f + ") is never played: the game plays entries 1 to 10");
    }
    for (const auto& f : notSounds)
        warn(f + " is neither a VOC nor a WAV file; it was packed as it is");
    // No mention of an empty sound file here, unlike in create: a key may also be silent because
    // the manifest has no line for it.
    for (const auto& s : silentKeys(sizes, count))
        warn(outName + ": " + s);
    out(printable(outName));
    return 0;
}

// --- replace ---

int replace(const std::string& bank, int position, const std::string& file,
            const std::optional<std::string>& entryName) {
    if (auto replaced = replaceSound(toPath(bank), position, toPath(file), entryName); !replaced)
        return fail(replaced.error());
    if (!looksLikeSound(file))
        warn(file + " is neither a VOC nor a WAV file; it was packed as it is");
    out(printable(bank));
    return 0;
}

// --- convert: one sound made playable for the original game ---

int convert(const std::string& in, const std::string& outArg) {
    // On success the result holds the warnings of the conversion, which are printed under the name
    // of the input. They do not change the exit status.
    const auto r = makePlayable(toPath(in), toPath(outArg));
    if (!r) return fail(r.error());
    for (const auto& w : *r)
        warn(in + ": " + w);
    out(printable(outArg));
    return 0;
}

// --- check ---

void printCheck(const std::string& label, const SoundCheck& c) {
    // Builds the first line from what is known: the coding is left out when empty, and the whole
    // part with rate, bits, channels and length when the rate is 0. label is printed as it comes,
    // so callers pass it already escaped.
    std::string what = c.kind;
    if (!c.coding.empty()) what += ", " + c.coding;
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
    // One indented line for each verdict, with the engines it holds for in front. jsonVerdicts
    // walks the same list, so both forms of the report name the same engines.
    for (const EngineVerdict& v : engineVerdicts(c))
        out("  " + v.engines + ": " + printable(verdictText(v.verdict)));
    for (const auto& n : c.notes)
        out("  note: " + printable(n));
}

std::string jsonVerdict(const Verdict& v) {
    // The reason is a bare null when the sound plays. A condition attached to a verdict does not
    // appear here but in the objects of jsonVerdicts.
    return std::string("{\"plays\": ") + (v.plays ? "true" : "false") +
           ", \"reason\": " + (v.plays ? "null" : jsonString(v.reason)) + "}";
}

// One object per verdict, each naming the engines it speaks for.
std::string jsonVerdicts(const SoundCheck& c) {
    std::string all;
    for (const EngineVerdict& v : engineVerdicts(c))
        all += std::string(all.empty() ? "" : ", ") + "{\"engines\": " + jsonString(v.engines) +
               ", \"plays\": " + (v.verdict.plays ? "true" : "false") +
               ", \"reason\": " + (v.verdict.plays ? "null" : jsonString(v.verdict.reason)) +
               ", \"condition\": " + jsonOrNull(v.verdict.condition) + "}";
    return "[" + all + "]";
}

// One sound of a check as a JSON object; a loose file has no position or name.
std::string jsonSound(const SoundCheck& c, const EntryCheck* e) {
    char seconds[32];
    // Infinity and "not a number" would be printed as words, which JSON does not accept as
    // numbers, so they become 0.000.
    std::snprintf(seconds, sizeof seconds, "%.3f", std::isfinite(c.seconds) ? c.seconds : 0.0);
    std::string notes;
    for (const auto& n : c.notes)
        notes += (notes.empty() ? "" : ", ") + jsonString(n);
    // Without an entry, position, key and name are null but still present, so every sound object
    // has the same fields whether it comes from a bank or from a loose file.
    return std::string("{\"position\": ") + (e ? std::to_string(e->index) : "null") +
           ", \"key\": " + (e ? jsonKey(e->index) : "null") +
           ", \"name\": " + (e ? jsonName(e->name) : "null") + ", \"kind\": " + jsonString(c.kind) +
           ", \"coding\": " + jsonOrNull(c.coding) + ", \"rate\": " + std::to_string(c.rate) +
           ", \"bits\": " + std::to_string(c.bits) +
           ", \"channels\": " + std::to_string(c.channels) + ", \"seconds\": " + seconds +
           ", \"bytes\": " + std::to_string(c.bytes) +
           ", \"original\": " + jsonVerdict(c.original) + ", \"ports\": " + jsonVerdict(c.ports) +
           ", \"verdicts\": " + jsonVerdicts(c) + ", \"notes\": [" + notes + "]}";
}

// What --json needs to remember about one file, since its object can be printed only after all
// files are done. In plain mode the lines go out at once and the two lists of JSON objects stay
// empty.
struct CheckedFile {
    std::string file;
    std::string type; // "bank", "sound", or empty when it could not be opened
    // Set when the file could not be opened or the bank's directory could not be read. A single
    // sound that cannot be read does not set it; that shows in the sound's own object.
    std::optional<Error> error;
    std::vector<std::string> sounds; // JSON objects
    std::vector<std::string> silent; // JSON objects: the keys of a bank that play nothing
};

// A file without sounds takes one line. Otherwise its head, each sound and its tail get lines of
// their own, and the tail closes both the list of sounds and the object.
void printCheckJson(const std::vector<CheckedFile>& files) {
    out("{");
    out(std::string("  \"files\": [") + (files.empty() ? "]" : ""));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const CheckedFile& f = files[i];
        std::string silent;
        for (const auto& s : f.silent)
            silent += (silent.empty() ? "" : ", ") + s;
        std::string head = "    {\"file\": " + jsonString(f.file) +
                           ", \"type\": " + jsonOrNull(f.type) +
                           ", \"error\": " + (f.error ? jsonString(errorText(*f.error)) : "null") +
                           ", \"silent_keys\": [" + silent + "], \"sounds\": [";
        const std::string tail = std::string("]}") + (i + 1 < files.size() ? "," : "");
        if (f.sounds.empty()) {
            out(head + tail);
            continue;
        }
        out(head);
        for (std::size_t k = 0; k < f.sounds.size(); ++k)
            out("      " + f.sounds[k] + (k + 1 < f.sounds.size() ? "," : ""));
        out("    " + tail);
    }
    if (!files.empty()) out("  ]");
    out("}");
}

// Exit 1 when a file or a sound in it could not be read, else 3 when some
// sound would not play in the original game: scripts tell the two apart.
int check(const std::vector<std::string>& files, bool json) {
    // Both are collected over all files and weighed at the end, so the order of the arguments does
    // not change the exit status.
    bool unreadable = false, silent = false;
    std::vector<CheckedFile> checked;
    // A kind of "?" marks a sound that could not be read, and it is not counted as silent as well.
    // The verdict for the original game alone decides here: a sound that plays in the ports but
    // not in the original still gives 3.
    auto tally = [&](const SoundCheck& c) {
        if (c.kind == "?")
            unreadable = true;
        else if (!c.original.plays)
            silent = true;
    };
    for (const auto& f : files) {
        CheckedFile cf{f, {}, std::nullopt, {}, {}};
        InFile in;
        if (auto opened = in.open(toPath(f)); !opened) {
            cf.error = Error{f, "cannot be opened: " + opened.error().reason};
            // Called for its message; the status it returns is dropped. One bad file does not end
            // the run, as unreadable carries the failure to the end while the other files are
            // still checked.
            fail(*cf.error);
            unreadable = true;
            checked.push_back(std::move(cf));
            continue;
        }
        // The first four bytes decide between a bank and a sound, whatever the file is called. A
        // file with fewer than four bytes cannot match and is checked as a sound.
        std::array<std::uint8_t, 4> head{};
        const Result<std::size_t> n = in.readAt(0, head);
        if (n && *n == 4 &&
            std::string_view(reinterpret_cast<const char*>(head.data()), 4) == kSignature) {
            cf.type = "bank";
            DirectoryResult d = readDirectory(in, f);
            // Unlike list, which prints the entries read before the failure, check judges none of
            // them when the directory is damaged.
            if (!d.status) {
                cf.error = d.status.error();
                fail(d.status.error());
                unreadable = true;
                checked.push_back(std::move(cf));
                continue;
            }
            if (d.directory.sounds.empty() && !json) out(printable(f) + ": no sounds");
            for (const auto& e : checkBank(in, d.directory)) {
                tally(e.sound);
                if (json) {
                    cf.sounds.push_back(jsonSound(e.sound, &e));
                    continue;
                }
                // The player's view: entry N is ALT+FN.
                std::string label = printable(f) + " entry " + std::to_string(e.index);
                // Entry 0 and entries above 10 have no key, so their label ends with the position
                // and the name.
                if (e.index >= 1 && e.index <= kSounds)
                    label += " (ALT+F" + std::to_string(e.index) + ")";
                printCheck(label + " \"" + shownName(e.name) + "\"", e.sound);
            }
            // A key without a sound is as silent in the game as one it will not play.
            std::vector<std::pair<int, std::int64_t>> sizes;
            // silentKeys wants the size of each entry by position, so this covers entries of size
            // 0 and keys the directory lacks. Both set silent and lead to exit status 3, even when
            // each sound that is there plays.
            for (const auto& e : d.directory.sounds)
                sizes.emplace_back(e.index, e.size);
            const auto keys = silentKeys(sizes, d.directory.count);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                silent = true;
                if (!json) {
                    out(printable(f) + " " + keys[k]);
                    continue;
                }
                const std::string& text = keys[k];
                // Takes the text of silentKeys apart. For "entry 10 (ALT+F10): empty: this key
                // plays nothing", substr(6) starts at "10 (" and stoi stops at the space, giving
                // 10; the first ": " stands after the bracket, so the reason is "empty: this key
                // plays nothing".
                const int position = std::stoi(text.substr(6));
                cf.silent.push_back("{\"position\": " + std::to_string(position) +
                                    ", \"key\": " + jsonKey(position) + ", \"reason\": " +
                                    jsonString(text.substr(text.find(": ") + 2)) + "}");
            }
        } else {
            cf.type = "sound";
            // A loose file is one sound that fills it from byte 0 to its end, where a bank's
            // entries are parts of the file.
            SoundCheck c = checkSound(in, 0, in.size());
            tally(c);
            if (json)
                cf.sounds.push_back(jsonSound(c, nullptr));
            else
                printCheck(printable(f), c);
        }
        checked.push_back(std::move(cf));
    }
    if (json) printCheckJson(checked);
    // Unreadable goes before silent: when both happened, 3 would wrongly tell a script that every
    // file had been read.
    return unreadable ? 1 : silent ? 3 : 0;
}

void printUsage() {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        // The seven spaces are as wide as "usage: ", so the commands line up under the first one.
        out((i == 0 ? "usage: " : "       ") + usageLine(kCommands[i]));
        if (!kCommands[i].other.empty()) out("       " + otherUsageLine(kCommands[i]));
    }
    out("       vorlix-rts --help | --version");
    out("       vorlix-rts COMMAND --help");
}

void printHelp() {
    out("vorlix-rts reads and writes RTS sound banks.");
    out("");
    printUsage();
    for (const auto& c : kCommands) {
        out("");
        out(std::string(c.name) + " " + (c.options.empty() ? "" : std::string(c.options) + " ") +
            std::string(c.operands));
        if (!c.other.empty()) out(std::string(c.name) + " " + std::string(c.other));
        std::string_view text = c.help;
        // Cuts the help into lines so that each can be indented. min turns a missing newline into
        // the end of the text. For "a\nb\n" the lines start at 0 and 2, and then at is 4, the
        // length, so the final newline adds no empty line.
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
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
    if (!c.other.empty()) out("       " + otherUsageLine(c));
    out("");
    // The help already ends with a newline, so the one added here makes a blank line. The last
    // newline is removed because out writes its own.
    std::string text = std::string(c.help) + "\n" + std::string(kExitStatus);
    text.pop_back();
    out(text);
}

std::string given(std::size_t n) {
    return n == 0 ? "none given" : std::to_string(n) + " given";
}

// What follows the command on its command line.
struct Invocation {
    std::vector<std::string> operands;
    bool json = false;
    // Optional, so that an option left out differs from one given an empty value: "--name=" sets
    // name to an empty text, which runReplace then passes to entryNameFromText like any other.
    std::optional<std::string> from, name;
};

// Options may stand anywhere before "--"; "-" alone is a file name. A value
// follows its option as the next argument or after "=". The exit status when
// the run ends here (help printed, a usage error reported), else nothing.
std::optional<int> readOptions(const Command& cmd, const std::vector<std::string>& args,
                               Invocation& inv) {
    bool options = true;
    // Starts at 1 because args[0] is the command itself. Arguments are handled from left to right,
    // so a mistake before --help is reported as an error, while one after it is not reached.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            // The "--" itself is dropped and everything behind it is an operand, a second "--"
            // included.
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            printCommandHelp(cmd);
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-') {
            // Splits at the first "=", so "--from=a=b" gives the folder "a=b". Without one, eq is
            // npos and substr returns the whole argument as the key.
            const std::size_t eq = a.find('=');
            const std::string key = a.substr(0, eq);
            // Points at the field the option fills, or is null when this command does not take the
            // option. That is how --from on any command but create ends as an unknown option.
            std::optional<std::string>* value = key == "--from" && cmd.name == "create" ? &inv.from
                                                : key == "--name" && cmd.name == "replace"
                                                    ? &inv.name
                                                    : nullptr;
            if (key == "--json" && (cmd.name == "list" || cmd.name == "check")) {
                if (eq != std::string::npos) return usageError(cmd.name, "--json takes no value");
                inv.json = true;
            } else if (value) {
                // The inner test asks whether the field is already set, even to an empty text. A
                // second value is refused instead of silently replacing the first.
                if (*value) return usageError(cmd.name, key + " is given twice");
                // With no "=", the next argument is taken as the value whatever it looks like, and
                // ++i keeps it from being read again. "--name --" therefore gives the name "--"
                // and does not end the options.
                if (eq != std::string::npos)
                    *value = a.substr(eq + 1);
                else if (i + 1 < args.size())
                    *value = args[++i];
                else
                    return usageError(
                        cmd.name, key + (key == "--from" ? " needs a folder" : " needs a name"));
            } else {
                return usageError(cmd.name,
                                  "unknown option \"" + a + "\" for " + std::string(cmd.name));
            }
        } else {
            inv.operands.push_back(a);
        }
    }
    return std::nullopt;
}

// replace: the position is one of the ALT+F keys, a new name one an entry can have.
int runReplace(const Command& cmd, const Invocation& inv) {
    const std::vector<std::string>& operands = inv.operands;
    const std::size_t n = operands.size();
    if (n != 3)
        return usageError(cmd.name, "replace needs a bank, a position and a file; " + given(n));
    const std::string& p = operands[1];
    // Two digits at most keep stoi from overflowing, and digits alone keep it from throwing.
    // Anything else becomes 0, which the range test refuses with the same message as "0" or "11".
    // A leading zero is allowed, so "01" is key 1.
    const bool digits = !p.empty() && p.size() <= 2 && std::all_of(p.begin(), p.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    const int position = digits ? std::stoi(p) : 0;
    if (position < 1 || position > kSounds)
        return usageError(cmd.name,
                          "the position \"" + p + "\" is not one of 1 to 10 (the ALT+F keys)");
    std::optional<std::string> entryName;
    // A name that cannot be used is a mistake on the command line, so it ends with status 2 before
    // the bank is opened. Without --name, entryName stays unset, which tells replaceSound that no
    // new name was asked for.
    if (inv.name) {
        auto typed = entryNameFromText(*inv.name);
        if (!typed)
            return usageError(cmd.name, "the entry name \"" + *inv.name +
                                            "\" cannot be used: " + typed.error().reason);
        entryName = *typed;
    }
    return replace(operands[0], position, operands[2], entryName);
}

// The command run on its operands, once they are counted.
int runCommand(const Command& cmd, const Invocation& inv) {
    // Each branch counts the operands before it indexes them, so the functions it calls need no
    // check of their own. The branches compare names, and they cover every row of kCommands.
    const std::vector<std::string>& operands = inv.operands;
    const bool json = inv.json;
    const std::optional<std::string>& from = inv.from;
    const std::size_t n = operands.size();
    if (cmd.name == "list") {
        if (n != 1) return usageError(cmd.name, "list needs exactly one bank; " + given(n));
        return list(operands[0], json);
    }
    if (cmd.name == "extract") {
        if (n != 2) return usageError(cmd.name, "extract needs a bank and a folder; " + given(n));
        return extract(operands[0], operands[1]);
    }
    // Has to stand before the plain create branch, which would take the single output for a
    // command line with its ten sounds missing.
    if (cmd.name == "create" && from) {
        if (n != 1)
            return usageError(cmd.name, "create --from needs an output and no sounds; " +
                                            (n == 0 ? std::string("none given")
                                                    : std::to_string(n) + " operands given"));
        return createFrom(operands[0], *from);
    }
    if (cmd.name == "create") {
        // n == 0 is tested first because n - 1 would wrap around to a huge number. The output is
        // not a sound, so the message counts n - 1 of them.
        if (n == 0 || !fillsEveryKey(n - 1))
            return usageError(cmd.name, "create needs an output and exactly ten sounds; " +
                                            (n == 0 ? std::string("none given") : given(n - 1)));
        return create(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()));
    }
    if (cmd.name == "replace") return runReplace(cmd, inv);
    if (cmd.name == "convert") {
        if (n != 2) return usageError(cmd.name, "convert needs a sound and an output; " + given(n));
        return convert(operands[0], operands[1]);
    }
    // No name is compared here: check is the one command left after the branches above.
    if (n == 0) return usageError(cmd.name, "check needs at least one bank or sound; none given");
    return check(operands, json);
}

// The general options are recognised as the first argument and must stand alone. Otherwise the
// first argument names the command, and readOptions and runCommand see to the rest.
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
    // The length test lets "-" alone pass, which then ends as an unknown command and not as an
    // unknown option.
    if (first.size() > 1 && first[0] == '-')
        return usageError("", "unknown option \"" + first + "\"");
    const Command* cmd = nullptr;
    for (const auto& c : kCommands)
        if (c.name == first) cmd = &c;
    if (!cmd) return usageError("", "unknown command \"" + first + "\"");

    Invocation inv;
    // A value means that the run is over, with 0 after a printed help or 2 after a usage error, so
    // it must be returned before the operands are counted.
    if (auto done = readOptions(*cmd, args, inv)) return *done;
    return runCommand(*cmd, inv);
}

} // namespace

int main(int argc, char** argv) {
    try {
        // finish wraps the whole run so that help and version texts are checked for a failed write
        // just like the output of a command. Reading the arguments is inside the try as well.
        return finish(run(utf8Arguments(argc, argv)));
    } catch (const std::exception& e) {
        // Whatever slipped through is still one line and a failure.
        say(std::string("cannot go on: ") + e.what());
        return 1;
    }
}
