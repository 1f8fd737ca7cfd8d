#include "flow/locate.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFileInfo>

#include "base/file_identity.h"
#include "base/text.h"
#include "preview/preview.h"
#include "preview/programs.h"

namespace fs = std::filesystem;

namespace vorlix {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString cleaned(const QString& path) {
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

void restoreFolder(const std::string& startFolder) {
    if (currentFolderText() == startFolder) return;
    std::error_code ec;
    fs::current_path(toPath(startFolder), ec);
}

} // namespace

FolderState soundFolderState(const std::string& folder) {
    if (folder.empty()) return FolderState::Missing;
    std::error_code ec;
    const auto st = fs::status(toPath(folder), ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return FolderState::Unreadable;
    return fs::is_directory(st) ? FolderState::Exists : FolderState::Missing;
}

bool isScratchFile(const QString& path, const std::string& startFolder) {
    const QFileInfo chosen(cleaned(path));
    const std::string name = chosen.fileName().toStdString();
    const std::string folder = chosen.path().toStdString();
    const std::string start = cleaned(qs(startFolder)).toStdString();
    for (const char* own : {kSampleVoc, kSampleWav}) {
        // The name is ours in any letter case; the folder is the start folder
        // as the file system sees it, by its identity: another drive letter or
        // a subst drive leads to the same one.
        if (equalsIgnoringCase(name, own)) {
            if (kCaseInsensitiveFileSystem ? equalsIgnoringCase(folder, start) : folder == start)
                return true;
            if (sameFile(folder, start)) return true;
        }
        // The scratch file itself under another name or path (a link to it).
        if (sameFile(path.toStdString(), samplePath(startFolder, own))) return true;
    }
    return false;
}

std::string dialogFolderOf(const QString& filePath) {
    return QDir::toNativeSeparators(QFileInfo(filePath).absolutePath()).toStdString();
}

void locateLooseSound(FlowState& v, LocateSoundSite& site) {
    const std::string startFolder = currentFolderText();
    // Where the command left off decides what LastSoundFolder becomes.
    auto failurePath = [&](const std::string& currentFolder) {
        site.setSoundFilterIndex(0);
        v.lastSoundFolder = withSep(currentFolder);
        restoreFolder(startFolder);
    };

    std::string current = startFolder;
    try {
        switch (soundFolderState(v.lastSoundFolder)) {
        case FolderState::Exists:
            break;
        case FolderState::Missing:
            v.lastSoundFolder = withSep(startFolder);
            break;
        case FolderState::Unreadable:
            failurePath(current);
            return;
        }

        const SoundDialogChoice choice =
            site.showSoundDialog(qs(v.lastSoundFolder) + QStringLiteral("*.wav"));
        if (!choice.confirmed || choice.filePath.isEmpty()) {
            // Our dialog leaves the current folder alone; the folder it was
            // showing stands in for the one it would have left current.
            failurePath(choice.folderAtEnd.isEmpty() ? current
                                                     : withSep(choice.folderAtEnd.toStdString()));
            return;
        }
        current = dialogFolderOf(choice.filePath);

        if (isScratchFile(choice.filePath, startFolder)) {
            site.showMessage(QString::fromLatin1(kScratchRefusedText),
                             QString::fromLatin1(kScratchRefusedTitle));
            failurePath(current);
            return;
        }

        v.locatedPath = QDir::toNativeSeparators(choice.filePath).toStdString();
        site.setLocatedName(choice.fileTitle);
        v.sound.name = site.locatedName().toStdString();
        v.sound.path = v.locatedPath;
        site.setSoundFilterIndex(0);
        v.lastSoundFolder = withSep(current);
        restoreFolder(startFolder);
        current = startFolder;

        // The file stays accepted when its preview fails; the failure is shown.
        if (const Status played = site.playSound(); !played) {
            site.showMessage(QString::fromStdString(played.error().message()),
                             QString::fromLatin1(kPreviewFailedTitle));
            failurePath(current);
        }
    } catch (const std::exception&) {
        failurePath(current);
    }
}

} // namespace vorlix
