// The order list's context menu: a sound the original game would not play is
// made playable in place of its working copy.

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <exception>

#include "base/text.h"
#include "sound/playable.h"
#include "sound/sound_check.h"
#include "ui/game_marks.h"
#include "ui/vorlix_window.h"

namespace vorlix::ui {

namespace {

QString qt(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

void Vorlix::addOrderListMenuActions(QMenu& menu, int row) {
    const OrderList& order = flow_.orderList();
    if (row < 0 || row >= order.count()) return;
    const std::string& copy = order.workingCopies[static_cast<std::size_t>(row)];
    // Judged on the working copy as it is now, as the mark was.
    std::optional<std::string> refusal;
    try {
        const SoundCheck check = checkSoundFile(toPath(copy));
        if (check.original.plays) return; // not marked: nothing to make playable
        refusal = playableRefusal(check);
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    QAction* action = menu.addAction(QString::fromLatin1(kMakePlayableText));
    action->setObjectName(QStringLiteral("MakePlayable"));
    action->setEnabled(!refusal);
    connect(action, &QAction::triggered, this, [this, row] { SoundNames_MakePlayable(row); });
}

void Vorlix::SoundNames_MakePlayable(int row) {
    if (row < 0 || row >= flow_.orderList().count()) return;
    if (const std::optional<Message> m = flow_.makePlayable(row)) {
        showMessage(*m);
        return;
    }
    const auto at = static_cast<std::size_t>(row);
    const OrderList& order = flow_.orderList();
    SoundNames->item(row)->setText(qt(order.names[at]));
    Container->item(row)->setText(qt(order.workingCopies[at]));
    markGamePlayability(*SoundNames->item(row), order.workingCopies[at], true);
}

} // namespace vorlix::ui
