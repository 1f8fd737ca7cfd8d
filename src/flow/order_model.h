#pragma once
// The order list as the window's list shows it: one row per sound, in the
// order the bank will hold them, with the verdict on its working copy. The
// model holds the list itself, so there is no second copy to keep in step:
// the flow's commands change it here, and a view learns of every change
// from the model's signals. A drop within a view moves a row through
// moveRows, the same way the keys and the menu move one.

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "flow/game_verdict.h"
#include "order/order_list.h"

namespace vorlix {

// What a row of the window's lists holds besides its name (Qt::DisplayRole).
// The contents list's items carry the first three as well.
enum ListRole : int {
    MarkRole = Qt::UserRole + 40, // why the original game would not play it; none when it does
    PortsRole,                    // what the ports make of it, when that is news
    KeyLineRole,                  // the key that plays it ("ALT+F4 in the game")
    WorkingCopyRole,              // the working copy's full path
    FixableRole,                  // whether "Make playable" can fix a marked sound
};

class OrderModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit OrderModel(QObject* parent = nullptr);

    const OrderList& list() const { return list_; }
    // The verdict on each working copy, row by row.
    const std::vector<GameVerdict>& verdicts() const { return verdicts_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Rows can be dragged; a drop lands between them, never on one.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    // One row, moved to stand before destinationChild (rowCount: the end).
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    // A sound added at the end: its name, its working copy and the verdict.
    void append(const std::string& name, const std::string& workingCopy, GameVerdict verdict);
    // The sound at row taken out (its working copy is already gone).
    void remove(int row);
    // The sound at row now has this name and working copy, judged anew.
    void replace(int row, const std::string& name, const std::string& workingCopy,
                 GameVerdict verdict);
    // The sound at from moved to position to; false, and no change, when
    // either is not listed or both are the same.
    bool move(int from, int to);

  private:
    bool listed(int row) const { return row >= 0 && row < list_.count(); }

    OrderList list_;
    std::vector<GameVerdict> verdicts_;
};

} // namespace vorlix
