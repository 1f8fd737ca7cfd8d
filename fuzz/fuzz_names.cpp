// Entry names derived from arbitrary file names, and the text helpers under
// them: names are always eight bytes without NUL, the Windows-1252 round trip
// holds, and a name accepted as portable never leaves its folder.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "base/text.h"
#include "rts/bank.h"
#include "rts/reader.h"
#include "rts/writer.h"

namespace fs = std::filesystem;
using namespace vorlix;

namespace {

[[noreturn]] void fault(const std::string& what, std::string_view input) {
    std::fprintf(stderr, "fuzz_names: %s\n  for:", what.c_str());
    for (unsigned char c : input)
        std::fprintf(stderr, " %02X", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

void checkEntryName(const std::string& n, std::string_view from) {
    if (n.size() != static_cast<std::size_t>(kNameSize)) fault("entry name not eight bytes", from);
    if (n.find('\0') != std::string::npos) fault("entry name holds NUL", from);
}

void checkText(std::string_view s) {
    // Windows-1252 bytes survive the trip through UTF-8 unchanged.
    const std::string utf8 = utf8FromCp1252(s);
    if (cp1252FromUtf8(utf8) != s) fault("cp1252 -> UTF-8 -> cp1252 changed the bytes", s);
    if (charCount(utf8) != s.size()) fault("cp1252 text does not decode one character per byte", s);
    // Any text encodes to one byte per character.
    if (cp1252FromUtf8(s).size() != charCount(s))
        fault("encoding is not one byte per character", s);

    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4}, s.size()}) {
        std::string_view head = dropLastChars(s, n), tail = lastChars(s, n);
        if (std::string(head) + std::string(tail) != s)
            fault("dropLastChars + lastChars is not the text", s);
        if (charCount(tail) != std::min(n, charCount(s)))
            fault("lastChars gave the wrong count", s);
    }
    if (!equalsIgnoringCase(s, upperText(s))) fault("text differs from its own upper case", s);

    const std::string named = withRtsSuffix(std::string(s));
    if (upperText(lastChars(named, 4)) != ".RTS") fault("withRtsSuffix gave no .rts ending", s);
    if (named != s && named != std::string(s) + ".rts") fault("withRtsSuffix changed the name", s);

    // Windows reserves device names whatever extension follows.
    if (isWindowsDeviceName(s) && !isWindowsDeviceName(std::string(s) + ".wav"))
        fault("a device name stops being one with an extension", s);

    if (isPortableFileName(s)) {
        for (char c : s)
            if (c == '/' || c == '\\' || c == ':' || c == '\0' ||
                static_cast<unsigned char>(c) < 0x20)
                fault("portable name holds a separator or control byte", s);
        const fs::path folder = "/scratch/folder";
        const fs::path p = folder / toPath(s);
        if (p.parent_path() != folder || p.filename() != toPath(s) || s == "." || s == "..")
            fault("portable name does not stay directly inside its folder", s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::array<std::string, kSounds> fileNames;
    for (auto& n : fileNames)
        n = in.ConsumeRandomLengthString(64);
    const std::string rest = in.ConsumeRemainingBytesAsString();

    const std::array<std::string, kSounds> names = deriveEntryNames(fileNames);
    for (int i = 0; i < kSounds; ++i) {
        const std::string stem = entryStem(fileNames[i]);
        checkEntryName(stem, fileNames[i]);
        checkEntryName(names[i], fileNames[i]);
        // A repeated name only ever trades its eighth byte for its own position.
        const std::string renamed = stem.substr(0, 7) + static_cast<char>('0' + i);
        if (names[i] != stem && names[i] != renamed)
            fault("derived name unrelated to its stem", fileNames[i]);
        if (i == 0 && names[i] != stem) fault("the first name was changed", fileNames[i]);

        // Written, read back and extracted, an entry name gives a file whose
        // name derives the same entry name again.
        for (SoundKind kind : {SoundKind::Wav, SoundKind::Voc}) {
            const std::string file = soundFileName(slotName(names[i]), kind);
            if (!isPortableFileName(file)) continue;
            if (entryStem(file) != names[i])
                fault("entry name does not survive extraction", names[i]);
        }
        checkText(fileNames[i]);
    }
    checkText(rest);
    return 0;
}
