#pragma once
// Which programs the preview runs. Without settings: our converter next to
// the running program (or on the PATH) and the first player found on the
// PATH; on Windows the command lines the program always had. The settings
// "Converter" and "Player" name another program with its arguments.

#include <optional>

#include <QString>

#include "preview/process.h"

namespace vorlix {

// File names the converter is run with, relative to the start folder.
inline constexpr const char* kSampleVoc = "Sample.voc";
inline constexpr const char* kSampleWav = "Sample.wav";

// Sound Recorder, where Windows still has it.
inline constexpr const char* kSoundRecorder = "C:\\WINDOWS\\SNDREC32.EXE";

// How much sound our own converter writes for a preview: ten minutes.
inline constexpr int kPreviewMaxSeconds = 600;
// And never more data than ten minutes of 48 kHz 16-bit stereo take: a VOC
// block may claim a rate of megahertz.
inline constexpr qint64 kPreviewMaxBytes = qint64(kPreviewMaxSeconds) * 48000 * 2 * 2;
// Our converter's exit status when it stopped at either limit.
inline constexpr int kConverterCutExit = 3;

struct ProgramChoice {
    std::optional<ProgramCommand> command;
    QString missing; // what to tell the user when no program was found
    // Our own converter, which cuts a preview at kPreviewMaxSeconds and then
    // ends with kConverterCutExit. A program the user named may mean anything
    // by any exit status.
    bool ownConverter = false;
};

// setting: the "Converter" setting, empty when unset. Its text is split into
// program and arguments like a command line (quotes group, no shell); {in}
// and {out} stand for Sample.voc and Sample.wav (the paths in and out, the
// preview gives them whole) and are appended in that order when neither
// occurs. Unset: our own converter, told the preview's limit.
ProgramChoice converterCommand(const QString& setting, const QString& appDir,
                               const QString& in = QString::fromLatin1(kSampleVoc),
                               const QString& out = QString::fromLatin1(kSampleWav));

// setting: the "Player" setting, empty when unset; {file} stands for the file
// to play and is appended when it does not occur.
ProgramChoice playerCommand(const QString& setting, const QString& file);

// Without a "Player" setting, the players to try in turn: on Linux those of
// pw-play, paplay and aplay -q found on the PATH, on Windows Sound Recorder.
QList<ProgramCommand> defaultPlayers(const QString& file);

// The program's file name, for messages.
QString programName(const ProgramCommand& cmd);

} // namespace vorlix
