#pragma once
// Small file layer: positioned reads, safe creation (never through a planted
// link), streaming copies in bounded memory, and write-then-rename commits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rts/error.h"

namespace vorlix {

class CopyBuffer;

class InFile {
public:
    InFile() = default;
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // Empty string on success, otherwise the system's reason. followLinks
    // false: a symbolic link in p's place is refused, not read through.
    std::string open(const std::filesystem::path& p, bool followLinks = true);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    // Reads up to out.size() bytes at offset; the count read, or -1.
    std::int64_t readAt(std::uint64_t offset, std::span<std::uint8_t> out);
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

class OutFile {
public:
    OutFile() = default;
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Creates a new file with a fresh, unused name in the given folder.
    std::string createTemporaryIn(const std::filesystem::path& folder, const std::string& stem);
    std::string write(std::span<const std::uint8_t> bytes);
    // Overwrites bytes already written (a header patched once sizes are
    // known); later writes still go to the end.
    std::string writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Copies size bytes of in from offset; reports a source that ends early.
    // A run of many copies passes its one buffer; without, each copy that
    // needs one takes its own.
    std::string copyFrom(InFile& in, std::uint64_t offset, std::uint64_t size,
                         CopyBuffer* buffer = nullptr);
    // Whether the last failure was on this side (a full disk) rather than in
    // reading the source: the message must name the file that failed.
    bool writeFailed() const { return writeFailed_; }
    // The permission bits the file gets (those of the file it replaces).
    std::string setMode(unsigned mode);
    std::string close(); // flushes; empty string on success
    // Closes the file and renames it over final: a reader of final sees the
    // old file or the whole new one, never a part. On failure the file is
    // deleted.
    std::string commitAs(const std::filesystem::path& final);
    void discard();      // closes and deletes the file
    const std::filesystem::path& path() const { return path_; }

private:
    int fd_ = -1;
    std::filesystem::path path_;
    bool writeFailed_ = false;
};

// A folder held open while many files are written into it: where(), used in
// place of the folder's name, always reaches the folder that was opened,
// even when that name is swapped for a link meanwhile (Linux). Elsewhere, or
// when it cannot be held, where() is the name itself.
class HeldFolder {
public:
    explicit HeldFolder(const std::filesystem::path& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    const std::filesystem::path& where() const { return where_; }

private:
    int fd_ = -1;
    std::filesystem::path where_;
};

// The hidden name a file is written under before it is renamed into place:
// "." + stem + "." + 16 hex digits + ".part", the stem cut (at a character
// boundary) so that the whole fits wherever a name of 255 bytes does.
std::string temporaryName(const std::string& stem, std::uint64_t unique);
// Whether a file name is one that temporaryName gives: only these are ever
// swept away as leftovers of an interrupted write.
bool isTemporaryName(std::string_view fileName);

// Renames from over to, replacing to. Empty string on success.
std::string replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether a new file may be renamed over p: refused (with the reason, "it is
// read-only"...) when the user could not write over what is there: a
// read-only file, one they may not write, a folder, a pipe or a device. mode
// holds the permission bits of a file there, for the new one.
struct ReplaceCheck {
    std::string refusal;
    std::optional<unsigned> mode;
};
ReplaceCheck checkReplace(const std::filesystem::path& p);

// The copy a working copy is made with: byte-exact, never through a link at
// to, written under a temporary name and renamed over to when complete.
std::string copyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace vorlix
