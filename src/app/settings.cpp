#include "app/settings.h"

#include <cmath>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QStringList>

#include "base/text.h"

namespace vorlix {

namespace {

// Qt's own INI format turns "Form Left" into "Form%20Left" and files loose
// keys under [General]; this one writes what the user would expect to read.
QString escaped(const QString& s, bool isKey) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        ushort u = c.unicode();
        // Reading trims every kind of white space (no-break and ideographic
        // spaces too) from both ends of a line, so those are escaped there.
        bool edge = (i == 0 || i == s.size() - 1) && c.isSpace();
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

int hexValue(QChar c) {
    ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Unknown escapes keep their backslash, so a hand-written path survives.
QString unescaped(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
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

bool readIni(QIODevice& device, QSettings::SettingsMap& map) {
    const QString text = QString::fromUtf8(device.readAll());
    QString section;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = unescaped(line.sliced(1, line.size() - 2).trimmed());
            continue;
        }
        qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue; // not a setting: ignored rather than failing the whole file
        QString k = unescaped(line.first(eq).trimmed());
        QString value = unescaped(line.sliced(eq + 1).trimmed());
        if (k.isEmpty()) continue;
        map.insert(section.isEmpty() ? k : section + QLatin1Char('/') + k, value);
    }
    return true;
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map) {
    QString out;
    QString current;
    bool first = true;
    // Loose keys first, then one block per section; the map is sorted.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            qsizetype slash = it.key().indexOf(QLatin1Char('/'));
            if ((slash < 0) != (pass == 0)) continue;
            QString section = slash < 0 ? QString() : it.key().first(slash);
            QString k = slash < 0 ? it.key() : it.key().sliced(slash + 1);
            if (pass == 1 && (first || section != current)) {
                if (!out.isEmpty()) out += QLatin1Char('\n');
                out += QLatin1Char('[') + escaped(section, true) + QLatin1String("]\n");
                current = section;
                first = false;
            }
            out += escaped(k, true) + QLatin1Char('=') + escaped(it.value().toString(), false) +
                   QLatin1Char('\n');
        }
    }
    QByteArray bytes = out.toUtf8();
    return device.write(bytes) == bytes.size();
}

QSettings::Format plainIni() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni);
    return format;
}

std::string modeOrDefault(const QString& stored) {
    // The mode is also a window style and an image index: only "0" and "1" work.
    if (stored == QLatin1String("0")) return "0";
    return "1";
}

std::string folderOrCurrent(const QString& stored, const std::string& currentFolder) {
    std::string folder = stored.isEmpty() ? currentFolder : stored.toStdString();
    return withSep(std::move(folder));
}

} // namespace

SettingsStore::SettingsStore()
#ifdef _WIN32
    : settings_(QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\%1\\%2")
                    .arg(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection)),
                QSettings::NativeFormat),
      sectioned_(false)
#else
    : settings_(plainIni(), QSettings::UserScope, QLatin1String(kSettingsApplication),
                QLatin1String(kSettingsSection))
#endif
{
    settings_.setFallbacksEnabled(false);
}

SettingsStore::SettingsStore(const QString& iniFile) : settings_(iniFile, plainIni()) {
    settings_.setFallbacksEnabled(false);
}

QString SettingsStore::group(const QString& k) const {
    return sectioned_ ? QLatin1String(kSettingsSection) + QLatin1Char('/') + k : k;
}

QString SettingsStore::read(const QString& k) const {
    QVariant v = settings_.value(group(k));
    return v.isValid() ? v.toString() : QString();
}

QString SettingsStore::readFresh(const QString& k) const {
    // The registry is read anew at every value; a file is read once.
    if (settings_.format() == QSettings::NativeFormat) return read(k);
    QFile file(settings_.fileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QSettings::SettingsMap map;
    if (!readIni(file, map)) return {};
    const QVariant v = map.value(group(k));
    return v.isValid() ? v.toString() : QString();
}

void SettingsStore::write(const QString& k, const QString& text) {
    settings_.setValue(group(k), text);
}

Status SettingsStore::sync() {
    settings_.sync();
    const auto failed = [&](const QString& why) -> Status {
        return Error{"", why.arg(location()).toStdString()};
    };
    switch (settings_.status()) {
    case QSettings::NoError:
        return Done{};
    case QSettings::AccessError:
        return failed(QStringLiteral("cannot write the settings to %1"));
    case QSettings::FormatError:
        return failed(QStringLiteral("cannot read the settings in %1"));
    }
    return failed(QStringLiteral("settings error in %1"));
}

QString SettingsStore::location() const {
    return settings_.fileName();
}

QString numberText(float twips, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = l.toString(static_cast<double>(twips), 'g', 7);
    // Some locales write a typographic minus; the number text leads with "-".
    const QString minus = l.negativeSign();
    if (minus != QLatin1String("-") && s.startsWith(minus))
        s = QLatin1Char('-') + s.sliced(minus.size());
    return s;
}

std::optional<float> parseNumberText(const QString& text, const QLocale& locale) {
    auto attempt = [](const QLocale& l, const QString& s) -> std::optional<float> {
        bool ok = false;
        float f = l.toFloat(s, &ok);
        if (!ok || !std::isfinite(f)) return std::nullopt;
        return f;
    };
    if (auto f = attempt(locale, text)) return f;
    const QString minus = locale.negativeSign();
    QString t = text.trimmed();
    if (minus != QLatin1String("-") && t.startsWith(QLatin1Char('-'))) {
        if (auto f = attempt(locale, minus + t.sliced(1))) return f;
    }
    return attempt(QLocale::c(), text);
}

LoadedSettings loadSettings(const SettingsStore& store, StoredState& v,
                            const std::string& currentFolder) {
    LoadedSettings out;
    const QString left = store.read(QLatin1String(key::FormLeft));
    if (!left.isEmpty()) out.formLeft = parseNumberText(left);
    const QString top = store.read(QLatin1String(key::FormTop));
    if (!top.isEmpty()) out.formTop = parseNumberText(top);

    v.SndRecMode = modeOrDefault(store.read(QLatin1String(key::SndRecMode)));
    v.Voc2WavMode = modeOrDefault(store.read(QLatin1String(key::Voc2WavMode)));

    out.bankName = store.read(QLatin1String(key::BankName)).toStdString();
    if (out.bankName.empty()) out.bankName = kDefaultRtsName;

    v.LastSoundFolder =
        folderOrCurrent(store.read(QLatin1String(key::LastSoundFolder)), currentFolder);
    v.LastRtsFolder = folderOrCurrent(store.read(QLatin1String(key::LastRtsFolder)), currentFolder);
    return out;
}

Status saveSettings(SettingsStore& store, const StoredState& v, const std::string& bankName,
                    std::optional<float> formLeft, std::optional<float> formTop) {
    store.write(QLatin1String(key::BankName), QString::fromStdString(bankName));
    store.write(QLatin1String(key::LastSoundFolder), QString::fromStdString(v.LastSoundFolder));
    store.write(QLatin1String(key::LastRtsFolder), QString::fromStdString(v.LastRtsFolder));
    store.write(QLatin1String(key::SndRecMode), QString::fromStdString(v.SndRecMode));
    store.write(QLatin1String(key::Voc2WavMode), QString::fromStdString(v.Voc2WavMode));
    if (formLeft) store.write(QLatin1String(key::FormLeft), numberText(*formLeft));
    if (formTop) store.write(QLatin1String(key::FormTop), numberText(*formTop));
    return store.sync();
}

std::string converterSetting(const SettingsStore& store) {
    return store.readFresh(QLatin1String(key::Converter)).toStdString();
}

std::string playerSetting(const SettingsStore& store) {
    return store.readFresh(QLatin1String(key::Player)).toStdString();
}

} // namespace vorlix
