#pragma once
// The folders the program works in: start-up and shut-down steps that touch
// the disk.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "rts/reader.h"

namespace vorlix {

// The two scratch folders, each ending in the separator.
struct ScratchFolders {
    std::string temp;    // the opened bank's sounds
    std::string working; // temp + "Working" + separator: the order list's copies
};

// The scratch folders: with windir an absolute path, windir\Temp\RTSTemp\ as on
// the original platform; otherwise <private root>RTSTemp\ (the XDG cache
// folder when absolute, else ~/.cache/vorlix/). Working folder beneath it.
ScratchFolders deriveFolders(const char* windir);

// The variable windir on Windows, where it is the system's own; nothing
// elsewhere.
const char* windirVariable();

// The user's home folder, the one the settings and the scratch folders both
// follow: $HOME when it is an absolute path, else the account's own; "" when
// there is none (and on Windows, which keys them otherwise).
std::string userHome();

// At start-up: creates both folders (and missing parents, owner-only
// where they are new). A folder that is a link is refused. An error says which
// folder and why.
Status createFolders(const ScratchFolders& folders);

// The private folder of the preview's files, beside the temp folder: where
// its Sample files go when the start folder has files of those names, and
// the list of those Vorlix wrote. Made by createFolders.
std::string previewFolder(const ScratchFolders& folders);

// The folder the temp folder lies in, where the instance lock goes: made like
// the scratch folders when missing, before anything else is made.
Status createTempParent(const ScratchFolders& folders);

struct FolderHandle;

// The start folder and the two scratch folders as opened at start-up. The
// sweeps (the bank's sounds, leftovers, shut-down) and removing a working
// copy go through these handles, relative to the folder itself: a folder
// removed or swapped for a link meanwhile can never redirect them to the
// files of another folder. Two deletions go by name: the old working copy a
// playable one replaced, and the preview's Sample files.
class OpenedFolders {
  public:
    OpenedFolders();
    ~OpenedFolders();
    OpenedFolders(const OpenedFolders&) = delete;
    OpenedFolders& operator=(const OpenedFolders&) = delete;

    // Opens startFolder and both scratch folders (createFolders made them); a
    // scratch folder that is a link or no folder at all is refused.
    Status open(const ScratchFolders& folders, const std::string& startFolder);
    // The scratch folders only, once they were made anew.
    Status reopenScratch(const ScratchFolders& folders);
    // The scratch folder, temp folder first, whose name no longer leads to the
    // folder held (removed, or replaced by another folder or a link); "" when
    // both still do, or when nothing is open.
    std::string replaced() const;
    // The temp folder as opened, as a path that leads to it even once its
    // name leads elsewhere (Linux, through /proc); otherwise its name.
    std::filesystem::path pinnedTemp() const;
    // Deletes the working copy called name (a plain file name) in the working
    // folder held; also done when it was gone already. Fails with the reason
    // when it stays.
    Status removeWorkingCopy(const std::string& name) const;

  private:
    friend std::vector<std::string> clearScratch(const OpenedFolders&);
    friend void clearBankSounds(const OpenedFolders&);
    friend std::vector<std::string> removeLeftovers(const OpenedFolders&);
    friend std::vector<std::string> clearWorkingCopies(const OpenedFolders&);
    std::unique_ptr<FolderHandle> temp_, working_, start_;
};

// At shut-down: deletes the plain files of both folders (a link is
// removed, never followed) and the leftover temporary files of the start
// folder. What failed or was passed over, one
// sentence each.
std::vector<std::string> clearScratch(const OpenedFolders& folders);

// Deletes the temp folder's *.wav and *.voc files (any letter case), as
// opening a bank does before its dialog is shown.
void clearBankSounds(const OpenedFolders& folders);

// At start-up: deletes what writes cut short left behind in the three folders,
// the files named as temporaryName names them and nothing else; one that a
// running writer still holds stays. What failed, one sentence each.
std::vector<std::string> removeLeftovers(const OpenedFolders& folders);

// At start-up: deletes the plain files of the working folder, the working
// copies of a run that was killed, which no order list names any more.
// What failed, one sentence each.
std::vector<std::string> clearWorkingCopies(const OpenedFolders& folders);

// The remembered folder, or the current folder when it no longer exists; with
// its trailing separator.
std::string usableFolder(const std::string& remembered, const std::string& currentFolder);

// The scratch files of the preview, in the start folder.
std::string samplePath(const std::string& startFolder, const char* name);

} // namespace vorlix
