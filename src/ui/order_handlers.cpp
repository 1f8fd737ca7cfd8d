// The order list edited in place: a sound removed, or moved by key, by its
// context menu or by dragging. The command flow keeps both lists in step; the
// widgets follow it.

#include <QAbstractItemModel>
#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "ui/controls.h"
#include "ui/game_marks.h"
#include "ui/main_window.h"

namespace vorlix::ui {

void MainWindow::setUpOrderList() {
    // A mark's sign must leave room for the whole name in these narrow lists.
    for (QListWidget* list : {static_cast<QListWidget*>(File1), SoundNames})
        list->setIconSize(QSize(12, 12));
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
        if (row >= 0 && SoundNames->currentItem()->isSelected()) removeOrderRow(row);
        return true;
    }
    if ((KeyCode == Qt::Key_Up || KeyCode == Qt::Key_Down) && mods == Qt::AltModifier) {
        if (row >= 0) moveOrderRow(row, KeyCode == Qt::Key_Up ? row - 1 : row + 1);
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
    delete SoundNames->takeItem(row);
    delete Container->takeItem(row);
    // The next sound takes the place, so that Delete can go on.
    if (SoundNames->count() > 0) SoundNames->setCurrentRow(std::min(row, SoundNames->count() - 1));
    applyButtons();
    showOrderKeys();
}

// Through the model, as a drag moves it: one path keeps the lists in step.
void MainWindow::moveOrderRow(int row, int to) {
    const int n = SoundNames->count();
    if (row < 0 || row >= n || to < 0 || to >= n || to == row) return;
    SoundNames->model()->moveRow(QModelIndex(), row, QModelIndex(), to > row ? to + 1 : to);
}

void MainWindow::SoundNames_RowMoved(int from, int to) {
    if (!flow_.moveSound(from, to)) return;
    Container->insertItem(to, Container->takeItem(from));
    showOrderKeys();
}

void MainWindow::showOrderKeys() {
    for (int i = 0; i < SoundNames->count(); ++i)
        setKeyLine(*SoundNames->item(i), CommandFlow::orderKeyLine(i));
}

} // namespace vorlix::ui
