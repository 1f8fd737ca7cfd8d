// The order list's context menu: a sound the original game would not play is
// made playable in place of its working copy.

#include <QAction>
#include <QMenu>

#include "ui/accessibility.h"
#include "ui/game_marks.h"
#include "ui/main_window.h"

namespace vorlix::ui {

void MainWindow::addOrderListMenuActions(QMenu& menu, int row) {
    const OrderList& order = flow_.orderList();
    if (row < 0 || row >= order.count()) return;
    // The verdict the mark shows, on the working copy.
    const GameVerdict& verdict = flow_.orderVerdicts()[static_cast<std::size_t>(row)];
    if (verdict.plays()) return; // not marked: nothing to make playable
    QAction* action = menu.addAction(QString::fromLatin1(kMakePlayableText));
    action->setObjectName(QStringLiteral("MakePlayable"));
    action->setEnabled(verdict.fixable);
    connect(action, &QAction::triggered, this, [this, row] { SoundNames_MakePlayable(row); });
}

void MainWindow::SoundNames_MakePlayable(int row) {
    if (row < 0 || row >= flow_.orderList().count()) return;
    if (const std::optional<Message> m = flow_.makePlayable(row)) {
        showMessage(*m);
        return;
    }
    // The row shows its new name and verdict already, from the model.
    announceMadePlayable(*this, row);
}

} // namespace vorlix::ui
