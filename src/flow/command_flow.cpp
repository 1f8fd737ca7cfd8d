#include "flow/command_flow.h"
#include "order/bank_report.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "app/file_list.h"
#include "app/instance_lock.h"
#include "app/own_samples.h"
#include "base/printable.h"
#include "base/text.h"
#include "order/playable_entry.h"
#include "preview/player.h"
#include "preview/preview.h"
#include "preview/process.h"
#include "rts/writer.h"

namespace vorlix {

namespace {

constexpr const char* kDamn = "Damn!";
constexpr const char* kProgramTitle = "Vorlix BETA";

// The folder of a chosen file, with its trailing separator. Qt's dialogs leave
// the current folder alone, so the folder comes from the path itself.
std::string folderOf(const std::string& path) {
    std::filesystem::path parent = toPath(path).parent_path();
    if (parent.empty()) return withSep(currentFolderText());
    return withSep(fromPath(parent));
}

Message refusedStart(const Error& err) {
    return {err.message() + "\n\nVorlix cannot work without this folder and will close.",
            kProgramTitle};
}

// What reading a bank has to tell: nothing when every sound came out.
std::optional<Message> openingMessage(const ExtractResult& r) {
    if (!r.status && r.status.error().code == ErrorCode::NotABank)
        return Message{"This is not an RTS file", kDamn};
    if (r.status) return std::nullopt;
    if (r.written.empty()) return Message{printableMessage(r.status.error()), kDamn};
    const std::string opened =
        r.written.size() == 1 ? std::string("the first sound was")
                              : "the first " + std::to_string(r.written.size()) + " sounds were";
    return Message{printableMessage(r.status.error()) + "\n\nOnly " + opened + " opened.", kDamn};
}

// One file per name, the later entry's, as the folder holds them: a file
// system that ignores case keeps the first spelling.
std::vector<ContentsFile> extractedContents(const std::vector<ExtractedFile>& written) {
    std::vector<ContentsFile> files;
    for (const ExtractedFile& f : written) {
        auto same = std::find_if(files.begin(), files.end(), [&f](const ContentsFile& c) {
            return kCaseInsensitiveFileSystem ? equalsIgnoringCase(c.fileName, f.fileName)
                                              : c.fileName == f.fileName;
        });
        if (same != files.end())
            same->entry = f.entry;
        else
            files.push_back(ContentsFile{f.fileName, f.entry, {}, {}});
    }
    for (ContentsFile& c : files)
        c.keyLine = entryKeyText(c.entry);
    std::vector<std::string> names;
    for (const ContentsFile& c : files)
        names.push_back(c.fileName);
    sortFileNames(names);
    std::vector<ContentsFile> sorted;
    for (const std::string& n : names)
        sorted.push_back(*std::find_if(files.begin(), files.end(),
                                       [&n](const ContentsFile& c) { return c.fileName == n; }));
    return sorted;
}

// The scratch folder that folder is, "" when it is neither: a bank written
// there would go with the scratch files at shut-down.
std::string scratchFolderAt(const ScratchFolders& v, const std::string& folder) {
    const auto spelt = [](const std::string& f) {
        const std::string s = fromPath(toPath(withSep(f)).lexically_normal());
        return kCaseInsensitiveFileSystem ? upperText(s) : s;
    };
    std::error_code ec;
    for (const std::string* scratch : {&v.temp, &v.working})
        if (!scratch->empty() &&
            (spelt(folder) == spelt(*scratch) ||
             std::filesystem::equivalent(toPath(folder), toPath(*scratch), ec)))
            return *scratch;
    return {};
}

// The question before a file of the user's is replaced; nothing when no file
// is there (a folder of that name is refused by the writer itself).
std::optional<Message> replaceQuestion(const FlowState& v, const std::string& name,
                                       const std::string& folder) {
    const std::filesystem::path target = toPath(withSep(folder) + name);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec)) ||
        std::filesystem::is_directory(std::filesystem::status(target, ec)))
        return std::nullopt;
    std::string text = printable(name) + " already exists in " + printable(folder) + ".";
    if (!v.bankPath.empty() && std::filesystem::equivalent(target, toPath(v.bankPath), ec))
        text += " It is the bank that is open in Vorlix now.";
    text += "\n\nReplace it with the new bank?";
    return Message{std::move(text), kProgramTitle};
}

Sending refused(std::string text, std::string_view title) {
    return Sending{Message{std::move(text), std::string(title)}};
}

} // namespace

CommandFlow::CommandFlow(Platform platform, std::string startFolder)
    : platform_(platform), startFolder_(std::move(startFolder)) {
    ProcessLauncher* launcher = platform_.processes;
    if (!launcher) {
        ownLauncher_ = std::make_unique<QtProcessLauncher>();
        launcher = ownLauncher_.get();
    }
    preview_ = std::make_unique<SoundPreview>(*launcher, platform_.sound);
    PreviewOptions o;
    o.appDir = QCoreApplication::applicationDirPath();
    preview_->setOptions(o);
    // Reported after the command that started the preview has returned.
    const auto tell = [this](Message m) {
        if (!ended_ && notice_) notice_(m);
    };
    QObject::connect(preview_.get(), &SoundPreview::playerFailed, preview_.get(),
                     [tell](const QString& message) {
                         tell(Message{message.toStdString(), kPreviewFailedTitle});
                     });
    QObject::connect(preview_.get(), &SoundPreview::notice, preview_.get(),
                     [tell](const QString& text, const QString& title) {
                         tell(Message{text.toStdString(), title.toStdString()});
                     });
}

CommandFlow::~CommandFlow() = default;

LoadedSettings CommandFlow::loadSettings() {
    StoredState kept;
    LoadedSettings stored = platform_.settings
                                ? vorlix::loadSettings(*platform_.settings, kept, startFolder_)
                                : LoadedSettings{};
    // The scratch folders follow windir.
    v_.folders = deriveFolders(windirVariable());
    if (!platform_.settings) {
        kept.SndRecMode = kept.Voc2WavMode = "1";
        kept.LastSoundFolder = kept.LastRtsFolder = withSep(startFolder_);
    }
    v_.modes = PreviewModes{kept.SndRecMode, kept.Voc2WavMode};
    v_.lastSoundFolder = kept.LastSoundFolder;
    v_.lastBankFolder = kept.LastRtsFolder;
    if (stored.bankName.empty()) stored.bankName = kDefaultRtsName;
    return stored;
}

std::optional<Message> CommandFlow::start() {
    // The rest of the program needs both folders and the folder it was started
    // in; without them nothing is started and nothing is touched. Deletions go
    // through the folders opened here, whatever their names lead to later. Two
    // copies on one temp folder would delete each other's sounds: the lock
    // beside it comes first.
    Status ready = startFolder_.empty()
                       ? Status(Error{"", "The folder Vorlix was started in no longer exists."})
                       : createTempParent(v_.folders);
    if (!ready) return refusedStart(ready.error());
    lock_ = std::make_unique<InstanceLock>(v_.folders.temp);
    if (const auto got = lock_->acquire(); !got || *got != InstanceLock::State::Held) {
        const std::string why = got ? std::string() : got.error().message();
        lock_.reset();
        if (got)
            return Message{"Vorlix is already running and using " + v_.folders.temp +
                               "\n\nClose it first; this copy will close now.",
                           kProgramTitle};
        return Message{"Vorlix cannot make sure that no other copy of it uses " + v_.folders.temp +
                           ":\n" + why + "\n\nThis copy will close now.",
                       kProgramTitle};
    }
    ready = createFolders(v_.folders);
    if (ready) ready = folders_.open(v_.folders, startFolder_);
    if (!ready) {
        lock_.reset();
        return refusedStart(ready.error());
    }
    // What writes cut short by an earlier run left behind; no other copy can
    // be writing here now.
    for (const std::string& note : removeLeftovers(folders_))
        qWarning("vorlix: %s", note.c_str());
    // The preview's Sample files an earlier run wrote and left behind; none
    // of that name that Vorlix did not write.
    samples_ = std::make_unique<OwnSamples>(previewFolder(v_.folders));
    for (const std::string& note : samples_->removeLeftovers())
        qWarning("vorlix: %s", note.c_str());
    preview_->setOwnSamples(samples_.get());
    started_ = true;
    // Sounds left over by an earlier run can be heard at once.
    listContents();
    return std::nullopt;
}

void CommandFlow::listContents() {
    std::vector<std::string> names = listMatchingFiles(v_.folders.temp, "*.VOC;*.WAV");
    std::vector<GameVerdict> verdicts;
    runLong_([&verdicts, &names, folder = v_.folders.temp] {
        std::vector<std::string> files;
        for (const std::string& n : names)
            files.push_back(withSep(folder) + n);
        verdicts = judgeAllForGame(files);
    });
    contents_.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
        contents_.push_back(ContentsFile{names[i], -1, verdicts[i], {}});
}

QString CommandFlow::storedZoom() const {
    return platform_.settings ? platform_.settings->read(QString::fromLatin1(key::Zoom))
                              : QString();
}

void CommandFlow::keepZoom(const QString& text) {
    if (platform_.settings) platform_.settings->write(QString::fromLatin1(key::Zoom), text);
}

void CommandFlow::shutDown(const std::string& bankName, std::optional<float> formLeft,
                           std::optional<float> formTop) {
    if (!started_ || ended_) return;
    ended_ = true;
    // Players keep playing.
    preview_->shutDown();
    // The settings first; a store that cannot be written must not keep the
    // scratch files from being deleted.
    if (platform_.settings) {
        const StoredState kept{v_.modes.soundRecorder, v_.modes.converter, v_.lastSoundFolder,
                               v_.lastBankFolder};
        if (const Status saved =
                vorlix::saveSettings(*platform_.settings, kept, bankName, formLeft, formTop);
            !saved)
            qWarning("vorlix: %s; the settings of this run are lost", saved.error().reason.c_str());
    }
    // A lock whose file was taken away may be another copy's by now: the
    // folders are its to empty then.
    const auto heldByAnother = [](const Result<InstanceLock::State>& got) {
        return got && *got == InstanceLock::State::HeldByAnother;
    };
    if (lock_ && !lock_->stillHeld() && heldByAnother(lock_->retake())) {
        qWarning("vorlix: another copy of Vorlix holds %s now; %s is left to it",
                 lock_->fileName().c_str(), v_.folders.temp.c_str());
        return;
    }
    // The folders stay, empty, for the next run. A Sample file a player still
    // holds goes at the next start.
    for (const std::string& note : clearScratch(folders_))
        qWarning("vorlix: %s", note.c_str());
    if (samples_)
        for (const std::string& note : samples_->removeAll())
            qWarning("vorlix: %s", note.c_str());
    if (lock_) lock_->release();
}

std::optional<Message> CommandFlow::openBank(const BankChooser& choose) {
    // The built-in player reads its sound from its file, which Windows will
    // not let go while it is open: a sound about to be deleted or rewritten
    // stops first.
    preview_->stop();
    try {
        // A temp folder removed meanwhile held nothing worth a word: the old
        // bank's sounds go now anyway.
        std::optional<Error> failure;
        remakeScratchFolders(failure);
        if (failure) return Message{printableMessage(*failure), kDamn};
        v_.lastBankFolder = usableFolder(v_.lastBankFolder, currentFolderText());
        runLong_([this] { clearBankSounds(folders_); });
        contents_.clear();
        const std::optional<std::string> chosen = choose();
        if (!chosen) return std::nullopt; // the previous bank's sounds are gone already
        v_.bankPath = *chosen;

        const ExtractResult r = extractChosenBank();
        if (r.status || r.status.error().code == ErrorCode::NotABank)
            v_.lastBankFolder = folderOf(v_.bankPath);
        return openingMessage(r);
    } catch (const std::exception& e) {
        return Message{e.what(), kDamn};
    }
}

// One step away from the window: the bank is extracted into the temp folder
// held, so that one swapped for a link meanwhile leads nowhere else, and what
// came out is judged. The window is handed the list as it was written.
ExtractResult CommandFlow::extractChosenBank() {
    ExtractResult r;
    std::vector<ContentsFile> shown;
    runLong_(
        [&r, &shown, bank = v_.bankPath, into = folders_.pinnedTemp(), folder = v_.folders.temp] {
            r = extractBank(toPath(bank), into);
            shown = extractedContents(r.written);
            for (ContentsFile& f : shown)
                f.verdict = judgeForGame(withSep(folder) + f.fileName);
        });
    contents_ = std::move(shown);
    return r;
}

std::optional<Message> CommandFlow::listen(const std::string& folder, const std::string& fileName) {
    if (fileName.empty())
        return Message{"What sound file do you want to hear?", "This really pisses me off!"};
    v_.sound.path = withSep(folder) + fileName;
    if (const Status played = play(); !played)
        return Message{played.error().message(), kPreviewFailedTitle};
    return std::nullopt;
}

SwitchState CommandFlow::toggleSoundRecorderMode(bool offShown) {
    return toggleMode(v_.modes.soundRecorder, offShown);
}

SwitchState CommandFlow::toggleConverterMode(bool offShown) {
    return toggleMode(v_.modes.converter, offShown);
}

Status CommandFlow::play() {
    return play(v_.sound.path);
}

std::optional<Message> CommandFlow::listenTo(const std::string& path) {
    if (const Status played = play(path); !played)
        return Message{played.error().message(), kPreviewFailedTitle};
    return std::nullopt;
}

std::optional<Message> CommandFlow::listenToListed(int row) {
    if (row < 0 || row >= orderList().count()) return std::nullopt;
    return listenTo(orderList().workingCopies[static_cast<std::size_t>(row)]);
}

std::optional<Message> CommandFlow::listenToLocated() {
    if (v_.locatedPath.empty()) return std::nullopt;
    return listenTo(v_.locatedPath);
}

void CommandFlow::setPlayerShower(PlayerShower show) {
    Player& player = preview_->player();
    QObject::connect(&player, &Player::started, &player,
                     [this, f = show.started](const QString& name, double seconds) {
                         if (f) f(name, seconds, v_.modes.soundRecorder == "1");
                     });
    QObject::connect(&player, &Player::positionChanged, &player, [f = show.position](double s) {
        if (f) f(s);
    });
    QObject::connect(&player, &Player::stopped, &player, [f = show.stopped] {
        if (f) f();
    });
}

void CommandFlow::stopSound() {
    preview_->stop();
}

// Read at every preview, so a changed "Converter" or "Player" counts at once.
PreviewOptions CommandFlow::currentOptions() const {
    PreviewOptions o = preview_->options();
    o.converterSetting = platform_.settings
                             ? QString::fromStdString(converterSetting(*platform_.settings))
                             : QString();
    o.playerSetting =
        platform_.settings ? QString::fromStdString(playerSetting(*platform_.settings)) : QString();
    return o;
}

bool CommandFlow::playsItself() const {
    return usesBuiltInPlayer(currentOptions());
}

Status CommandFlow::play(const std::string& soundPath) {
    preview_->setOptions(currentOptions());
    Status played = preview_->play(soundPath, v_.modes, startFolder_);
    // Shut-down began while the sound was converted: nothing more to say.
    if (ended_) return Done{};
    return played;
}

// The scratch folders can go while the program runs (a temp cleaner, the
// user). They are made again and held anew, under the lock; what they held is
// lost. One swapped for a link is refused. The folder that had gone, "" when
// both are still the folders held.
std::string CommandFlow::remakeScratchFolders(std::optional<Error>& failure) {
    const std::string gone = folders_.replaced();
    if (gone.empty()) return {};
    // A removal wide enough to take the lock lets another copy start on these
    // folders: they are never taken from it.
    const auto note = [&](const Status& step) {
        if (!step) failure = step.error();
    };
    note(createTempParent(v_.folders));
    if (!failure && lock_ && !lock_->stillHeld()) {
        const auto got = lock_->retake();
        if (!got)
            failure = got.error();
        else if (*got == InstanceLock::State::HeldByAnother)
            failure =
                Error{v_.folders.temp, "was removed while Vorlix was running, and another copy "
                                       "of Vorlix uses it now: quit this copy"};
    }
    if (!failure) note(createFolders(v_.folders));
    if (!failure) note(folders_.reopenScratch(v_.folders));
    return gone;
}

Sending CommandFlow::sendFromBank(const std::string& folder, const std::string& fileName) {
    if (fileName.empty()) return refused(std::string(kNothingSelectedText), kNothingSelectedTitle);
    if (isListed(orderList(), fileName))
        return refused(duplicateMessage(fileName), kDuplicateTitle);
    return add(withSep(folder) + fileName, fileName);
}

// The name judged is the one that will be listed: SoundName may still hold a
// sound whose send failed.
Sending CommandFlow::addLocated(const std::string& shownName) {
    if (isListed(orderList(), shownName))
        return refused(duplicateMessage(shownName), kDuplicateTitle);
    return add(v_.locatedPath, shownName);
}

// The current sound becomes path and name only once the copy is made.
Sending CommandFlow::add(const std::string& path, const std::string& name) {
    std::optional<Error> err;
    if (const std::string gone = remakeScratchFolders(err); !gone.empty()) {
        std::string text = err ? printableMessage(*err) + "\n\nThe sound was not added."
                               : "The folder " + gone +
                                     " was removed while Vorlix was running. It has " +
                                     "been made again: send the sound once more.";
        if (const int lost = orderList().count(); lost > 0 && !err)
            text += "\n\nThe working copies of the " + std::to_string(lost) +
                    (lost == 1 ? " sound" : " sounds") +
                    " already listed went with it, so no bank can be made of them: quit and start "
                    "Vorlix again to list them anew.";
        Sending s = refused(std::move(text), kDamn);
        s.bankSoundsGone = gone == v_.folders.temp;
        if (s.bankSoundsGone) listContents();
        return s;
    }
    // The copy and its verdict are made away from the window, on copies of
    // what the window reads meanwhile.
    OrderList order = orderList();
    OrderButtons buttons = buttons_;
    CurrentSound sound = v_.sound;
    Status added = Done{};
    GameVerdict verdict;
    try {
        runLong_([&] {
            added = addSound(v_.folders.working, order, buttons, sound, path, name);
            if (added) verdict = judgeForGame(order.workingCopies.back(), true);
        });
    } catch (const std::exception& e) {
        return refused(printableMessage(Error{path, std::string("cannot be added: ") + e.what()}),
                       kDamn);
    }
    if (!added) return refused(printableMessage(added.error()), kDamn);
    v_.sound = std::move(sound);
    buttons_ = buttons;
    order_.append(order.names.back(), order.workingCopies.back(), std::move(verdict));
    Sending s;
    s.added = true;
    return s;
}

void CommandFlow::locatedNameChanged(const std::string& shownName) {
    vorlix::locatedNameChanged(buttons_, shownName);
}

std::optional<Message> CommandFlow::removeSound(int row) {
    preview_->stop();
    try {
        // The rule works on a copy; the model changes once the copy is gone.
        OrderList order = orderList();
        if (const Status removed = vorlix::removeSound(folders_, order, buttons_, row); !removed)
            return Message{printableMessage(removed.error()), kDamn};
        order_.remove(row);
    } catch (const std::exception& e) {
        return Message{
            printableMessage(Error{"", std::string("The sound cannot be removed: ") + e.what()}),
            kDamn};
    }
    return std::nullopt;
}

bool CommandFlow::moveSound(int from, int to) {
    return order_.move(from, to);
}

std::optional<Message> CommandFlow::makePlayable(int row) {
    if (row < 0 || row >= orderList().count()) return std::nullopt;
    preview_->stop();
    const auto at = static_cast<std::size_t>(row);
    // A working folder swapped meanwhile is not written into.
    if (const std::string gone = folders_.replaced(); !gone.empty())
        return Message{"The folder " + gone +
                           " was removed while Vorlix was running.\n\nThe sound was not changed.",
                       kDamn};
    std::optional<Error> err;
    OrderList order = orderList();
    GameVerdict verdict;
    try {
        runLong_([&] {
            if (Status made = makeListedSoundPlayable(v_.folders.working, order, row); !made)
                err = made.error();
            else
                verdict = judgeForGame(order.workingCopies[at], true);
        });
    } catch (const std::exception& e) {
        err = Error{orderList().names[at], std::string("cannot be made playable: ") + e.what()};
    }
    if (err) return Message{printableMessage(*err) + "\n\nThe sound was not changed.", kDamn};
    order_.replace(row, order.names[at], order.workingCopies[at], std::move(verdict));
    return std::nullopt;
}

BankCreation CommandFlow::createBank(const std::string& typedName,
                                     const ReplaceQuestion& mayReplace) {
    BankCreation r;
    // A removed start folder has no name any more; "" must not become the root.
    const std::string folder = currentFolderText();
    if (folder.empty()) {
        r.message = {"The folder Vorlix was started in no longer exists:\n" + startFolder_ +
                         "\n\nNo bank was written.",
                     kDamn};
        return r;
    }
    r.name = withRtsSuffix(typedName);
    if (const std::string scratch = scratchFolderAt(v_.folders, folder); !scratch.empty()) {
        r.message = {printableMessage(Error{scratch, "is Vorlix's scratch folder, which is emptied "
                                                     "when Vorlix closes: start Vorlix in another "
                                                     "folder to create a bank there"}) +
                         "\n\nNo bank was written.",
                     kDamn};
        return r;
    }
    // A name the writer refuses is not asked about: it says why itself.
    if (const std::optional<Message> question =
            isPortableFileName(r.name) ? replaceQuestion(v_, r.name, folder) : std::nullopt;
        question && !(mayReplace && mayReplace(*question))) {
        r.declined = true;
        return r;
    }
    std::optional<Error> err;
    std::vector<std::string> silent; // what the bank holds that the original would not play
    for (std::size_t i = 0; i < orderVerdicts().size() && i < orderList().names.size(); ++i)
        if (!orderVerdicts()[i].plays()) silent.push_back(orderList().names[i]);
    try {
        runLong_([&] {
            if (const Status written = writeBankFromOrderList(orderList(), r.name, folder);
                !written)
                err = written.error();
        });
    } catch (const std::exception& e) {
        err = Error{r.name, std::string("cannot be created: ") + e.what()};
    }
    if (err) {
        r.message = {err->message() + "\n\nNo bank was written.", kDamn};
        return r;
    }
    r.written = true;
    r.message = {reportWithUnplayable(savedReport(r.name, folder), silent), "Groovy!"};
    return r;
}

void CommandFlow::locateLooseSound(LocateSoundSite& site) {
    vorlix::locateLooseSound(v_, site);
}

} // namespace vorlix
