#include "rts/writer.h"

#include <vector>

#include "rts/codec.h"
#include "rts/fileio.h"
#include "rts/text.h"

namespace vorlix {

namespace fs = std::filesystem;

std::string entryStem(std::string_view fileName) {
    std::string n = cp1252FromUtf8(dropLastChars(fileName, 4));
    if (n.size() > kNameSize) n.resize(kNameSize);
    // Bytes that cannot stand in a file name on Windows (NUL and the other
    // controls, \ / : * ? " < > |) become "_", so that every bank written here
    // opens again, here and on Windows.
    for (char& c : n) {
        const auto b = static_cast<unsigned char>(c);
        const bool control = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F ||
                             b == 0x90 || b == 0x9D;
        if (control || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    n.resize(kNameSize, '_');
    return n;
}

std::array<std::string, kSounds> deriveEntryNames(const std::array<std::string, kSounds>& fileNames) {
    std::array<std::string, kSounds> names;
    for (int i = 0; i < kSounds; ++i) {
        std::string n = entryStem(fileNames[i]);
        for (int j = 0; j < i; ++j)
            if (names[j] == n) n = n.substr(0, 7) + static_cast<char>('0' + i);
        names[i] = n;
    }
    return names;
}

std::string withRtsSuffix(std::string name) {
    if (upperText(lastChars(name, 4)) != ".RTS") name += ".rts";
    return name;
}

std::optional<Error> writeBank(const fs::path& out, const std::array<BankSound, kSounds>& sounds) {
    const std::string outName = fromPath(out);
    std::array<std::uint64_t, kSounds> sizes{};
    std::uint64_t total = 0;
    std::array<InFile, kSounds> inputs;
    for (int i = 0; i < kSounds; ++i) {
        const std::string srcName = fromPath(sounds[i].path);
        if (sounds[i].entryName.size() != kNameSize)
            return Error{srcName, "the entry name is not eight characters long"};
        if (auto err = inputs[i].open(sounds[i].path, !sounds[i].ownCopy); !err.empty())
            return Error{srcName, "cannot be read: " + err};
        sizes[i] = inputs[i].size();
        total += sizes[i];
    }
    if (total > static_cast<std::uint64_t>(kMaxTotalSoundBytes))
        return Error{outName, "the ten sounds hold " + std::to_string(total) +
                                  " bytes; a bank that can be opened again holds at most " +
                                  std::to_string(kMaxTotalSoundBytes) + " bytes of sound"};
    const ReplaceCheck old = checkReplace(out);
    if (!old.refusal.empty()) return Error{outName, "cannot be replaced: " + old.refusal};

    fs::path folder = out.parent_path();
    if (folder.empty()) folder = ".";
    OutFile file;
    if (auto err = file.createTemporaryIn(folder, fromPath(out.filename())); !err.empty())
        return Error{outName, "cannot be created: " + err};
    // From the start, so that a private bank is never readable meanwhile.
    if (old.mode)
        if (auto err = file.setMode(*old.mode); !err.empty())
            return Error{outName, "cannot be created: " + err};

    std::vector<std::uint8_t> head;
    auto put = [&](std::string_view bytes) { head.insert(head.end(), bytes.begin(), bytes.end()); };
    auto putLong = [&](std::int64_t v) {
        Str4 b = LongToStr4(static_cast<std::int32_t>(v));
        head.insert(head.end(), b.begin(), b.end());
    };
    auto flush = [&]() -> std::string {
        std::string err = file.write(head);
        head.clear();
        return err;
    };

    put(kSignature);
    putLong(kWrittenEntries);
    putLong(static_cast<std::int64_t>(total) + kHeaderSize);
    if (auto err = flush(); !err.empty()) return Error{outName, "cannot be written: " + err};

    for (int i = 0; i < kSounds; ++i) {
        if (auto err = file.copyFrom(inputs[i], 0, sizes[i]); !err.empty()) {
            if (file.writeFailed()) return Error{outName, "cannot be written: " + err};
            return Error{fromPath(sounds[i].path), "cannot be copied into the bank: " + err};
        }
        inputs[i].close();
    }

    putLong(0);
    putLong(0);
    put(kStartMarker);
    std::int64_t offset = kHeaderSize;
    for (int i = 0; i < kSounds; ++i) {
        putLong(offset);
        putLong(static_cast<std::int64_t>(sizes[i]));
        put(sounds[i].entryName);
        offset += static_cast<std::int64_t>(sizes[i]);
    }
    putLong(0);
    putLong(0);
    put(kStopMarker);
    if (auto err = flush(); !err.empty()) return Error{outName, "cannot be written: " + err};

    if (auto err = file.commitAs(out); !err.empty())
        return Error{outName, "cannot be saved: " + err};
    return std::nullopt;
}

std::string savedReport(std::string_view fileName, std::string_view folder) {
    std::string name(fileName), where(folder);
    if (kCaseInsensitiveFileSystem) {
        name = upperText(name);
        where = upperText(where);
    }
    return "Finished Saving " + name + "!  This file was saved in " + where;
}

} // namespace vorlix
