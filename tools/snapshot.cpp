// Renders the window offscreen into PNG files: at first start, with a bank
// opened, and with the order list full. Usage: vorlix-snapshot OUTDIR

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "rts/text.h"
#include "rts/writer.h"
#include "ui/controls.h"
#include "ui/platform.h"
#include "ui/vorlix_window.h"

namespace {

// Answers the bank dialog with one file and swallows message boxes, telling
// them on stderr so that a snapshot never hides a failure.
class Answers final : public vorlix::ui::MessageBoxes, public vorlix::ui::FileDialogs {
public:
    QString bank;
    int boxes = 0;
    void show(QWidget*, const QString& text, const QString& title) override {
        ++boxes;
        std::fprintf(stderr, "vorlix-snapshot: box \"%s\": %s\n", qPrintable(title), qPrintable(text));
    }
    bool showOpen(QWidget*, vorlix::ui::OpenFileDialog& d) override {
        d.FileName = bank;
        d.FileTitle = QFileInfo(bank).fileName();
        return true;
    }
};

// A short RIFF/WAVE file of silence, or a VOC-looking header, so that the bank
// holds both kinds.
std::string soundBytes(bool wav, int n) {
    if (!wav) return std::string("Creative Voice File\x1a", 20) + std::string(static_cast<std::size_t>(n), '\x80');
    return std::string("RIFF") + std::string(4, '\0') + "WAVEfmt " + std::string(static_cast<std::size_t>(n), '\0');
}

bool save(QWidget& w, const QString& file) {
    QApplication::processEvents();
    const bool ok = w.grab().save(file, "PNG");
    if (!ok) std::fprintf(stderr, "vorlix-snapshot: cannot write %s\n", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlix-snapshot OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    // Scratch folders and the start folder live in a throw-away folder.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    QDir(scratch.path()).mkpath(QStringLiteral("start"));
    qputenv("windir", QFile::encodeName(scratch.path() + QStringLiteral("/WINDOWS")));
    std::filesystem::current_path(vorlix::toPath((scratch.path() + QStringLiteral("/start")).toStdString()));

    // A bank of ten sounds, written with the program's own writer.
    const char* names[] = {"BOOM.wav",  "LAUGH.voc",  "TAUNT01.wav", "RELOAD.voc", "HEY.wav",
                           "WHOOSH.voc", "SPLAT.wav", "CHEER.wav",   "GROAN.voc",  "YEAH.wav"};
    std::array<std::string, vorlix::kSounds> fileNames;
    std::array<vorlix::BankSound, vorlix::kSounds> sounds;
    const std::string src = scratch.path().toStdString() + "/src/";
    std::filesystem::create_directories(vorlix::toPath(src));
    for (int i = 0; i < vorlix::kSounds; ++i) {
        fileNames[i] = names[i];
        const std::string p = src + names[i];
        FILE* f = std::fopen(p.c_str(), "wb");
        const std::string bytes = soundBytes(std::string(names[i]).ends_with(".wav"), 100 + 37 * i);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        sounds[i].path = vorlix::toPath(p);
    }
    const auto entries = vorlix::deriveEntryNames(fileNames);
    for (int i = 0; i < vorlix::kSounds; ++i) sounds[i].entryName = entries[i];
    const std::string bank = scratch.path().toStdString() + "/Taunts.rts";
    if (auto err = vorlix::writeBank(vorlix::toPath(bank), sounds)) {
        std::fprintf(stderr, "vorlix-snapshot: %s\n", err->message().c_str());
        return 1;
    }

    Answers answers;
    answers.bank = QString::fromStdString(bank);
    vorlix::ui::Vorlix w(vorlix::ui::Platform{&answers, &answers});
    if (!w.loaded()) return 1;
    w.show();

    bool ok = save(w, out + QStringLiteral("/first-start.png"));

    w.Command1_Click();
    ok = save(w, out + QStringLiteral("/bank-opened.png")) && ok;

    for (int i = 0; i < w.File1->count(); ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    w.File1->setCurrentRow(0);
    ok = save(w, out + QStringLiteral("/order-full.png")) && ok;

    w.close();
    return ok && answers.boxes == 0 ? 0 : 1;
}
