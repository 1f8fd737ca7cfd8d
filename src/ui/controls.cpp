/*
 * Turns entries of the layout table into named, placed and fonted widgets, and implements the file
 * list and the clickable picture. makeButton() and makeTextBox() both go through applyLayout(),
 * which takes its fonts from designedFont(). FileListBox stores a folder and a pattern and shows
 * the names handed to it; it reads no folder itself. Two ImageControls with the same parent and
 * object name find each other through partner(), which lets the focus pass from the picture hidden
 * to the one shown.
 */
#include "ui/controls.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "base/text.h"

namespace vorlix::ui {

namespace {

// Sizes are the designed point sizes at 96 dots per inch, in pixels, so that
// text fits the fixed boxes whatever the screen's font resolution.
QFont face(const QString& designed, int pixels, bool bold) {
    // Tried in order, the first installed family winning. With none of them installed no family is
    // set, and the default font's family is used with the size and weight below.
    QStringList candidates{designed};
    if (designed == QLatin1String("MS Sans Serif"))
        candidates << QStringLiteral("Microsoft Sans Serif");
    candidates << QStringLiteral("Arial") << QStringLiteral("Liberation Sans")
               << QStringLiteral("DejaVu Sans");
    const QStringList installed = QFontDatabase::families();
    QFont f;
    for (const QString& c : candidates) {
        if (installed.contains(c, Qt::CaseInsensitive)) {
            f.setFamily(c);
            break;
        }
    }
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

} // namespace

// Points become pixels at 96 dots per inch as points * 96 / 72: 8.25 gives 11, 9.75 gives 13 and
// 12 gives 16.
QFont designedFont(layout::Face f) {
    const QString sans = QStringLiteral("MS Sans Serif");
    switch (f) {
    case layout::Sans825Bold:
        return face(sans, 11, true);
    case layout::Sans975Bold:
        return face(sans, 13, true);
    case layout::Arial12Bold:
        return face(QStringLiteral("Arial"), 16, true);
    case layout::Sans825:
    case layout::Inherited:
        break;
    }
    return face(sans, 11, false);
}

void applyLayout(QWidget& w, const layout::Control& c) {
    w.setObjectName(QString::fromLatin1(c.name));
    // An Inherited control gets no font of its own, so it goes on following its parent's.
    if (c.face != layout::Inherited) w.setFont(designedFont(c.face));
    w.setGeometry(twips(c.left), twips(c.top), twips(c.width), twips(c.height));
}

QPushButton* makeButton(const layout::Control& c, bool enabled, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(c.caption), parent);
    applyLayout(*b, c);
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeTextBox(const layout::Control& c, bool locked, QWidget* parent) {
    // The text after the font: laid out once, in its own face, never first
    // in the default one (whose font engine nothing else on the window needs).
    auto* t = new QLineEdit(parent);
    applyLayout(*t, c);
    t->setText(QString::fromLatin1(c.caption));
    t->setReadOnly(locked);
    t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return t;
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false); // shown in the order given
}

void FileListBox::setFileName(const std::string& folderAndPattern) {
    // Where '/' is the separator, a backslash is an ordinary character in a file name and must not
    // cut; elsewhere either one does.
    std::size_t cut = folderAndPattern.find_last_of(kSep == '/' ? "/" : "\\/");
    if (cut == std::string::npos) {
        // Without a folder part, the folder set earlier stays.
        pattern_ = folderAndPattern;
    } else {
        path_ = folderAndPattern.substr(0, cut + 1);
        pattern_ = folderAndPattern.substr(cut + 1);
    }
}

void FileListBox::setPattern(const std::string& patterns) {
    pattern_ = patterns;
}

void FileListBox::showFiles(const std::vector<std::string>& names) {
    clear();
    for (const std::string& name : names)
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
        // A partner already on show takes the focus at once. Returning true in both cases tells Qt
        // the focus is dealt with; otherwise it would look for the next control.
        if (other->isVisible()) other->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QLabel::focusNextPrevChild(next);
}

void ImageControl::showEvent(QShowEvent* e) {
    QLabel::showEvent(e);
    // The other half of focusNextPrevChild(): the partner was hidden first and is still the
    // window's focus widget. The isHidden() test keeps a picture from taking the focus off a
    // partner that is still on show.
    ImageControl* other = partner();
    if (other && other->isHidden() && window()->focusWidget() == other)
        setFocus(Qt::OtherFocusReason);
}

void ImageControl::mousePressEvent(QMouseEvent* e) {
    // Pressing another button clears the flag, so a left press followed by a right one no longer
    // counts as a click.
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that took the press even when the pointer has left it,
    // hence the test of the position.
    const bool click =
        pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) emit clicked(index_);
}

} // namespace vorlix::ui
