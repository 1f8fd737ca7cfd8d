#pragma once
// What ties the running window to the desktop it was installed into: the
// application's ID, which names its desktop entry, and Qt's own translations.

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace vorlix {

// The AppStream ID; the desktop entry is this plus ".desktop".
inline constexpr char kAppId[] = "io.github.vorlix.Vorlix";

// Installs Qt's translations of its own texts (file dialogs, standard
// buttons) for the locale from the folder Qt was built to look in. The
// program's texts are English and stay so. Returns whether any was found.
bool installQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

// Names the desktop entry (Wayland's app ID, the task bar's grouping) and
// loads Qt's translations for the user's language.
void joinDesktop(QCoreApplication& app);

} // namespace vorlix
