#pragma once
// The per-user settings: seven texts under application "Zembrock", section
// "Vorlix", read once at start-up and written once at shut-down.
//
// Where they live:
//  - Windows: the registry key
//    HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Zembrock\Vorlix,
//    one string value per key, so settings of earlier versions carry over.
//  - elsewhere: the file Zembrock/Vorlix.ini under the user's configuration
//    folder ($XDG_CONFIG_HOME, normally ~/.config), a plain UTF-8 INI file
//    kept as the user edits it (app/ini_text.h):
//        [Vorlix]
//        Form Left=3420
//        Text2.text=MyCool.rts

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QLocale>
#include <QString>

class QSettings;

#include "base/error.h"

namespace vorlix {

inline constexpr char kSettingsApplication[] = "Zembrock";
inline constexpr char kSettingsSection[] = "Vorlix";

namespace key {
inline constexpr char FormLeft[] = "Form Left";
inline constexpr char FormTop[] = "Form Top";
inline constexpr char SndRecMode[] = "ImageSndRec Visiblity";
inline constexpr char Voc2WavMode[] = "ImageVoc2Wav Visiblity";
inline constexpr char BankName[] = "Text2.text";
inline constexpr char LastSoundFolder[] = "LastOpened";
inline constexpr char LastRtsFolder[] = "RTSLastOpened";
// Optional command texts of the preview; never written by the program.
inline constexpr char Converter[] = "Converter";
inline constexpr char Player[] = "Player";
} // namespace key

inline constexpr char kDefaultRtsName[] = "MyCool.rts";

class SettingsStore {
  public:
    // The user's own store (see above). A file that cannot be read (a pipe, a
    // device, a folder, an unreadable file) gives the defaults, one line on
    // standard error, and is never written.
    SettingsStore();
    // A plain INI file at this path, in the same layout; for tests and for
    // pointing the program elsewhere.
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // "" when the key is absent.
    QString read(const QString& key) const;
    // The same, as the store holds it now, changed by someone else meanwhile
    // or not.
    QString readFresh(const QString& key) const;
    void write(const QString& key, const QString& text);

    // Writes the keys whose value changed since they were read, into the
    // file as it is now: every other line stays as it is, and nothing is
    // written when nothing changed. A link is written through to the file it
    // leads to. Fails when the store could not be written (a read-only file
    // is left as it is).
    Status sync();

    // File path, or registry path, for messages.
    QString location() const;

  private:
    void load();

    std::unique_ptr<QSettings> registry_; // Windows' own store
    QString path_;                        // otherwise the file
    std::string refusal_;                 // why the file is not used
    std::map<QString, QString> stored_;   // as the file held them
    std::map<QString, QString> values_;   // as they are now
};

// Where the user's settings file lies: under $XDG_CONFIG_HOME when that is an
// absolute path, else under the home folder's .config; "" on Windows, or with
// no home at all.
QString settingsFilePath();

// The number text of a window coordinate: the locale's general format with up
// to seven significant digits, no group separators, a decimal separator only
// with a fraction.
QString numberText(float twips, const QLocale& locale = QLocale::system());
// The text read back under the same locale (the C locale is tried too, for a
// store written under another one). Nothing when it is no finite number.
std::optional<float> parseNumberText(const QString& text,
                                     const QLocale& locale = QLocale::system());

// What of the program's state is kept between runs besides the window's
// place and the new bank's name, under the names earlier versions gave it.
struct StoredState {
    std::string SndRecMode;      // "0" or "1"
    std::string Voc2WavMode;     // "0" or "1"
    std::string LastSoundFolder; // ends in the separator
    std::string LastRtsFolder;   // ends in the separator
};

// What start-up takes from the store besides the StoredState.
struct LoadedSettings {
    std::optional<float> formLeft; // twips; nothing: stays centred
    std::optional<float> formTop;
    std::string bankName; // the new bank's name; never empty
};

// Start-up: the position, then SndRecMode and Voc2WavMode ("0" or "1"; any
// other stored text gives "1"), the new bank's name ("MyCool.rts" when empty),
// then LastSoundFolder and LastRtsFolder (the current folder when empty; with
// a trailing separator; not tested for existence).
LoadedSettings loadSettings(const SettingsStore& store, StoredState& v,
                            const std::string& currentFolder);

// Shut-down: writes the keys in their order and syncs; a position given as
// nothing keeps its stored value. Fails as sync() does.
Status saveSettings(SettingsStore& store, const StoredState& v, const std::string& bankName,
                    std::optional<float> formLeft, std::optional<float> formTop);

// The optional preview commands as the store holds them now; "" when not set.
std::string converterSetting(const SettingsStore& store);
std::string playerSetting(const SettingsStore& store);

} // namespace vorlix
