/*
 * Chooses how a sound is heard and carries it through to a player. play() hands the path to the
 * built-in Player, or stops that one and goes outside: a VOC file first passes through vocRoute,
 * which copies and converts it, and both kinds end in startPlayer. With no player named,
 * startDefaultPlayer works down a list and falls back to the built-in player. Failures known at
 * once come back as a Status, later ones through playerFailed, and closing_, set by shutDown,
 * silences the late reports.
 */
#include "preview/preview.h"

#include <filesystem>
#include <system_error>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/workspace.h"
#include "base/fileio.h"
#include "base/held_work.h"
#include "base/printable.h"
#include "base/text.h"
#include "preview/programs.h"

namespace fs = std::filesystem;

namespace vorlix {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A file's name as messages show it.
QString fileNameOf(const QString& path) {
    return QString::fromStdString(printable(QFileInfo(path).fileName().toStdString()));
}
QString fileNameOf(const std::string& path) {
    return fileNameOf(qs(path));
}

// A preview's failures are whole sentences for the user, so they are the
// Error's reason alone.
Error failure(const QString& text) {
    return Error{"", text.toStdString()};
}

// Deletes a scratch file if it is there.
Status removeScratch(const std::string& path) {
    const fs::path p = toPath(path);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a folder is removed as a link and not
    // refused as a folder. A path that cannot be examined counts as nothing to delete.
    const auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) return Done{};
    if (fs::is_directory(st))
        return failure(
            QStringLiteral("Could not delete the scratch file %1: it is a folder.").arg(qs(path)));
    // remove returns false without an error when the file vanished in the meantime, which is as
    // good as deleted.
    if (!fs::remove(p, ec) && ec)
        return failure(QStringLiteral("Could not delete the scratch file %1: %2.")
                           .arg(qs(path), qs(ec.message())));
    return Done{};
}

// Removes what a converter wrote: Sample.wav and the temporary files our own
// converter writes it through. Run after it was stopped or failed.
void removeConverterOutput(const std::string& startFolder) {
    (void)removeScratch(samplePath(startFolder, kSampleWav));
    const std::string prefix = "." + std::string(kSampleWav) + ".";
    std::error_code ec;
    for (fs::directory_iterator it(toPath(startFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = fromPath(it->path().filename());
        // Both tests must hold before anything is deleted, since the start folder can hold other
        // files: for Sample.wav the name has to begin with ".Sample.wav." and be one that
        // isTemporaryName accepts.
        if (!name.starts_with(prefix) || !isTemporaryName(name)) continue;
        std::error_code ignored;
        if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
    }
}

// A path as the programs get it: whole, in the system's spelling.
QString wholePath(const std::string& path, const std::string& startFolder) {
    return QDir::toNativeSeparators(QDir(qs(startFolder)).absoluteFilePath(qs(path)));
}

// Refuses a sound that is there but no regular file, as the VOC route's copy
// does; one that is missing or unreadable is the player's to report.
Status playableFile(const std::string& path) {
    std::error_code ec;
    const auto st = fs::status(toPath(path), ec);
    if (ec || !fs::exists(st) || fs::is_regular_file(st)) return Done{};
    // Opening is tried only to word the message: if the system refuses, its reason is given,
    // otherwise the file's kind is the reason.
    InFile in;
    const Status opened = in.open(toPath(path));
    return failure(QStringLiteral("Could not play %1: %2.")
                       .arg(qs(path), opened ? QStringLiteral("it is not a regular file")
                                             : qs(opened.error().reason)));
}

// The program's own error line wins over the crash reason, and both over the exit code; code 3
// with no line reads "it ended with exit code 3".
QString endingText(const ProgramEnding& e) {
    if (!e.errorLine.isEmpty()) return shownErrorLine(e.errorLine);
    if (e.kind == ProgramEnding::Kind::Crashed)
        return QStringLiteral("it crashed (%1)").arg(e.reason);
    return QStringLiteral("it ended with exit code %1").arg(e.exitCode);
}

} // namespace

void setProgramPointer(Qt::CursorShape shape) {
    // Qt stacks override cursors, so only the first call pushes one and later calls replace it;
    // pushing each time would need as many restores.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

bool isVocPath(const std::string& soundPath) {
    return upperText(lastChars(soundPath, 4)) == ".VOC";
}

bool usesBuiltInPlayer(const PreviewOptions& o) {
    if (!o.converterSetting.trimmed().isEmpty() || !o.playerSetting.trimmed().isEmpty())
        return false;
#ifdef Q_OS_WIN
    // Where Sound Recorder is still there, it plays as it always did.
    if (QFileInfo(QString::fromLatin1(kSoundRecorder)).isFile()) return false;
#endif
    return true;
}

namespace {
// Stores the system device in own, so the returned reference is good for as long as own keeps it.
// The constructor passes ownDevice_, which must stay declared before player_: it is then ready
// when player_ is initialized and destroyed after it.
SoundDevice& deviceOr(SoundDevice* given, std::unique_ptr<SoundDevice>& own) {
    if (given) return *given;
    own = makeSystemSoundDevice();
    return *own;
}
} // namespace

SoundPreview::SoundPreview(ProcessLauncher& launcher, SoundDevice* device, QObject* parent)
    : QObject(parent), launcher_(launcher), player_(deviceOr(device, ownDevice_)) {
    connect(&player_, &Player::failed, this, [this](const QString& message) {
        if (!closing_) emit playerFailed(message);
    });
}

QString shownErrorLine(const QString& line) {
    constexpr qsizetype kMax = 200;
    QString shown = QString::fromStdString(printable(line.toStdString()));
    if (shown.size() > kMax) {
        qsizetype cut = kMax;
        // QString counts UTF-16 units, so a cut at 200 could split a surrogate pair; if the last
        // unit kept is a high surrogate, the cut moves to 199 and drops the pair whole.
        if (shown.at(cut - 1).isHighSurrogate()) --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    return shown;
}

QString previewCutText(const std::string& soundPath, std::optional<double> seconds) {
    // Three significant digits are shown, so 93.47 becomes 93.5. An unknown length, or one at the
    // limit, takes the ten-minute text.
    if (seconds && *seconds < kPreviewMaxSeconds)
        return QStringLiteral("Only the first %1 seconds of %2 are played.")
            .arg(QString::number(*seconds, 'g', 3), fileNameOf(soundPath));
    return QStringLiteral("Only the first ten minutes of %1 are played.")
        .arg(fileNameOf(soundPath));
}

// Accepts only the plain layout with the data chunk at offset 36, since the sizes are read at
// fixed offsets: a file with other chunks in between gives nothing. The length is the data size at
// 40 over the bytes per second at 28, so 2,205,000 over 22,050 is 100 seconds.
std::optional<double> wavSeconds(const std::string& path) {
    QFile f(qs(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray h = f.read(44);
    if (h.size() < 44 || !h.startsWith("RIFF") || h.mid(8, 8) != "WAVEfmt " ||
        h.mid(36, 4) != "data")
        return std::nullopt;
    const auto u32 = [&h](int at) {
        // The bytes are little-endian and char may be signed, so each goes through quint8 first;
        // otherwise a byte of 0x80 or more would spread ones over the higher bits. The bytes 22 56
        // 00 00 give 0x5622, which is 22,050.
        return quint32(quint8(h[at])) | quint32(quint8(h[at + 1])) << 8 |
               quint32(quint8(h[at + 2])) << 16 | quint32(quint8(h[at + 3])) << 24;
    };
    if (u32(28) == 0) return std::nullopt;
    return double(u32(40)) / u32(28);
}

void SoundPreview::shutDown() {
    // Set before the two stops, so that whatever they trigger already finds the reports switched
    // off.
    closing_ = true;
    player_.stop();
    launcher_.shutDown();
}

Status SoundPreview::playBuiltIn(const std::string& path) {
    const std::optional<PlayRefusal> refused = player_.play(path);
    const QString sound = fileNameOf(path);
    if (!refused) {
        if (player_.cut())
            emit notice(previewCutText(path, player_.seconds()),
                        QString::fromLatin1(kPreviewCutTitle));
        return Done{};
    }
    const QString why = QString::fromStdString(printable(refused->reason));
    if (refused->kind == PlayRefusal::Sound)
        return failure(QStringLiteral("%1 cannot be played: %2.").arg(sound, why));
    return failure(QStringLiteral("No sound device could play %1: %2.\n\nCheck that a sound device "
                                  "is connected and free, or name an outside player in the "
                                  "\"Player\" setting (the README shows how).")
                       .arg(sound, why));
}

Status SoundPreview::play(const std::string& soundPath, const PreviewModes& modes,
                          const std::string& startFolder) {
    if (closing_) return Done{};
    if (usesBuiltInPlayer(options_)) return playBuiltIn(soundPath);
    // An outside program takes over from the built-in player.
    player_.stop();
    if (!isVocPath(soundPath)) {
        // A pipe or a device would hold the player, and no message would say why.
        if (Status usable = playableFile(soundPath); !usable) return usable;
        // Whole, so that no name is taken for an option.
        return startPlayer(wholePath(soundPath, startFolder), modes, startFolder);
    }
    setProgramPointer(Qt::WaitCursor);
    // Stays No unless the converted file reached a player. An aborted conversion also returns
    // Done, so the status alone cannot tell.
    Converted done = Converted::No;
    std::string wav;
    Status played = vocRoute(soundPath, modes, startFolder, done, wav);
    setProgramPointer(Qt::ArrowCursor);
    // closing_ is read again because shut-down can begin while the conversion runs. The pointer is
    // already the arrow here, so the notice does not go out under the wait pointer.
    if (played && done == Converted::Cut && !closing_)
        emit notice(previewCutText(soundPath, wavSeconds(wav)),
                    QString::fromLatin1(kPreviewCutTitle));
    return played;
}

Status SoundPreview::vocRoute(const std::string& soundPath, const PreviewModes& modes,
                              const std::string& startFolder, Converted& done, std::string& wav) {
    std::string folder = startFolder;
    if (own_) {
        const Result<std::string> chosen = own_->prepare(startFolder);
        if (!chosen)
            return failure(QStringLiteral("Could not delete the scratch file %1: %2.")
                               .arg(qs(chosen.error().file), qs(chosen.error().reason)));
        folder = *chosen;
    }
    wav = samplePath(folder, kSampleWav);
    const std::string voc = samplePath(folder, kSampleVoc);
    // An old Sample.wav left in place would pass the later check that the converter wrote one.
    // With own_ set, prepare() has already chosen the folder.
    if (!own_) {
        if (Status removed = removeScratch(wav); !removed) return removed;
        if (Status removed = removeScratch(voc); !removed) return removed;
    }
    const Status copied =
        runHeld([from = toPath(soundPath), to = toPath(voc)] { return copyFileSafely(from, to); });
    if (own_) static_cast<void>(own_->remember(voc));
    if (!copied)
        return failure(QStringLiteral("Could not copy %1 to the scratch file %2: %3.")
                           .arg(qs(soundPath), qs(voc), qs(copied.error().reason)));

    const ProgramChoice converter =
        converterCommand(options_.converterSetting, options_.appDir, wholePath(voc, startFolder),
                         wholePath(wav, startFolder));
    if (!converter.command) return failure(converter.missing);
    const ProgramCommand& cmd = *converter.command;
    const int mode = modes.converter == "0" ? 0 : 1;
    const ProgramEnding end =
        launcher_.run(cmd, qs(startFolder), mode, options_.converterTimeoutMs);
    const QString sound = fileNameOf(soundPath);
    // Our converter signals a shortened but playable file by this exit code. From another
    // converter the same number is a plain failure, hence the ownConverter test.
    const bool cut = converter.ownConverter && end.kind == ProgramEnding::Kind::Finished &&
                     end.exitCode == kConverterCutExit;
    // A converter that did not start wrote nothing, and a cut result is kept to be played; the
    // other bad endings may leave partial files.
    if (end.kind != ProgramEnding::Kind::FailedToStart && !end.succeeded() && !cut)
        removeConverterOutput(folder);
    if (own_) static_cast<void>(own_->remember(wav));
    switch (end.kind) {
    case ProgramEnding::Kind::Aborted:
        return Done{}; // shut-down: nothing to play, nothing to say
    case ProgramEnding::Kind::FailedToStart:
        return failure(QStringLiteral("Could not start the VOC converter %1: %2.")
                           .arg(cmd.program, end.reason));
    case ProgramEnding::Kind::TimedOut:
        return failure(QStringLiteral("The VOC converter %1 did not finish converting %2 within %3 "
                                      "seconds and was stopped.")
                           .arg(programName(cmd), sound,
                                QString::number(options_.converterTimeoutMs / 1000.0)));
    case ProgramEnding::Kind::Crashed:
    case ProgramEnding::Kind::Finished:
        if (!end.succeeded() && !cut)
            return failure(QStringLiteral("The VOC converter %1 could not convert %2:\n%3")
                               .arg(programName(cmd), sound, endingText(end)));
        break;
    }
    std::error_code ec;
    // A good exit code does not prove that there is a file, so it is looked for before a player is
    // started on it.
    if (!fs::is_regular_file(toPath(wav), ec))
        return failure(QStringLiteral("The VOC converter %1 ended without writing %2.")
                           .arg(programName(cmd), qs(wav)));
    if (Status started = startPlayer(wholePath(wav, startFolder), modes, startFolder); !started)
        return started;
    done = cut ? Converted::Cut : Converted::Yes;
    return Done{};
}

Status SoundPreview::startPlayer(const QString& file, const PreviewModes& modes,
                                 const std::string& startFolder) {
    const int mode = modes.soundRecorder == "0" ? 0 : 1;
    if (options_.playerSetting.trimmed().isEmpty())
        return startDefaultPlayer(defaultPlayers(file), file, mode, startFolder);
    const ProgramChoice player = playerCommand(options_.playerSetting, file);
    if (!player.command) return failure(player.missing);
    const ProgramCommand cmd = *player.command;
    // The callback can run after this object is gone, and the QPointer is null then. The command
    // and the name are captured by value because they are locals.
    QPointer<SoundPreview> self(this);
    const QString shown = fileNameOf(file);
    const Status started = launcher_.start(
        cmd, qs(startFolder), mode, options_.playerWatchMs,
        [self, cmd, shown](const ProgramEnding& end) {
            if (!self || self->closing_) return;
            emit self->playerFailed(QStringLiteral("The sound player %1 could not play %2:\n%3")
                                        .arg(programName(cmd), shown, endingText(end)));
        });
    if (!started)
        return failure(QStringLiteral("Could not start the sound player %1: %2.")
                           .arg(cmd.program, qs(started.error().reason)));
    return Done{};
}

// Each player of the list in turn, the next one when the last could not
// start or failed at once (paplay without a sound server), and the built-in
// player when none is left.
Status SoundPreview::startDefaultPlayer(QList<ProgramCommand> left, const QString& file, int mode,
                                        const std::string& startFolder) {
    while (!left.isEmpty()) {
        // The callback captures the list after this player was taken off, so each retry has fewer
        // left and the chain ends. With players A and B: A starts and soon fails, the callback
        // tries B, and if B cannot start the loop ends and the built-in player gets the file.
        const ProgramCommand cmd = left.takeFirst();
        QPointer<SoundPreview> self(this);
        const Status started = launcher_.start(
            cmd, qs(startFolder), mode, options_.playerWatchMs,
            [self, left, file, mode, startFolder](const ProgramEnding&) {
                if (!self || self->closing_) return;
                if (const Status next = self->startDefaultPlayer(left, file, mode, startFolder);
                    !next)
                    emit self->playerFailed(qs(next.error().reason));
            });
        if (started) return Done{};
    }
    return playBuiltIn(QDir(qs(startFolder)).filePath(file).toStdString());
}

SwitchState toggleMode(std::string& mode, bool offShown) {
    // The picture that was showing decides, not the old value of mode, so the two agree after a
    // click: with off showing, on becomes visible and mode is "1".
    SwitchState s = offShown ? SwitchState{false, true, "1"} : SwitchState{true, false, "0"};
    mode = s.mode;
    return s;
}

} // namespace vorlix
