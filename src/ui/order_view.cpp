/*
 * Puts an identity proxy between the flow's order model and the list view, so that names, mark
 * colours, tooltips and spoken descriptions are worked out whenever the view asks for them. The
 * notes are the only display state stored, and they live in the proxy. Row numbers agree on both
 * sides of the proxy, but an index belongs to one model, so the view's own come from rowAt().
 */
#include "ui/order_view.h"

#include <QBrush>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <vector>

#include "flow/order_model.h"
#include "ui/game_marks.h"
#include "ui/plain_text.h"

namespace vorlix::ui {

// The flow's rows with what the screen and a screen reader add to them, and
// their names as a screen shows them.
class OrderRowsShown final : public QIdentityProxyModel {
  public:
    explicit OrderRowsShown(QListView* view) : QIdentityProxyModel(view), view_(view) {
        // A note belongs to the list as it stood when it was made.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(this, signal, this, [this] { notes_.clear(); });
        // These two signals have other parameter lists than the pair above, and a braced list must
        // hold one type, so they are connected apart.
        connect(this, &QAbstractItemModel::rowsMoved, this, [this] { notes_.clear(); });
        // Giving the proxy another source resets it, so showModel() drops the notes too.
        connect(this, &QAbstractItemModel::modelReset, this, [this] { notes_.clear(); });
    }

    QVariant data(const QModelIndex& index, int role) const override {
        switch (role) {
        case Qt::DisplayRole: {
            // A loose file's name may hold control or direction characters:
            // spelled out, they cannot split the row or turn it around.
            const QVariant name = QIdentityProxyModel::data(index, role);
            // A null name stays null; converted, it would become an empty string.
            return name.isNull() ? name : QVariant(printableText(name.toString().toStdString()));
        }
        case Qt::DecorationRole:
            return isMarked(index) ? QVariant(warningSign()) : QVariant();
        case Qt::ForegroundRole:
            if (!isMarked(index)) return {};
            // Read from the palette at each request, so no colour is stored and recolour() need
            // only report a change.
            return QBrush(markColour(view_->palette().color(QPalette::Active, QPalette::Base)));
        case Qt::ToolTipRole:
            return texts(index).toolTip;
        case Qt::AccessibleDescriptionRole: {
            const QVariant said = texts(index).description;
            const QString note = noteOn(index);
            if (note.isEmpty()) return said;
            return said.isNull() ? note : note + u'\n' + said.toString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    // A row outside the list is ignored. The row's earlier note goes first, which keeps one note
    // per row, and dataChanged then tells listeners that the description is new.
    void noteRow(int row, const QString& text) {
        const QModelIndex at = index(row, 0);
        if (!at.isValid()) return;
        std::erase_if(notes_, [&at](const Note& n) { return n.row == at; });
        notes_.push_back({QPersistentModelIndex(at), text});
        emit dataChanged(at, at, {Qt::AccessibleDescriptionRole});
    }

    // Marks take the colour for the list's base as it is now.
    void recolour() {
        // An empty list has no first or last index to report; three rows give the range 0 to 2.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::ForegroundRole});
    }

  private:
    QString noteOn(const QModelIndex& index) const {
        for (const Note& n : notes_)
            if (n.row == index) return n.text;
        return {};
    }
    // These roles have no case in data(), so they pass through it to the flow's model.
    RowTexts texts(const QModelIndex& index) const {
        return rowTexts(index.data(MarkRole), index.data(PortsRole), index.data(KeyLineRole));
    }

    struct Note {
        // Persistent, so that a note stays with its row through a layout change, which clears no
        // notes.
        QPersistentModelIndex row;
        QString text;
    };
    QListView* view_;
    std::vector<Note> notes_;
};

// The proxy is the view's child and its model from the start, without rows until showModel() gives
// it a source.
OrderListView::OrderListView(QWidget* parent)
    : QListView(parent), shown_(new OrderRowsShown(this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setModel(shown_);
}

void OrderListView::showModel(OrderModel* model) {
    shown_->setSourceModel(model);
}

int OrderListView::count() const {
    return shown_->rowCount();
}

int OrderListView::currentRow() const {
    return currentIndex().row();
}

void OrderListView::setCurrentRow(int row) {
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void OrderListView::setCurrentRow(int row, QItemSelectionModel::SelectionFlags how) {
    selectionModel()->setCurrentIndex(rowAt(row), how);
}

// A row can be current without being selected; the Delete key asks here before it removes
// anything.
bool OrderListView::currentRowSelected() const {
    return currentIndex().isValid() && selectionModel()->isSelected(currentIndex());
}

QModelIndex OrderListView::rowAt(int row) const {
    return shown_->index(row, 0);
}

void OrderListView::noteRow(int row, const QString& note) {
    shown_->noteRow(row, note);
}

void OrderListView::changeEvent(QEvent* e) {
    QListView::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) shown_->recolour();
}

} // namespace vorlix::ui
