// The window through Qt's accessibility interface and the keyboard alone:
// every control's name, role and description, the switches as check boxes
// that take the focus and toggle with Space and Enter, the help line following
// the focus, a focus ring that shows, and the whole job done with the keys.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_support.h"
#include "ui/accessibility.h"
#include "ui/hover_help.h"

using namespace vorlix;
using namespace vorlix::test;

class Accessibility : public QObject {
    Q_OBJECT
  private slots:
    void everyControlInTheTree();
    void descriptionsFollowWhatTheyName();
    void switchesAreCheckBoxes();
    void helpLineFollowsKeyboardFocus();
    void switchesTakeFocusAndToggleWithKeys();
    void focusIsVisibleOnEveryControl();
    void wholeJobWithTheKeyboard();
    void sentNoteKeepsTheName_data();
    void sentNoteKeepsTheName();
};

namespace {

// What the help line shows when the pointer moves over the control, enabled
// for the moment if need be (a disabled button lets the background speak).
QString hoverText(ui::MainWindow& w, QWidget* control) {
    const QString before = w.Label1->text();
    const bool enabled = control->isEnabled();
    control->setEnabled(true);
    QTest::mouseMove(control, QPoint(2, 2));
    control->setEnabled(enabled);
    const QString text = w.Label1->text();
    w.Label1->setText(before);
    return text;
}

QAccessibleInterface* iface(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

// The interfaces reachable from the window's, depth first.
QList<QAccessibleInterface*> tree(QAccessibleInterface* root) {
    QList<QAccessibleInterface*> all;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        if (!c) continue;
        all << c << tree(c);
    }
    return all;
}

QWidget* visibleImage(const std::array<ui::ImageControl*, 2>& images) {
    return images[0]->isVisible() ? static_cast<QWidget*>(images[0]) : images[1];
}

// Tab until the focus is on target; false when it never gets there.
bool tabTo(QWidget* target) {
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

ui::MainWindow& shown(Session& s) {
    ui::MainWindow& w = s.open();
    w.show();
    if (!QTest::qWaitForWindowActive(&w)) qWarning("the window did not become active");
    return w;
}

} // namespace

void Accessibility::everyControlInTheTree() {
    Session s;
    ui::MainWindow& w = shown(s);
    struct Expected {
        QWidget* control;
        QString name;
        QAccessible::Role role;
        bool described; // has a help text
    };
    const QList<Expected> expected{
        {w.File1, "Sounds in the opened bank", QAccessible::List, true},
        {w.Command1, "Locate RTS...", QAccessible::Button, true},
        {w.Text1, "Bank file", QAccessible::EditableText, true},
        {w.SoundNames, "Order list", QAccessible::List, true},
        {w.Text2, "Name of the bank to create", QAccessible::EditableText, true},
        {w.CreateRTS, "Create RTS...", QAccessible::Button, true},
        {w.Command4, "{ Listen }", QAccessible::Button, true},
        {w.Quit, "Quit!", QAccessible::Button, true},
        {w.LocateVocWav, "Locate voc or wav file...", QAccessible::Button, true},
        {w.WVFilename, "Located sound file", QAccessible::EditableText, true},
        {w.AddVocWav, ">>", QAccessible::Button, true},
        {w.Command2, "Send to Order List >>", QAccessible::Button, true},
        {visibleImage(w.ImageSndRec), "Sound Recorder window: ON", QAccessible::CheckBox, true},
        {visibleImage(w.ImageVoc2Wav), "Voc2Wav.exe window: ON", QAccessible::CheckBox, true},
        {w.Label1, "Vorlix BETA Release", QAccessible::StaticText, false},
    };

    const QList<QAccessibleInterface*> all = tree(iface(&w));
    for (const Expected& e : expected) {
        const QString what = e.control->objectName();
        QAccessibleInterface* a = iface(e.control);
        QVERIFY2(a && a->isValid(), qPrintable(what));
        QVERIFY2(all.contains(a), qPrintable(what + " is not in the window's tree"));
        QCOMPARE(a->text(QAccessible::Name), e.name);
        QCOMPARE(a->role(), e.role);
        const QString description = a->text(QAccessible::Description);
        if (e.described)
            QCOMPARE(description, hoverText(w, e.control));
        else
            QVERIFY2(description.isEmpty(), qPrintable(what + ": " + description));
    }
    // The read-only boxes say so; the one to type in does not.
    QVERIFY(iface(w.Text1)->state().readOnly);
    QVERIFY(iface(w.WVFilename)->state().readOnly);
    QVERIFY(!iface(w.Text2)->state().readOnly);
    // What the window keeps hidden is not offered, and comes when shown.
    for (QWidget* hidden :
         {static_cast<QWidget*>(w.ImageSndRec[0]), static_cast<QWidget*>(w.ImageVoc2Wav[0])})
        QVERIFY2(!all.contains(iface(hidden)), qPrintable(hidden->objectName()));
    QTest::keyClick(w.ImageSndRec[1], Qt::Key_Space);
    QVERIFY(tree(iface(&w)).contains(iface(w.ImageSndRec[0])));
    QVERIFY(!tree(iface(&w)).contains(iface(w.ImageSndRec[1])));
    QTest::keyClick(w.ImageSndRec[0], Qt::Key_Space);
    // Enter's button carries the default state.
    QVERIFY(iface(w.LocateVocWav)->state().defaultButton);
    QVERIFY(!iface(w.CreateRTS)->state().defaultButton);
    // The focus ring is no object of its own for assistive tools.
    for (QAccessibleInterface* a : all)
        QVERIFY2(!qobject_cast<ui::FocusRing*>(a->object()), "the focus ring is in the tree");
    QCOMPARE(
        iface(w.Command1)->text(QAccessible::Description),
        QStringLiteral(
            "Locate any RTS File, and listen to any of the 10 sounds.  You are able to use any of "
            "these sounds for your new RTS."));
}

// The composed help texts name the opened bank, the name typed and the
// current folder: the descriptions change with them.
void Accessibility::descriptionsFollowWhatTheyName() {
    Session s;
    ui::MainWindow& w = shown(s);
    s.openBank(QStringLiteral("Taunts.rts"), bankOf(tenSounds()));
    QVERIFY(iface(w.File1)
                ->text(QAccessible::Description)
                .contains(QStringLiteral("found in Taunts.rts.   You")));
    QCOMPARE(iface(w.File1)->text(QAccessible::Description), hoverText(w, w.File1));

    w.Text2->selectAll();
    QTest::keyClicks(w.Text2, QStringLiteral("Mine.rts"));
    QVERIFY(iface(w.CreateRTS)
                ->text(QAccessible::Description)
                .contains(QStringLiteral("named... Mine.rts  You")));
    const QString text2 = iface(w.Text2)->text(QAccessible::Description);
    QVERIFY2(text2.endsWith(QLatin1Char(kSep) + QStringLiteral("Mine.rts")), qPrintable(text2));
    QCOMPARE(text2, hoverText(w, w.Text2));
}

void Accessibility::switchesAreCheckBoxes() {
    Session s;
    ui::MainWindow& w = shown(s);
    QCOMPARE(w.session().modes.soundRecorder, std::string("1"));
    QAccessibleInterface* on = iface(w.ImageSndRec[1]);
    QVERIFY(on->state().checkable);
    QVERIFY(on->state().checked);
    QVERIFY(!on->state().invisible);
    QVERIFY(iface(w.ImageSndRec[0])->state().invisible);

    // A screen reader's toggle works the switch as a click does.
    QAccessibleActionInterface* act = on->actionInterface();
    QVERIFY(act);
    QVERIFY(act->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    act->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(w.session().modes.soundRecorder, std::string("0"));
    QAccessibleInterface* off = iface(w.ImageSndRec[0]);
    QVERIFY(!off->state().invisible);
    QVERIFY(!off->state().checked);
    QCOMPARE(off->text(QAccessible::Name), QStringLiteral("Sound Recorder window: OFF"));
    QCOMPARE(off->text(QAccessible::Description),
             QString::fromStdString(help::imageSndRec(true, w.playsItself())));
    QCOMPARE(w.session().modes.converter, std::string("1")); // the other switch stays

    iface(w.ImageVoc2Wav[1])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w.session().modes.converter, std::string("0"));
    QCOMPARE(iface(w.ImageVoc2Wav[0])->text(QAccessible::Name),
             QStringLiteral("Voc2Wav.exe window: OFF"));
}

void Accessibility::helpLineFollowsKeyboardFocus() {
    Session s;
    ui::MainWindow& w = shown(s);
    // The focus starts on the contents list; the line keeps its first text.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.File1));
    QCOMPARE(w.Label1->text(), QStringLiteral("Vorlix BETA Release"));

    // Round the whole order, forwards then backwards: each control's own text.
    QStringList seen;
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        seen << f->objectName();
        QCOMPARE(w.Label1->text(), hoverText(w, f));
    }
    QCOMPARE(seen.last(), QStringLiteral("File1"));
    QVERIFY(seen.contains(QStringLiteral("ImageSndRec")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(w.Label1->text(), QStringLiteral("Voc2Wav.exe is in 'Visible' Mode."));

    // A click moves the focus without a word: the pointer speaks for itself.
    w.BackGround_MouseMove();
    QTest::mouseClick(w.Text2, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Text2));
    QCOMPARE(w.Label1->text(), QString());
}

void Accessibility::switchesTakeFocusAndToggleWithKeys() {
    Session s;
    ui::MainWindow& w = shown(s);
    QVERIFY(tabTo(w.ImageSndRec[1]));

    // Space: OFF, and the focus stays on the switch, now its OFF picture.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w.session().modes.soundRecorder, std::string("0"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ImageSndRec[0]));
    QCOMPARE(w.Label1->text(), QString::fromStdString(help::imageSndRec(true, w.playsItself())));

    // Enter: ON again, and the default button is not pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w.session().modes.soundRecorder, std::string("1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ImageSndRec[1]));
    QCOMPARE(w.Label1->text(), QString::fromStdString(help::imageSndRec(false, w.playsItself())));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.session().modes.soundRecorder, std::string("0"));
    QVERIFY(s.script.dialogs.empty());

    // A held key toggles once.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    QCOMPARE(w.session().modes.soundRecorder, std::string("0"));

    // On to the other switch, which keeps its own state.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ImageVoc2Wav[1]));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w.session().modes.converter, std::string("0"));
    QCOMPARE(w.session().modes.soundRecorder, std::string("0"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ImageVoc2Wav[0]));

    // The mouse still works a switch without taking the focus.
    w.Command2->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(w.ImageVoc2Wav[0], Qt::LeftButton);
    QCOMPARE(w.session().modes.converter, std::string("1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Command2));
}

// A ring around the focused control, on every control that can have it, the
// empty contents list at start included: the pixels just outside the control
// change when the focus comes.
void Accessibility::focusIsVisibleOnEveryControl() {
    Session s;
    ui::MainWindow& w = shown(s);
    w.CreateRTS->setEnabled(true);
    w.Command4->setEnabled(true);
    w.AddVocWav->setEnabled(true);
    const QList<QWidget*> controls{w.File1,          w.Command1,       w.Text1,     w.SoundNames,
                                   w.Text2,          w.CreateRTS,      w.Command4,  w.Quit,
                                   w.LocateVocWav,   w.WVFilename,     w.AddVocWav, w.Command2,
                                   w.ImageSndRec[1], w.ImageVoc2Wav[1]};
    // The line two pixels outside the control's edge.
    auto band = [](const QImage& img, QWidget* c) {
        const QRect r = c->geometry().adjusted(-2, -2, 1, 1);
        QList<QRgb> px;
        for (int x = r.left(); x <= r.right(); ++x)
            px << img.pixel(x, r.top()) << img.pixel(x, r.bottom());
        for (int y = r.top(); y <= r.bottom(); ++y)
            px << img.pixel(r.left(), y) << img.pixel(r.right(), y);
        return px;
    };
    auto grabbed = [&w] {
        QApplication::processEvents();
        return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (QWidget* c : controls) {
        QWidget* elsewhere = c == w.Quit ? w.Command1 : w.Quit;
        elsewhere->setFocus(Qt::TabFocusReason);
        const QList<QRgb> without = band(grabbed(), c);
        c->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), c);
        const QList<QRgb> with = band(grabbed(), c);
        int changed = 0;
        for (int i = 0; i < with.size(); ++i)
            changed += with[i] != without[i];
        // All round, bar the few pixels the style itself may draw there.
        QVERIFY2(changed > with.size() * 9 / 10, qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                                                                .arg(c->objectName())
                                                                .arg(changed)
                                                                .arg(with.size())));
    }
}

// Open a bank, send its ten sounds, create the bank and quit, with the
// keyboard alone: Tab to move, Space and Enter to press, and the arrow key
// within the contents list, the only way a list moves from one item to the next.
void Accessibility::wholeJobWithTheKeyboard() {
    Session s;
    ui::MainWindow& w = shown(s);
    writeFile(s.banks() + QStringLiteral("/ten.rts"), bankOf(tenSounds()));
    s.script.choose(s.banks() + QStringLiteral("/ten.rts"));

    QVERIFY(tabTo(w.Command1));
    QTest::keyClick(w.Command1, Qt::Key_Space);
    QCOMPARE(w.File1->count(), 10);

    for (int i = 0; i < 10; ++i) {
        QVERIFY(tabTo(w.File1));
        if (i == 0)
            QTest::keyClick(w.File1, Qt::Key_Space); // the first sound is current on arrival
        else
            QTest::keyClick(w.File1, Qt::Key_Down);
        QCOMPARE(w.File1->currentRow(), i);
        QVERIFY(tabTo(w.Command2));
        QTest::keyClick(w.Command2, i % 2 ? Qt::Key_Return : Qt::Key_Space);
        QCOMPARE(w.SoundNames->count(), i + 1);
    }
    QVERIFY(s.script.boxes.empty());

    QVERIFY(tabTo(w.CreateRTS));
    QTest::keyClick(w.CreateRTS, Qt::Key_Return);
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Groovy!"));
    auto sounds = tenSounds();
    for (auto& [name, bytes] : sounds)
        name.resize(8, ' ');
    QCOMPARE(readFile(s.start() + QStringLiteral("/MyCool.rts")), bankOf(sounds));

    QVERIFY(tabTo(w.Quit));
    QTest::keyClick(w.Quit, Qt::Key_Space);
    QVERIFY(!w.isVisible());
}

void Accessibility::sentNoteKeepsTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("SND3.wav");
    // Markers of Qt's own texts, which a file may well be named with.
    QTest::newRow("markers") << QStringLiteral("%1 and %2.wav");
    QTest::newRow("reversed") << QStringLiteral("%2%1.wav");
    QTest::newRow("third") << QStringLiteral("100%3.voc");
}

void Accessibility::sentNoteKeepsTheName() {
    QFETCH(QString, name);
    QCOMPARE(ui::sentNote(name, 4, 10),
             name + QStringLiteral(" added to the order list: 4 of 10 sounds listed."));
}

QTEST_MAIN(Accessibility)
#include "accessibility_test.moc"
