// vorlix-rts: bank files from the command line, on the same library as the window.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/sound_check.h"
#include "rts/arguments.h"
#include "rts/fileio.h"
#include "rts/reader.h"
#include "rts/text.h"
#include "rts/writer.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

constexpr const char* kUsage =
    "usage: vorlix-rts list BANK\n"
    "       vorlix-rts extract BANK DIR\n"
    "       vorlix-rts create OUT SOUND1 ... SOUND10\n"
    "       vorlix-rts check BANK-OR-SOUND...\n"
    "       vorlix-rts --help | --version\n";

constexpr const char* kHelp =
    "vorlix-rts reads and writes RTS sound banks.\n"
    "\n"
    "  list BANK            print each sound entry: position, name, kind, size, offset\n"
    "  extract BANK DIR     write each sound into DIR as NAME.wav or NAME.voc\n"
    "  create OUT S1..S10   write a bank of exactly ten VOC or WAV files, in order;\n"
    "                       \".rts\" is added to OUT unless it ends so already\n"
    "  check FILE...        for each sound of each bank, VOC or WAV file: what it is,\n"
    "                       and whether the original game and the source ports play\n"
    "                       it (the game plays bank entries 1 to 10, never entry 0);\n"
    "                       exit status 1 when any would not play in the original game\n"
    "\n"
    "Exit status: 0 success, 1 a bad bank or bad input, 2 a usage error.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const Error& e) {
    std::fprintf(stderr, "vorlix-rts: %s\n", e.message().c_str());
    return 1;
}

int list(const std::string& bank) {
    InFile in;
    if (auto err = in.open(toPath(bank)); !err.empty()) return fail(Error{bank, "cannot be opened: " + err});
    DirectoryResult d = readDirectory(in, bank);
    if (d.status != ReadStatus::Ok) return fail(d.error);
    for (const auto& e : d.directory.sounds) {
        const SoundKind kind = kindOfEntry(in, e).value_or(SoundKind::Voc);
        std::printf("%d\t\"%s\"\t%s\t%d\t%d\n", e.index, utf8FromCp1252(slotName(e.name)).c_str(),
                    extensionOf(kind) + 1, e.size, e.offset);
    }
    return 0;
}

int extract(const std::string& bank, const std::string& dir) {
    std::error_code ec;
    fs::create_directories(toPath(dir), ec);
    if (!fs::is_directory(toPath(dir), ec)) return fail(Error{dir, "is not a folder"});
    ExtractResult r = extractBank(toPath(bank), toPath(dir));
    for (const auto& f : r.written) std::printf("%s\n", f.fileName.c_str());
    if (r.status != ReadStatus::Ok) return fail(r.error);
    return 0;
}

int create(const std::string& outArg, const std::vector<std::string>& files) {
    std::array<std::string, kSounds> names;
    for (int i = 0; i < kSounds; ++i) names[i] = fromPath(toPath(files[i]).filename());
    auto entryNames = deriveEntryNames(names);
    std::array<BankSound, kSounds> sounds;
    for (int i = 0; i < kSounds; ++i) sounds[i] = BankSound{toPath(files[i]), entryNames[i]};
    const std::string out = withRtsSuffix(outArg);
    if (auto err = writeBank(toPath(out), sounds)) return fail(*err);
    std::printf("%s\n", out.c_str());
    return 0;
}

void printCheck(const std::string& label, const SoundCheck& c) {
    std::string what = c.kind;
    if (!c.coding.empty()) what += ", " + c.coding;
    if (c.rate > 0) {
        char b[96];
        std::snprintf(b, sizeof b, ", %u Hz, %u bits, %s, %.3f s", c.rate, c.bits,
                      c.channels == 1 ? "mono" : c.channels == 2 ? "stereo" : (std::to_string(c.channels) + " channels").c_str(),
                      c.seconds);
        what += b;
    }
    std::printf("%s: %s\n", label.c_str(), what.c_str());
    auto verdict = [](const Verdict& v) { return v.plays ? std::string("plays") : "does not play: " + v.reason; };
    std::printf("  original game: %s\n", verdict(c.original).c_str());
    std::printf("  source ports: %s\n", verdict(c.ports).c_str());
    for (const auto& n : c.notes) std::printf("  note: %s\n", n.c_str());
}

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
        if (n == 4 && std::string_view(reinterpret_cast<const char*>(head.data()), 4) == kSignature) {
            DirectoryResult d = readDirectory(in, f);
            if (d.status != ReadStatus::Ok) {
                fail(d.error);
                bad = true;
                continue;
            }
            if (d.directory.sounds.empty()) std::printf("%s: no sounds\n", f.c_str());
            for (const auto& e : checkBank(in, d.directory)) {
                printCheck(f + " entry " + std::to_string(e.index) + " \"" + utf8FromCp1252(slotName(e.name)) + "\"",
                           e.sound);
                bad = bad || !e.sound.original.plays;
            }
        } else {
            SoundCheck c = checkSound(in, 0, in.size());
            printCheck(f, c);
            bad = bad || !c.original.plays;
        }
    }
    return bad ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = utf8Arguments(argc, argv);
    if (args.empty()) return usage();
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h") {
        std::fputs(kHelp, stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cmd == "--version") {
        std::printf("vorlix-rts %s\n", VORLIX_VERSION);
        return 0;
    }
    if (cmd == "list" && args.size() == 2) return list(args[1]);
    if (cmd == "extract" && args.size() == 3) return extract(args[1], args[2]);
    if (cmd == "check" && args.size() >= 2) return check(std::vector<std::string>(args.begin() + 1, args.end()));
    if (cmd == "create" && args.size() == 2 + kSounds)
        return create(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    return usage();
}
