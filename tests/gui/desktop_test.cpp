// Qt's own texts follow the user's language where Qt's translations are
// installed, and the program names the desktop entry that packaging installs.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>

#include "ui/desktop.h"

// Compares the application's desktop file name with the files in the packaging folder, and reads
// two of Qt's own dialog texts before and after translations are installed. The helpers build a
// new dialog on each call, so a text reflects the translations in place at that moment. Order
// matters in the language test: nothing here takes the German texts out again, so the English ones
// are read first.
class Desktop : public QObject {
    Q_OBJECT
  private slots:
    void desktopEntryIsTheInstalledOne();
    void qtTextsFollowTheLanguage();
};

namespace {

QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

QString lookInText() {
    QFileDialog d;
    // A native dialog has no Qt child widgets to search. If the label is not found, the empty
    // string fails the comparison instead of crashing the test.
    d.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel* label = d.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QString();
}

} // namespace

void Desktop::desktopEntryIsTheInstalledOne() {
    vorlix::joinDesktop(*qApp);
    const QString id = QGuiApplication::desktopFileName();
    QCOMPARE(id, QStringLiteral("io.github.vorlix.Vorlix"));
    // The macro has to expand to a string literal, since it is joined to the next one at compile
    // time.
    const QString packaging = QStringLiteral(VORLIX_SOURCE_DIR "/packaging/");
    QVERIFY2(QFile::exists(packaging + id + QStringLiteral(".desktop")),
             qPrintable(packaging + id + ".desktop"));
    QFile metainfo(packaging + id + QStringLiteral(".metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QByteArray xml = metainfo.readAll();
    // Searched for with its tags, so that a longer id containing this one does not match.
    QVERIFY(xml.contains("<id>" + id.toUtf8() + "</id>"));
    QVERIFY(
        xml.contains("<launchable type=\"desktop-id\">" + id.toUtf8() + ".desktop</launchable>"));
}

void Desktop::qtTextsFollowTheLanguage() {
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    QCOMPARE(lookInText(), QStringLiteral("Look in:"));

    // A language Qt has no translation for leaves its English texts.
    QVERIFY(!vorlix::installQtTranslations(*qApp, QLocale(QLocale::Esperanto)));
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));

    QVERIFY2(vorlix::installQtTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany)),
             qPrintable(QStringLiteral(
                            "no qtbase_de.qm in %1: tools/setup.sh installs qt6-translations-l10n")
                            .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath))));
    QCOMPARE(cancelText(), QStringLiteral("Abbrechen"));
    QCOMPARE(lookInText(), QStringLiteral("Suchen in:"));
}

QTEST_MAIN(Desktop)
#include "desktop_test.moc"
