#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "base/held_work.h"
#include "base/text.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/game_marks.h"
#include "ui/held_steps.h"
#include "ui/hover_help.h"
#include "ui/layout.h"
#include "ui/order_view.h"
#include "ui/plain_text.h"
#include "ui/resources.h"
#include "ui/window_place.h"
#include "ui/zoom.h"

namespace vorlix::ui {

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}
QString qt(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

MainWindow::MainWindow(Platform platform, QWidget* parent)
    : QWidget(parent), platform_(platform), flow_(platform, currentFolderText()) {
    initResources();
    buildControls();
    setTabOrderAsDesigned();
    wireEvents();
    makeAccessible(*this);
    showProgressSignsOn(*this);
    flow_.setLongStepRunner(runHeldThread);
    flow_.setNoticeShower([this](const Message& m) { showMessage(m); });
    drops_ = new DropTarget(*this);
    Form_Load();
    setUpZoom(*this, flow_);
}

MainWindow::~MainWindow() {
    // Quitting at the session's end leaves the window shown. Hidden here, the
    // focus leaves it while the helpers that follow the focus can still read
    // its controls; QWidget's own destructor would hide it too late.
    hide();
    // The list's model goes with the flow, before the view.
    SoundNames->showModel(nullptr);
}

namespace {

// Borderless and fixed: no frame to resize by, no maximize button.
void shapeWindow(QWidget& w) {
    w.setObjectName(QString::fromLatin1(layout::kForm.name));
    w.setWindowTitle(QString::fromLatin1(layout::kForm.caption));
    w.setWindowIcon(windowIconPictures());
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    w.setFont(designedFont(layout::kForm.face));
    w.setFixedSize(twips(layout::kForm.width), twips(layout::kForm.height));
}

QLabel* makeBackground(QWidget* parent) {
    auto* b = new QLabel(parent);
    applyLayout(*b, layout::kBackGround);
    b->setPixmap(storedPicture(QStringLiteral(":/background.pixels")));
    b->setScaledContents(true);
    return b;
}

// White text on the metal; it shows file names, so never markup.
QLabel* makeHelpLine(QWidget* parent) {
    auto* l = new QLabel(QString::fromLatin1(layout::kLabel1.caption), parent);
    applyLayout(*l, layout::kLabel1);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setAutoFillBackground(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    l->setPalette(p);
    return l;
}

// Both pictures of each switch, hidden until the stored modes pick one.
void makeSwitches(QWidget* parent, std::array<ImageControl*, 2>& sndRec,
                  std::array<ImageControl*, 2>& voc2Wav) {
    const QPixmap off = storedPicture(QStringLiteral(":/switch_off.pixels"));
    const QPixmap on = storedPicture(QStringLiteral(":/switch_on.pixels"));
    for (int i = 0; i < 2; ++i) {
        const QPixmap& picture = i == 0 ? off : on;
        for (auto [images, c] : {std::pair{&sndRec, &layout::kImageSndRec},
                                 std::pair{&voc2Wav, &layout::kImageVoc2Wav}}) {
            ImageControl* image =
                new ImageControl(QString::fromLatin1(c->name), i, picture, parent);
            image->move(twips(c->left), twips(c->top));
            image->hide();
            (*images)[i] = image;
        }
    }
}

void setUpDialogs(OpenFileDialog& sound, OpenFileDialog& bank) {
    sound.DialogTitle = QStringLiteral("Locate a Wav or Voc file...");
    sound.FileName = QStringLiteral("*.wav");
    sound.Filters = {QStringLiteral("Wav files (*.wav)"), QStringLiteral("Voc Files (*.voc)")};
    sound.DefaultExt = QStringLiteral(".wav");
    sound.FilterIndex = 0;

    bank.DialogTitle = QStringLiteral("Locate an RTS file...");
    bank.FileName = QStringLiteral("*.rts");
    bank.Filters = {QStringLiteral("*.rts")};
    bank.DefaultExt = QStringLiteral(".rts");
    bank.FilterIndex = 0;
}

void buildBankColumn(MainWindow& w) {
    w.File1 = new FileListBox(&w);
    applyLayout(*w.File1, layout::kFile1);
    w.File1->setPattern("*.voc;*.wav");
    w.Command1 = makeButton(layout::kCommand1, true, &w);
    w.Text1 = makeTextBox(layout::kText1, true, &w);
}

void buildOrderColumn(MainWindow& w) {
    w.SoundNames = new OrderListView(&w);
    applyLayout(*w.SoundNames, layout::kSoundNames);
    w.Text2 = makeTextBox(layout::kText2, false, &w);
    w.CreateRTS = makeButton(layout::kCreateRTS, false, &w);
}

void buildMiddle(MainWindow& w) {
    w.Command4 = makeButton(layout::kCommand4, false, &w);
    w.Quit = makeButton(layout::kQuit, true, &w);
    w.LocateVocWav = makeButton(layout::kLocateVocWav, true, &w);
    w.WVFilename = makeTextBox(layout::kWVFilename, true, &w);
    w.AddVocWav = makeButton(layout::kAddVocWav, false, &w);
    w.Command2 = makeButton(layout::kCommand2, true, &w);
}

} // namespace

// Created in layering order: the background beneath everything, the help
// line and the switches beneath the controls that take input.
void MainWindow::buildControls() {
    shapeWindow(*this);
    BackGround = makeBackground(this);
    Label1 = makeHelpLine(this);
    makeSwitches(this, ImageSndRec, ImageVoc2Wav);
    buildBankColumn(*this);
    buildOrderColumn(*this);
    buildMiddle(*this);
    setUpDialogs(cdLocateSound, cdLocateRTS);

    // Enter and Esc are decided by the window, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void MainWindow::setTabOrderAsDesigned() {
    // Label1 and the pictures never take the focus; hidden and disabled
    // controls are passed over by the toolkit.
    const std::array<QWidget*, 12> order{File1,        Command1,   Text1,     SoundNames,
                                         Text2,        CreateRTS,  Command4,  Quit,
                                         LocateVocWav, WVFilename, AddVocWav, Command2};
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::wireEvents() {
    // The help line follows the pointer with no button held, lists included.
    setMouseTracking(true);
    for (QWidget* w : findChildren<QWidget*>())
        w->setMouseTracking(true);
    connect(Quit, &QPushButton::clicked, this, &MainWindow::Quit_Click);
    connect(Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(AddVocWav, &QPushButton::clicked, this, &MainWindow::AddVocWav_Click);
    connect(CreateRTS, &QPushButton::clicked, this, &MainWindow::CreateRTS_Click);
    connect(WVFilename, &QLineEdit::textChanged, this, &MainWindow::WVFilename_Change);
    setUpPreview();   // Command4, File1's double-click, LocateVocWav, the switches
    setUpPlayer();    // Esc, the player window, hearing listed and located sounds
    setUpOrderList(); // removing and moving sounds
}

// Start-up, before the window is first shown.
bool MainWindow::Form_Load() {
    // Run-time size, the background stretched over all of it, centred on the
    // primary screen.
    placeCentred(*this, *BackGround);
    // A saved position wins, unclamped, axis by axis, unless it leaves no part
    // of the window on any screen. Where the window system places windows
    // itself (Wayland) it would be ignored anyway.
    const LoadedSettings stored = flow_.loadSettings();
    if (programPlacesWindows()) {
        if (stored.formLeft) setWindowLeftTwips(*this, *stored.formLeft);
        if (stored.formTop) setWindowTopTwips(*this, *stored.formTop);
        centreWhenOffEveryScreen(*this);
    }
    showModeImages();
    Text2->setText(qt(stored.bankName));

    if (const std::optional<Message> refusal = flow_.start()) {
        showMessage(*refusal);
        return false;
    }
    // The contents list shows the temp folder's sounds: those an earlier run
    // left can be heard at once.
    File1->setFileName(flow_.contentsFolder() + "*.*");
    File1->setPattern("*.VOC;*.WAV");
    showContents();
    return true;
}

// Image 0 pictures the switch OFF (mode "0"), image 1 ON (mode "1").
void MainWindow::showModeImages() {
    auto show = [](std::array<ImageControl*, 2>& images, const std::string& mode) {
        const int visible = mode == "0" ? 0 : 1;
        images[visible]->show();
        images[1 - visible]->hide();
    };
    show(ImageSndRec, flow_.session().modes.soundRecorder);
    show(ImageVoc2Wav, flow_.session().modes.converter);
}

// Shut-down, however the window closes; runs once, and never after a start-up
// that did not finish.
void MainWindow::Form_Unload() {
    if (!flow_.started() || flow_.ended()) return;
    std::optional<float> left, top; // not ours to save where the system places the window
    if (programPlacesWindows()) {
        const TwipsPoint pos = windowPositionTwips(*this);
        left = pos.x;
        top = pos.y;
    }
    flow_.shutDown(utf8(Text2->text()), left, top);
}

void MainWindow::Quit_Click() {
    close();
}

void MainWindow::Command1_Click() {
    locateRts([this](QString& path, QString& title) {
        cdLocateRTS.FileName = qt(flow_.session().lastBankFolder + "*.rts");
        if (!platform_.fileDialogs->showOpen(this, cdLocateRTS)) return false;
        path = cdLocateRTS.FileName;
        title = cdLocateRTS.FileTitle;
        return true;
    });
}

void MainWindow::locateRts(const RtsChooser& choose, const std::string& rawPath) {
    const auto chosen = [&]() -> std::optional<std::string> {
        QString path, title;
        if (!choose(path, title)) return std::nullopt;
        Text1->setText(title);
        return rawPath.empty() ? utf8(path) : rawPath;
    };
    if (const std::optional<Message> m = flow_.openBank(chosen)) showMessage(*m);
    showContents();
}

void MainWindow::openBankAtStart(const QString& path) {
    const QFileInfo chosen(QDir(qt(flow_.startFolder())), path);
    locateRts([&chosen](QString& file, QString& title) {
        file = QDir::toNativeSeparators(chosen.absoluteFilePath());
        title = chosen.fileName();
        return true;
    });
}

// Any bytes make a file name on Linux; a QString keeps UTF-8 ones only.
void MainWindow::openBankAtStart(const std::string& path) {
    const QString shown = QString::fromStdString(path);
    if (shown.toStdString() == path) {
        openBankAtStart(shown);
        return;
    }
    const std::string raw = path.starts_with('/') ? path : withSep(flow_.startFolder()) + path;
    locateRts(
        [&](QString& file, QString& title) {
            file = QString::fromStdString(raw);
            title = QFileInfo(shown).fileName();
            return true;
        },
        raw);
}

void MainWindow::showContents() {
    const std::vector<ContentsFile>& files = flow_.contents();
    std::vector<std::string> names;
    for (const ContentsFile& f : files)
        names.push_back(f.fileName);
    File1->showFiles(names);
    for (int i = 0; i < File1->count(); ++i) {
        const ContentsFile& f = files[static_cast<std::size_t>(i)];
        applyGameMark(*File1->item(i), f.verdict);
        setKeyLine(*File1->item(i), f.keyLine);
    }
    Command4->setEnabled(File1->count() > 0);
}

void MainWindow::Command2_Click() {
    showSending(flow_.sendFromBank(File1->path(), File1->fileName()));
}

void MainWindow::AddVocWav_Click() {
    showSending(flow_.addLocated(utf8(WVFilename->text())));
}

void MainWindow::showSending(const Sending& sent) {
    if (sent.message) showMessage(*sent.message);
    if (sent.bankSoundsGone) showContents();
    if (!sent.added) return;
    // The order list shows the new row already: it is a view of the flow's list.
    // With the tenth, "Create RTS..." takes the focus before the button that
    // sent it goes off, which would pass the focus on to the next control first.
    const bool full = orderList().full();
    if (full) {
        CreateRTS->setEnabled(flow_.buttons().createBank);
        announceSent(*this);
    }
    WVFilename->clear();
    applyButtons();
    if (!full) announceSent(*this);
}

void MainWindow::WVFilename_Change() {
    flow_.locatedNameChanged(utf8(WVFilename->text()));
    applyButtons();
}

void MainWindow::applyButtons() {
    const OrderButtons& b = flow_.buttons();
    CreateRTS->setEnabled(b.createBank);
    Command2->setEnabled(b.sendFromBank);
    LocateVocWav->setEnabled(b.locate);
    AddVocWav->setEnabled(b.addLocated);
}

void MainWindow::CreateRTS_Click() {
    const BankCreation r = flow_.createBank(utf8(Text2->text()), [this](const Message& question) {
        return platform_.messages->ask(this, qt(question.text), qt(question.title));
    });
    if (!r.name.empty() && qt(r.name) != Text2->text()) Text2->setText(qt(r.name));
    if (!r.declined) showMessage(r.message);
}

void MainWindow::showMessage(const std::string& text, std::string_view title) {
    platform_.messages->show(this, qt(text),
                             QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        File1->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

// The help line shows the carriage return of a text as a line break.
void MainWindow::setHelpLine(const std::string& text) {
    Label1->setText(help::shown(text));
}

void MainWindow::Command1_MouseMove() {
    setHelpLine(help::kCommand1);
}
void MainWindow::Text1_MouseMove() {
    setHelpLine(help::kText1);
}
void MainWindow::File1_MouseMove() {
    setHelpLine(help::file1(utf8(Text1->text())));
}
void MainWindow::LocateVocWav_MouseMove() {
    setHelpLine(help::kLocateVocWav);
}
void MainWindow::WVFilename_MouseMove() {
    setHelpLine(help::kWVFilename);
}
void MainWindow::AddVocWav_MouseMove() {
    setHelpLine(help::kAddVocWav);
}
void MainWindow::Command4_MouseMove() {
    setHelpLine(help::kCommand4);
}
void MainWindow::Command2_MouseMove() {
    setHelpLine(help::kCommand2);
}
void MainWindow::ImageSndRec_MouseMove(int) {
    setHelpLine(help::imageSndRec(!ImageSndRec[0]->isHidden(), flow_.playsItself()));
}
void MainWindow::ImageVoc2Wav_MouseMove(int) {
    setHelpLine(help::imageVoc2Wav(!ImageVoc2Wav[0]->isHidden()));
}
void MainWindow::Quit_MouseMove() {
    setHelpLine(help::kQuit);
}
void MainWindow::CreateRTS_MouseMove() {
    setHelpLine(help::createRts(utf8(Text2->text())));
}
void MainWindow::Text2_MouseMove() {
    setHelpLine(help::text2(currentFolderText(), utf8(Text2->text())));
}
void MainWindow::SoundNames_MouseMove() {
    setHelpLine(help::kSoundNames);
}
void MainWindow::BackGround_MouseMove() {
    setHelpLine(help::kBackGround);
}

void MainWindow::BackGround_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y) {
    dragFrom_ = {X, Y};
    // Where a program cannot place its window, the system moves it.
    if (!programPlacesWindows() && windowHandle()) windowHandle()->startSystemMove();
}

void MainWindow::BackGround_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y) {
    if (!programPlacesWindows()) return;
    dropWindow(*this, dragFrom_, {X, Y});
}

// The control a mouse movement was reported for: the lists report it on their
// viewports.
void MainWindow::hover(QObject* watched) {
    QObject* c = watched;
    if (c && (c->parent() == File1 || c->parent() == SoundNames)) c = c->parent();
    // A disabled button has no handler of its own: the movement counts as the
    // background's, so the line never describes another control.
    if (auto* b = qobject_cast<QPushButton*>(c); b && !b->isEnabled()) {
        BackGround_MouseMove();
        return;
    }
    if (c == Command1)
        Command1_MouseMove();
    else if (c == Text1)
        Text1_MouseMove();
    else if (c == File1)
        File1_MouseMove();
    else if (c == LocateVocWav)
        LocateVocWav_MouseMove();
    else if (c == WVFilename)
        WVFilename_MouseMove();
    else if (c == AddVocWav)
        AddVocWav_MouseMove();
    else if (c == Command4)
        Command4_MouseMove();
    else if (c == Command2)
        Command2_MouseMove();
    else if (c == ImageSndRec[0] || c == ImageSndRec[1])
        ImageSndRec_MouseMove(c == ImageSndRec[0] ? 0 : 1);
    else if (c == ImageVoc2Wav[0] || c == ImageVoc2Wav[1])
        ImageVoc2Wav_MouseMove(c == ImageVoc2Wav[0] ? 0 : 1);
    else if (c == Quit)
        Quit_MouseMove();
    else if (c == CreateRTS)
        CreateRTS_MouseMove();
    else if (c == Text2)
        Text2_MouseMove();
    else if (c == SoundNames)
        SoundNames_MouseMove();
    else if (c == BackGround)
        BackGround_MouseMove();
    // Label1 has no handler: the line stays as it is.
}

// Enter clicks the focused button, or else the default button LocateVocWav
// while it is enabled; Esc does nothing.
bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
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
    // The order list recolours its own marks.
    if (e->type() == QEvent::PaletteChange && watched == File1) recolourMarks(*File1);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == SoundNames &&
            SoundNames_KeyDown(key, static_cast<QKeyEvent*>(e)->modifiers()))
            return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // On a sound of either list, or on the located file's name, Enter
            // plays it.
            if (watched == File1 && File1->currentItem() && File1->currentItem()->isSelected()) {
                Command4_Click();
                return true;
            }
            if (watched == SoundNames && SoundNames->currentRowSelected()) {
                SoundNames_DblClick(SoundNames->currentRow());
                return true;
            }
            if (watched == WVFilename && !WVFilename->text().isEmpty()) {
                WVFilename_DblClick();
                return true;
            }
            if (auto* b = qobject_cast<QPushButton*>(watched)) {
                if (b->isEnabled()) b->click();
            } else if (LocateVocWav->isEnabled()) {
                LocateVocWav->click();
            }
            return true;
        }
        if (key == Qt::Key_Escape) {
            stopSound();
            return true;
        }
    }
    // Anywhere on the contents list, on a file or not.
    if (e->type() == QEvent::MouseButtonDblClick && watched == File1->viewport()) {
        File1_DblClick();
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && watched == SoundNames->viewport()) {
        const int row =
            SoundNames->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint()).row();
        if (row >= 0) SoundNames_DblClick(row);
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && watched == WVFilename &&
        !WVFilename->text().isEmpty()) {
        WVFilename_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace vorlix::ui
