// The built-in player from the window: what can be heard and how (Enter on
// the contents list, the order list by double-click, Enter and its menu, the
// located file again, the fixed copy after "Make playable"), Esc, Stop and
// Quit, and the player window that the "Sound Recorder window" switch shows.

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "gui_support.h"
#include "preview/sound_device.h"
#include "sound_bytes.h"
#include "ui/hover_help.h"
#include "ui/player_window.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Takes whatever it is opened for and never asks for samples: a sound on it
// plays until it is stopped.
struct RecordingDevice final : SoundDevice {
    std::vector<PcmFormat> opened;
    bool isOpen = false;
    Status open(const PcmFormat& f, Fill) override {
        opened.push_back(f);
        isOpen = true;
        return Done{};
    }
    void close() override { isOpen = false; }
    std::string lost() override { return {}; }
};

struct World {
    RecordingDevice device; // outlives the window that plays on it
    Session s;
    ui::MainWindow* w = nullptr;
    explicit World(bool recording = true) {
        ui::Platform p = s.script.platform();
        if (recording) p.sound = &device;
        s.window = std::make_unique<ui::MainWindow>(p);
        w = s.window.get();
    }
    bool playing() const { return device.isOpen; }
    QString firstBox() const { return s.script.boxes.empty() ? QString() : s.script.boxes[0].text; }
    unsigned channels() const { return device.opened.empty() ? 0 : device.opened.back().channels; }
    QString shown() const {
        return w->PlayerBox->isVisible() ? w->PlayerBox->SoundName->text() : QString();
    }
};

void press(QWidget* on, Qt::Key k) {
    QTest::keyClick(on, k);
}

} // namespace

class PlayerWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Every way of hearing a sound reaches the device, each new one in place
    // of the last; Esc and Stop end it, and the window shows what plays.
    void everySoundCanBeHeard() {
        World x;
        x.w->show();
        x.s.openBank(QStringLiteral("two.rts"),
                     bankOf({{"MONO", wavBytes(1, 8)}, {"STEREO", wavBytes(2, 16)}}));
        QCOMPARE(x.w->File1->count(), 2);
        const QString mono = x.w->File1->item(0)->text(), stereo = x.w->File1->item(1)->text();

        // Enter on the contents list.
        const std::size_t dialogs = x.s.script.dialogs.size();
        x.w->File1->setCurrentRow(1);
        press(x.w->File1, Qt::Key_Return);
        QCOMPARE(x.device.opened.size(), std::size_t(1));
        QCOMPARE(x.channels(), 2u);
        QCOMPARE(x.shown(), stereo);
        QCOMPARE(x.s.script.dialogs.size(), dialogs); // not "Locate voc or wav file..."
        press(x.w->File1, Qt::Key_Escape);
        QVERIFY(!x.playing());
        QVERIFY(!x.w->PlayerBox->isVisible());

        // Both into the order list, then heard from there.
        for (int row : {0, 1}) {
            x.w->File1->setCurrentRow(row);
            x.w->Command2_Click();
        }
        QCOMPARE(x.w->SoundNames->count(), 2);
        const QPoint second = x.w->SoundNames->visualRect(x.w->SoundNames->rowAt(1)).center();
        QTest::mouseDClick(x.w->SoundNames->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(x.channels(), 2u);
        QCOMPARE(x.shown(), stereo);
        x.w->SoundNames->setCurrentRow(0);
        press(x.w->SoundNames, Qt::Key_Return);
        QCOMPARE(x.channels(), 1u);
        QCOMPARE(x.shown(), mono);
        QCOMPARE(x.device.opened.size(), std::size_t(3));

        QMenu menu;
        x.w->buildOrderListMenu(menu, 1);
        QAction* listen = nullptr;
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("Listen")) listen = a;
        QVERIFY(listen && listen->isEnabled());
        listen->trigger();
        QCOMPARE(x.channels(), 2u);

        // After "Make playable" the list's copy is mono, and that is heard.
        x.w->SoundNames_MakePlayable(1);
        QVERIFY2(x.s.script.boxes.empty(), qPrintable(x.firstBox()));
        x.w->SoundNames_DblClick(1);
        QCOMPARE(x.channels(), 1u);

        x.w->PlayerBox->Stop->click();
        QVERIFY(!x.playing());
        QVERIFY(!x.w->PlayerBox->isVisible());

        // The located file, at once and again; with the switch OFF no window.
        const QString loose = x.s.banks() + QStringLiteral("/loose one.wav");
        writeFile(loose, wavBytes(2, 8));
        x.s.script.choose(loose);
        x.w->LocateVocWav_Click();
        QCOMPARE(x.shown(), QStringLiteral("loose one.wav"));
        x.w->ImageSndRec_Click(1);
        QCOMPARE(x.w->session().modes.soundRecorder, std::string("0"));
        const std::size_t before = x.device.opened.size();
        QTest::mouseDClick(x.w->WVFilename, Qt::LeftButton);
        QCOMPARE(x.device.opened.size(), before + 1);
        QVERIFY(x.playing());
        QVERIFY(!x.w->PlayerBox->isVisible());
        press(x.w->WVFilename, Qt::Key_Return);
        QCOMPARE(x.device.opened.size(), before + 2);
        QVERIFY(x.s.script.boxes.empty());

        // Quit! stops it.
        x.w->Quit_Click();
        QVERIFY(!x.playing());
    }

    // Through SDL's silent device in real time: the window's position moves,
    // its time reads the sound's length, and a sound that ends closes it.
    void thePositionMoves() {
        World x(false);
        x.w->show();
        const QString loose = x.s.banks() + QStringLiteral("/tune.wav");
        writeFile(loose, wav(1, 1, 8000, 8, std::string(8000 * 2, '\x40'))); // 2 s
        x.s.script.choose(loose);
        x.w->LocateVocWav_Click();
        QVERIFY2(x.s.script.boxes.empty(), qPrintable(x.firstBox()));
        QVERIFY(x.w->PlayerBox->isVisible());
        QCOMPARE(x.w->PlayerBox->Time->text(), QStringLiteral("0:00 / 0:02"));
        QVERIFY(QTest::qWaitFor([&] { return x.w->PlayerBox->Position->value() > 0; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return !x.w->PlayerBox->isVisible(); }, 6000));
    }

    // A sound's name shows as it stands: markup in it is text, and a long
    // one is shortened in its middle to fit the small window.
    void namesShowAsTheyAre() {
        World x;
        x.w->show();
        ui::PlayerWindow& box = *x.w->PlayerBox;
        for (const QString& name : {QStringLiteral("<b>loud</b> &amp; <i>x.voc"),
                                    QStringLiteral("<u>") + QString(300, u'w') + ".wav"}) {
            box.showSound(name, 1);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box.SoundName);
            QVERIFY(a);
            const QString said = a->text(QAccessible::Name);
            const qsizetype cut = said.indexOf(QChar(0x2026));
            if (cut < 0)
                QCOMPARE(said, name);
            else
                QVERIFY2(name.startsWith(said.left(cut)) && name.endsWith(said.mid(cut + 1)),
                         qPrintable(said));
            QVERIFY(box.SoundName->minimumSizeHint().width() <= box.contentsRect().width());
            QCOMPARE(box.width(), 280);
            QVERIFY(box.windowTitle().startsWith(name));
        }
    }

    // The switch's help says what it does for the built-in player.
    void switchHelpNamesThePlayer() {
        QCOMPARE(help::imageSndRec(false, true),
                 std::string("Sound Recorder is in 'Visible' Mode.  Vorlix plays sounds itself "
                             "and shows a small player window with a Stop button; Esc stops a "
                             "sound too."));
        QCOMPARE(help::imageSndRec(true, false),
                 std::string("Sound Recorder is in 'Invisible' Mode."));
        World x;
#ifndef _WIN32
        QVERIFY(x.w->playsItself()); // no program named
#endif
        x.w->ImageSndRec_MouseMove(1);
        QCOMPARE(x.w->Label1->text().contains(QStringLiteral("plays sounds itself")),
                 x.w->playsItself());
    }
};

QTEST_MAIN(PlayerWindowTest)
#include "player_window_test.moc"
