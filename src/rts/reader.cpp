#include "rts/reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/copy.h"
#include "base/fileio.h"
#include "base/text.h"
#include "rts/bank_numbers.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

// Both the message shown and the mark isNotRts looks for, so the two must keep using this one
// constant.
constexpr std::string_view kNotRts = "not an RTS file: it does not begin with \"IWAD\"";

// The entry already written under that name, by the platform's rule or because
// the folder's file system takes both names for one file (case-folding).
int entryWithFileName(const std::vector<ExtractedFile>& written, const fs::path& folder,
                      const std::string& name) {
    for (const auto& w : written) {
        std::error_code ec;
        if (kCaseInsensitiveFileSystem ? equalsIgnoringCase(w.fileName, name) : w.fileName == name)
            return w.entry;
        // Asks the file system whether both names reach one existing file, which catches folding
        // the plain comparison cannot know of. A name not there yet gives false, with the error
        // left in ec instead of thrown.
        if (fs::equivalent(folder / toPath(w.fileName), folder / toPath(name), ec)) return w.entry;
    }
    return -1;
}

// Writes one entry's bytes as target. The reason alone when it fails: the
// caller names the bank, the entry and the file.
Status writeEntry(InFile& in, std::uint64_t start, std::uint64_t bytes, const fs::path& target,
                  ExistingFile existing, CopyBuffer& buffer) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(target, ec)))
        return Error{"", "a folder has that name"};
    OutFile out;
    if (existing == ExistingFile::KeepUnwritable) {
        const auto old = replaceableMode(target);
        if (!old)
            return Error{"", "a file of that name is there and cannot be replaced (" +
                                 old.error().reason + ")"};
        if (auto err = out.createReplacing(target); !err) return err;
    } else if (auto err = out.createBeside(target); !err) {
        return err;
    }
    if (auto err = out.copyFrom(in, start, bytes, &buffer); !err) return err;
    return out.commit();
}

// The text with every character no file name may hold (\ / : * ? " < > |,
// the C0 and C1 controls, DEL) as "_".
std::string usableInFileName(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            out += '_';
            ++i;
        } else if (b < 0x20 || b == 0x7F ||
                   std::string_view("\\/:*?\"<>|").find(utf8[i]) != std::string_view::npos) {
            out += '_';
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace

// Cuts or fills the name to kNameSize with spaces: "KICK" becomes "KICK" and four spaces. The
// spaces stay in the file name built from it.
std::string slotName(const std::string& rawName) {
    std::string s = rawName.substr(0, kNameSize);
    s.resize(kNameSize, ' ');
    return s;
}

std::string soundFileName(const std::string& slot, SoundKind kind) {
    return utf8FromCp1252(slot) + extensionOf(kind);
}

std::optional<SoundKind> kindOfEntry(InFile& file, const BankEntry& e) {
    // Only the entry's own bytes count: a short entry is VOC whatever follows it.
    std::array<std::uint8_t, 4> head{};
    const std::size_t want = e.size < 4 ? static_cast<std::size_t>(e.size) : 4;
    const Result<std::size_t> n =
        file.readAt(static_cast<std::uint64_t>(e.offset), std::span(head.data(), want));
    if (!n) return std::nullopt;
    return kindOfData(std::string_view(reinterpret_cast<const char*>(head.data()), *n));
}

DirectoryResult readDirectory(InFile& file, const std::string& name) {
    DirectoryResult r;
    auto fail = [&](std::string reason, std::int64_t offset = -1, int entry = -1,
                    ErrorCode code = ErrorCode::BadData) {
        r.status = Error{name, std::move(reason), offset, entry, code};
        return r;
    };

    std::array<std::uint8_t, kHeaderSize> header{};
    const Result<std::size_t> read = file.readAt(0, header);
    if (!read) {
        r.status = Error{name,
                         "cannot be read: " + read.error().reason,
                         -1,
                         -1,
                         read.error().code,
                         read.error().systemError};
        return r;
    }
    const auto got = static_cast<std::int64_t>(*read);
    if (got < 4 || std::string_view(reinterpret_cast<const char*>(header.data()), 4) != kSignature)
        return fail(std::string(kNotRts), 0, -1, ErrorCode::NotABank);
    if (got < kHeaderSize) return fail("the header is cut short", got, -1, ErrorCode::CutShort);

    LittleEndianReader head(header);
    head.take(kSignature.size()); // checked above
    const auto count = readLong(head);
    if (!count) return fail("the entry count is out of range", 4);
    const auto dirOffset = readLong(head);
    if (!dirOffset) return fail("the directory offset is out of range", 8);
    r.directory.count = *count;

    const std::uint64_t size = file.size();
    const auto dir = static_cast<std::uint64_t>(*dirOffset);
    if (*count > 0) {
        if (dir > size || static_cast<std::uint64_t>(*count) > (size - dir) / kEntrySize)
            return fail("the directory of " + std::to_string(*count) + " entries at offset " +
                            std::to_string(dir) + " runs past the end of the file (" +
                            std::to_string(size) + " bytes)",
                        8);
    }

    // The directory is read in blocks: a long run of empty entries costs one
    // read per block, not one per entry.
    constexpr std::int32_t kBlockEntries = 4096;
    std::vector<std::uint8_t> block;
    std::int32_t blockStart = 0, blockCount = 0;
    for (std::int32_t i = 0; i < *count; ++i) {
        const std::uint64_t at = dir + std::uint64_t{kEntrySize} * static_cast<std::uint64_t>(i);
        // The entry's one-based position has to fit a signed 32-bit number.
        if (at >= static_cast<std::uint64_t>(kEntryStartLimit))
            return fail("the directory entry lies beyond 2 GiB", static_cast<std::int64_t>(at), i);
        if (i >= blockStart + blockCount) {
            blockStart = i;
            blockCount = std::min(kBlockEntries, *count - i);
            block.resize(static_cast<std::size_t>(blockCount) * kEntrySize);
            if (const Result<std::size_t> n = file.readAt(at, block); !n || *n != block.size())
                return fail("the directory entry cannot be read", static_cast<std::int64_t>(at), i,
                            n ? ErrorCode::CutShort : n.error().code);
        }
        LittleEndianReader e(std::span<const std::uint8_t>(block).subspan(
            static_cast<std::size_t>(i - blockStart) * kEntrySize, kEntrySize));
        const auto offset = readLong(e);
        if (!offset)
            return fail("the entry's data offset is out of range", static_cast<std::int64_t>(at),
                        i);
        const auto bytes = readLong(e);
        if (!bytes)
            return fail("the entry's size is out of range", static_cast<std::int64_t>(at + 4), i);
        if (*bytes <= 0) continue;
        if (r.directory.sounds.size() == kSounds)
            return fail("more than ten sounds: this is the eleventh non-empty entry",
                        static_cast<std::int64_t>(at), i);
        if (*offset == INT32_MAX)
            return fail("the entry's data offset is out of range", static_cast<std::int64_t>(at),
                        i);
        const auto name8 = *e.take(kNameSize);
        std::string raw(name8.begin(), name8.end());
        while (!raw.empty() && raw.back() == '\0')
            raw.pop_back();
        r.directory.sounds.push_back(BankEntry{i, raw, *offset, *bytes});
    }
    return r;
}

ExtractResult extractBank(const fs::path& bank, const fs::path& folder, EntryTables* tables,
                          SameFileName sameName, ExistingFile existing) {
    ExtractResult r;
    const std::string name = fromPath(bank);
    InFile in;
    if (auto opened = in.open(bank); !opened) {
        r.status = Error{name, "cannot be opened: " + opened.error().reason};
        return r;
    }
    DirectoryResult d = readDirectory(in, name);
    if (tables) {
        // Only what the first pass took is stored; older slots stay as they were.
        int k = 0;
        for (const auto& e : d.directory.sounds) {
            tables->names[k] = slotName(e.name);
            tables->offsets[k] = e.offset + 1;
            tables->sizes[k] = e.size;
            ++k;
        }
    }
    r.taken = static_cast<int>(d.directory.sounds.size());
    if (!d.status) {
        r.status = d.status;
        return r;
    }

    CopyBuffer buffer;
    for (const auto& e : d.directory.sounds) {
        const auto start = static_cast<std::uint64_t>(e.offset);
        const auto bytes = static_cast<std::uint64_t>(e.size);
        if (start > in.size() || bytes > in.size() - start) {
            r.status = Error{name,
                             "the sound's data (" + std::to_string(bytes) + " bytes at offset " +
                                 std::to_string(start) + ") run past the end of the file (" +
                                 std::to_string(in.size()) + " bytes)",
                             e.offset, e.index};
            return r;
        }
        const auto kind = kindOfEntry(in, e);
        if (!kind) {
            r.status = Error{name, "the sound's data cannot be read", e.offset, e.index};
            return r;
        }
        const std::string slot = slotName(e.name);
        std::string fileName = soundFileName(slot, *kind);
        const int sameAs = sameName == SameFileName::KeepBoth
                               ? entryWithFileName(r.written, folder, fileName)
                               : -1;
        if (sameAs >= 0)
            fileName = utf8FromCp1252(slot) + " (entry " + std::to_string(e.index) + ")" +
                       extensionOf(*kind);
        // A name no file here may have still gives its sound, under the
        // name two entries of one name give: what cannot stand in a file
        // name becomes "_", and the entry's position keeps it apart.
        std::string unusable;
        if (!isPortableFileName(fileName)) {
            unusable = "it holds \\ / : * ? \" < > | or a control character";
#ifdef _WIN32
            if (isWindowsDeviceName(fileName)) unusable = "Windows keeps that name for a device";
#endif
            fileName = usableInFileName(utf8FromCp1252(slot)) + " (entry " +
                       std::to_string(e.index) + ")" + extensionOf(*kind);
        }
        if (!isPortableFileName(fileName)) {
            r.status = Error{name,
                             "the entry name \"" + utf8FromCp1252(e.name) +
                                 "\" cannot be a file name (" + unusable + ")",
                             e.offset, e.index};
            return r;
        }
        // Written under a temporary name and renamed when whole: a kill
        // midway never leaves a cut-short sound under its real name. The
        // rename replaces a link there, never writing through it.
        if (auto err = writeEntry(in, start, bytes, folder / toPath(fileName), existing, buffer);
            !err) {
            r.status = Error{name, "cannot write " + fileName + ": " + err.error().reason, e.offset,
                             e.index};
            return r;
        }
        r.written.push_back(ExtractedFile{fileName, *kind, e.size, e.index, sameAs, unusable});
    }
    return r;
}

} // namespace vorlix
