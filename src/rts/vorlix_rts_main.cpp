// vorlix-rts: bank files from the command line, on the same library as the window.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
    "       vorlix-rts --help | --version\n";

constexpr const char* kHelp =
    "vorlix-rts reads and writes RTS sound banks.\n"
    "\n"
    "  list BANK            print each sound entry: position, name, kind, size, offset\n"
    "  extract BANK DIR     write each sound into DIR as NAME.wav or NAME.voc\n"
    "  create OUT S1..S10   write a bank of exactly ten VOC or WAV files, in order;\n"
    "                       \".rts\" is added to OUT unless it ends so already\n"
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
        std::array<std::uint8_t, 4> head{};
        std::int64_t n = in.readAt(static_cast<std::uint64_t>(e.offset), head);
        SoundKind kind = kindOfData(std::string_view(reinterpret_cast<const char*>(head.data()),
                                                     n > 0 ? static_cast<std::size_t>(n) : 0));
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
    if (cmd == "create" && args.size() == 2 + kSounds)
        return create(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    return usage();
}
