// The window as it comes up: every control's place, text, font and state, the
// window itself, start-up with left-over sounds or without its folders, and
// the keyboard (tab order, Enter, Esc).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "base/fileio.h"
#include "gui_support.h"
#include "ui/controls.h"

using namespace vorlix;
using namespace vorlix::test;

// Opens the main window in a fresh Session for each test and compares its widgets, session data
// and recorded message boxes with what start-up should give. The two _data slots fill tables that
// Qt Test runs row by row through the slot of the same name without the suffix. Tests about
// left-over files or a blocked folder write to disk before s.open(), since start-up reads that
// state. Tests about focus or visibility show the window first and wait for the desktop, because
// focus can be asked for only once the window is active.
class FirstStart : public QObject {
    Q_OBJECT
  private slots:
    void controls_data();
    void controls();
    void window();
    void switchesShowTheDefaultModes();
    void foldersAndDialogsAtStart();
    void leftOverSoundsAreListed();
    void missingFolderEndsWithoutTouchingAnything();
    void secondCopyOnTheSameFoldersIsRefused();
    void tabOrder();
    void enterAndEsc_data();
    void enterAndEsc();
};

// The row name doubles as the control's object name, by which controls() looks it up, so the two
// must stay spelt alike. The places are in window coordinates.
void FirstStart::controls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place"); // twips / 15
    QTest::addColumn<int>("pixels");  // font size at 96 dots per inch
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("readOnly");

    // Values must be streamed in the order and with the exact types of the columns above, hence
    // the conversion of the plain strings to QString. readOnly defaults to false, as it matters
    // only to text boxes.
    auto row = [](const char* name, const char* kind, const char* text, QRect r, int px, bool bold,
                  bool enabled, bool visible, bool readOnly = false) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(text) << r << px
                            << bold << enabled << visible << readOnly;
    };
    row("File1", "list", "", QRect(36, 91, 137, 150), 13, true, true, true);
    row("Command1", "button", "Locate RTS...", QRect(36, 27, 137, 25), 13, true, true, true);
    row("Text1", "text", "RTS File", QRect(36, 59, 137, 25), 13, true, true, true, true);
    row("SoundNames", "list", "", QRect(395, 91, 137, 164), 13, true, true, true);
    row("Text2", "text", "MyCool.rts", QRect(395, 59, 137, 25), 13, true, true, true);
    // CreateRTS, Command4 and AddVocWav start disabled: with both lists and the file name box
    // empty they have nothing to work on.
    row("CreateRTS", "button", "Create RTS...", QRect(395, 27, 137, 25), 13, true, false, true);
    row("Command4", "button", "{ Listen }", QRect(192, 96, 181, 25), 11, true, false, true);
    row("Quit", "button", "Quit!", QRect(192, 216, 181, 25), 11, true, true, true);
    row("LocateVocWav", "button", "Locate voc or wav file...", QRect(188, 28, 189, 25), 13, true,
        true, true);
    // The box ends at 188 + 145 = 333 while AddVocWav begins at 332, so the two share one pixel
    // column.
    row("WVFilename", "text", "", QRect(188, 60, 145, 25), 11, false, true, true, true);
    row("AddVocWav", "button", ">>", QRect(332, 60, 41, 25), 11, true, false, true);
    // Enabled even with nothing selected; a click then brings a message, which enterAndEsc()
    // counts.
    row("Command2", "button", "Send to Order List >>", QRect(192, 124, 181, 25), 11, true, true,
        true);
    row("Label1", "label", "Vorlix BETA Release", QRect(100, 260, 361, 85), 16, true, true, true);
    // A size of -1 makes controls() skip the font checks, as a picture shows no text.
    row("BackGround", "picture", "", QRect(0, 0, 573, 367), -1, false, true, true);
}

void FirstStart::controls() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, readOnly);

    // The Session owns the window, so the reference below is good only while s lives and its
    // window is not reset.
    Session s;
    ui::MainWindow& w = s.open();
    QVERIFY(w.loaded());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The tag of the running row is the control's name. A misspelt one gives null, and QVERIFY2
    // then leaves the function before c is used.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* c = w.findChild<QWidget*>(name);
    QVERIFY2(c, qPrintable(name));
    QCOMPARE(c->geometry(), place);
    QCOMPARE(c->isEnabled(), enabled);
    QCOMPARE(c->isVisible(), visible);
    if (pixels > 0) {
        QCOMPARE(c->font().pixelSize(), pixels);
        QCOMPARE(c->font().bold(), bold);
        QVERIFY(!c->font().italic() && !c->font().underline() && !c->font().strikeOut());
        // Any of these four families passes, so the result does not hang on one particular font.
        const QStringList faces{QStringLiteral("MS Sans Serif"),
                                QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans")};
        QVERIFY2(faces.contains(c->font().family()), qPrintable(c->font().family()));
    }

    if (kind == QLatin1String("button")) {
        auto* b = qobject_cast<QPushButton*>(c);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        // Enter is the window's business; the button it presses says it is the default.
        QCOMPARE(b->isDefault(), b == w.LocateVocWav);
        QVERIFY(!b->autoDefault());
    } else if (kind == QLatin1String("text")) {
        auto* t = qobject_cast<QLineEdit*>(c);
        QVERIFY(t);
        QCOMPARE(t->text(), text);
        QCOMPARE(t->isReadOnly(), readOnly);
        QCOMPARE(t->focusPolicy(), Qt::StrongFocus); // locked boxes still take the focus
    } else if (kind == QLatin1String("list")) {
        // Asking through QListView and its model covers a list that is not a QListWidget; the
        // sorting check below applies only to one that is.
        auto* l = qobject_cast<QListView*>(c);
        QVERIFY(l);
        QCOMPARE(l->model()->rowCount(), 0);
        QCOMPARE(l->selectionMode(), QAbstractItemView::SingleSelection);
        // The contents list is filled in the flow's order; it must not sort it.
        if (auto* items = qobject_cast<QListWidget*>(c)) QVERIFY(!items->isSortingEnabled());
    } else if (kind == QLatin1String("label")) {
        auto* l = qobject_cast<QLabel*>(c);
        QCOMPARE(l->text(), text);
        QVERIFY(l->wordWrap());
        QVERIFY(l->alignment() & Qt::AlignHCenter);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        // With no fill of its own the label lets the background picture show through behind its
        // white text.
        QVERIFY(!l->autoFillBackground());
        QCOMPARE(l->focusPolicy(), Qt::NoFocus);
    } else {
        auto* l = qobject_cast<QLabel*>(c);
        QVERIFY(l && l->hasScaledContents());
        // The pixmap has the same size as the control's place, so the scaling leaves the picture
        // undistorted.
        QCOMPARE(l->pixmap().size(), QSize(573, 367));
    }

    // Layering: the background beneath everything, pictures and the help line
    // beneath the controls that take input.
    const QObjectList stack = w.children();
    // Qt keeps sibling widgets in stacking order in the children list, the lowest first, so a
    // larger index means nearer the user.
    const qsizetype at = stack.indexOf(c);
    if (name == QLatin1String("BackGround")) {
        // Children that are not widgets are left out, as they have no place in the stacking.
        for (QObject* o : stack)
            if (o != c && o->isWidgetType()) QVERIFY(stack.indexOf(o) > at);
    } else if (kind != QLatin1String("label")) {
        // Reached by buttons, text boxes and lists. Beneath the label or a switch picture they
        // could be covered and miss mouse clicks.
        QVERIFY(at > stack.indexOf(w.Label1));
        QVERIFY(at > stack.indexOf(w.ImageSndRec[1]) && at > stack.indexOf(w.ImageVoc2Wav[1]));
    }
}

void FirstStart::window() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    // Waiting for exposure would not do here: QApplication::focusWidget() stays null until the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QCOMPARE(w.objectName(), QStringLiteral("Vorlix"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Vorlix BETA"));
    QVERIFY(!w.windowIcon().isNull());
    // QIcon may return a smaller pixmap than asked for but does not enlarge one, so a full 32 by
    // 32 shows that the icon holds an image at least that large.
    QCOMPARE(w.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    // At 15 twips to the pixel, 8600 / 15 = 573.3 and 5500 / 15 = 366.7, rounded to 573 and 367.
    QCOMPARE(w.size(), QSize(573, 367)); // 8600 by 5500 twips
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(w.minimumSize(), w.size());
    QCOMPARE(w.maximumSize(), w.size());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.File1));
    QCOMPARE(w.WVFilename->font().family(), w.font().family()); // the window's default font
    QVERIFY(s.script.boxes.empty());
    QVERIFY(s.script.dialogs.empty());
}

void FirstStart::switchesShowTheDefaultModes() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The mode's text agrees with the picture shown: "1" goes with element 1 being visible and
    // element 0 hidden, as checked below.
    QCOMPARE(w.session().modes.soundRecorder, std::string("1"));
    QCOMPARE(w.session().modes.converter, std::string("1"));
    const struct {
        std::array<ui::ImageControl*, 2> images;
        const char* name;
        QPoint at;
    } arrays[] = {{w.ImageSndRec, "ImageSndRec", QPoint(204, 160)},
                  {w.ImageVoc2Wav, "ImageVoc2Wav", QPoint(292, 160)}};
    for (const auto& a : arrays) {
        for (int i = 0; i < 2; ++i) {
            // Both pictures of a switch carry the same object name, so a search by name cannot
            // tell them apart; index() does.
            QCOMPARE(a.images[i]->objectName(), QString::fromLatin1(a.name));
            QCOMPARE(a.images[i]->index(), i);
            QCOMPARE(a.images[i]->geometry(), QRect(a.at, QSize(67, 41)));
            QCOMPARE(a.images[i]->pixmap().size(), QSize(67, 41));
            QVERIFY(!a.images[i]->hasScaledContents());
        }
        QVERIFY(!a.images[0]->isVisible()); // OFF
        QVERIFY(a.images[1]->isVisible());  // ON
        // Pixmaps have no comparison by content, so they are turned into images first.
        QVERIFY(a.images[0]->pixmap().toImage() != a.images[1]->pixmap().toImage());
    }
    // The two switches share one OFF picture.
    QCOMPARE(w.ImageSndRec[0]->pixmap().toImage(), w.ImageVoc2Wav[0]->pixmap().toImage());

    // The click plumbing carries the element's index.
    QSignalSpy spy(w.ImageSndRec[1], &ui::ImageControl::clicked);
    // Element 1 is the visible one and so the one a user could click. The spy is attached
    // beforehand, and the first argument of its first record must be that 1.
    QTest::mouseClick(w.ImageSndRec[1], Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

void FirstStart::foldersAndDialogsAtStart() {
    Session s;
    ui::MainWindow& w = s.open();
    // The remembered folders end in a separator, which s.start() lacks. s.temp() and s.working()
    // are compared as they are.
    const std::string start = s.start().toStdString() + kSep;
    QCOMPARE(w.session().folders.temp, s.temp().toStdString());
    QCOMPARE(w.session().folders.working, s.working().toStdString());
    QVERIFY(QDir(s.working()).exists());
    QCOMPARE(w.session().lastBankFolder, start);
    QCOMPARE(w.session().lastSoundFolder, start);
    QCOMPARE(w.File1->path(), s.temp().toStdString());
    // One string holds both patterns, split by a semicolon.
    QCOMPARE(w.File1->pattern(), std::string("*.VOC;*.WAV"));

    QCOMPARE(w.cdLocateRTS.DialogTitle, QStringLiteral("Locate an RTS file..."));
    QCOMPARE(w.cdLocateRTS.FileName, QStringLiteral("*.rts"));
    QCOMPARE(w.cdLocateRTS.Filters, QStringList{QStringLiteral("*.rts")});
    QCOMPARE(w.cdLocateRTS.DefaultExt, QStringLiteral(".rts"));
    QCOMPARE(w.cdLocateSound.DialogTitle, QStringLiteral("Locate a Wav or Voc file..."));
    QCOMPARE(w.cdLocateSound.FileName, QStringLiteral("*.wav"));
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // further macro argument.
    QCOMPARE(w.cdLocateSound.Filters, (QStringList{QStringLiteral("Wav files (*.wav)"),
                                                   QStringLiteral("Voc Files (*.voc)")}));
    QCOMPARE(w.cdLocateSound.DefaultExt, QStringLiteral(".wav"));
    // Filters count from 0, so the dialog starts on the wav filter.
    QCOMPARE(w.cdLocateSound.FilterIndex, 0);
}

void FirstStart::leftOverSoundsAreListed() {
    Session s;
    // The folder is made by hand because the window, which would otherwise create it, is not open
    // yet.
    QDir().mkpath(s.temp());
    writeFile(s.temp() + QStringLiteral("Y.VOC"), "y");
    writeFile(s.temp() + QStringLiteral("x.wav"), "x");
    writeFile(s.temp() + QStringLiteral("notes.txt"), "n");
    writeFile(s.temp() + QStringLiteral(".dot.wav"), "d"); // a name from a bank, not a hidden file
    writeFile(s.temp() + QString::fromStdString(temporaryName("z.wav", 7)), "half written");
    ui::MainWindow& w = s.open();
    // notes.txt fails the pattern and the half-written temporary file is left out too. Case is
    // ignored both in matching, so Y.VOC counts, and in sorting: by character code "Y" (89) would
    // come before "x" (120).
    QCOMPARE(itemsOf(w.File1), (QStringList{QStringLiteral(".dot.wav"), QStringLiteral("x.wav"),
                                            QStringLiteral("Y.VOC")}));
    // Disabled in an empty start, Command4 is enabled once the list holds sounds.
    QVERIFY(w.Command4->isEnabled());
}

void FirstStart::missingFolderEndsWithoutTouchingAnything() {
    Session s;
    // A plain file stands where the scratch folders' parent should be.
    writeFile(s.scratchRoot(), "not a folder");
    // A file of the user's own in the start folder, read back at the end to show that the failed
    // start left it alone.
    writeFile(s.start() + QStringLiteral("/Sample.wav"), "kept");
    {
        ui::MainWindow& w = s.open();
        QVERIFY(!w.loaded());
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        // The message has to name the folder, so that the user knows which one is in the way.
        QVERIFY2(s.script.boxes[0].text.contains(QStringLiteral("RTSTemp")),
                 qPrintable(s.script.boxes[0].text));
        QVERIFY(s.script.boxes[0].text.contains(QStringLiteral("cannot be created")));
        w.close();
    }
    // The block above ends the life of the reference w before the window is destroyed here.
    // Reading the files only afterwards means that clean-up on closing or in the destructor is
    // covered as well.
    s.window.reset();
    QCOMPARE(readFile(s.start() + QStringLiteral("/Sample.wav")), std::string("kept"));
    QCOMPARE(readFile(s.scratchRoot()), std::string("not a folder"));
}

// The refusal itself and the folders left to the first copy are the flow's
// (command_flow_test); here only that the window shows it and does not load.
void FirstStart::secondCopyOnTheSameFoldersIsRefused() {
    Session s;
    ui::MainWindow& first = s.open();
    {
        // Built from the same script's platform, so it meets the folders that the first window
        // still holds. The single box counted below also shows that the first one opened without a
        // message.
        ui::MainWindow second(s.script.platform());
        QVERIFY(!second.loaded());
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        QVERIFY(s.script.boxes[0].text.contains(QStringLiteral("already running")));
        // The refused copy is closed and destroyed while the first is still open, the order in
        // which a user would meet it.
        second.close();
    }
    first.close();
}

void FirstStart::tabOrder() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The walk below starts from File1, so its expected order holds only if the focus is there
    // now.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.File1));

    // Disabled CreateRTS, Command4 and AddVocWav, the label and each
    // switch's hidden picture are passed over; the switches
    // follow Command2 and the order wraps round.
    const QStringList forward{"Command1",    "Text1",        "SoundNames", "Text2",
                              "Quit",        "LocateVocWav", "WVFilename", "Command2",
                              "ImageSndRec", "ImageVoc2Wav", "File1"};
    QStringList seen;
    // Eleven presses, one for each name in forward; the last one, from ImageVoc2Wav, must land on
    // File1 again. Each key goes to whatever has the focus at that moment.
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, forward);

    // One step back from File1 crosses the wrap the other way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ImageVoc2Wav"));

    // An enabled CreateRTS follows Text2.
    w.CreateRTS->setEnabled(true);
    w.Text2->setFocus();
    QTest::keyClick(w.Text2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CreateRTS"));
}

void FirstStart::enterAndEsc_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("locateEnabled");
    QTest::addColumn<QString>("clicked"); // "" for nothing

    QTest::newRow("Enter in Text2") << "Text2" << int(Qt::Key_Return) << true << "LocateVocWav";
    // Qt has separate codes for the two keys: Key_Enter is the keypad's, Key_Return the main one.
    QTest::newRow("keypad Enter in File1")
        << "File1" << int(Qt::Key_Enter) << true << "LocateVocWav";
    QTest::newRow("Enter in the order list")
        << "SoundNames" << int(Qt::Key_Return) << true << "LocateVocWav";
    // A focused button takes Enter for itself, ahead of the default one.
    QTest::newRow("Enter on a button") << "Command2" << int(Qt::Key_Return) << true << "Command2";
    QTest::newRow("Enter on Locate")
        << "LocateVocWav" << int(Qt::Key_Return) << true << "LocateVocWav";
    // A disabled default button swallows the key; no other button steps in.
    QTest::newRow("Enter, Locate disabled") << "Text2" << int(Qt::Key_Return) << false << "";
    // Esc neither clicks a button nor closes the window, so an accidental press loses nothing.
    QTest::newRow("Esc in Text2") << "Text2" << int(Qt::Key_Escape) << true << "";
    QTest::newRow("Esc on a button") << "Command1" << int(Qt::Key_Escape) << true << "";
}

void FirstStart::enterAndEsc() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, locateEnabled);
    QFETCH(QString, clicked);

    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.LocateVocWav->setEnabled(locateEnabled);

    QMap<QString, QSignalSpy*> spies;
    // A spy on every push button, not just the expected one, catches a second click set off by the
    // same key.
    for (QPushButton* b : w.findChildren<QPushButton*>())
        spies.insert(b->objectName(), new QSignalSpy(b, &QPushButton::clicked));
    auto* target = w.findChild<QWidget*>(focus);
    target->setFocus();
    // Without the focus on the target the key would prove nothing about that starting point.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, static_cast<Qt::Key>(key));

    // For "Enter in Text2" the count must be 1 under LocateVocWav and 0 under every other name.
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        QCOMPARE(it.value()->count(), it.key() == clicked ? 1 : 0);
    // The spies have no parent and the map does not own them, so they are deleted by hand.
    qDeleteAll(spies);
    QVERIFY(w.isVisible());
    if (clicked == QLatin1String("Command2")) // its own message, nothing selected
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
}

// Supplies main() with a QApplication and runs the slots. The moc file included after it is needed
// because a Q_OBJECT class declared in a .cpp file has its meta-object code there.
QTEST_MAIN(FirstStart)
#include "first_start_test.moc"
