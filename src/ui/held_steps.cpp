#include "ui/held_steps.h"

#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <memory>

#include "base/held_work.h"
#include "ui/layout.h"
#include "ui/main_window.h"

namespace vorlix::ui {

namespace {

class BusyBar final : public ProgressSign {
  public:
    explicit BusyBar(QWidget& window) : bar_(new QProgressBar(&window)) {
        bar_->setObjectName(QStringLiteral("ProgressSign"));
        bar_->setRange(0, 0); // how long is not known: a busy bar
        bar_->setTextVisible(false);
        bar_->setAccessibleName(QStringLiteral("Working"));
        // Over the top of the help line, which says nothing meanwhile.
        const layout::Control& help = layout::kLabel1;
        bar_->setGeometry(twips(help.left), twips(help.top), twips(help.width), twips(255));
        bar_->show();
        bar_->raise();
    }
    // As a child of the window, the bar may already have been deleted with it; the pointer is then
    // null and the delete does nothing.
    ~BusyBar() override { delete bar_.data(); }

  private:
    QPointer<QProgressBar> bar_;
};

} // namespace

void showProgressSignsOn(QWidget& window) {
    // The stored maker can outlive the window, so it holds a weak pointer and gives no sign once
    // the window is gone.
    setProgressSignMaker([w = QPointer<QWidget>(&window)]() -> std::unique_ptr<ProgressSign> {
        if (!w) return nullptr;
        return std::make_unique<BusyBar>(*w);
    });
}

} // namespace vorlix::ui
