#include "ui/plain_text.h"

#include <QStringList>

#include "rts/text.h"

namespace vorlix::ui {

QString printableText(std::string_view utf8) {
    return QString::fromStdString(printable(utf8));
}

QString messageText(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = printableText(line.toStdString());
    return lines.join(QLatin1Char('\n'));
}

std::string printableMessage(const Error& e) {
    Error shown = e;
    shown.file = printable(e.file);
    shown.reason = printable(e.reason);
    return shown.message();
}

QString plainToolTip(std::string_view utf8) {
    return QStringLiteral("<p style='white-space:pre-wrap'>") +
           printableText(utf8).toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace vorlix::ui
