#pragma once
// The platform's modal parts behind small interfaces, so that the commands and
// the whole window can run in tests with scripted answers. Each seam is its
// own interface; a Platform bundles one of each. A new seam is a new interface
// plus a new member here, leaving the others alone. The desktop forms are in
// ui/platform.h.

#include <QString>
#include <QStringList>

class QWidget; // a dialog's owner, handed through as it is

namespace vorlix {

class ProcessLauncher;
class SettingsStore;
class SoundDevice;

// A modal box with a text, a title and an OK button only; and the one
// question the program asks, with Yes and No.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void show(QWidget* parent, const QString& text, const QString& title) = 0;
    // Yes and No, No the default; true for Yes. A stand-in that cannot ask
    // answers No, which leaves the user's files as they are.
    virtual bool ask(QWidget* parent, const QString& text, const QString& title) {
        (void)parent;
        (void)text;
        (void)title;
        return false;
    }
};

// The settings of one file-open dialog, kept with the window between uses, and
// what the last use chose.
struct OpenFileDialog {
    QString DialogTitle;
    QString FileName;    // in: folder + pattern to open with; out: the chosen full path
    QStringList Filters; // "Description (*.ext)" entries, or a bare pattern
    QString DefaultExt;  // with its dot, as ".wav"
    int FilterIndex = 0; // in: the filter shown first; out: the filter chosen under
    QString FileTitle;   // out: the chosen file's name without its folder
    QString FolderAtEnd; // out: the folder the dialog showed when it closed,
                         // cancelled or not; empty when it cannot tell
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Shows the dialog modally. True when the user confirmed a file: then
    // FileName, FileTitle and FilterIndex describe the choice. A cancel
    // returns false and leaves the settings as they were. Either way
    // FolderAtEnd tells where the user was.
    virtual bool showOpen(QWidget* parent, OpenFileDialog& dialog) = 0;
};

// The user's own settings store (app/settings.h), for the desktop platform.
SettingsStore& userSettings();

struct Platform {
    MessageBoxes* messages = nullptr;
    FileDialogs* fileDialogs = nullptr;
    // The per-user settings; none: every start has the defaults and nothing
    // is saved.
    SettingsStore* settings = nullptr;
    // Starts the preview's converter and player (preview/process.h); none:
    // the commands start them themselves, on QProcess.
    ProcessLauncher* processes = nullptr;
    // Where the built-in player plays (preview/sound_device.h); none: the
    // system's sound device.
    SoundDevice* sound = nullptr;
};

} // namespace vorlix
