// Sending a large sound to the order list in the window (offscreen), as
// bench/send.sh measures it, side by side with cp of the same file in the same
// run. Each round times, in an order that changes from round to round:
//   send   "Send to Order List >>" of the opened bank's one sound
//   add    ">>" of the located loose sound (located before the clock starts)
//   cp     /bin/cp of the bank's sound, and of the loose sound, into a folder
//          beside the working folder
//   sync   the same cp followed by `sync FILE` (the copy flushed to disk)
// From the click to the listed sound's row shown in the order list (the
// game check of the working copy included); the sound is then removed again
// with its working copy, outside the clock. Prints one line per round, wall
// milliseconds, then CPU milliseconds (user + system: this process's for the
// sends, the child's for cp), which a busy machine disturbs less:
//   ROUND send add cp_bank cp_loose sync_bank sync_loose send_cpu add_cpu
//         cp_bank_cpu cp_loose_cpu
// Built only for bench/send.sh.
//   vorlix-bench-send BANK LOOSE_SOUND CP_FOLDER ROUNDS

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "preview/process.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/order_view.h"
#include "ui/platform.h"

extern char** environ;

namespace {

class Boxes final : public vorlix::ui::MessageBoxes {
  public:
    void show(QWidget*, const QString& text, const QString& title) override {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(text));
    }
};

class Dialogs final : public vorlix::ui::FileDialogs {
  public:
    QString sound;
    bool showOpen(QWidget*, vorlix::ui::OpenFileDialog& d) override {
        d.FileName = sound;
        d.FileTitle = QFileInfo(sound).fileName();
        return true;
    }
};

// The preview starts no outside program here (and plays through SDL's dummy
// device: send.sh sets SDL_AUDIODRIVER).
class NoPrograms final : public vorlix::ProcessLauncher {
  public:
    vorlix::ProgramEnding run(const vorlix::ProgramCommand&, const QString&, int, int) override {
        return {};
    }
    vorlix::Status start(const vorlix::ProgramCommand&, const QString&, int, int,
                         std::function<void(const vorlix::ProgramEnding&)>) override {
        return vorlix::Done{};
    }
};

double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double cpuMs(const rusage& u) {
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double ownCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuMs(u);
}

// The CPU milliseconds of the last program run.
double childCpu = 0;

// Runs a program and waits for it; false when it did not succeed.
bool runProgram(std::initializer_list<std::string> args) {
    std::vector<std::string> kept(args);
    std::vector<char*> argv;
    for (std::string& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    rusage u{};
    const bool ended = wait4(pid, &status, 0, &u) == pid;
    childCpu = cpuMs(u);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: vorlix-bench-send BANK LOOSE_SOUND CP_FOLDER ROUNDS\n");
        return 2;
    }
    const QString bank = QString::fromLocal8Bit(argv[1]);
    const std::string loose = argv[2];
    const std::string cpFolder = argv[3];
    const int rounds = std::atoi(argv[4]);

    Boxes boxes;
    Dialogs dialogs;
    dialogs.sound = QString::fromStdString(loose);
    NoPrograms programs;
    vorlix::Platform platform{&boxes, &dialogs};
    platform.processes = &programs;
    vorlix::ui::MainWindow window(platform);
    if (!window.loaded()) return 1;
    window.show();

    bool failed = false;
    double cpu = 0; // of the last send or copy
    // Until the order list shows one sound; the clock's milliseconds then.
    const auto untilListed = [&](const QElapsedTimer& t, double cpuAtStart) {
        while (window.SoundNames->count() < 1) {
            if (t.nsecsElapsed() > 60'000'000'000LL) {
                std::fprintf(stderr, "bench: the sound was not listed within a minute\n");
                failed = true;
                return 0.0;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const double ms = msSince(t);
        cpu = ownCpuMs() - cpuAtStart;
        window.removeOrderRow(0);
        if (window.SoundNames->count() != 0) failed = true;
        return ms;
    };
    const auto send = [&] {
        window.File1->setCurrentRow(0);
        const double cpuAtStart = ownCpuMs();
        QElapsedTimer t;
        t.start();
        window.Command2_Click();
        return untilListed(t, cpuAtStart);
    };
    const auto add = [&] {
        window.LocateVocWav_Click();
        const double cpuAtStart = ownCpuMs();
        QElapsedTimer t;
        t.start();
        window.AddVocWav_Click();
        return untilListed(t, cpuAtStart);
    };
    const auto copy = [&](const std::string& from, bool flush) {
        const std::string to =
            cpFolder + "/" + QFileInfo(QString::fromStdString(from)).fileName().toStdString();
        ::unlink(to.c_str());
        QElapsedTimer t;
        t.start();
        bool ok = runProgram({"cp", from, to});
        cpu = childCpu;
        if (flush) ok = ok && runProgram({"sync", to});
        const double ms = msSince(t);
        if (!ok) failed = true;
        ::unlink(to.c_str());
        return ms;
    };

    QTimer::singleShot(0, &window, [&] {
        window.openBankAtStart(bank);
        if (window.File1->count() != 1) {
            std::fprintf(stderr, "bench: the bank did not open with one sound\n");
            QApplication::exit(1);
            return;
        }
        const std::string sound =
            window.session().folders.temp + window.File1->item(0)->text().toStdString();
        for (int r = 0; r <= rounds && !failed; ++r) {
            double sendMs = 0, addMs = 0, cpBank = 0, cpLoose = 0, syncBank = 0, syncLoose = 0;
            double sendCpu = 0, addCpu = 0, cpBankCpu = 0, cpLooseCpu = 0;
            const auto sendNow = [&] { sendMs = send(), sendCpu = cpu; };
            const auto addNow = [&] { addMs = add(), addCpu = cpu; };
            const auto cpBankNow = [&] { cpBank = copy(sound, false), cpBankCpu = cpu; };
            const auto cpLooseNow = [&] { cpLoose = copy(loose, false), cpLooseCpu = cpu; };
            // Half the rounds the copies come first.
            if (r % 2 == 0) {
                sendNow();
                cpBankNow();
                addNow();
                cpLooseNow();
            } else {
                cpBankNow();
                sendNow();
                cpLooseNow();
                addNow();
            }
            syncBank = copy(sound, true);
            syncLoose = copy(loose, true);
            // Round 0 warms the caches and is not printed.
            if (r > 0)
                std::printf("%d %.2f %.2f %.2f %.2f %.2f %.2f %.1f %.1f %.1f %.1f\n", r, sendMs,
                            addMs, cpBank, cpLoose, syncBank, syncLoose, sendCpu, addCpu, cpBankCpu,
                            cpLooseCpu);
            std::fflush(stdout);
        }
        QApplication::exit(failed ? 1 : 0);
    });
    return app.exec();
}
