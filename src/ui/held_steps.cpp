#include "ui/held_steps.h"

#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <memory>

#include "preview/held_work.h"
#include "ui/vorlix_window.h"

namespace vorlix::ui {

namespace {

class BusyBar final : public ProgressSign {
public:
    explicit BusyBar(QWidget& window) : bar_(new QProgressBar(&window)) {
        bar_->setObjectName(QStringLiteral("ProgressSign"));
        bar_->setRange(0, 0); // how long is not known: a busy bar
        bar_->setTextVisible(false);
        bar_->setAccessibleName(QStringLiteral("Working"));
        // Over the top of the help line, which says nothing meanwhile.
        bar_->setGeometry(twips(1500), twips(3900), twips(5415), twips(255));
        bar_->show();
        bar_->raise();
    }
    ~BusyBar() override { delete bar_.data(); }

private:
    QPointer<QProgressBar> bar_;
};

} // namespace

void showProgressSignsOn(QWidget& window) {
    setProgressSignMaker([w = QPointer<QWidget>(&window)]() -> std::unique_ptr<ProgressSign> {
        if (!w) return nullptr;
        return std::make_unique<BusyBar>(*w);
    });
}

ExtractResult extractHeld(VorlixVariables& v) {
    struct Run {
        VorlixVariables v;
        ExtractResult r;
    };
    Run done = runHeld([run = Run{v, {}}]() mutable {
        run.r = ExtractRts(run.v);
        return run;
    });
    v.EntryNames = done.v.EntryNames;
    v.EntryOffsets = done.v.EntryOffsets;
    v.EntrySizes = done.v.EntrySizes;
    return done.r;
}

void clearBankSoundsHeld(const OpenedFolders& folders) {
    // The window's thread waits in the held loop and touches no folder.
    runHeld([&folders] { clearBankSounds(folders); });
}

std::vector<GameMark> checkGameMarksHeld(std::vector<std::string> files) {
    if (files.empty()) return {};
    return runHeld([files = std::move(files)] {
        std::vector<GameMark> marks;
        marks.reserve(files.size());
        for (const std::string& f : files)
            marks.push_back(checkGameMark(f));
        return marks;
    });
}

} // namespace vorlix::ui
