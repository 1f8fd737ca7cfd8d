#pragma once
// "Locate voc or wav file...": choosing a loose sound file on disk, which
// then becomes the located file and the current sound and is played at once.

#include <string>

#include <QString>

#include "base/error.h"
#include "flow/flow_state.h"

namespace vorlix {

inline constexpr const char* kScratchRefusedText =
    "This file is stored only temporarily, and will be overwritten by this program.  You must "
    "select another "
    "file, perferably from another folder.";
inline constexpr const char* kScratchRefusedTitle = "Damn";

struct SoundDialogChoice {
    bool confirmed = false;
    QString filePath;    // the chosen full path
    QString fileTitle;   // the chosen file's name, as the dialog reports it
    QString folderAtEnd; // the folder the dialog showed when it closed; empty when unknown
};

// What locating needs from the window.
class LocateSoundSite {
  public:
    virtual ~LocateSoundSite() = default;
    // Shows the sound dialog with this initial file name (a folder and "*.wav").
    virtual SoundDialogChoice showSoundDialog(const QString& initialFileName) = 0;
    virtual void setSoundFilterIndex(int index) = 0;
    virtual void showMessage(const QString& text, const QString& title) = 0;
    // Shows the located file's name, which may enable adding it.
    virtual void setLocatedName(const QString& text) = 0;
    // The name as shown, which the sound is listed under.
    virtual QString locatedName() const = 0;
    // Plays the current sound.
    virtual Status playSound() = 0;
};

enum class FolderState { Exists, Missing, Unreadable };
FolderState soundFolderState(const std::string& folder);

// Whether path is the start folder's own Sample.voc or Sample.wav, in any
// letter case (also when reached through another spelling of the folder).
bool isScratchFile(const QString& path, const std::string& startFolder);

// The folder of a chosen file, written as the current-folder text would be:
// a trailing separator only at a root.
std::string dialogFolderOf(const QString& filePath);

// Asks for a loose sound file; one accepted becomes the located file and the
// current sound and is played at once. The last sound folder follows the dialog.
void locateLooseSound(FlowState& v, LocateSoundSite& site);

} // namespace vorlix
