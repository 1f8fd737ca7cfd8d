// Renders the window offscreen into PNG files: at first start, with a bank
// opened, with the order list full, and with the order list's context menu
// open over an edited list. Usage: vorlix-snapshot OUTDIR
// With --dark-x2, one picture instead, dark-x2.png: a dark palette at twice
// the size, the focus moved by the keyboard to "Send to Order List >>".

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/text.h"
#include "rts/writer.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/order_view.h"
#include "ui/platform.h"
#include "voc_wav_bytes.h"

namespace {

// Answers the bank dialog with one file and swallows message boxes, telling
// them on stderr so that a snapshot never hides a failure.
class Answers final : public vorlix::ui::MessageBoxes, public vorlix::ui::FileDialogs {
  public:
    QString bank;
    int boxes = 0;
    void show(QWidget*, const QString& text, const QString& title) override {
        ++boxes;
        std::fprintf(stderr, "vorlix-snapshot: box \"%s\": %s\n", qPrintable(title),
                     qPrintable(text));
    }
    bool showOpen(QWidget*, vorlix::ui::OpenFileDialog& d) override {
        d.FileName = bank;
        d.FileTitle = QFileInfo(bank).fileName();
        return true;
    }
};

// n samples of silence as a WAV or a VOC file the game plays (8-bit mono
// PCM); a stereo WAV and a 4-bit ADPCM VOC it would not play.
std::string soundBytes(bool isWav, int n, bool playable = true) {
    using namespace vorlix::test;
    const std::string samples(static_cast<std::size_t>(n), '\x80');
    if (isWav) return wav(1, playable ? 1 : 2, 11025, 8, samples);
    return header() + sound1(166, playable ? 0 : 1, samples) + kEnd;
}

bool save(QWidget& w, const QString& file) {
    QApplication::processEvents();
    const bool ok = w.grab().save(file, "PNG");
    if (!ok) std::fprintf(stderr, "vorlix-snapshot: cannot write %s\n", qPrintable(file));
    return ok;
}

// A dark desktop's palette, as a user's dark theme gives it.
QPalette darkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(128, 128, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, disabled);
    return p;
}

void keyClick(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv) {
    const bool darkX2 = argc == 3 && std::string(argv[1]) == "--dark-x2";
    if (argc != 2 && !darkX2) {
        std::fprintf(stderr, "usage: vorlix-snapshot [--dark-x2] OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (darkX2) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    if (darkX2) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[argc - 1])).absolutePath();
    QDir().mkpath(out);

    // Scratch folders and the start folder live in a throw-away folder.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    QDir(scratch.path()).mkpath(QStringLiteral("start"));
    qputenv("windir", QFile::encodeName(scratch.path() + QStringLiteral("/WINDOWS")));
    std::filesystem::current_path(
        vorlix::toPath((scratch.path() + QStringLiteral("/start")).toStdString()));

    // A bank of ten sounds, written with the program's own writer.
    const char* names[] = {"BOOM.wav",   "LAUGH.voc", "TAUNT01.wav", "RELOAD.voc", "HEY.wav",
                           "WHOOSH.voc", "SPLAT.wav", "CHEER.wav",   "GROAN.voc",  "YEAH.wav"};
    std::array<std::string, vorlix::kSounds> fileNames;
    std::array<vorlix::BankSound, vorlix::kSounds> sounds;
    const std::string src = scratch.path().toStdString() + "/src/";
    std::filesystem::create_directories(vorlix::toPath(src));
    for (int i = 0; i < vorlix::kSounds; ++i) {
        fileNames[i] = names[i];
        const std::string p = src + names[i];
        FILE* f = std::fopen(p.c_str(), "wb");
        // Two the game would not play, so that their marks show.
        const bool playable = i != 1 && i != 7;
        const std::string bytes =
            soundBytes(std::string(names[i]).ends_with(".wav"), 100 + 37 * i, playable);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        sounds[i].path = vorlix::toPath(p);
    }
    const auto entries = vorlix::deriveEntryNames(fileNames);
    for (int i = 0; i < vorlix::kSounds; ++i)
        sounds[i].entryName = entries[i];
    const std::string bank = scratch.path().toStdString() + "/Taunts.rts";
    if (auto err = vorlix::writeBank(vorlix::toPath(bank), sounds); !err) {
        std::fprintf(stderr, "vorlix-snapshot: %s\n", err.error().message().c_str());
        return 1;
    }

    Answers answers;
    answers.bank = QString::fromStdString(bank);
    vorlix::ui::MainWindow w(vorlix::ui::Platform{&answers, &answers});
    if (!w.loaded()) return 1;
    w.show();
    // Active, as on a desktop: the focus and its ring are there.
    w.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!w.isActiveWindow() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    if (darkX2) {
        w.Command1_Click();
        // The keyboard's way: the second sound, sent, then the focus once
        // back and forth so that the help line follows it.
        w.File1->setFocus(Qt::OtherFocusReason);
        keyClick(w.File1, Qt::Key_Down);
        keyClick(w.File1, Qt::Key_Down);
        w.Command2->setFocus(Qt::OtherFocusReason);
        keyClick(w.Command2, Qt::Key_Space);
        keyClick(w.Command2, Qt::Key_Backtab, Qt::ShiftModifier);
        keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const bool ok = save(w, out + QStringLiteral("/dark-x2.png"));
        w.close();
        return ok && answers.boxes == 0 ? 0 : 1;
    }

    bool ok = save(w, out + QStringLiteral("/first-start.png"));

    w.Command1_Click();
    ok = save(w, out + QStringLiteral("/bank-opened.png")) && ok;

    for (int i = 0; i < w.File1->count(); ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    w.File1->setCurrentRow(0);
    ok = save(w, out + QStringLiteral("/order-full.png")) && ok;

    // Edited: one sound removed, another moved up by the keyboard, and the
    // context menu opened on a marked sound.
    w.SoundNames->setFocus(Qt::OtherFocusReason);
    w.SoundNames->setCurrentRow(3);
    keyClick(w.SoundNames, Qt::Key_Delete);
    w.SoundNames->setCurrentRow(6);
    keyClick(w.SoundNames, Qt::Key_Up, Qt::AltModifier);
    const int marked = 1;
    w.SoundNames->setCurrentRow(marked);
    QMenu menu(&w);
    w.buildOrderListMenu(menu, marked);
    const QRect item = w.SoundNames->visualRect(w.SoundNames->rowAt(marked));
    // Opened left of the list, so that the picture shows the menu and the
    // list whole.
    const QPoint at = w.SoundNames->viewport()->mapTo(&w, item.topLeft());
    menu.popup(w.mapToGlobal(QPoint(w.SoundNames->x() - menu.sizeHint().width() - 2, at.y())));
    QApplication::processEvents();
    QPixmap shot = w.grab();
    {
        QPainter p(&shot);
        p.drawPixmap(w.mapFromGlobal(menu.pos()), menu.grab());
    }
    menu.hide();
    const QString edited = out + QStringLiteral("/order-edit.png");
    if (!shot.save(edited, "PNG")) {
        std::fprintf(stderr, "vorlix-snapshot: cannot write %s\n", qPrintable(edited));
        ok = false;
    }

    w.close();
    return ok && answers.boxes == 0 ? 0 : 1;
}
