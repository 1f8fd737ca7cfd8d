#include "ui/game_marks.h"

#include <QListWidgetItem>
#include <exception>

#include "preview/sound_check.h"
#include "rts/text.h"
#include "ui/plain_text.h"

namespace vorlix::ui {

void markGamePlayability(QListWidgetItem& item, const std::string& soundFile) {
    Verdict verdict;
    try {
        verdict = originalGamePlays(toPath(soundFile));
    } catch (const std::exception& e) {
        verdict = Verdict{false, std::string("cannot be checked: ") + e.what()};
    }
    if (verdict.plays) {
        item.setData(Qt::ForegroundRole, QVariant());
        item.setToolTip(QString());
        return;
    }
    item.setForeground(kWontPlayColour);
    // The reason can quote a file's own bytes (a chunk ID).
    item.setToolTip(plainToolTip(std::string(kWontPlayPrefix) + verdict.reason));
}

} // namespace vorlix::ui
