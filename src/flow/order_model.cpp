/*
 * Keeps the names, the working copies and the verdicts in step by row and reports each change to
 * the views through Qt's model signals. Each structural change runs between a begin and an end
 * call, because views and persistent indexes rely on that bracket. Keys are not stored but
 * computed from the row number, so a move or removal also has to announce new key lines for the
 * rows that shifted. Moves by position and by drop both end in moveRows.
 */
#include "flow/order_model.h"

#include <algorithm>

namespace vorlix {

OrderModel::OrderModel(QObject* parent) : QAbstractListModel(parent) {}

int OrderModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a row has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : list_.count();
}

QVariant OrderModel::data(const QModelIndex& index, int role) const {
    // Rejects stale rows and indexes of other models before the row is used to subscript the
    // vectors.
    if (!index.isValid() || index.model() != this || !listed(index.row())) return {};
    const auto at = static_cast<std::size_t>(index.row());
    const GameVerdict& verdict = verdicts_[at];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(list_.names[at]);
    case WorkingCopyRole:
        return QString::fromStdString(list_.workingCopies[at]);
    case KeyLineRole: {
        const std::string key = orderKeyText(index.row());
        return key.empty() ? QVariant() : QVariant(QString::fromStdString(key));
    }
    case MarkRole:
        return verdict.reason ? QVariant(QString::fromStdString(*verdict.reason)) : QVariant();
    case PortsRole:
        return verdict.ports.empty() ? QVariant() : QVariant(QString::fromStdString(verdict.ports));
    case FixableRole:
        return verdict.fixable;
    default:
        return {};
    }
}

Qt::ItemFlags OrderModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the space between rows; only it accepts drops, so a drop cannot
    // land on a row.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

Qt::DropActions OrderModel::supportedDropActions() const {
    return Qt::MoveAction;
}

bool OrderModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                          const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    const int n = list_.count();
    if (!listed(sourceRow) || destinationChild < 0 || destinationChild > n) return false;
    // Before itself or before the next row: it stays where it is.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    // destinationChild counts rows before the moved one is taken out, so a downward move ends one
    // lower: row 1 dropped before row 4 lands at 3.
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    // Qt wants the uncorrected destinationChild here, not the final position.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild))
        return false;
    vorlix::moveSound(list_, sourceRow, to);
    // The verdicts take the same rotation that moveSound gives the two lists; otherwise marks
    // would stick to the wrong sounds.
    const auto f = verdicts_.begin() + sourceRow, t = verdicts_.begin() + to;
    if (sourceRow < to)
        std::rotate(f, f + 1, t + 1);
    else
        std::rotate(t, f, f + 1);
    endMoveRows();
    // Every row between the two places now gets another key.
    emit dataChanged(index(std::min(sourceRow, to)), index(std::max(sourceRow, to)), {KeyLineRole});
    return true;
}

void OrderModel::append(const std::string& name, const std::string& workingCopy,
                        GameVerdict verdict) {
    const int row = list_.count();
    beginInsertRows(QModelIndex(), row, row);
    list_.names.push_back(name);
    list_.workingCopies.push_back(workingCopy);
    verdicts_.push_back(std::move(verdict));
    endInsertRows();
}

void OrderModel::remove(int row) {
    if (!listed(row)) return;
    beginRemoveRows(QModelIndex(), row, row);
    list_.names.erase(list_.names.begin() + row);
    list_.workingCopies.erase(list_.workingCopies.begin() + row);
    verdicts_.erase(verdicts_.begin() + row);
    endRemoveRows();
    // The rows below moved up a key.
    if (row < list_.count()) emit dataChanged(index(row), index(list_.count() - 1), {KeyLineRole});
}

void OrderModel::replace(int row, const std::string& name, const std::string& workingCopy,
                         GameVerdict verdict) {
    if (!listed(row)) return;
    const auto at = static_cast<std::size_t>(row);
    list_.names[at] = name;
    list_.workingCopies[at] = workingCopy;
    verdicts_[at] = std::move(verdict);
    // With no roles listed, views refresh everything about the row.
    emit dataChanged(index(row), index(row));
}

bool OrderModel::move(int from, int to) {
    if (!listed(from) || !listed(to) || from == to) return false;
    // Turns a final position into moveRows' "before this row" form: from 1 to 3 passes 4, which
    // moveRows takes back to 3.
    return moveRows(QModelIndex(), from, 1, QModelIndex(), to > from ? to + 1 : to);
}

} // namespace vorlix
