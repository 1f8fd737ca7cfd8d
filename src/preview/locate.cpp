/*
 * Lets the user pick a sound through the site's dialog, records the choice in VorlixVariables and
 * plays it. The handler notes the current folder first and returns to it whether the choice is
 * accepted, cancelled or refused, updating LastSoundFolder on the way. The folder check before the
 * dialog decides where it opens, and the scratch-file check after it keeps the preview's own
 * working files from being chosen as a source.
 */
#include "preview/locate.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFileInfo>

#include "preview/preview.h"
#include "preview/programs.h"
#include "rts/text.h"

namespace fs = std::filesystem;

namespace vorlix {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString cleaned(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

void restoreFolder(const std::string& startFolder) {
    if (currentFolderText() == startFolder) return;
    // The error code form keeps a start folder that has gone away from throwing; the current
    // folder then stays where it is.
    std::error_code ec;
    fs::current_path(toPath(startFolder), ec);
}

} // namespace

FolderState soundFolderState(const std::string& folder) {
    if (folder.empty()) return FolderState::Missing;
    std::error_code ec;
    const auto st = fs::status(toPath(folder), ec);
    // A path that is not there may be reported through ec as well; those two codes fall through to
    // is_directory, which gives Missing. Something that exists but is a file counts as Missing
    // too.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return FolderState::Unreadable;
    return fs::is_directory(st) ? FolderState::Exists : FolderState::Missing;
}

bool isScratchFile(const QString& path, const std::string& startFolder) {
    const QString chosen = cleaned(path);
    const QString chosenReal = QFileInfo(path).canonicalFilePath();
    for (const char* name : {kSampleVoc, kSampleWav}) {
        const QString own = qs(samplePath(startFolder, name));
        if (equalsIgnoringCase(chosen.toStdString(), cleaned(own).toStdString())) return true;
        // Comparing the texts misses a scratch file reached through a link; the resolved paths
        // catch it.
        const QString ownReal = QFileInfo(own).canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist, so without these checks two
        // absent files would count as the same one.
        if (!chosenReal.isEmpty() && !ownReal.isEmpty() &&
            equalsIgnoringCase(chosenReal.toStdString(), ownReal.toStdString()))
            return true;
    }
    return false;
}

std::string dialogFolderOf(const QString& filePath) {
    return QDir::toNativeSeparators(QFileInfo(filePath).absolutePath()).toStdString();
}

void LocateVocWav_Click(VorlixVariables& v, LocateSoundSite& site) {
    const std::string startFolder = currentFolderText();
    // Where the command left off decides what LastSoundFolder becomes.
    auto failurePath = [&](const std::string& currentFolder) {
        site.setSoundFilterIndex(0);
        v.LastSoundFolder = withSep(currentFolder);
        restoreFolder(startFolder);
    };

    std::string current = startFolder;
    try {
        switch (soundFolderState(v.LastSoundFolder)) {
        case FolderState::Exists:
            break;
        case FolderState::Missing:
            v.LastSoundFolder = withSep(startFolder);
            break;
        case FolderState::Unreadable:
            failurePath(current);
            return;
        }

        const SoundDialogChoice choice = site.showSoundDialog(qs(v.LastSoundFolder) + QStringLiteral("*.wav"));
        if (!choice.confirmed || choice.filePath.isEmpty()) {
            // Our dialog leaves the current folder alone; the folder it was
            // showing stands in for the one it would have left current.
            failurePath(choice.folderAtEnd.isEmpty() ? current : withSep(choice.folderAtEnd.toStdString()));
            return;
        }
        current = dialogFolderOf(choice.filePath);

        if (isScratchFile(choice.filePath, startFolder)) {
            site.showMessage(QString::fromLatin1(kScratchRefusedText), QString::fromLatin1(kScratchRefusedTitle));
            failurePath(current);
            return;
        }

        v.LocatedPath = QDir::toNativeSeparators(choice.filePath).toStdString();
        site.setWVFilename(choice.fileTitle);
        v.SoundName = site.WVFilenameText().toStdString();
        v.SoundPath = v.LocatedPath;
        site.setSoundFilterIndex(0);
        v.LastSoundFolder = withSep(current);
        restoreFolder(startFolder);
        // From here a failed preview makes failurePath set LastSoundFolder to the start folder,
        // although the choice stays recorded: for a file in D:\snd it names that folder first and
        // the start folder after the failure.
        current = startFolder;

        // The file stays accepted when its preview fails; the failure is shown.
        if (auto failure = site.playSound()) {
            site.showMessage(*failure, QString::fromLatin1(kPreviewFailedTitle));
            failurePath(current);
        }
    } catch (const std::exception&) {
        failurePath(current);
    }
}

} // namespace vorlix
