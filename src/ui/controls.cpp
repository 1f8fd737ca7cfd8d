#include "ui/controls.h"

#include <QMouseEvent>

#include "app/file_list.h"
#include "rts/text.h"

namespace vorlix::ui {

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false); // listMatchingFiles gives the order
}

void FileListBox::setFileName(const std::string& folderAndPattern) {
    std::size_t cut = folderAndPattern.find_last_of(kSep == '/' ? "/" : "\\/");
    if (cut == std::string::npos) {
        pattern_ = folderAndPattern;
    } else {
        path_ = folderAndPattern.substr(0, cut + 1);
        pattern_ = folderAndPattern.substr(cut + 1);
    }
    refresh();
}

void FileListBox::setPattern(const std::string& patterns) {
    pattern_ = patterns;
    refresh();
}

void FileListBox::refresh() {
    clear();
    if (path_.empty()) return;
    for (const std::string& name : listMatchingFiles(path_, pattern_))
        addItem(QString::fromStdString(name));
}

std::string FileListBox::fileName() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? std::string() : chosen.constFirst()->text().toStdString();
}

ImageControl::ImageControl(const QString& arrayName, int index, const QPixmap& picture,
                           QWidget* parent)
    : QLabel(parent), index_(index) {
    setObjectName(arrayName);
    setProperty("Index", index);
    setPixmap(picture);
    setScaledContents(false);
    if (!picture.isNull()) setFixedSize(picture.size());
    setFocusPolicy(Qt::NoFocus);
}

ImageControl* ImageControl::partner() const {
    if (!parentWidget()) return nullptr;
    for (ImageControl* c :
         parentWidget()->findChildren<ImageControl*>(objectName(), Qt::FindDirectChildrenOnly))
        if (c != this) return c;
    return nullptr;
}

bool ImageControl::focusNextPrevChild(bool next) {
    // Called by Qt as this picture is hidden with the focus on it. Its
    // partner may not be shown yet; then the focus waits here for it.
    if (ImageControl* other = partner(); isHidden() && other) {
        if (other->isVisible()) other->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QLabel::focusNextPrevChild(next);
}

void ImageControl::showEvent(QShowEvent* e) {
    QLabel::showEvent(e);
    ImageControl* other = partner();
    if (other && other->isHidden() && window()->focusWidget() == other)
        setFocus(Qt::OtherFocusReason);
}

void ImageControl::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) emit clicked(index_);
}

} // namespace vorlix::ui
