#include "rts/replace.h"

#include <algorithm>
#include <array>
#include <vector>

#include "rts/bank.h"
#include "rts/codec.h"
#include "rts/copy.h"
#include "rts/fileio.h"
#include "rts/reader.h"
#include "rts/text.h"

namespace vorlix {

namespace fs = std::filesystem;

std::optional<Error> replaceSound(const fs::path& bank, int position, const fs::path& sound,
                                  const std::optional<std::string>& entryName) {
    const std::string bankName = fromPath(bank);
    const std::string soundName = fromPath(sound);
    if (position < 1 || position > kSounds)
        return Error{bankName, "position " + std::to_string(position) +
                                   " is out of range: the game plays entries 1 to 10"};
    if (entryName && entryName->size() != kNameSize)
        return Error{bankName, "the entry name is not eight characters long"};

    InFile in;
    if (auto err = in.open(bank); !err.empty()) return Error{bankName, "cannot be opened: " + err};
    DirectoryResult d = readDirectory(in, bankName);
    if (d.status != ReadStatus::Ok) return d.error;
    // readDirectory has checked the header; the whole directory is read again
    // below, empty entries and all.
    std::array<std::uint8_t, kHeaderSize> header{};
    if (in.readAt(0, header) != kHeaderSize) return Error{bankName, "cannot be read"};
    const std::int32_t count = *Str4ToLong(std::span<const std::uint8_t, 4>(header.data() + 4, 4));
    const std::uint64_t dirOffset = static_cast<std::uint64_t>(
        *Str4ToLong(std::span<const std::uint8_t, 4>(header.data() + 8, 4)));
    if (position >= count)
        return Error{bankName, count == 0 ? std::string("its directory is empty")
                                          : "it has no entry " + std::to_string(position) +
                                                " (its directory holds entries 0 to " +
                                                std::to_string(count - 1) + ")"};

    const BankEntry* target = nullptr;
    std::uint64_t others = 0;
    for (const auto& e : d.directory.sounds) {
        if (e.index == position) {
            target = &e;
            continue;
        }
        // Every other sound is copied as it is: its data must all be there.
        const auto start = static_cast<std::uint64_t>(e.offset);
        if (start > in.size() || static_cast<std::uint64_t>(e.size) > in.size() - start)
            return Error{bankName,
                         "the data of entry " + std::to_string(e.index) +
                             " run past the end of the file",
                         e.offset, e.index};
        others += static_cast<std::uint64_t>(e.size);
    }
    if (!target)
        return Error{bankName,
                     "entry " + std::to_string(position) +
                         " holds no sound (its size is 0), so there is none to replace",
                     -1, position};

    InFile src;
    if (auto err = src.open(sound); !err.empty()) return Error{soundName, "cannot be read: " + err};
    if (src.size() == 0) return Error{soundName, "is empty: an entry of size 0 holds no sound"};
    const std::uint64_t total = others + src.size();
    const std::int64_t most =
        kEntryStartLimit - 1 - kHeaderSize - std::int64_t{kEntrySize} * (count - 1);
    if (total > static_cast<std::uint64_t>(most))
        return Error{bankName, "its sounds would hold " + std::to_string(total) +
                                   " bytes; a bank that can be opened again holds at most " +
                                   std::to_string(most) + " bytes of sound"};

    const ReplaceCheck old = checkReplace(bank);
    if (!old.refusal.empty()) return Error{bankName, "cannot be replaced: " + old.refusal};
    fs::path folder = bank.parent_path();
    if (folder.empty()) folder = ".";
    OutFile out;
    if (auto err = out.createTemporaryIn(folder, fromPath(bank.filename())); !err.empty())
        return Error{bankName, "cannot be created: " + err};
    if (old.mode)
        if (auto err = out.setMode(*old.mode); !err.empty())
            return Error{bankName, "cannot be created: " + err};
    auto written = [&](const std::string& err) {
        return Error{bankName, "cannot be written: " + err};
    };

    std::vector<std::uint8_t> buf(header.begin(), header.end());
    const Str4 dirAt = LongToStr4(static_cast<std::int32_t>(kHeaderSize + total));
    std::copy(dirAt.begin(), dirAt.end(), buf.begin() + 8);
    if (auto err = out.write(buf); !err.empty()) return written(err);

    CopyBuffer buffer;
    for (const auto& e : d.directory.sounds) {
        const bool mine = e.index == position;
        std::string err = mine ? out.copyFrom(src, 0, src.size(), &buffer)
                               : out.copyFrom(in, static_cast<std::uint64_t>(e.offset),
                                              static_cast<std::uint64_t>(e.size), &buffer);
        if (!err.empty()) {
            if (out.writeFailed()) return written(err);
            return Error{mine ? soundName : bankName, "cannot be copied into the bank: " + err};
        }
    }

    // The directory, block by block: only the sounds' offsets, the replaced
    // size and name change.
    constexpr std::int32_t kBlock = 4096;
    std::size_t next = 0;
    std::int64_t offset = kHeaderSize;
    for (std::int32_t first = 0; first < count; first += kBlock) {
        const std::int32_t n = std::min(kBlock, count - first);
        buf.resize(static_cast<std::size_t>(n) * kEntrySize);
        const std::uint64_t at =
            dirOffset + std::uint64_t{kEntrySize} * static_cast<std::uint64_t>(first);
        if (in.readAt(at, buf) != static_cast<std::int64_t>(buf.size()))
            return Error{bankName, "the directory cannot be read", static_cast<std::int64_t>(at)};
        for (std::int32_t i = first; i < first + n; ++i) {
            if (next >= d.directory.sounds.size() || d.directory.sounds[next].index != i) continue;
            const BankEntry& e = d.directory.sounds[next++];
            std::uint8_t* entry = buf.data() + static_cast<std::size_t>(i - first) * kEntrySize;
            const std::int64_t size =
                e.index == position ? static_cast<std::int64_t>(src.size()) : e.size;
            const Str4 o = LongToStr4(static_cast<std::int32_t>(offset));
            const Str4 s = LongToStr4(static_cast<std::int32_t>(size));
            std::copy(o.begin(), o.end(), entry);
            std::copy(s.begin(), s.end(), entry + 4);
            if (e.index == position && entryName)
                std::copy(entryName->begin(), entryName->end(), entry + 8);
            offset += size;
        }
        if (auto err = out.write(buf); !err.empty()) return written(err);
    }

    // Closed first: Windows renames nothing over an open file.
    in.close();
    src.close();
    if (auto err = out.commitAs(bank); !err.empty())
        return Error{bankName, "cannot be saved: " + err};
    return std::nullopt;
}

} // namespace vorlix
