// Arbitrary bytes opened as a bank and extracted into a fresh folder. Besides
// crashes, it stops on any file written outside that folder, an extracted file
// that differs from its entry's bytes, more than ten files, or a file left open.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <unistd.h>

#include "base/fileio.h"
#include "base/text.h"
#include "fuzz_support.h"
#include "rts/reader.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_bank: %s\n", what.c_str());
    std::abort();
}

using fuzz::openFds;
using fuzz::readFile;

// A private scratch root per process, on tmpfs where there is one:
//   root/in/input.rts   the bank
//   root/out/           the folder extracted into
//   root/side/keep      a neighbour that must stay as it is
struct Scratch {
    fs::path root, in, bank, out, side, keep;
    static constexpr std::string_view kKeep = "keep";

    Scratch() {
        std::error_code ec;
        root = fuzz::scratchRoot("vorlix-fuzz-bank-");
        in = root / "in";
        bank = in / "input.rts";
        out = root / "out";
        side = root / "side";
        keep = side / "keep";
        fs::create_directories(in);
        fs::create_directories(side);
        std::ofstream(keep, std::ios::binary) << kKeep;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// Everything under root, links not followed, as paths relative to it.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> all;
    const std::size_t prefix = root.string().size() + 1;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) fault("cannot walk the scratch root: " + ec.message());
        all.insert(it->path().string().substr(prefix));
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scratch& s = scratch();
    std::error_code ec;
    fs::remove_all(s.out, ec);
    fs::create_directory(s.out);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!fuzz::writeFile(s.bank, input)) fault("cannot write the input file " + s.bank.string());

    const int fdsBefore = openFds();
    EntryTables tables;
    ExtractResult r = extractBank(s.bank, s.out, &tables);
    if (openFds() != fdsBefore) fault("a file was left open");

    // Nothing beside the target folder changed, and nothing but plain files
    // appeared inside it.
    std::set<std::string> files;
    for (const auto& p : tree(s.root)) {
        if (p == "in" || p == "in/input.rts" || p == "out" || p == "side" || p == "side/keep")
            continue;
        if (p.rfind("out/", 0) != 0 || p.find('/', 4) != std::string::npos)
            fault("written outside the target folder: " + p);
        if (!fs::is_regular_file(fs::symlink_status(s.root / p)))
            fault("not a plain file in the target folder: " + p);
        files.insert(p.substr(4));
    }
    if (readFile(s.keep) != Scratch::kKeep) fault("the neighbouring file changed");
    if (readFile(s.bank) != input) fault("the bank itself changed");
    if (files.size() > static_cast<std::size_t>(kSounds)) fault("more than ten files written");

    // What was reported written matches the directory entry by entry; a later
    // entry of the same name and kind replaces the earlier file.
    InFile bank;
    if (!bank.open(s.bank)) fault("cannot reopen the input");
    DirectoryResult d = readDirectory(bank, "input.rts");
    if (r.taken != static_cast<int>(d.directory.sounds.size()) || r.taken > kSounds)
        fault("entries taken differ from the directory");
    if (!d.status && !r.written.empty()) fault("files written despite a bad directory");
    if (r.status && r.written.size() != d.directory.sounds.size())
        fault("a sound is missing although extraction succeeded");
    if (r.written.size() > d.directory.sounds.size()) fault("more files reported than entries");
    for (int k = 0; k < r.taken; ++k) {
        const BankEntry& e = d.directory.sounds[static_cast<std::size_t>(k)];
        if (tables.names[k].size() != static_cast<std::size_t>(kNameSize) ||
            tables.offsets[k] != e.offset + 1 || tables.sizes[k] != e.size)
            fault("entry tables differ from the directory at slot " + std::to_string(k));
    }
    std::map<std::string, std::string> expected;
    for (std::size_t k = 0; k < r.written.size(); ++k) {
        const BankEntry& e = d.directory.sounds[k];
        const ExtractedFile& f = r.written[k];
        const auto at = static_cast<std::size_t>(e.offset);
        const auto n = static_cast<std::size_t>(e.size);
        if (at > size || n > size - at) fault("an entry past the end of the file was written");
        std::string_view bytes = input.substr(at, n);
        SoundKind kind = kindOfData(bytes);
        if (f.kind != kind || f.size != e.size)
            fault("reported file differs from its entry: " + f.fileName);
        // A name that cannot be a file name comes back as "<name> (entry N).<ext>".
        const std::string own = soundFileName(slotName(e.name), kind);
        const std::string tail = " (entry " + std::to_string(e.index) + ")" + extensionOf(kind);
        if (f.unusableName.empty()
                ? f.fileName != own
                : isPortableFileName(own) || !isPortableFileName(f.fileName) ||
                      f.fileName.size() < tail.size() ||
                      f.fileName.compare(f.fileName.size() - tail.size(), tail.size(), tail) != 0)
            fault("reported file name does not follow its entry's: " + f.fileName);
        expected[f.fileName] = std::string(bytes);
    }
    if (expected.size() != files.size()) fault("files on disk differ from the files reported");
    for (const auto& [name, bytes] : expected) {
        if (!files.count(name)) fault("reported file missing: " + name);
        if (readFile(s.out / toPath(name)) != bytes)
            fault("file differs from its entry's bytes: " + name);
    }
    return 0;
}
