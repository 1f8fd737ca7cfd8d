#include "preview/programs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vorlix {

namespace {

// Splits the setting into program and arguments and puts the values in place
// of the placeholders, argument by argument, so a value with blanks stays one
// argument. Nothing when the text holds no program.
std::optional<ProgramCommand> fromSetting(const QString& setting,
                                          const QList<std::pair<QString, QString>>& values) {
    QStringList parts = QProcess::splitCommand(setting);
    // The first part can be empty although the setting isn't blank, as when it starts with a pair
    // of empty quotes.
    if (parts.isEmpty() || parts.front().isEmpty()) return std::nullopt;
    ProgramCommand cmd;
    cmd.program = parts.takeFirst();
    bool placed = false;
    for (QString& arg : parts) {
        for (const auto& [key, value] : values) {
            if (arg.contains(key)) {
                arg.replace(key, value);
                placed = true;
            }
        }
    }
    // One placeholder anywhere turns appending off for all values: "conv -q" becomes conv -q
    // Sample.voc Sample.wav, but "conv {in}" gets Sample.voc alone. The program's own name is
    // already taken out, so a placeholder in it stays as typed.
    if (!placed)
        for (const auto& kv : values)
            parts << kv.second;
    cmd.arguments = parts;
    return cmd;
}

// Folders usually carry the execute permission on Unix, so that test alone would accept one.
bool isRunnable(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

} // namespace

ProgramChoice converterCommand(const QString& setting, const QString& appDir, const QString& in,
                               const QString& out) {
    ProgramChoice choice;
    if (!setting.trimmed().isEmpty()) {
        choice.command =
            fromSetting(setting, {{QStringLiteral("{in}"), in}, {QStringLiteral("{out}"), out}});
        if (!choice.command)
            choice.missing = QStringLiteral("The \"Converter\" setting names no program.");
        return choice;
    }
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Voc2wav.exe");
#else
    const QString name = QStringLiteral("vorlix-voc2wav");
#endif
    QString program;
    const QString beside = QDir(appDir).filePath(name);
    if (!appDir.isEmpty() && isRunnable(beside))
        program = QDir::toNativeSeparators(beside);
    else
        program = QStandardPaths::findExecutable(name);
    // Installed under our name: ours.
    choice.ownConverter = !program.isEmpty();
#ifdef Q_OS_WIN
    // As always: the bare name, which Windows also looks for in the start
    // folder, where it may well be another converter of that name.
    if (program.isEmpty()) program = name;
#endif
    if (program.isEmpty()) {
        choice.missing =
            QStringLiteral("The VOC converter %1 was not found next to Vorlix or on the PATH. "
                           "Reinstall Vorlix, or name another converter in the \"Converter\" "
                           "setting.")
                .arg(name);
        return choice;
    }
    QStringList arguments;
    if (choice.ownConverter)
        arguments << QStringLiteral("--max-seconds") << QString::number(kPreviewMaxSeconds)
                  << QStringLiteral("--max-bytes") << QString::number(kPreviewMaxBytes);
    arguments << in << out;
    choice.command = ProgramCommand{program, arguments, {}};
    return choice;
}

QList<ProgramCommand> defaultPlayers(const QString& file) {
    QList<ProgramCommand> found;
#ifdef Q_OS_WIN
    // The file always goes in quotes, as one argument; a Windows file name
    // cannot hold a quote itself.
    ProgramCommand cmd;
    cmd.program = QString::fromLatin1(kSoundRecorder);
    cmd.arguments = QStringList{QStringLiteral("/PLAY"), QStringLiteral("/CLOSE"), file};
    cmd.nativeArguments = QStringLiteral("/PLAY /CLOSE \"%1\"").arg(file);
    found << cmd;
#else
    const struct {
        const char* name;
        const char* option;
    } players[] = {{"pw-play", nullptr}, {"paplay", nullptr}, {"aplay", "-q"}};
    for (const auto& p : players) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(p.name));
        if (program.isEmpty()) continue;
        ProgramCommand cmd;
        cmd.program = program;
        if (p.option) cmd.arguments << QString::fromLatin1(p.option);
        cmd.arguments << file;
        found << cmd;
    }
#endif
    return found;
}

ProgramChoice playerCommand(const QString& setting, const QString& file) {
    ProgramChoice choice;
    if (!setting.trimmed().isEmpty()) {
        choice.command = fromSetting(setting, {{QStringLiteral("{file}"), file}});
        if (!choice.command)
            choice.missing = QStringLiteral("The \"Player\" setting names no program.");
        return choice;
    }
    const QList<ProgramCommand> found = defaultPlayers(file);
    if (!found.isEmpty()) {
        choice.command = found.front();
        return choice;
    }
#ifndef Q_OS_WIN
    choice.missing =
        QStringLiteral("No sound player was found: none of pw-play, paplay and aplay is on the "
                       "PATH. Install alsa-utils (for aplay), or name a player in the \"Player\" "
                       "setting.");
#endif
    return choice;
}

QString programName(const ProgramCommand& cmd) {
    return QFileInfo(cmd.program).fileName();
}

} // namespace vorlix
