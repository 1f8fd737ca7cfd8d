#pragma once
// Hearing a sound. The built-in player plays it straight from its file; when
// the user names a "Converter" or a "Player" (or, on Windows, where Sound
// Recorder is there and neither is named), the outside programs do as they
// always did: a VOC sound is copied to Sample.voc in the start folder,
// converted to Sample.wav and that is played; anything else goes to the
// player as it is. Also the two window-mode switches.

#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/own_samples.h"
#include "app/workspace.h"
#include "base/error.h"
#include "preview/player.h"
#include "preview/process.h"

namespace vorlix {

// The program-wide mouse pointer: one setting, like the screen's pointer,
// not a stack. Setting the arrow makes it an explicit arrow over every
// control, text boxes included, until the pointer is set again.
void setProgramPointer(Qt::CursorShape shape);

// The window modes the two outside programs start with: "0" hidden, "1"
// shown; also which picture of each switch shows (0 OFF, 1 ON).
struct PreviewModes {
    std::string soundRecorder = "1"; // the player's
    std::string converter = "1";     // the VOC converter's
};

struct PreviewOptions {
    QString converterSetting; // "Converter", empty when unset
    QString playerSetting;    // "Player", empty when unset
    QString appDir;           // where our own converter is installed
    int converterTimeoutMs = 30000;
    int playerWatchMs = 3000; // a player that fails within this is reported
};

// Whether these options leave the preview to the built-in player.
bool usesBuiltInPlayer(const PreviewOptions& o);

class SoundPreview : public QObject {
    Q_OBJECT
  public:
    // device: where the built-in player plays; none: the system's (SDL).
    explicit SoundPreview(ProcessLauncher& launcher, SoundDevice* device = nullptr,
                          QObject* parent = nullptr);

    void setOptions(const PreviewOptions& o) { options_ = o; }
    // The Sample files Vorlix wrote: with them, a Sample.voc or Sample.wav of
    // the start folder that Vorlix did not write is never touched (the
    // preview writes into their private folder then). Without, the start
    // folder's files are replaced.
    void setOwnSamples(OwnSamples* own) { own_ = own; }
    const PreviewOptions& options() const { return options_; }

    // Plays soundPath, with Sample.voc and Sample.wav in startFolder (see
    // setOwnSamples); the programs get whole paths. On a
    // failure the remaining steps are skipped and the Error's reason is the
    // whole text for the user; the pointer is then the arrow again. A
    // conversion that had to be stopped leaves no Sample.wav, nor any
    // temporary file of it.
    Status play(const std::string& soundPath, const PreviewModes& modes,
                const std::string& startFolder);

    // Stops the sound the built-in player plays; outside players are not
    // held and play on.
    void stop() { player_.stop(); }
    Player& player() { return player_; }

    // Shut-down has begun: the built-in player stops, a conversion still
    // running is ended (its preview then returns no failure and plays
    // nothing), and nothing more is reported. Outside players already
    // started keep playing.
    void shutDown();

  signals:
    // The player ended with an error soon after it started.
    void playerFailed(const QString& message);
    // Something the user should know about a preview that does play.
    void notice(const QString& text, const QString& title);

  private:
    enum class Converted { Yes, Cut, No };
    Status startPlayer(const QString& file, const PreviewModes& modes,
                       const std::string& startFolder);
    Status vocRoute(const std::string& soundPath, const PreviewModes& modes,
                    const std::string& startFolder, Converted& done, std::string& wav);
    Status playBuiltIn(const std::string& path);
    Status startDefaultPlayer(QList<ProgramCommand> left, const QString& file, int mode,
                              const std::string& startFolder);

    ProcessLauncher& launcher_;
    std::unique_ptr<SoundDevice> ownDevice_; // when none was given
    Player player_;
    PreviewOptions options_;
    OwnSamples* own_ = nullptr;
    bool closing_ = false;
};

// Title of the message that reports a failed preview.
inline constexpr const char* kPreviewFailedTitle = "That sound won't play";
// The message when our converter cut a long sound at the preview's limit.
inline constexpr const char* kPreviewCutTitle = "Vorlix BETA";
// seconds: what the cut WAV holds; shorter than the time limit when the
// byte limit came first.
QString previewCutText(const std::string& soundPath, std::optional<double> seconds = std::nullopt);
// The length of a canonical WAV file's sound, nothing when it is not one.
std::optional<double> wavSeconds(const std::string& path);

// A program's error line as a message shows it: visible control characters,
// at most 200 characters.
QString shownErrorLine(const QString& line);

// Whether the preview takes the VOC route for this path.
bool isVocPath(const std::string& soundPath);

// A mode switch after a click: which of its two pictures shows now.
struct SwitchState {
    bool offVisible;
    bool onVisible;
    std::string mode; // "0" off, "1" on
};
// Flips mode (one of PreviewModes), given whether the switch showed off
// before the click.
SwitchState toggleMode(std::string& mode, bool offShown);

} // namespace vorlix
