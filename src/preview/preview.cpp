#include "preview/preview.h"

#include <filesystem>
#include <system_error>

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

#include "preview/programs.h"
#include "rts/fileio.h"
#include "rts/text.h"

namespace fs = std::filesystem;

namespace vorlix {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString fileNameOf(const std::string& path) { return QFileInfo(qs(path)).fileName(); }

// Deletes a scratch file if it is there; the reason when it stays.
std::optional<QString> removeScratch(const std::string& path) {
    const fs::path p = toPath(path);
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) return std::nullopt;
    if (fs::is_directory(st))
        return QStringLiteral("Could not delete the scratch file %1: it is a folder.").arg(qs(path));
    if (!fs::remove(p, ec) && ec)
        return QStringLiteral("Could not delete the scratch file %1: %2.").arg(qs(path), qs(ec.message()));
    return std::nullopt;
}

QString endingText(const ProgramEnding& e) {
    if (!e.errorLine.isEmpty()) return e.errorLine;
    if (e.kind == ProgramEnding::Kind::Crashed) return QStringLiteral("it crashed (%1)").arg(e.reason);
    return QStringLiteral("it ended with exit code %1").arg(e.exitCode);
}

} // namespace

void setProgramPointer(Qt::CursorShape shape) {
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

bool isVocPath(const std::string& soundPath) {
    return upperText(lastChars(soundPath, 4)) == ".VOC";
}

SoundPreview::SoundPreview(ProcessLauncher& launcher, QObject* parent) : QObject(parent), launcher_(launcher) {}

std::optional<QString> SoundPreview::PlaySound(const VorlixVariables& v, const std::string& startFolder) {
    if (!isVocPath(v.SoundPath)) return startPlayer(qs(v.SoundPath), v, startFolder);
    setProgramPointer(Qt::WaitCursor);
    auto failure = vocRoute(v, startFolder);
    setProgramPointer(Qt::ArrowCursor);
    return failure;
}

std::optional<QString> SoundPreview::vocRoute(const VorlixVariables& v, const std::string& startFolder) {
    const std::string wav = samplePath(startFolder, kSampleWav);
    const std::string voc = samplePath(startFolder, kSampleVoc);
    if (auto f = removeScratch(wav)) return f;
    if (auto f = removeScratch(voc)) return f;
    if (auto why = copyFileSafely(toPath(v.SoundPath), toPath(voc)); !why.empty())
        return QStringLiteral("Could not copy %1 to the scratch file %2: %3.").arg(qs(v.SoundPath), qs(voc), qs(why));

    const ProgramChoice converter = converterCommand(options_.converterSetting, options_.appDir);
    if (!converter.command) return converter.missing;
    const ProgramCommand& cmd = *converter.command;
    const int mode = v.Voc2WavMode == "0" ? 0 : 1;
    const ProgramEnding end = launcher_.run(cmd, qs(startFolder), mode, options_.converterTimeoutMs);
    const QString sound = fileNameOf(v.SoundPath);
    switch (end.kind) {
    case ProgramEnding::Kind::FailedToStart:
        return QStringLiteral("Could not start the VOC converter %1: %2.").arg(cmd.program, end.reason);
    case ProgramEnding::Kind::TimedOut:
        return QStringLiteral("The VOC converter %1 did not finish converting %2 within %3 seconds and was stopped.")
            .arg(programName(cmd), sound)
            .arg(options_.converterTimeoutMs / 1000.0);
    case ProgramEnding::Kind::Crashed:
    case ProgramEnding::Kind::Finished:
        if (!end.succeeded())
            return QStringLiteral("The VOC converter %1 could not convert %2:\n%3").arg(programName(cmd), sound,
                                                                                   endingText(end));
        break;
    }
    std::error_code ec;
    if (!fs::is_regular_file(toPath(wav), ec))
        return QStringLiteral("The VOC converter %1 ended without writing %2.").arg(programName(cmd), qs(wav));
    return startPlayer(QString::fromLatin1(kSampleWav), v, startFolder);
}

std::optional<QString> SoundPreview::startPlayer(const QString& file, const VorlixVariables& v,
                                                 const std::string& startFolder) {
    const ProgramChoice player = playerCommand(options_.playerSetting, file);
    if (!player.command) return player.missing;
    const ProgramCommand cmd = *player.command;
    const int mode = v.SndRecMode == "0" ? 0 : 1;
    QPointer<SoundPreview> self(this);
    const QString shown = QFileInfo(file).fileName();
    const QString why = launcher_.start(cmd, qs(startFolder), mode, options_.playerWatchMs,
                                        [self, cmd, shown](const ProgramEnding& end) {
                                            if (!self) return;
                                            emit self->playerFailed(
                                                QStringLiteral("The sound player %1 could not play %2:\n%3")
                                                    .arg(programName(cmd), shown, endingText(end)));
                                        });
    if (!why.isEmpty()) {
#ifdef Q_OS_WIN
        // Windows has not shipped Sound Recorder since XP: say what to do instead.
        if (options_.playerSetting.trimmed().isEmpty())
            return QStringLiteral("Could not start Sound Recorder, %1: %2. Windows no longer has it: name another "
                                  "sound player in the \"Player\" setting (the README shows one that comes with "
                                  "Windows).")
                .arg(cmd.program, why);
#endif
        return QStringLiteral("Could not start the sound player %1: %2.").arg(cmd.program, why);
    }
    return std::nullopt;
}

namespace {
SwitchState flip(std::string& mode, bool image0Visible) {
    SwitchState s = image0Visible ? SwitchState{false, true, "1"} : SwitchState{true, false, "0"};
    mode = s.mode;
    return s;
}
} // namespace

SwitchState ImageSndRec_Click(VorlixVariables& v, bool image0Visible) { return flip(v.SndRecMode, image0Visible); }

SwitchState ImageVoc2Wav_Click(VorlixVariables& v, bool image0Visible) { return flip(v.Voc2WavMode, image0Visible); }

} // namespace vorlix
