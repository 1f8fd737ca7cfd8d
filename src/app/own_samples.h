#pragma once
// The preview's scratch files Sample.voc and Sample.wav that Vorlix wrote,
// known by their identity (device, file number, size and time of last
// change), which a list in the private preview folder keeps across runs. A
// file of that name Vorlix did not write is never deleted or overwritten:
// the preview then writes its two files into the private folder instead.

#include <string>
#include <vector>

#include "base/error.h"

namespace vorlix {

class OwnSamples {
  public:
    // folder: the private preview folder (made at start-up, with its trailing
    // separator), where the list lies.
    explicit OwnSamples(std::string folder);

    // Start-up: deletes the files an earlier run wrote and left (a kill, a
    // player that still held one), each only while it is still the file that
    // run wrote; forgets the rest. What failed, one sentence each.
    std::vector<std::string> removeLeftovers();

    // The folder this preview writes its two files into: the start folder
    // when neither name there is taken by a file Vorlix did not write (or by
    // one of its own that a player still holds), else the private folder.
    // Vorlix's own files of both folders are deleted first. Fails when the
    // folder chosen still holds one of them.
    Result<std::string> prepare(const std::string& startFolder);
    // path was just written by the preview: it is Vorlix's own from now on.
    Status remember(const std::string& path);

    // Shut-down: deletes every file Vorlix wrote that is still the one it
    // wrote; those that cannot be deleted now stay listed for the next start.
    std::vector<std::string> removeAll();

    const std::string& folder() const { return folder_; }

  private:
    struct Written {
        std::string identity;
        std::string path;
    };
    void load();
    Status save() const;
    enum class Outcome { Absent, NotOurs, Held, Failed };
    // Deletes path when it is one of Vorlix's own: Absent when nothing of
    // that name is left.
    Outcome removeIfOwn(const std::string& path, std::string& why);

    std::string folder_;
    std::vector<Written> written_;
};

// The identity of the file at path as the list notes it: its file
// identity, size and times (a link not followed), "" when there is none, or
// it is no plain file.
std::string writtenIdentity(const std::string& path);

} // namespace vorlix
