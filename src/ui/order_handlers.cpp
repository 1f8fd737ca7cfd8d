// The order list edited in place: a sound removed, or moved by key, by its
// context menu or by dragging. The list is the flow's; the view shows its
// model, so each change shows as it is made.

#include <QAbstractItemModel>
#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/game_marks.h"
#include "ui/main_window.h"
#include "ui/order_view.h"

namespace vorlix::ui {

void MainWindow::setUpOrderList() {
    // A mark's sign must leave room for the whole name in these narrow lists.
    File1->setIconSize(QSize(12, 12));
    SoundNames->setIconSize(QSize(12, 12));
    SoundNames->showModel(&flow_.orderModel());
    // Dragging within the list moves a sound; the model reports each move.
    SoundNames->setDragEnabled(true);
    SoundNames->setDragDropMode(QAbstractItemView::InternalMove);
    SoundNames->setDefaultDropAction(Qt::MoveAction);
    SoundNames->setDropIndicatorShown(true);
    connect(SoundNames->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                // row is where it goes before the move takes it out.
                SoundNames_RowMoved(start, row > start ? row - 1 : row);
            });
    SoundNames->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SoundNames, &QWidget::customContextMenuRequested, this,
            &MainWindow::SoundNames_ContextMenu);
}

bool MainWindow::SoundNames_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift) {
    const Qt::KeyboardModifiers mods = Shift & ~Qt::KeypadModifier;
    const int row = SoundNames->currentRow();
    if (KeyCode == Qt::Key_Delete && mods == Qt::NoModifier) {
        if (row >= 0 && SoundNames->currentRowSelected()) removeOrderRow(row);
        return true;
    }
    if ((KeyCode == Qt::Key_Up || KeyCode == Qt::Key_Down) && mods == Qt::AltModifier) {
        if (row >= 0) moveOrderRow(row, KeyCode == Qt::Key_Up ? row - 1 : row + 1);
        return true;
    }
    // Shift+F10 is the Menu key on keyboards without one.
    if ((KeyCode == Qt::Key_F10 && mods == Qt::ShiftModifier) ||
        (KeyCode == Qt::Key_Menu && mods == Qt::NoModifier)) {
        if (row >= 0)
            SoundNames_ContextMenu(SoundNames->visualRect(SoundNames->rowAt(row)).center());
        return true;
    }
    return false;
}

void MainWindow::SoundNames_ContextMenu(const QPoint& pos) {
    const int row = SoundNames->indexAt(pos).row();
    if (row < 0) return;
    SoundNames->setCurrentRow(row);
    QMenu menu(this);
    buildOrderListMenu(menu, row);
    focusFirstItem(menu);
    menu.exec(SoundNames->viewport()->mapToGlobal(pos));
}

void MainWindow::buildOrderListMenu(QMenu& menu, int row) {
    auto add = [&menu](const char* text, const QKeySequence& key, bool enabled, auto run) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, &menu, run);
        return a;
    };
    const int last = SoundNames->count() - 1;
    add("Remove", QKeySequence(Qt::Key_Delete), row >= 0 && row <= last,
        [this, row] { removeOrderRow(row); });
    add("Move up", QKeySequence(Qt::ALT | Qt::Key_Up), row > 0 && row <= last,
        [this, row] { moveOrderRow(row, row - 1); });
    add("Move down", QKeySequence(Qt::ALT | Qt::Key_Down), row >= 0 && row < last,
        [this, row] { moveOrderRow(row, row + 1); });
    add("Listen", QKeySequence(Qt::Key_Return), row >= 0 && row <= last,
        [this, row] { SoundNames_DblClick(row); });
    QMenu fixes;
    addOrderListMenuActions(fixes, row);
    if (fixes.actions().isEmpty()) return;
    menu.addSeparator();
    for (QAction* a : fixes.actions()) {
        a->setParent(&menu);
        menu.addAction(a);
    }
}

void MainWindow::removeOrderRow(int row) {
    if (const std::optional<Message> m = flow_.removeSound(row)) {
        showMessage(*m);
        return;
    }
    // The next sound takes the place, so that Delete can go on.
    if (SoundNames->count() > 0) SoundNames->setCurrentRow(std::min(row, SoundNames->count() - 1));
    applyButtons();
}

// The model moves the row as a drag does; SoundNames_RowMoved follows.
void MainWindow::moveOrderRow(int row, int to) {
    flow_.moveSound(row, to);
}

void MainWindow::SoundNames_RowMoved(int, int to) {
    // Moved by key past the edge of the list's view, it would go out of sight.
    SoundNames->scrollTo(SoundNames->rowAt(to));
    announceMoved(*this, to);
}

} // namespace vorlix::ui
