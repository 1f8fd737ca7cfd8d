#include "ui/drop.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "base/held_work.h"
#include "ui/main_window.h"

namespace vorlix::ui {

DroppedFile droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    // Several files would leave it open which one was meant; a dialog
    // chooses one file too.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return {};
    const QString path = urls.constFirst().toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    const QString suffix = info.suffix().toLower();
    DropKind kind = DropKind::None;
    if (suffix == QLatin1String("rts"))
        kind = DropKind::Bank;
    else if (suffix == QLatin1String("voc") || suffix == QLatin1String("wav"))
        kind = DropKind::Sound;
    if (kind == DropKind::None) return {};
    return DroppedFile{kind, QDir::toNativeSeparators(path)};
}

DropTarget::DropTarget(MainWindow& window) : QObject(&window), window_(window) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    for (QWidget* w : window.findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    case QEvent::DragLeave:
        return true;
    default:
        return QObject::eventFilter(watched, e);
    }
    auto* d = static_cast<QDropEvent*>(e);
    // A drag of plain text (no files) onto the bank name stays the text box's.
    if (!d->mimeData() || !d->mimeData()->hasUrls()) return QObject::eventFilter(watched, e);

    const DroppedFile file = droppedFile(d->mimeData());
    // Only ever a copy: a source offering a move would delete its file once
    // we took it, and we only read it.
    Qt::DropAction action = Qt::IgnoreAction;
    if (d->possibleActions() & Qt::CopyAction)
        action = Qt::CopyAction;
    else if (d->possibleActions() & Qt::LinkAction)
        action = Qt::LinkAction;
    if (action == Qt::IgnoreAction || !window_.takesDrop(file.kind)) {
        d->ignore();
        return true;
    }
    d->setDropAction(action);
    d->accept();
    if (e->type() == QEvent::Drop) {
        // Run after the drop has been answered: the command may show message
        // boxes, and the dragging program waits until the drop ends.
        QTimer::singleShot(0, &window_, [w = &window_, file] { w->openDropped(file); });
    }
    return true;
}

// Whether a drop of this kind would do anything now: nothing while a modal
// box or dialog is open or held work runs, and nothing the matching button
// could not do.
bool MainWindow::takesDrop(DropKind kind) const {
    if (QApplication::activeModalWidget() || holdingInput()) return false;
    switch (kind) {
    case DropKind::Bank:
        return Command1->isEnabled();
    case DropKind::Sound:
        return LocateVocWav->isEnabled();
    case DropKind::None:
        break;
    }
    return false;
}

void MainWindow::openDropped(const DroppedFile& file) {
    // Asked again: a box may have opened, or held work begun, between the drop
    // and now.
    if (!takesDrop(file.kind)) return;
    if (file.kind == DropKind::Bank)
        openDroppedBank(file.path);
    else if (file.kind == DropKind::Sound)
        locateDroppedSound(file.path);
}

// "Locate RTS..." with this file chosen, no dialog shown.
void MainWindow::openDroppedBank(const QString& path) {
    locateRts([&path](QString& chosen, QString& title) {
        chosen = path;
        title = QFileInfo(path).fileName();
        return true;
    });
}

// "Locate voc or wav file..." with this file chosen, no dialog shown.
void MainWindow::locateDroppedSound(const QString& path) {
    locateSound([&path](const QString&) {
        SoundDialogChoice c;
        c.confirmed = true;
        c.filePath = path;
        c.fileTitle = QFileInfo(path).fileName();
        return c;
    });
}

} // namespace vorlix::ui
