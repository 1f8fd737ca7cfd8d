/*
 * Makes text from files fit to show literally, through printable() and, for tooltips, HTML
 * escaping as well.
 */
#include "ui/plain_text.h"

#include <QStringList>

#include "base/printable.h"
#include "base/text.h"

namespace vorlix::ui {

QString printableText(std::string_view utf8) {
    return QString::fromStdString(printable(utf8));
}

QString messageText(const QString& text) {
    QString t = text;
    // Before the split, or the carriage return left at each line's end would be written out as a
    // control character.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = printableText(line.toStdString());
    return lines.join(QLatin1Char('\n'));
}

QString plainToolTip(std::string_view utf8) {
    return plainToolTip(std::vector<std::string>{std::string(utf8)});
}

QString plainToolTip(const std::vector<std::string>& lines) {
    QStringList shown;
    // Escaped line by line, so that the breaks joined in afterwards remain markup.
    for (const std::string& line : lines)
        shown << printableText(line).toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

} // namespace vorlix::ui
