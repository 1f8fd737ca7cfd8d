#include "ui/desktop.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vorlix {

bool installQtTranslations(QCoreApplication& app, const QLocale& locale) {
    // qtbase holds the dialogs' and buttons' texts; Debian's translation
    // package ships it beside Qt's other catalogues.
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void joinDesktop(QCoreApplication& app) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    installQtTranslations(app);
}

} // namespace vorlix
