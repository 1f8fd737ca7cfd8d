#include "rts/replace.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/copy.h"
#include "base/fileio.h"
#include "base/text.h"
#include "rts/bank.h"
#include "rts/bank_lock.h"
#include "rts/bank_numbers.h"
#include "rts/reader.h"
#include "rts/writer.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

// The size of all the sounds but the one at position, each of which is copied
// as it is, so its data must all be there.
Result<std::uint64_t> othersSize(const std::string& bankName, const Directory& dir,
                                 std::uint64_t fileSize, int position) {
    std::uint64_t others = 0;
    for (const auto& e : dir.sounds) {
        if (e.index == position) continue;
        const auto start = static_cast<std::uint64_t>(e.offset);
        if (start > fileSize || static_cast<std::uint64_t>(e.size) > fileSize - start)
            return Error{bankName,
                         "the data of entry " + std::to_string(e.index) +
                             " run past the end of the file",
                         e.offset, e.index};
        others += static_cast<std::uint64_t>(e.size);
    }
    return others;
}

// The name an empty entry gets with its first sound: its own, when it has
// one an entry can have, else one made from the sound's file name as create
// makes it.
std::string nameForEmptyEntry(std::span<const std::uint8_t> entry, const fs::path& sound) {
    std::string own(entry.begin() + 8, entry.end());
    if (own.find_first_not_of('\0') != std::string::npos && checkEntryName(own)) return own;
    return entryStem(fromPath(sound.filename()));
}

// The directory as it is written anew, block by block: only the sounds'
// offsets (their data now back to back), the replaced size and name change;
// every empty entry keeps its sixteen bytes.
class DirectoryRewrite {
  public:
    // dir and entryName are held by reference and must outlive this object.
    DirectoryRewrite(const Directory& dir, int position, std::int64_t newSize,
                     const std::optional<std::string>& entryName)
        : sounds_(dir.sounds), position_(position), newSize_(newSize), entryName_(entryName) {}

    // The entries from first on, as read from the bank.
    std::vector<std::uint8_t> block(std::span<const std::uint8_t> read, std::int32_t first) {
        std::vector<std::uint8_t> out;
        out.reserve(read.size());
        LittleEndianWriter w(out);
        // read must hold whole entries, or the last subspan would reach past its end.
        for (std::size_t at = 0; at < read.size(); at += kEntrySize) {
            const auto entry = read.subspan(at, kEntrySize);
            const std::int32_t i = first + static_cast<std::int32_t>(at / kEntrySize);
            // next_ and offset_ carry over between calls, so blocks must come in directory order
            // and the sounds by rising index. A sound once passed over would not match again, and
            // the ones after it would be copied unchanged.
            if (next_ >= sounds_.size() || sounds_[next_].index != i) {
                w.bytes(entry);
                continue;
            }
            const BankEntry& e = sounds_[next_++];
            const bool mine = e.index == position_;
            const std::int64_t size = mine ? newSize_ : e.size;
            // Sounds of 100 and 70 bytes get the offsets kHeaderSize and kHeaderSize + 100.
            writeLong(w, static_cast<std::int32_t>(offset_));
            writeLong(w, static_cast<std::int32_t>(size));
            if (mine && entryName_)
                w.text(*entryName_);
            else
                w.bytes(entry.subspan(8));
            offset_ += size;
        }
        return out;
    }

  private:
    const std::vector<BankEntry>& sounds_;
    int position_;
    std::int64_t newSize_;
    const std::optional<std::string>& entryName_;
    std::size_t next_ = 0;
    std::int64_t offset_ = kHeaderSize;
};

} // namespace

Status replaceSound(const fs::path& bank, int position, const fs::path& sound,
                    const std::optional<std::string>& entryName) {
    const std::string bankName = fromPath(bank);
    const std::string soundName = fromPath(sound);
    if (position < 1 || position > kSounds)
        return Error{bankName, "position " + std::to_string(position) +
                                   " is out of range: the game plays entries 1 to 10"};
    if (entryName && entryName->size() != kNameSize)
        return Error{bankName, "the entry name is not eight characters long"};

    InFile in;
    if (auto opened = in.open(bank); !opened)
        return Error{bankName, "cannot be opened: " + opened.error().reason};
    // Read again under the lock, as another writer may have left it, and
    // written under it: a change made meanwhile is never lost under this one.
    auto lock = BankLock::take(bank);
    if (!lock) return lock.error();
    if (auto opened = in.open(bank); !opened)
        return Error{bankName, "cannot be opened: " + opened.error().reason};
    DirectoryResult d = readDirectory(in, bankName);
    if (!d.status) return d.status;
    // readDirectory has checked the header; the whole directory is read again
    // below, empty entries and all.
    std::array<std::uint8_t, kHeaderSize> header{};
    if (const Result<std::size_t> n = in.readAt(0, header); !n)
        return Error{bankName,
                     "cannot be read: " + n.error().reason,
                     -1,
                     -1,
                     n.error().code,
                     n.error().systemError};
    else if (*n != header.size())
        return Error{bankName, "cannot be read: the header is cut short", -1, -1,
                     ErrorCode::CutShort};
    LittleEndianReader head(header);
    head.take(kSignature.size());
    const std::int32_t count = *readLong(head);
    const auto dirOffset = static_cast<std::uint64_t>(*readLong(head));
    if (position >= count)
        return Error{bankName, count == 0 ? std::string("its directory is empty")
                                          : "it has no entry " + std::to_string(position) +
                                                " (its directory holds entries 0 to " +
                                                std::to_string(count - 1) + ")"};
    // An empty entry (its size 0) among 1 to 10 gets the sound: the key
    // that played nothing plays it. Its data go where its place in the
    // directory puts them.
    Directory& dir = d.directory;
    const bool filling = std::none_of(dir.sounds.begin(), dir.sounds.end(),
                                      [&](const BankEntry& e) { return e.index == position; });
    std::optional<std::string> newName = entryName;
    if (filling) {
        if (dir.sounds.size() >= static_cast<std::size_t>(kSounds))
            return Error{bankName,
                         "entry " + std::to_string(position) +
                             " is empty, but the bank holds ten sounds already, the most a bank "
                             "can hold",
                         -1, position};
        std::array<std::uint8_t, kEntrySize> entry{};
        const std::uint64_t at = dirOffset + std::uint64_t{kEntrySize} * position;
        if (const Result<std::size_t> n = in.readAt(at, entry); !n || *n != entry.size())
            return Error{bankName, "the directory cannot be read", static_cast<std::int64_t>(at)};
        if (!newName) newName = nameForEmptyEntry(entry, sound);
        const auto after = std::find_if(dir.sounds.begin(), dir.sounds.end(),
                                        [&](const BankEntry& e) { return e.index > position; });
        dir.sounds.insert(after, BankEntry{position, "", 0, 0});
    }
    const auto others = othersSize(bankName, dir, in.size(), position);
    if (!others) return others.error();

    InFile src;
    if (auto opened = src.open(sound); !opened)
        return Error{soundName, "cannot be read: " + opened.error().reason};
    if (src.size() == 0) return Error{soundName, "is empty: an entry of size 0 holds no sound"};
    const std::uint64_t total = *others + src.size();
    const std::int64_t most = maxSoundBytes(count);
    if (total > static_cast<std::uint64_t>(most))
        return Error{bankName, "its sounds would hold " + std::to_string(total) +
                                   " bytes; a bank that can be opened again holds at most " +
                                   std::to_string(most) + " bytes of sound"};

    OutFile out;
    if (auto made = out.createReplacing(bank); !made) return made;
    auto written = [&](const Status& failed) {
        return Error{bankName, "cannot be written: " + failed.error().reason};
    };

    std::vector<std::uint8_t> newHeader;
    LittleEndianWriter w(newHeader);
    w.bytes(std::span(header).first(8));
    writeLong(w, static_cast<std::int32_t>(kHeaderSize + total));
    if (auto err = out.write(newHeader); !err) return written(err);

    CopyBuffer buffer;
    for (const auto& e : dir.sounds) {
        const bool mine = e.index == position;
        Status copied = mine ? out.copyFrom(src, 0, src.size(), &buffer)
                             : out.copyFrom(in, static_cast<std::uint64_t>(e.offset),
                                            static_cast<std::uint64_t>(e.size), &buffer);
        if (!copied) {
            if (copied.error().inWriting()) return written(copied);
            return Error{mine ? soundName : bankName,
                         "cannot be copied into the bank: " + copied.error().reason};
        }
    }

    constexpr std::int32_t kBlock = 4096;
    std::vector<std::uint8_t> buf;
    DirectoryRewrite rewrite(dir, position, static_cast<std::int64_t>(src.size()), newName);
    for (std::int32_t first = 0; first < count; first += kBlock) {
        const std::int32_t n = std::min(kBlock, count - first);
        buf.resize(static_cast<std::size_t>(n) * kEntrySize);
        const std::uint64_t at =
            dirOffset + std::uint64_t{kEntrySize} * static_cast<std::uint64_t>(first);
        if (const Result<std::size_t> got = in.readAt(at, buf); !got || *got != buf.size())
            return Error{bankName, "the directory cannot be read", static_cast<std::int64_t>(at)};
        if (auto err = out.write(rewrite.block(buf, first)); !err) return written(err);
    }

    // Closed first: Windows renames nothing over an open file.
    in.close();
    src.close();
    if (auto err = out.commit(); !err)
        return Error{bankName, "cannot be saved: " + err.error().reason};
    return Done{};
}

} // namespace vorlix
