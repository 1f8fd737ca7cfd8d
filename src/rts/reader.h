#pragma once
// Reading a bank: the directory, then each non-empty entry written out as a
// loose sound file. Streaming: memory use does not grow with the bank.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "rts/bank.h"

namespace vorlix {

// The non-empty entries of the last opened bank, slot by slot.
struct EntryTables {
    std::array<std::string, kSounds> names;      // eight bytes, blank-filled
    std::array<std::int32_t, kSounds> offsets{}; // one-based data position
    std::array<std::int32_t, kSounds> sizes{};
};

struct BankEntry {
    int index = 0;           // position in the directory
    std::string name;        // raw bytes, trailing NULs removed
    std::int32_t offset = 0; // zero-based
    std::int32_t size = 0;
};

struct Directory {
    std::vector<BankEntry> sounds; // the non-empty entries, at most ten
    std::int32_t count = 0;        // entries in the directory, empty ones included
};

struct DirectoryResult {
    Status status = Done{};
    Directory directory; // what was read, also before a failure
};

class InFile;

// Reads header and directory. Refuses what cannot be read with a precise
// reason; entry data are not touched.
DirectoryResult readDirectory(InFile& file, const std::string& displayName);

// The kind of an entry's data, from its own first bytes; nullopt when they
// cannot be read.
std::optional<SoundKind> kindOfEntry(InFile& file, const BankEntry& entry);

struct ExtractedFile {
    std::string fileName; // UTF-8, inside the target folder
    SoundKind kind = SoundKind::Voc;
    std::int32_t size = 0;
    int entry = -1;      // its position in the directory
    int sameNameAs = -1; // the earlier entry that made the same file name, when both are kept
    // Why the entry's own name could not be the file's (it is then written
    // as "<name> (entry N).<ext>" with "_" for what no file name may hold);
    // empty when it could.
    std::string unusableName;
};

// Two entries that make the same file name: the window keeps the later sound
// only; the command line keeps both, the later one as "<name> (entry N).<ext>",
// which no eight-character entry name can make.
enum class SameFileName { Replace, KeepBoth };

// A file already there under a sound's name: the window's own folders hold
// only its files, so whatever is there is replaced (a planted link dropped,
// never followed); in a folder of the user's, what they could not write over
// (read-only, a device, a pipe, a link to one) is kept and the extraction
// stops, and a file replaced is replaced as OutFile::createReplacing does
// (through a link, keeping its mode, owner and links).
enum class ExistingFile { Replace, KeepUnwritable };

struct ExtractResult {
    Status status = Done{};
    std::vector<ExtractedFile> written; // also those written before a failure
    int taken = 0;                      // non-empty entries stored in the tables
};

// The eight-character slot text (blank-filled) and the file name it gives.
std::string slotName(const std::string& rawName);
std::string soundFileName(const std::string& slot, SoundKind kind);

// Opens the bank and writes each non-empty entry into folder as
// <eight-character name><.wav|.voc>. Tables, when given, get the entries taken
// by the first pass, as far as it got.
ExtractResult extractBank(const std::filesystem::path& bank, const std::filesystem::path& folder,
                          EntryTables* tables = nullptr,
                          SameFileName sameName = SameFileName::Replace,
                          ExistingFile existing = ExistingFile::Replace);

} // namespace vorlix
