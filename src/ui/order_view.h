#pragma once
// The order list on screen: a view of the flow's order model
// (flow/order_model.h). What only a screen shows is added on the way and
// held nowhere else: a marked sound's sign and colour (for the list's base as
// it is now), its tooltip, and what a screen reader says of it.

#include <QItemSelectionModel>
#include <QListView>

namespace vorlix {
class OrderModel;
}

namespace vorlix::ui {

class OrderRowsShown;

class OrderListView : public QListView {
    Q_OBJECT
  public:
    explicit OrderListView(QWidget* parent = nullptr);

    // Shows the rows of model, which outlives the view or is replaced first.
    void showModel(OrderModel* model);

    int count() const;
    // The current row, -1 for none; it need not be selected.
    int currentRow() const;
    // The row becomes current, and the one selected unless how says otherwise.
    void setCurrentRow(int row);
    void setCurrentRow(int row, QItemSelectionModel::SelectionFlags how);
    bool currentRowSelected() const;
    // The row as the view shows it (its model is the view's, not the flow's).
    QModelIndex rowAt(int row) const;

    // A note said before the row's own description (one per row, the
    // latest), until rows are next added, removed or moved.
    void noteRow(int row, const QString& note);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    OrderRowsShown* shown_;
};

} // namespace vorlix::ui
