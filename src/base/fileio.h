#pragma once
// Small file layer: positioned reads, safe creation (never through a planted
// link), streaming copies in bounded memory, and write-then-rename commits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlix {

class CopyBuffer;

class InFile {
  public:
    InFile() = default;
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // Fails with the system's reason. followLinks false: a symbolic link in
    // p's place is refused, not read through.
    Status open(const std::filesystem::path& p, bool followLinks = true);
    void close();
    std::uint64_t size() const { return size_; }
    // Reads up to out.size() bytes at offset: the count read, fewer only at
    // the end of the file.
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out);
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// A file written whole under a temporary name beside the one it is for, and
// renamed over that one only when complete: a reader of it sees the old file
// or the whole new one, never a part, and a kill midway leaves nothing under
// its name. Every file the program writes goes this way.
class OutFile {
  public:
    OutFile() = default;
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Creates the new file in final's folder (the current one when it names
    // none) under temporaryName(final's file name). With mode, it has those
    // permission bits from the start (those of the file it replaces, so that a
    // private file is never readable meanwhile).
    Status createBeside(const std::filesystem::path& final,
                        std::optional<unsigned> mode = std::nullopt);
    // createBeside for a file of the user's: refused, naming final, with
    // "cannot be replaced: " and the reason where replaceableMode refuses, and
    // with "cannot be created: " when the new file cannot be made. It gets
    // the mode of the file it replaces.
    Status createReplacing(const std::filesystem::path& final);
    Status write(std::span<const std::uint8_t> bytes);
    // Overwrites bytes already written (a header patched once sizes are
    // known); later writes still go to the end.
    Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Copies size bytes of in from offset; reports a source that ends early
    // (CutShort). Whether a failure was on this side (a full disk) or in
    // reading the source tells Error::inWriting(). A run of many copies
    // passes its one buffer; without, each copy that needs one takes its own.
    Status copyFrom(InFile& in, std::uint64_t offset, std::uint64_t size,
                    CopyBuffer* buffer = nullptr);
    // Closes the descriptor; the system may report a failed write here. It
    // does not flush the data to the disk.
    Status close();
    // Closes the file and renames it over the file it was created for. On
    // failure the file is deleted.
    Status commit();
    void discard(); // closes and deletes the file
    const std::filesystem::path& path() const { return path_; }

  private:
    Status createTemporaryIn(const std::filesystem::path& folder, const std::string& stem);
    Status setMode(unsigned mode);
    Error failure(int err) const;

    int fd_ = -1;
    std::filesystem::path path_;
    std::filesystem::path final_;
};

// A folder pinned (kept open) while many files are written into it: where(),
// used in place of the folder's name, always reaches the folder that was opened,
// even when that name is swapped for a link meanwhile (Linux). Elsewhere, or
// when it cannot be held, where() is the name itself.
class PinnedFolder {
  public:
    explicit PinnedFolder(const std::filesystem::path& folder);
    ~PinnedFolder();
    PinnedFolder(const PinnedFolder&) = delete;
    PinnedFolder& operator=(const PinnedFolder&) = delete;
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

// Whether a new file may be renamed over p: refused (with the reason, "it is
// read-only"...) when the user could not write over what is there: a
// read-only file, one they may not write, a folder, a pipe or a device.
// Otherwise the permission bits of a file there, for the new one.
Result<std::optional<unsigned>> replaceableMode(const std::filesystem::path& p);

// The copy a working copy is made with: byte-exact, never through a link at
// to, written under a temporary name and renamed over to when complete.
Status copyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace vorlix
