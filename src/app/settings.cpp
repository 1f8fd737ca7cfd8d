/*
 * Keeps the settings between runs, in the registry on Windows or in an ini file, and turns them
 * into start-up state and back. For a file, the store loads the known keys into stored_ and copies
 * them to values_; read and write work on values_ in memory, and sync puts just the keys where the
 * two maps differ into the file as it is by then. A file refused at start-up sets refusal_, and
 * from then on sync writes nothing and still reports success. loadSettings fills in defaults for
 * what is missing, and saveSettings ends with the sync without which file values would be lost.
 */
#include "app/settings.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <QByteArray>
#include <QSettings>

#include "app/ini_text.h"
#include "app/workspace.h"
#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"

namespace vorlix {

namespace {

std::string modeOrDefault(const QString& stored) {
    // The mode is also a window style and an image index: only "0" and "1" work.
    if (stored == QLatin1String("0")) return "0";
    // Nothing stored, "2" and "00" all end here as "1".
    return "1";
}

// An empty text counts as no folder. Whether a stored folder still exists is not checked here.
std::string folderOrCurrent(const QString& stored, const std::string& currentFolder) {
    std::string folder = stored.isEmpty() ? currentFolder : stored.toStdString();
    return withSep(std::move(folder));
}

} // namespace

namespace {

namespace fs = std::filesystem;

// No file gives present false and empty bytes. Look at refused before bytes: a read that fails
// midway leaves bytes at full size but only partly filled.
struct FileRead {
    bool present = false;
    QByteArray bytes;
    std::optional<Error> refused; // there, but not a file that can be read
};

// Never blocks: a pipe or a device in the file's place is refused before it
// is opened, or opened without waiting.
FileRead readSettingsFile(const QString& path) {
    FileRead r;
    const fs::path p = toPath(path.toStdString());
    std::error_code ec;
    // Looks at the link itself, so a link to nowhere gets past the next test and is told apart
    // below. An error here counts as no file.
    const auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) return r;
    r.present = true;
    InFile in;
    if (Status opened = in.open(p); !opened) {
        // A link to nowhere is a file yet to be made.
        if (fs::is_symlink(st) && !fs::exists(fs::status(p, ec))) {
            r.present = false;
            return r;
        }
        r.refused = opened.error();
        return r;
    }
    r.bytes.resize(static_cast<qsizetype>(in.size()));
    std::uint64_t done = 0;
    // One read may bring less than asked for: of 100 bytes, 60 may come first and 40 on the next
    // round.
    while (done < in.size()) {
        const Result<std::size_t> n = in.readAt(
            done, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(r.bytes.data()) + done,
                                          static_cast<std::size_t>(in.size() - done)));
        if (!n) {
            r.refused = n.error();
            return r;
        }
        // The file became shorter since its size was taken; without this the loop would never end.
        if (*n == 0) break;
        done += *n;
    }
    r.bytes.truncate(static_cast<qsizetype>(done));
    return r;
}

} // namespace

// With XDG_CONFIG_HOME=/tmp/c the file lies in /tmp/c, in a folder named after the application.
// Empty when there is no home folder either, and on Windows, where the default store uses the
// registry.
QString settingsFilePath() {
#ifdef _WIN32
    return {};
#else
    // The XDG rules: a relative value is ignored.
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const std::string home = userHome(); !home.empty())
        base = withSep(home) + ".config";
    else
        return {};
    return QString::fromStdString(withSep(base) + kSettingsApplication + "/" + kSettingsSection +
                                  ".ini");
#endif
}

SettingsStore::SettingsStore()
#ifdef _WIN32
    : registry_(std::make_unique<QSettings>(
          QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\%1\\%2")
              .arg(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection)),
          QSettings::NativeFormat))
#endif
{
    if (registry_) {
        // A missing value has to read as missing, not be answered from a fallback location.
        registry_->setFallbacksEnabled(false);
        return;
    }
    path_ = settingsFilePath();
    if (path_.isEmpty()) {
        // Setting this also keeps sync and readFresh from working with an empty path.
        refusal_ = "no home folder to keep the settings in";
        qWarning("vorlix: %s: Vorlix starts with its defaults and keeps nothing", refusal_.c_str());
        return;
    }
    load();
}

// Leaves registry_ null on Windows too, so every method takes its file branch.
SettingsStore::SettingsStore(const QString& iniFile) : path_(iniFile) {
    load();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load() {
    const FileRead r = readSettingsFile(path_);
    if (r.refused) {
        refusal_ = printable(r.refused->message());
        qWarning("vorlix: the settings file %s: Vorlix starts with its defaults and leaves the "
                 "file as it is",
                 refusal_.c_str());
        return;
    }
    const IniText text(r.bytes);
    // A key left out of this list reads as empty through read() even when the file has it.
    for (const char* k :
         {key::FormLeft, key::FormTop, key::SndRecMode, key::Voc2WavMode, key::BankName,
          key::LastSoundFolder, key::LastRtsFolder, key::Converter, key::Player, key::Zoom}) {
        const QString name = QLatin1String(k);
        if (auto v = text.value(QLatin1String(kSettingsSection), name)) stored_[name] = *v;
    }
    values_ = stored_;
}

// Empty stands both for a missing value and for one stored as empty.
QString SettingsStore::read(const QString& k) const {
    if (registry_) {
        const QVariant v = registry_->value(k);
        return v.isValid() ? v.toString() : QString();
    }
    const auto it = values_.find(k);
    return it == values_.end() ? QString() : it->second;
}

// Sees what the user edited while the program runs, but, for a file, not what write() was given
// since the last sync. Each call parses the whole file.
QString SettingsStore::readFresh(const QString& k) const {
    // The registry is read anew at every value; the file is read again here.
    if (registry_) return read(k);
    if (!refusal_.empty()) return {};
    const FileRead r = readSettingsFile(path_);
    if (r.refused) return {};
    return IniText(r.bytes).value(QLatin1String(kSettingsSection), k).value_or(QString());
}

void SettingsStore::write(const QString& k, const QString& text) {
    if (registry_) {
        // Only what changed.
        const QVariant old = registry_->value(k);
        // A missing value also turns into an empty text, so without the isValid test an empty
        // setting would never be stored for the first time.
        if (!old.isValid() || old.toString() != text) registry_->setValue(k, text);
        return;
    }
    values_[k] = text;
}

Status SettingsStore::sync() {
    const auto failed = [&](const std::string& why) -> Status {
        return Error{"", "cannot write the settings to " + location().toStdString() + ": " + why};
    };
    if (registry_) {
        registry_->sync();
        if (registry_->status() == QSettings::NoError) return Done{};
        return failed("the registry refused them");
    }
    // Refused at start-up, and said so then.
    if (!refusal_.empty()) return Done{};
    // A key with "100" in stored_ and "120" in values_ goes in; with "100" in both it stays out,
    // and a user's edit of it in the file survives. A key the file lacked goes in even when its
    // text is empty.
    std::map<QString, QString> changed;
    for (const auto& [k, v] : values_)
        if (auto it = stored_.find(k); it == stored_.end() || it->second != v) changed[k] = v;
    if (changed.empty()) return Done{};

    // The file as it is now: what the user changed in it meanwhile stays.
    const FileRead now = readSettingsFile(path_);
    if (now.refused) return failed(now.refused->reason);
    IniText text(now.bytes);
    // A key that already reads as wanted is not set again, so its line keeps its bytes.
    for (const auto& [k, v] : changed)
        if (text.value(QLatin1String(kSettingsSection), k) != v)
            text.set(QLatin1String(kSettingsSection), k, v);
    const QByteArray bytes = text.bytes();
    if (now.present && bytes == now.bytes) {
        stored_ = values_;
        return Done{};
    }

    // A link is written through to the file it leads to, and stays a link.
    const fs::path file = toPath(path_.toStdString());
    std::error_code ec;
    // A bare file name has no parent folder to create.
    if (const fs::path folder = file.parent_path(); !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return failed(fromPath(folder) + ": cannot be created: " + ec.message());
    }
    if (Status written = writeWholeFile(
            file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        !written)
        return failed(written.error().reason);
    // Moved on only after the write succeeded: after a failure the same keys still count as
    // changed, and the next sync tries them again.
    stored_ = values_;
    return Done{};
}

QString SettingsStore::location() const {
    return registry_ ? registry_->fileName() : path_;
}
// Seven significant digits without thousands separators: 1234.5 gives "1234.5", or "1234,5" where
// the comma is the decimal sign.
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

// Tries the locale first, then the locale with its own minus, then the C form. The order matters:
// where a point groups thousands, "1.234" is 1234.
std::optional<float> parseNumberText(const QString& text, const QLocale& locale) {
    auto attempt = [](const QLocale& l, const QString& s) -> std::optional<float> {
        bool ok = false;
        float f = l.toFloat(s, &ok);
        // "inf" and "nan" parse without error but are no usable number.
        if (!ok || !std::isfinite(f)) return std::nullopt;
        return f;
    };
    if (auto f = attempt(locale, text)) return f;
    const QString minus = locale.negativeSign();
    QString t = text.trimmed();
    // Undoes the minus numberText put in: "-15" is tried again with the locale's own sign.
    if (minus != QLatin1String("-") && t.startsWith(QLatin1Char('-'))) {
        if (auto f = attempt(locale, minus + t.sliced(1))) return f;
    }
    return attempt(QLocale::c(), text);
}

// A position that is missing or cannot be parsed stays unset, which keeps it distinct from a
// stored 0.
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

namespace {

// QString::fromStdString drops a byte order mark at the start of its text; a
// stored value keeps every character it was read with.
QString storedText(const std::string& utf8) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::string_view rest(utf8);
    QString out;
    // Each leading mark is added by hand, two of them as two characters, until the rest starts
    // with none for the conversion to drop. A lost mark would make an untouched value look changed
    // to sync.
    while (rest.substr(0, bom.size()) == bom) {
        out += QChar(0xFEFF);
        rest.remove_prefix(bom.size());
    }
    return out + QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
}

} // namespace

// A position not given keeps its stored value. Converter, player and zoom are not written here, so
// the user's own entries for them stay.
Status saveSettings(SettingsStore& store, const StoredState& v, const std::string& bankName,
                    std::optional<float> formLeft, std::optional<float> formTop) {
    store.write(QLatin1String(key::BankName), storedText(bankName));
    store.write(QLatin1String(key::LastSoundFolder), storedText(v.LastSoundFolder));
    store.write(QLatin1String(key::LastRtsFolder), storedText(v.LastRtsFolder));
    store.write(QLatin1String(key::SndRecMode), storedText(v.SndRecMode));
    store.write(QLatin1String(key::Voc2WavMode), storedText(v.Voc2WavMode));
    if (formLeft) store.write(QLatin1String(key::FormLeft), numberText(*formLeft));
    if (formTop) store.write(QLatin1String(key::FormTop), numberText(*formTop));
    return store.sync();
}

// Read from the store at each call, so a changed converter counts without a restart; empty when
// none is set.
std::string converterSetting(const SettingsStore& store) {
    return store.readFresh(QLatin1String(key::Converter)).toStdString();
}

std::string playerSetting(const SettingsStore& store) {
    return store.readFresh(QLatin1String(key::Player)).toStdString();
}

} // namespace vorlix
