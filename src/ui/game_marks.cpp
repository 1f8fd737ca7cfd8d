#include "ui/game_marks.h"

#include <QListWidgetItem>
#include <exception>

#include "preview/playable.h"
#include "preview/sound_check.h"
#include "rts/text.h"
#include "ui/plain_text.h"

namespace vorlix::ui {

namespace {

std::string playableAdvice(const std::string& soundFile, const Verdict& verdict) {
    std::optional<std::string> why;
    try {
        why = playableRefusal(checkSoundFile(toPath(soundFile)));
    } catch (const std::exception& e) {
        why = std::string("cannot be checked: ") + e.what();
    }
    if (!why) return std::string(" \xE2\x80\x94 right-click: ") + kMakePlayableText;
    return " \xE2\x80\x94 it cannot be made playable" + (*why == verdict.reason ? "" : ": " + *why);
}

} // namespace

void markGamePlayability(QListWidgetItem& item, const std::string& soundFile, bool orderList) {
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
    item.setToolTip(plainToolTip(std::string(kWontPlayPrefix) + verdict.reason +
                                 (orderList ? playableAdvice(soundFile, verdict) : "")));
}

} // namespace vorlix::ui
