#pragma once
// Small file layer: positioned reads, safe creation (never through a planted
// link), streaming copies in bounded memory, and write-then-rename commits.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlix {

class CopyBuffer;
class WriteBehind;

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
    OutFile();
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
    // with "cannot be created: " when the new file cannot be made. A link in
    // final's place is written through: the new file goes beside the file it
    // leads to and replaces that one, so the link still leads there. The new
    // file gets the mode, owner and group of the one it replaces; where it
    // could not keep them, or the file has more than one hard link, commit
    // writes into the old file itself once the new one is complete.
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
    // Flushes the file to disk, closes it and renames it over the file it was
    // created for, then flushes that folder: once it returns, the new file
    // survives a power cut. On failure the file is deleted.
    Status commit();
    // Whether commit writes into the existing file instead of renaming (see
    // createReplacing).
    bool writesInPlace() const { return inPlace_; }
    void discard(); // closes and deletes the file
    const std::filesystem::path& path() const { return path_; }

  private:
    Status createTemporaryIn(const std::filesystem::path& folder, const std::string& stem);
    Status setMode(unsigned mode);
    Status keepOwnerOf(const std::filesystem::path& old);
    Status commitInPlace(const std::filesystem::path& temp);
    Error failure(int err) const;
    Error failure(Error e, const std::string& what) const;
    void wrote(std::uint64_t bytes);
    void stopWritingBehind();

    int fd_ = -1;
    std::uint64_t end_ = 0;    // bytes appended so far
    std::uint64_t behind_ = 0; // bytes before this are being written back
    std::unique_ptr<WriteBehind> writer_;
    std::filesystem::path path_;
    std::filesystem::path final_;  // as the caller named it
    std::filesystem::path target_; // where it goes: final_ with its links followed
    bool inPlace_ = false;
    std::uint64_t oldDevice_ = 0, oldInode_ = 0;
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
// read-only file, one they may not write, a folder, a pipe or a device, or a
// link to one of these or to nothing. Otherwise the permission bits of a file
// there (the one a link leads to), for the new one.
Result<std::optional<unsigned>> replaceableMode(const std::filesystem::path& p);

// p with every symbolic link in its last part followed (a chain of them
// too), relative targets taken from the link's folder: where a file written
// "through" p really goes. p itself when it is no link or nothing is there.
Result<std::filesystem::path> followLinks(const std::filesystem::path& p);

// Whether removing p and writing a new file of its name would lose
// something of it: p is a link, has another hard link, or has an owner or
// group other than those a new file gets.
bool removingLosesSomething(const std::filesystem::path& p);

// The whole of bytes as the file p, through OutFile::createReplacing and
// commit: for small files of the user's (a manifest, the settings).
Status writeWholeFile(const std::filesystem::path& p, std::string_view bytes);

// Why the folder p could not be made, naming the part of its path that is
// wrong: "F is a file, not a folder" for a level that is not a folder, "no
// folder can be made in F (REASON)" for the last level there; the system's
// reason for err when no part is to blame.
std::string folderTrouble(const std::filesystem::path& p, int err);

// Flushes a folder's list of names to disk (after a rename into it); nothing
// to do where the system has no such flush.
Status flushFolder(const std::filesystem::path& folder);

// The copy a working copy is made with: byte-exact, never through a link at
// to, written under a temporary name and renamed over to when complete.
Status copyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace vorlix
