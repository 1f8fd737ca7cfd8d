// The shipped file-open dialog (Qt's own, driven as a user would): where it
// opens, what a choice reports, and the folder it tells after a cancel, also
// through "Locate voc or wav file...".

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "gui_support.h"
#include "ui/platform.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Runs act on the dialog once it is up. Should none come up, or act leave it
// open, it is rejected after a while so that no test hangs.
void whenDialogShows(const std::function<void(QFileDialog&)>& act) {
    auto* poll = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            poll->deleteLater();
            act(*dialog);
            QTimer::singleShot(10000, dialog, [dialog] { dialog->reject(); });
        } else if (++*waited > 500) {
            poll->deleteLater();
        }
    });
    poll->start(20);
}

ui::OpenFileDialog soundDialog(const QString& folder) {
    ui::OpenFileDialog d;
    d.DialogTitle = QStringLiteral("Locate a Wav or Voc file...");
    d.FileName = folder + QStringLiteral("/*.wav");
    d.Filters =
        QStringList{QStringLiteral("Wav Files (*.wav)"), QStringLiteral("Voc Files (*.voc)")};
    d.DefaultExt = QStringLiteral(".wav");
    return d;
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    QString first_, second_;

  private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        first_ = QFileInfo(tmp_->path()).canonicalFilePath() + QStringLiteral("/first");
        second_ = QFileInfo(tmp_->path()).canonicalFilePath() + QStringLiteral("/second one");
        QVERIFY(QDir().mkpath(first_));
        QVERIFY(QDir().mkpath(second_));
        writeFile(second_ + QStringLiteral("/boom.voc"), "Creative");
    }
    void cleanup() { tmp_.reset(); }

    // The user goes to another folder and cancels: that folder is reported.
    void cancelTellsTheFolderShown() {
        ui::OpenFileDialog d = soundDialog(first_);
        QString openedIn;
        whenDialogShows([&](QFileDialog& dialog) {
            openedIn = dialog.directory().absolutePath();
            dialog.setDirectory(second_);
            dialog.reject();
        });
        QVERIFY(!ui::desktopPlatform().fileDialogs->showOpen(nullptr, d));
        QCOMPARE(openedIn, first_);
        QCOMPARE(d.FolderAtEnd, QDir::toNativeSeparators(second_));
        QCOMPARE(d.FileName, first_ + QStringLiteral("/*.wav"));
        QCOMPARE(d.FilterIndex, 0);
    }

    void choiceIsReported() {
        ui::OpenFileDialog d = soundDialog(first_);
        whenDialogShows([&](QFileDialog& dialog) {
            dialog.setDirectory(second_);
            dialog.selectNameFilter(QStringLiteral("Voc Files (*.voc)"));
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->clear();
            QTest::keyClicks(name, QStringLiteral("boom.voc"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(ui::desktopPlatform().fileDialogs->showOpen(nullptr, d));
        QCOMPARE(d.FileName, QDir::toNativeSeparators(second_ + QStringLiteral("/boom.voc")));
        QCOMPARE(d.FileTitle, QStringLiteral("boom.voc"));
        QCOMPARE(d.FilterIndex, 1);
        QCOMPARE(d.FolderAtEnd, QDir::toNativeSeparators(second_));
    }

    // A name typed without a suffix gets the default one only when no file
    // of just that name is there.
    void typedNameWithoutSuffix_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a file of that name") << "plain"
                                             << "plain";
        QTest::newRow("no file of that name") << "fresh"
                                              << "fresh.wav";
    }
    void typedNameWithoutSuffix() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        writeFile(second_ + QStringLiteral("/plain"), "RIFF");
        ui::OpenFileDialog d = soundDialog(second_);
        whenDialogShows([&](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->clear();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(ui::desktopPlatform().fileDialogs->showOpen(nullptr, d));
        QCOMPARE(d.FileName, QDir::toNativeSeparators(second_ + QLatin1Char('/') + chosen));
        QCOMPARE(d.FileTitle, chosen);
    }

    // Through the window: after a cancel in another folder the next search
    // starts there.
    void locateRemembersTheFolderOfACancel() {
        Session s;
        ui::Platform p = s.script.platform();
        p.fileDialogs = ui::desktopPlatform().fileDialogs;
        s.window = std::make_unique<ui::MainWindow>(p);
        whenDialogShows([&](QFileDialog& dialog) {
            dialog.setDirectory(second_);
            dialog.reject();
        });
        s.window->LocateVocWav_Click();
        QCOMPARE(s.window->session().lastSoundFolder, natStd(second_) + kSep);
        QString openedIn;
        whenDialogShows([&](QFileDialog& dialog) {
            openedIn = dialog.directory().absolutePath();
            dialog.reject();
        });
        s.window->LocateVocWav_Click();
        QCOMPARE(openedIn, second_);
        QVERIFY(s.script.boxes.empty());
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
