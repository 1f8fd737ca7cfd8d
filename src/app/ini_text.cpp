/*
 * Keeps an INI file as its raw lines, each with its own line ending, so that a value can be
 * changed without disturbing comments, order or layout. Lines are interpreted afresh at each
 * lookup and no parsed form is stored, so an edit is visible to the next lookup at once. Until
 * something is set, the bytes given back are exactly those read in. The escaping pair lets line
 * breaks and outer blanks survive in text that has to fit on one trimmed line.
 */
#include "app/ini_text.h"

#include <QStringList>

namespace vorlix {

namespace {

// Gives -1 for anything but a hex digit; callers test every digit before they combine them.
int hexValue(QChar c) {
    ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

constexpr char kBom[] = "\xEF\xBB\xBF";

} // namespace

// Qt's own INI format turns "Form Left" into "Form%20Left" and files loose
// keys under [General]; this one writes what the user would expect to read.
QString iniEscaped(const QString& s, bool isKey) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        ushort u = c.unicode();
        // Reading trims every kind of white space (no-break and ideographic
        // spaces too) from both ends of a line, so those are escaped there.
        bool edge = (i == 0 || i == s.size() - 1) && c.isSpace();
        // Doubled so that a path keeps its meaning: "C:\new" is stored as "C:\\new", and its "\n"
        // is not read back as a line feed.
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u == 0x7F || edge ||
                   (isKey &&
                    (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
                     (i == 0 && (c == QLatin1Char(';') || c == QLatin1Char('#')))))) {
            out += u <= 0xFF ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// Unknown escapes keep their backslash, so a hand-written path survives.
QString iniUnescaped(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        // A backslash at the very end has nothing to escape and stays as it is.
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        QChar n = s[i + 1];
        if (n == QLatin1Char('\\')) {
            out += n;
            ++i;
        } else if (n == QLatin1Char('r')) {
            out += QLatin1Char('\r');
            ++i;
        } else if (n == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (n == QLatin1Char('t')) {
            out += QLatin1Char('\t');
            ++i;
        } else if (n == QLatin1Char('x') && i + 3 < s.size() && hexValue(s[i + 2]) >= 0 &&
                   hexValue(s[i + 3]) >= 0) {
            out += QChar(static_cast<ushort>(hexValue(s[i + 2]) * 16 + hexValue(s[i + 3])));
            // Together with the loop's own step this passes all four characters: "\x41" gives 4 *
            // 16 + 1 = 65, the letter "A".
            i += 3;
        } else if (n == QLatin1Char('u') && i + 5 < s.size() && hexValue(s[i + 2]) >= 0 &&
                   hexValue(s[i + 3]) >= 0 && hexValue(s[i + 4]) >= 0 && hexValue(s[i + 5]) >= 0) {
            out += QChar(static_cast<ushort>(
                ((hexValue(s[i + 2]) * 16 + hexValue(s[i + 3])) * 16 + hexValue(s[i + 4])) * 16 +
                hexValue(s[i + 5])));
            i += 5;
        } else {
            out += c;
        }
    }
    return out;
}

IniText::IniText(const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', at);
        Line line;
        if (nl < 0) {
            line.text = bytes.sliced(at);
            at = bytes.size();
        } else {
            line.text = bytes.sliced(at, nl - at);
            line.end = "\n";
            at = nl + 1;
        }
        // A carriage return belongs to the line ending only when a line feed follows. At the end
        // of a file without one it stays in the text, so that it is written back unchanged.
        if (line.text.endsWith('\r') && !line.end.isEmpty()) {
            line.text.chop(1);
            line.end = "\r\n";
        }
        lines_.push_back(std::move(line));
    }
}

IniText::Parsed IniText::parse(std::size_t i) const {
    QByteArray raw = lines_[i].text;
    // Removed from the local copy only; the stored line keeps the mark and it is written out
    // again.
    if (i == 0 && raw.startsWith(kBom)) raw.remove(0, 3);
    const QString text = QString::fromUtf8(raw);
    const QStringView line = QStringView(text).trimmed();
    Parsed p;
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
        return p;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        p.kind = Kind::Section;
        // Trimmed before unescaping, here and for keys and values, so that blanks written as
        // escapes are not trimmed away.
        p.name = iniUnescaped(line.sliced(1, line.size() - 2).trimmed());
        return p;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) return p; // not a setting: passed over rather than failing the whole file
    // The first "=" divides the line, so "a=b=c" sets "a" to "b=c". A "=" inside a key is written
    // as "\x3d" and does not divide it.
    p.name = iniUnescaped(line.first(eq).trimmed());
    if (p.name.isEmpty()) return p;
    p.kind = Kind::Setting;
    p.value = iniUnescaped(line.sliced(eq + 1).trimmed());
    return p;
}

std::optional<std::size_t> IniText::find(const QString& section, const QString& key) const {
    std::optional<std::size_t> found;
    QString current;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = parse(i);
        if (p.kind == Kind::Section)
            current = p.name;
        else if (p.kind == Kind::Setting && current == section && p.name == key)
            found = i;
    }
    return found;
}

std::optional<QString> IniText::value(const QString& section, const QString& key) const {
    const std::optional<std::size_t> at = find(section, key);
    if (!at) return std::nullopt;
    // A setting with nothing after its "=" gives an empty string, which is distinct from no
    // setting at all.
    return parse(*at).value;
}

// The first line ending found sets the style for added lines; a text without any gets "\n".
QByteArray IniText::newline() const {
    for (const Line& l : lines_)
        if (!l.end.isEmpty()) return l.end;
    return "\n";
}

void IniText::set(const QString& section, const QString& key, const QString& text) {
    const QByteArray value = iniEscaped(text, false).toUtf8();
    // This is the line that value() reads, so with repeated settings the one that counts is
    // changed.
    if (const std::optional<std::size_t> at = find(section, key)) {
        // The key as the user wrote it, up to the "=" and the blanks after it.
        QByteArray& line = lines_[*at].text;
        qsizetype keep = line.indexOf('=') + 1;
        while (keep < line.size() && (line[keep] == ' ' || line[keep] == '\t'))
            ++keep;
        // Changing "Volume = 5" to 7 keeps nine bytes and gives "Volume = 7". The line ending is
        // stored apart and stays.
        line = line.first(keep) + value;
        return;
    }
    const QByteArray eol = newline();
    Line added{iniEscaped(key, true).toUtf8() + '=' + value, eol};
    // After the last setting of the section's last block, else after its header.
    std::optional<std::size_t> after;
    QString current;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = parse(i);
        if (p.kind == Kind::Section) {
            current = p.name;
            if (current == section) after = i;
        } else if (p.kind == Kind::Setting && current == section) {
            after = i;
        }
    }
    // An unfinished last line has to be ended first, or the added text would run on from it, as in
    // "a=1b=2".
    if (!lines_.empty() && lines_.back().end.isEmpty()) lines_.back().end = eol;
    if (after) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*after) + 1, std::move(added));
        return;
    }
    // A blank line sets the new section off, unless the text is empty or already ends with one.
    if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty()) lines_.push_back({{}, eol});
    lines_.push_back({'[' + iniEscaped(section, true).toUtf8() + ']', eol});
    lines_.push_back(std::move(added));
}

QByteArray IniText::bytes() const {
    QByteArray out;
    for (const Line& l : lines_)
        out += l.text + l.end;
    return out;
}

} // namespace vorlix
