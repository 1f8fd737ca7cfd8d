#pragma once
// The window's commands without the window: start-up and shut-down, opening a
// bank, listening, sending a sound to the order list and editing that list,
// creating the new bank, locating a loose sound. The window asks (dialogs),
// calls these, and shows what they return; tests drive them with no widget.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/workspace.h"
#include "base/error.h"
#include "flow/flow_state.h"
#include "flow/game_verdict.h"
#include "flow/locate.h"
#include "flow/message.h"
#include "flow/order_model.h"
#include "flow/platform.h"
#include "order/order_list.h"
#include "preview/preview.h"
#include "rts/reader.h"

namespace vorlix {

class InstanceLock;
class OwnSamples;
class QtProcessLauncher;

// A file the contents list shows: a sound of the bank opened last, or one an
// earlier run left in the temp folder (no entry then), with its verdict.
struct ContentsFile {
    std::string fileName; // inside the temp folder
    int entry = -1;       // its position in the bank's directory
    GameVerdict verdict;
    std::string keyLine; // the key that plays it ("Entry 3: ALT+F3 in the game"); "" without entry
};

// A sound sent to the order list, or why not.
struct Sending {
    std::optional<Message> message; // set when the sound was not added
    bool added = false;
    // The temp folder was made anew meanwhile: the bank's sounds are gone.
    bool bankSoundsGone = false;
};

struct BankCreation {
    // The file name the bank was written under, its suffix added; "" when
    // the command stopped before looking at the name.
    std::string name;
    Message message; // what was written, or why nothing was
    bool written = false;
    // The user answered No to replacing the file there: nothing to show.
    bool declined = false;
};

class CommandFlow {
  public:
    // startFolder: the process's current folder at start-up; new banks and
    // the preview's scratch files go there.
    CommandFlow(Platform platform, std::string startFolder);
    ~CommandFlow();
    CommandFlow(const CommandFlow&) = delete;
    CommandFlow& operator=(const CommandFlow&) = delete;

    // What the commands hand each other; the window only reads it.
    const FlowState& session() const { return v_; }
    // Tests start from a state of their own through it.
    FlowState& sessionToSetUp() { return v_; }
    const OrderList& orderList() const { return order_.list(); }
    // The verdict on each working copy of the order list, row by row.
    const std::vector<GameVerdict>& orderVerdicts() const { return order_.verdicts(); }
    // The same list as a model, for the window's view of it: its signals
    // tell of every change the commands below make, and a drop within the
    // view moves a sound as moveSound does.
    OrderModel& orderModel() { return order_; }
    const OrderButtons& buttons() const { return buttons_; }
    const std::string& startFolder() const { return startFolder_; }
    // What the contents list shows, in its order, and the folder it lies in.
    const std::vector<ContentsFile>& contents() const { return contents_; }
    const std::string& contentsFolder() const { return v_.folders.temp; }
    // How the long steps (deleting, extracting, judging, copying, writing)
    // run: by default in the caller; the window runs them as held work. The
    // step touches only data of its own while it runs.
    using LongStepRunner = std::function<void(const std::function<void()>&)>;
    void setLongStepRunner(LongStepRunner run) { runLong_ = std::move(run); }
    // Where what the user hears about later goes: a player that failed soon
    // after it started, a long sound cut short. Nothing once shut-down began.
    using NoticeShower = std::function<void(const Message&)>;
    void setNoticeShower(NoticeShower show) { notice_ = std::move(show); }
    // What the built-in player does, for the window that shows it: a sound
    // started (its name and length in seconds, and whether the Sound
    // Recorder switch is on), its place in seconds, its end.
    struct PlayerShower {
        std::function<void(const QString& name, double seconds, bool shown)> started;
        std::function<void(double seconds)> position;
        std::function<void()> stopped;
    };
    void setPlayerShower(PlayerShower show);

    // Start-up, first part: the stored settings into the shared state (the
    // defaults without a store), and the scratch folders' names. The bank name
    // returned is never empty.
    LoadedSettings loadSettings();
    // Start-up, second part: the scratch folders made, locked and opened, and
    // what an earlier run's cut-short writes left removed. Nothing when the
    // program can run; otherwise what to tell the user before it ends, with
    // nothing touched.
    std::optional<Message> start();
    bool started() const { return started_; }
    // Shut-down has begun: nothing more is reported to the user.
    bool ended() const { return ended_; }
    // Shut-down, once, and only after a start that succeeded: the preview's
    // conversion ended, the settings saved (a position given as nothing keeps
    // its stored value), the scratch folders emptied and the lock released.
    void shutDown(const std::string& bankName, std::optional<float> formLeft,
                  std::optional<float> formTop);
    // The window's zoom as stored ("" when none or without a store), and the
    // one to keep: written with the other settings, only once it is changed.
    QString storedZoom() const;
    void keepZoom(const QString& text);

    // The bank the user chose; nothing when the choice was cancelled.
    using BankChooser = std::function<std::optional<std::string>()>;
    // The old bank's sounds go first, then the chosen bank is read into the
    // temp folder. What to tell the user, if anything; either way the
    // contents list is to be read again.
    std::optional<Message> openBank(const BankChooser& choose);

    // Plays the contents list's file fileName in folder; what went wrong.
    std::optional<Message> listen(const std::string& folder, const std::string& fileName);
    // A mode switch clicked (the Sound Recorder's, the converter's), given
    // whether it showed OFF: which of its pictures shows now.
    SwitchState toggleSoundRecorderMode(bool offShown);
    SwitchState toggleConverterMode(bool offShown);
    // Plays the current sound with the preview commands the store holds now. Once shut-down began
    // there is nothing to report.
    Status play();
    // Plays the working copy of the order list's sound at row, or the located
    // file, leaving the current sound as it is; what went wrong.
    std::optional<Message> listenToListed(int row);
    std::optional<Message> listenToLocated();
    // Stops the sound the built-in player plays.
    void stopSound();
    // Whether a preview now goes to the built-in player rather than to
    // outside programs (no "Converter" or "Player" named).
    bool playsItself() const;

    // The contents list's file fileName in folder, to the end of the order list.
    Sending sendFromBank(const std::string& folder, const std::string& fileName);
    // The located sound, under the name shown for it.
    Sending addLocated(const std::string& shownName);
    // The located name shown changed.
    void locatedNameChanged(const std::string& shownName);
    // The sound at row out of the order list, its working copy with it.
    std::optional<Message> removeSound(int row);
    // The sound at from moved to to; false when nothing moved.
    bool moveSound(int from, int to);
    // The working copy of the sound at row replaced by one the original game
    // plays.
    std::optional<Message> makePlayable(int row);

    // Whether to replace the file there; the question names it. None, or a
    // No, writes nothing.
    using ReplaceQuestion = std::function<bool(const Message&)>;
    // The bank of the ten listed sounds, named typedName (".rts" added when
    // missing), written into the current folder; a file already there is
    // replaced only after a Yes. Never into a scratch folder, which shut-down
    // empties.
    BankCreation createBank(const std::string& typedName, const ReplaceQuestion& mayReplace = {});

    // "Locate voc or wav file...", the window standing in for its dialog,
    // messages and located name.
    void locateLooseSound(LocateSoundSite& site);

  private:
    ExtractResult extractChosenBank();
    // The temp folder's sounds as they are, judged (at start-up, and once the
    // folder was made anew).
    void listContents();
    std::string remakeScratchFolders(std::optional<Error>& failure);
    Sending add(const std::string& path, const std::string& name);
    std::optional<Message> readBank();
    Status play(const std::string& soundPath);
    PreviewOptions currentOptions() const;
    std::optional<Message> listenTo(const std::string& path);

    Platform platform_;
    FlowState v_;
    OrderModel order_;
    OrderButtons buttons_;
    std::string startFolder_;
    OpenedFolders folders_;
    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<OwnSamples> samples_;            // once started
    std::unique_ptr<QtProcessLauncher> ownLauncher_; // when the platform brings none
    std::unique_ptr<SoundPreview> preview_;
    std::vector<ContentsFile> contents_;
    NoticeShower notice_;
    bool started_ = false;
    bool ended_ = false;
    LongStepRunner runLong_ = [](const std::function<void()>& step) { step(); };
};

} // namespace vorlix
