#include "ui/vorlix_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>
#include <exception>

#include "app/instance_lock.h"
#include "order/playable_entry.h"
#include "rts/text.h"
#include "rts/writer.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/game_marks.h"
#include "ui/hover_help.h"
#include "ui/plain_text.h"
#include "ui/resources.h"
#include "ui/window_place.h"

namespace vorlix::ui {

namespace {

constexpr std::string_view kDamn = "Damn!";
constexpr const char* kDefaultBankName = "MyCool.rts";

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// The designed faces, or the nearest installed face of the same metrics. Sizes
// are the designed point sizes at 96 dots per inch, in pixels, so that text
// fits the fixed boxes whatever the screen's font resolution.
QFont face(const QString& designed, int pixels, bool bold) {
    QStringList candidates{designed};
    if (designed == QLatin1String("MS Sans Serif")) candidates << QStringLiteral("Microsoft Sans Serif");
    candidates << QStringLiteral("Arial") << QStringLiteral("Liberation Sans")
               << QStringLiteral("DejaVu Sans");
    const QStringList installed = QFontDatabase::families();
    QFont f;
    for (const QString& c : candidates) {
        if (installed.contains(c, Qt::CaseInsensitive)) {
            f.setFamily(c);
            break;
        }
    }
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

// 8.25 and 9.75 point "MS Sans Serif", 12 point "Arial", at 96 dots per inch.
QFont sans825(bool bold) { return face(QStringLiteral("MS Sans Serif"), 11, bold); }
QFont sans975Bold() { return face(QStringLiteral("MS Sans Serif"), 13, true); }
QFont arial12Bold() { return face(QStringLiteral("Arial"), 16, true); }

std::string utf8(const QString& s) { return s.toStdString(); }
QString qt(const std::string& s) { return QString::fromStdString(s); }

// The folder of a chosen file, with its trailing separator. Qt's dialogs leave
// the current folder alone, so the folder comes from the path itself.
std::string folderOf(const std::string& path) {
    std::filesystem::path parent = toPath(path).parent_path();
    if (parent.empty()) return withSep(currentFolderText());
    return withSep(fromPath(parent));
}

} // namespace

Vorlix::Vorlix(Platform platform, QWidget* parent) : QWidget(parent), platform_(platform) {
    initResources();
    startFolder_ = currentFolderText();
    buildControls();
    setTabOrderAsDesigned();
    wireEvents();
    makeAccessible(*this);
    drops_ = new DropTarget(*this);
    Form_Load();
}

Vorlix::~Vorlix() = default;

void Vorlix::buildControls() {
    setObjectName(QStringLiteral("Vorlix"));
    setWindowTitle(QStringLiteral("Vorlix BETA"));
    QIcon icon(QStringLiteral(":/vorlix.png"));
    icon.addFile(QStringLiteral(":/vorlix-256.png")); // for task bars that show it larger
    setWindowIcon(icon);
    // Borderless and fixed: no frame to resize by, no maximize button.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setFont(sans825(false));
    setFixedSize(twips(8475), twips(5265));

    BackGround = new QLabel(this);
    BackGround->setObjectName(QStringLiteral("BackGround"));
    BackGround->setPixmap(QPixmap(QStringLiteral(":/background.bmp")));
    BackGround->setScaledContents(true);
    place(BackGround, 7200, 4320, 2895, 1455);

    Label1 = new QLabel(QStringLiteral("Vorlix BETA Release"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial12Bold());
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText); // it shows file names: never markup
    Label1->setAutoFillBackground(false);
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::WindowText, QColor(255, 255, 255));
        Label1->setPalette(p);
    }
    place(Label1, 1500, 3900, 5415, 1275);

    const QPixmap off(QStringLiteral(":/switch_off.bmp"));
    const QPixmap on(QStringLiteral(":/switch_on.bmp"));
    for (int i = 0; i < 2; ++i) {
        const QPixmap& picture = i == 0 ? off : on;
        ImageSndRec[i] = new ImageControl(QStringLiteral("ImageSndRec"), i, picture, this);
        ImageSndRec[i]->move(twips(3060), twips(2400));
        ImageSndRec[i]->hide();
        ImageVoc2Wav[i] = new ImageControl(QStringLiteral("ImageVoc2Wav"), i, picture, this);
        ImageVoc2Wav[i]->move(twips(4380), twips(2400));
        ImageVoc2Wav[i]->hide();
    }

    auto button = [this](const char* name, const char* text, const QFont& font, bool enabled) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(font);
        b->setEnabled(enabled);
        b->setAutoDefault(false);
        return b;
    };
    auto textBox = [this](const char* name, const char* text, bool locked) {
        auto* t = new QLineEdit(QString::fromLatin1(text), this);
        t->setObjectName(QString::fromLatin1(name));
        t->setReadOnly(locked);
        t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return t;
    };
    auto listBox = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setSortingEnabled(false);
        return l;
    };

    File1 = new FileListBox(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setFont(sans975Bold());
    File1->setPattern("*.voc;*.wav");
    place(File1, 540, 1365, 2055, 2250);

    Command1 = button("Command1", "Locate RTS...", sans975Bold(), true);
    place(Command1, 540, 405, 2055, 375);

    Text1 = textBox("Text1", "RTS File", true);
    Text1->setFont(sans975Bold());
    place(Text1, 540, 885, 2055, 375);

    SoundNames = listBox("SoundNames");
    SoundNames->setFont(sans975Bold());
    place(SoundNames, 5925, 1365, 2055, 2460);

    Text2 = textBox("Text2", kDefaultBankName, false);
    Text2->setFont(sans975Bold());
    place(Text2, 5925, 885, 2055, 375);

    CreateRTS = button("CreateRTS", "Create RTS...", sans975Bold(), false);
    place(CreateRTS, 5925, 405, 2055, 375);

    Command4 = button("Command4", "{ Listen }", sans825(true), false);
    place(Command4, 2880, 1440, 2715, 375);

    Quit = button("Quit", "Quit!", sans825(true), true);
    place(Quit, 2880, 3240, 2715, 375);

    Container = listBox("Container");
    place(Container, 7320, 4020, 795, 255);
    Container->hide();

    LocateVocWav = button("LocateVocWav", "Locate voc or wav file...", sans975Bold(), true);
    place(LocateVocWav, 2820, 420, 2835, 375);

    WVFilename = textBox("WVFilename", "", true);
    place(WVFilename, 2820, 900, 2175, 375);

    AddVocWav = button("AddVocWav", ">>", sans825(true), false);
    place(AddVocWav, 4980, 900, 615, 375);

    Command2 = button("Command2", "Send to Order List >>", sans825(true), true);
    place(Command2, 2880, 1860, 2715, 375);

    cdLocateSound.DialogTitle = QStringLiteral("Locate a Wav or Voc file...");
    cdLocateSound.FileName = QStringLiteral("*.wav");
    cdLocateSound.Filters = {QStringLiteral("Wav files (*.wav)"), QStringLiteral("Voc Files (*.voc)")};
    cdLocateSound.DefaultExt = QStringLiteral(".wav");
    cdLocateSound.FilterIndex = 0;

    cdLocateRTS.DialogTitle = QStringLiteral("Locate an RTS file...");
    cdLocateRTS.FileName = QStringLiteral("*.rts");
    cdLocateRTS.Filters = {QStringLiteral("*.rts")};
    cdLocateRTS.DefaultExt = QStringLiteral(".rts");
    cdLocateRTS.FilterIndex = 0;

    // Enter and Esc are decided by the window, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void Vorlix::setTabOrderAsDesigned() {
    // Label1 and the pictures never take the focus; hidden and disabled
    // controls are passed over by the toolkit.
    const std::array<QWidget*, 13> order{File1,     Command1, Text1,        SoundNames, Text2,
                                         CreateRTS, Command4, Quit,         Container,  LocateVocWav,
                                         WVFilename, AddVocWav, Command2};
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void Vorlix::wireEvents() {
    // The help line follows the pointer with no button held, lists included.
    setMouseTracking(true);
    for (QWidget* w : findChildren<QWidget*>()) w->setMouseTracking(true);
    connect(Quit, &QPushButton::clicked, this, &Vorlix::Quit_Click);
    connect(Command1, &QPushButton::clicked, this, &Vorlix::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Vorlix::Command2_Click);
    connect(AddVocWav, &QPushButton::clicked, this, &Vorlix::AddVocWav_Click);
    connect(CreateRTS, &QPushButton::clicked, this, &Vorlix::CreateRTS_Click);
    connect(WVFilename, &QLineEdit::textChanged, this, &Vorlix::WVFilename_Change);
    setUpPreview(); // Command4, File1's double-click, LocateVocWav, the switches
    setUpOrderList(); // removing and moving sounds
}

// Start-up, before the window is first shown.
bool Vorlix::Form_Load() {
    // Run-time size, the background stretched over all of it, centred on the
    // primary screen.
    placeCentred(*this, *BackGround);
    // A saved position wins, unclamped, axis by axis, unless it leaves no part
    // of the window on any screen. Where the window system places windows
    // itself (Wayland) it would be ignored anyway.
    const LoadedSettings stored = platform_.settings
                                      ? vorlix::loadSettings(*platform_.settings, v_, startFolder_)
                                      : LoadedSettings{};
    if (programPlacesWindows()) {
        if (stored.formLeft) setWindowLeftTwips(*this, *stored.formLeft);
        if (stored.formTop) setWindowTopTwips(*this, *stored.formTop);
        centreWhenOffEveryScreen(*this);
    }

    // The scratch folders follow windir.
    deriveFolders(v_, std::getenv("windir"));

    // Window modes, the name of the bank to create, last-used folders.
    loadSettings(stored);

    // The rest of the program needs both folders and the folder it
    // was started in; without them nothing is started and nothing is touched.
    // Deletions go through the folders opened here, whatever their names lead
    // to later. Two copies on one temp folder would delete each other's
    // sounds: the lock beside it comes first.
    Status ready = startFolder_.empty()
                       ? Status(Error{"", "The folder Vorlix was started in no longer exists."})
                       : createTempParent(v_);
    if (!ready) return refuseStart(ready.error());
    lock_ = std::make_unique<InstanceLock>(v_.TempFolder);
    if (const auto got = lock_->acquire(); !got || *got != InstanceLock::State::Held) {
        const std::string why = got ? std::string() : got.error().message();
        lock_.reset();
        if (got)
            showMessage("Vorlix is already running and using " + v_.TempFolder +
                            "\n\nClose it first; this copy will close now.",
                        "Vorlix BETA");
        else
            showMessage("Vorlix cannot make sure that no other copy of it uses " + v_.TempFolder +
                            ":\n" + why + "\n\nThis copy will close now.",
                        "Vorlix BETA");
        return false;
    }
    ready = createFolders(v_);
    if (ready) ready = folders_.open(v_, startFolder_);
    if (!ready) {
        lock_.reset();
        return refuseStart(ready.error());
    }
    // What writes cut short by an earlier run left behind; no other copy can
    // be writing here now.
    for (const std::string& note : removeLeftovers(folders_))
        qWarning("vorlix: %s", note.c_str());

    // The contents list shows the temp folder's sounds.
    File1->setFileName(v_.TempFolder + "*.*");
    File1->setPattern("*.VOC;*.WAV");

    // Sounds left over by an earlier run can be heard at once.
    if (File1->listCount() > 0) Command4->setEnabled(true);
    markContents();

    loaded_ = true;
    return true;
}

bool Vorlix::refuseStart(const Error& err) {
    showMessage(err.message() + "\n\nVorlix cannot work without this folder and will close.",
                "Vorlix BETA");
    return false;
}

// The window modes, the bank name and the last-used folders, from what the
// store held (its defaults when there is no store).
void Vorlix::loadSettings(const LoadedSettings& stored) {
    if (!platform_.settings) {
        v_.SndRecMode = v_.Voc2WavMode = "1";
        v_.LastSoundFolder = v_.LastRtsFolder = withSep(startFolder_);
    }
    showModeImages();
    Text2->setText(QString::fromStdString(stored.text2.empty() ? std::string(kDefaultBankName) : stored.text2));
}

// Image 0 pictures the switch OFF (mode "0"), image 1 ON (mode "1").
void Vorlix::showModeImages() {
    auto show = [](std::array<ImageControl*, 2>& images, const std::string& mode) {
        const int visible = mode == "0" ? 0 : 1;
        images[visible]->show();
        images[1 - visible]->hide();
    };
    show(ImageSndRec, v_.SndRecMode);
    show(ImageVoc2Wav, v_.Voc2WavMode);
}

// Shut-down, however the window closes; runs once, and never after a start-up
// that did not finish.
void Vorlix::Form_Unload() {
    if (!loaded_ || unloaded_) return;
    unloaded_ = true;
    stopPreview();
    // The settings first; a store that cannot be written must not keep the
    // scratch files from being deleted.
    if (platform_.settings) {
        std::optional<float> left, top; // not ours to save where the system places the window
        if (programPlacesWindows()) {
            const TwipsPoint pos = windowPositionTwips(*this);
            left = pos.x;
            top = pos.y;
        }
        if (auto saved =
                vorlix::saveSettings(*platform_.settings, v_, utf8(Text2->text()), left, top);
            !saved)
            qWarning("vorlix: %s; the settings of this run are lost",
                     qPrintable(QString::fromStdString(saved.error().reason)));
    }

    // A lock whose file was taken away may be another copy's by now: the
    // folders are its to empty then.
    const auto heldByAnother = [](const Result<InstanceLock::State>& got) {
        return got && *got == InstanceLock::State::HeldByAnother;
    };
    if (lock_ && !lock_->stillHeld() && heldByAnother(lock_->retake())) {
        qWarning("vorlix: another copy of Vorlix holds %s now; %s is left to it",
                 lock_->fileName().c_str(), v_.TempFolder.c_str());
        return;
    }
    // The folders stay, empty, for the next run.
    for (const std::string& note : clearScratch(folders_))
        qWarning("vorlix: %s", note.c_str());
    if (lock_) lock_->release();
}

void Vorlix::Quit_Click() { close(); }

void Vorlix::Command1_Click() {
    locateRts([this](QString& path, QString& title) {
        cdLocateRTS.FileName = qt(v_.LastRtsFolder + "*.rts");
        if (!platform_.fileDialogs->showOpen(this, cdLocateRTS)) return false;
        path = cdLocateRTS.FileName;
        title = cdLocateRTS.FileTitle;
        return true;
    });
}

void Vorlix::locateRts(const RtsChooser& choose, const std::string& rawPath) {
    try {
        // A temp folder removed meanwhile held nothing worth a word: the old
        // bank's sounds go now anyway.
        std::optional<Error> failure;
        remakeScratchFolders(failure);
        if (failure) {
            showMessage(printableMessage(*failure), kDamn);
            refreshContents();
            return;
        }
        v_.LastRtsFolder = usableFolder(v_.LastRtsFolder, currentFolderText());
        clearBankSounds(folders_);
        bankFiles_.clear();
        QString path, title;
        if (!choose(path, title)) {
            refreshContents(); // the previous bank's sounds are gone already
            return;
        }
        v_.RtsPath = rawPath.empty() ? utf8(path) : rawPath;
        Text1->setText(title);

        const ExtractResult r = ExtractRts(v_);
        bankFiles_ = r.written;
        const bool failed = !r.status && !isNotRts(r.status);
        if (isNotRts(r.status))
            showMessage("This is not an RTS file", kDamn);
        else if (failed && r.written.empty())
            showMessage(printableMessage(r.status.error()), kDamn);
        else if (failed)
            showMessage(
                printableMessage(r.status.error()) + "\n\nOnly " +
                    (r.written.size() == 1
                         ? std::string("the first sound was")
                         : "the first " + std::to_string(r.written.size()) + " sounds were") +
                    " opened.",
                kDamn);
        refreshContents();
        if (!failed) v_.LastRtsFolder = folderOf(v_.RtsPath);
    } catch (const std::exception& e) {
        showMessage(e.what(), kDamn);
        refreshContents();
    }
}

void Vorlix::openBankAtStart(const QString& path) {
    const QFileInfo chosen(QDir(qt(startFolder_)), path);
    locateRts([&chosen](QString& file, QString& title) {
        file = QDir::toNativeSeparators(chosen.absoluteFilePath());
        title = chosen.fileName();
        return true;
    });
}

// Any bytes make a file name on Linux; a QString keeps UTF-8 ones only.
void Vorlix::openBankAtStart(const std::string& path) {
    const QString shown = QString::fromStdString(path);
    if (shown.toStdString() == path) {
        openBankAtStart(shown);
        return;
    }
    const std::string raw = path.starts_with('/') ? path : withSep(startFolder_) + path;
    locateRts(
        [&](QString& file, QString& title) {
            file = QString::fromStdString(raw);
            title = QFileInfo(shown).fileName();
            return true;
        },
        raw);
}

// What the contents list shows is what the temp folder holds.
void Vorlix::refreshContents() {
    File1->refresh();
    markContents();
    Command4->setEnabled(File1->listCount() > 0);
}

// The sounds of a bank just opened, as extracted, checked for the game.
void Vorlix::markContents() {
    for (int i = 0; i < File1->count(); ++i) {
        QListWidgetItem* item = File1->item(i);
        markGamePlayability(*item, withSep(File1->path()) + utf8(item->text()));
        // Sounds left from an earlier run have no entry to tell.
        const int entry = entryOfFile(bankFiles_, utf8(item->text()));
        setKeyLine(*item, entry >= 0 ? entryKeyText(entry) : std::string());
    }
}

void Vorlix::Command2_Click() {
    const std::string selected = File1->fileName();
    if (selected.empty()) {
        showMessage(std::string(kNothingSelectedText), kNothingSelectedTitle);
        return;
    }
    if (isListed(order_, selected)) {
        showMessage(duplicateMessage(selected), kDuplicateTitle);
        return;
    }
    addCurrentSound(withSep(File1->path()) + selected, selected);
}

// The name judged is the one that will be listed: SoundName may still hold a
// sound whose send failed.
void Vorlix::AddVocWav_Click() {
    const std::string located = utf8(WVFilename->text());
    if (isListed(order_, located)) {
        showMessage(duplicateMessage(located), kDuplicateTitle);
        return;
    }
    addCurrentSound(v_.LocatedPath, located);
}

// The scratch folders can go while the program runs (a temp cleaner, the
// user). They are made again and held anew, under the lock; what they held is
// lost. One swapped for a link is refused. The folder that had gone, "" when
// both are still the folders held.
std::string Vorlix::remakeScratchFolders(std::optional<Error>& failure) {
    const std::string gone = folders_.replaced();
    if (gone.empty()) return {};
    // A removal wide enough to take the lock lets another copy start on these
    // folders: they are never taken from it.
    const auto note = [&](const Status& step) {
        if (!step) failure = step.error();
    };
    note(createTempParent(v_));
    if (!failure && lock_ && !lock_->stillHeld()) {
        const auto got = lock_->retake();
        if (!got)
            failure = got.error();
        else if (*got == InstanceLock::State::HeldByAnother)
            failure = Error{v_.TempFolder, "was removed while Vorlix was running, and another copy "
                                           "of Vorlix uses it now: quit this copy"};
    }
    if (!failure) note(createFolders(v_));
    if (!failure) note(folders_.reopenScratch(v_));
    return gone;
}

// AddToOrderList, and the controls brought in step with the lists. The
// current sound becomes path and name only once the copy is made.
void Vorlix::addCurrentSound(const std::string& path, const std::string& name) {
    std::optional<Error> err;
    if (const std::string gone = remakeScratchFolders(err); !gone.empty()) {
        std::string text = err ? printableMessage(*err) + "\n\nThe sound was not added."
                               : "The folder " + gone +
                                     " was removed while Vorlix was running. It has " +
                                     "been made again: send the sound once more.";
        if (const int lost = order_.count(); lost > 0 && !err)
            text += "\n\nThe working copies of the " + std::to_string(lost) +
                    (lost == 1 ? " sound" : " sounds") +
                    " already listed went with it, so no bank can be made of them: quit and start "
                    "Vorlix again to list them anew.";
        showMessage(text, kDamn);
        if (gone == v_.TempFolder) refreshContents(); // the bank's sounds went too
        return;
    }
    try {
        err = addSound(v_, order_, buttons_, path, name);
    } catch (const std::exception& e) {
        err = Error{path, std::string("cannot be added: ") + e.what()};
    }
    if (err) {
        showMessage(printableMessage(*err), kDamn);
        return;
    }
    Container->addItem(qt(order_.Container.back()));
    SoundNames->addItem(qt(order_.SoundNames.back()));
    // Checked on the working copy: that is what the bank will hold.
    markGamePlayability(*SoundNames->item(SoundNames->count() - 1), order_.Container.back(),
                        true);
    showOrderKeys();
    WVFilename->clear();
    applyButtons();
}

void Vorlix::WVFilename_Change() {
    locatedNameChanged(buttons_, utf8(WVFilename->text()));
    applyButtons();
}

void Vorlix::applyButtons() {
    CreateRTS->setEnabled(buttons_.CreateRTS);
    Command2->setEnabled(buttons_.Command2);
    LocateVocWav->setEnabled(buttons_.LocateVocWav);
    AddVocWav->setEnabled(buttons_.AddVocWav);
}

void Vorlix::CreateRTS_Click() {
    // A removed start folder has no name any more; "" must not become the root.
    const std::string folder = currentFolderText();
    if (folder.empty()) {
        showMessage("The folder Vorlix was started in no longer exists:\n" + startFolder_ +
                        "\n\nNo bank was written.",
                    kDamn);
        return;
    }
    const std::string name = withRtsSuffix(utf8(Text2->text()));
    if (qt(name) != Text2->text()) Text2->setText(qt(name));
    std::optional<Error> err;
    std::vector<std::string> silent; // what the bank holds that the original would not play
    try {
        silent = unplayableSounds(order_);
        err = writeOrderList(order_, name, folder);
    } catch (const std::exception& e) {
        err = Error{name, std::string("cannot be created: ") + e.what()};
    }
    if (err) {
        showMessage(err->message() + "\n\nNo bank was written.", kDamn);
        return;
    }
    showMessage(reportWithUnplayable(savedReport(name, folder), silent), "Groovy!");
}

void Vorlix::showMessage(const std::string& text, std::string_view title) {
    platform_.messages->show(this, qt(text),
                             QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void Vorlix::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        File1->setFocus(Qt::OtherFocusReason);
    }
}

void Vorlix::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

// The help line shows the carriage return of a text as a line break.
void Vorlix::setHelpLine(const std::string& text) { Label1->setText(help::shown(text)); }

void Vorlix::Command1_MouseMove() { setHelpLine(help::kCommand1); }
void Vorlix::Text1_MouseMove() { setHelpLine(help::kText1); }
void Vorlix::File1_MouseMove() { setHelpLine(help::file1(utf8(Text1->text()))); }
void Vorlix::LocateVocWav_MouseMove() { setHelpLine(help::kLocateVocWav); }
void Vorlix::WVFilename_MouseMove() { setHelpLine(help::kWVFilename); }
void Vorlix::AddVocWav_MouseMove() { setHelpLine(help::kAddVocWav); }
void Vorlix::Command4_MouseMove() { setHelpLine(help::kCommand4); }
void Vorlix::Command2_MouseMove() { setHelpLine(help::kCommand2); }
void Vorlix::ImageSndRec_MouseMove(int) { setHelpLine(help::imageSndRec(!ImageSndRec[0]->isHidden())); }
void Vorlix::ImageVoc2Wav_MouseMove(int) { setHelpLine(help::imageVoc2Wav(!ImageVoc2Wav[0]->isHidden())); }
void Vorlix::Quit_MouseMove() { setHelpLine(help::kQuit); }
void Vorlix::CreateRTS_MouseMove() { setHelpLine(help::createRts(utf8(Text2->text()))); }
void Vorlix::Text2_MouseMove() { setHelpLine(help::text2(currentFolderText(), utf8(Text2->text()))); }
void Vorlix::SoundNames_MouseMove() { setHelpLine(help::kSoundNames); }
void Vorlix::BackGround_MouseMove() { setHelpLine(help::kBackGround); }

void Vorlix::BackGround_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y) {
    v_.DragMouseX = X;
    v_.DragMouseY = Y;
    // Where a program cannot place its window, the system moves it.
    if (!programPlacesWindows() && windowHandle()) windowHandle()->startSystemMove();
}

void Vorlix::BackGround_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y) {
    if (!programPlacesWindows()) return;
    dropWindow(*this, {v_.DragMouseX, v_.DragMouseY}, {X, Y});
}

// The control a mouse movement was reported for: the lists report it on their
// viewports.
void Vorlix::hover(QObject* watched) {
    QObject* c = watched;
    if (c && (c->parent() == File1 || c->parent() == SoundNames)) c = c->parent();
    // A disabled button has no handler of its own: the movement counts as the
    // background's, so the line never describes another control.
    if (auto* b = qobject_cast<QPushButton*>(c); b && !b->isEnabled()) {
        BackGround_MouseMove();
        return;
    }
    if (c == Command1) Command1_MouseMove();
    else if (c == Text1) Text1_MouseMove();
    else if (c == File1) File1_MouseMove();
    else if (c == LocateVocWav) LocateVocWav_MouseMove();
    else if (c == WVFilename) WVFilename_MouseMove();
    else if (c == AddVocWav) AddVocWav_MouseMove();
    else if (c == Command4) Command4_MouseMove();
    else if (c == Command2) Command2_MouseMove();
    else if (c == ImageSndRec[0] || c == ImageSndRec[1]) ImageSndRec_MouseMove(c == ImageSndRec[0] ? 0 : 1);
    else if (c == ImageVoc2Wav[0] || c == ImageVoc2Wav[1]) ImageVoc2Wav_MouseMove(c == ImageVoc2Wav[0] ? 0 : 1);
    else if (c == Quit) Quit_MouseMove();
    else if (c == CreateRTS) CreateRTS_MouseMove();
    else if (c == Text2) Text2_MouseMove();
    else if (c == SoundNames) SoundNames_MouseMove();
    else if (c == BackGround) BackGround_MouseMove();
    // Label1 and Container have no handler: the line stays as it is.
}

// Enter clicks the focused button, or else the default button LocateVocWav
// while it is enabled; Esc does nothing.
bool Vorlix::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseMove:
        hover(watched);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (watched == BackGround) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The background lies at 0, 0: its coordinates are the window's.
            const TwipsPoint p = pointTwips(m->position());
            if (e->type() == QEvent::MouseButtonPress)
                BackGround_MouseDown(m->button(), m->modifiers(), p.x, p.y);
            else
                BackGround_MouseUp(m->button(), m->modifiers(), p.x, p.y);
        }
        break;
    default:
        break;
    }
    if (e->type() == QEvent::PaletteChange && (watched == File1 || watched == SoundNames))
        recolourMarks(*static_cast<QListWidget*>(watched));
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == SoundNames && SoundNames_KeyDown(key, static_cast<QKeyEvent*>(e)->modifiers()))
            return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* b = qobject_cast<QPushButton*>(watched)) {
                if (b->isEnabled()) b->click();
            } else if (LocateVocWav->isEnabled()) {
                LocateVocWav->click();
            }
            return true;
        }
        if (key == Qt::Key_Escape) return true;
    }
    // Anywhere on the contents list, on a file or not.
    if (e->type() == QEvent::MouseButtonDblClick && watched == File1->viewport()) {
        File1_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace vorlix::ui
