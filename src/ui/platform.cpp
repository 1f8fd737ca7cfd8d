#include "ui/platform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

#include "ui/plain_text.h"

namespace vorlix::ui {

namespace {

class DesktopMessageBoxes final : public MessageBoxes {
  public:
    void show(QWidget* parent, const QString& text, const QString& title) override {
        // Names from files go into these texts: never markup.
        QMessageBox box(QMessageBox::NoIcon, title, QString(), QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.setText(messageText(text));
        box.exec();
    }
    bool ask(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setTextFormat(Qt::PlainText);
        box.setText(messageText(text));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
};

class DesktopFileDialogs final : public FileDialogs {
  public:
    bool showOpen(QWidget* parent, OpenFileDialog& d) override {
        // The initial file name is a folder followed by a pattern such as
        // "*.rts": the folder is where the dialog opens.
        const QFileInfo initial(d.FileName);
        QFileDialog dialog(parent, d.DialogTitle);
#ifndef Q_OS_WIN
        // A desktop's own dialog behind a portal never tells which folder it
        // was showing; Qt's own always does.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!d.FileName.isEmpty()) dialog.setDirectory(initial.absolutePath());
        const QString name = initial.fileName();
        if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
            dialog.selectFile(name);
        dialog.setNameFilters(d.Filters);
        if (d.FilterIndex >= 0 && d.FilterIndex < d.Filters.size())
            dialog.selectNameFilter(d.Filters.at(d.FilterIndex));
        QString suffix = d.DefaultExt;
        if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);

        const bool accepted =
            dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        d.FolderAtEnd = QDir::toNativeSeparators(dialog.directory().absolutePath());
        if (!accepted) return false;
        // Not the dialog's default suffix: Qt's adds it to a name typed
        // without one even when a file of just that name is there, and
        // reports a file that is not. Only a name that leads nowhere gets it.
        QString chosen = dialog.selectedFiles().constFirst();
        if (!suffix.isEmpty() && !QFileInfo::exists(chosen) &&
            !QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
            chosen += QLatin1Char('.') + suffix;
        d.FileName = QDir::toNativeSeparators(chosen);
        d.FileTitle = QFileInfo(d.FileName).fileName();
        d.FilterIndex =
            std::max(0, static_cast<int>(d.Filters.indexOf(dialog.selectedNameFilter())));
        return true;
    }
};

} // namespace

Platform desktopPlatform() {
    static DesktopMessageBoxes messages;
    static DesktopFileDialogs dialogs;
    return Platform{&messages, &dialogs, &userSettings()};
}

} // namespace vorlix::ui
