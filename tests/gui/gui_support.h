#pragma once
// A throw-away world for one window: the scratch folders and the start folder in a private
// temporary folder, the process's current folder moved there for the test's
// life; bank bytes come from the shared support.

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/instance_lock.h"
#include "app/settings.h"
#include "bank_bytes.h"
#include "base/text.h"
#include "scripted_platform.h"
#include "ui/controls.h"
#include "ui/game_marks.h"
#include "ui/main_window.h"
#include "ui/order_view.h"

namespace vorlix::test {

// Whether a preview finds a player of its own (Windows always names one).
inline bool playerOnPath() {
#ifdef Q_OS_WIN
    return true;
#else
    for (const char* p : {"pw-play", "paplay", "aplay"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty()) return true;
    return false;
#endif
}

// For a test that lets the preview pick its player: a build machine may have none.
#define VORLIX_SKIP_WITHOUT_PLAYER()                                                               \
    do {                                                                                           \
        if (!vorlix::test::playerOnPath())                                                         \
            QSKIP("no sound player on the PATH (pw-play, paplay or aplay)");                       \
    } while (false)

// Ten sounds named SND0..SND9 (entry names), WAV for even, VOC for odd slots,
// each with distinct bytes.
inline std::vector<std::pair<std::string, std::string>> tenSounds() {
    std::vector<std::pair<std::string, std::string>> s;
    for (int i = 0; i < 10; ++i) {
        std::string bytes =
            (i % 2 == 0 ? std::string("RIFF") : std::string("Creative")) +
            std::string(static_cast<std::size_t>(5 + 3 * i), static_cast<char>('a' + i));
        s.emplace_back("SND" + std::to_string(i), bytes);
    }
    return s;
}

inline void writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

inline QStringList itemsOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The order list as its view shows it: the names, and what each row holds as
// its working copy.
inline QStringList itemsOf(const ui::OrderListView* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->rowAt(i).data().toString();
    return out;
}
inline QStringList workingCopiesOf(const ui::OrderListView* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->rowAt(i).data(WorkingCopyRole).toString();
    return out;
}
inline QString workingCopyOf(const ui::OrderListView* list, int row) {
    return list->rowAt(row).data(WorkingCopyRole).toString();
}

// An item of either list as it is shown: what a QListWidgetItem of the
// contents list gives, read alike from a row of the order list's view.
struct ShownItem {
    QString text;
    QString toolTip;
    QVariant foreground; // Qt::ForegroundRole
    QIcon icon;
    QColor base; // the list's base colour
    QString description;
    bool marked = false;
    QColor colour() const { return foreground.value<QBrush>().color(); }
};
inline ShownItem shownItem(const QListWidgetItem* item) {
    return {item->text(),
            item->toolTip(),
            item->data(Qt::ForegroundRole),
            item->icon(),
            item->listWidget()->palette().color(QPalette::Base),
            item->data(Qt::AccessibleDescriptionRole).toString(),
            ui::isMarked(*item)};
}
inline ShownItem shownItem(const ui::OrderListView* list, int row) {
    const QModelIndex i = list->rowAt(row);
    return {i.data().toString(),
            i.data(Qt::ToolTipRole).toString(),
            i.data(Qt::ForegroundRole),
            i.data(Qt::DecorationRole).value<QIcon>(),
            list->palette().color(QPalette::Base),
            i.data(Qt::AccessibleDescriptionRole).toString(),
            ui::isMarked(i)};
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The files of a folder other than the running window's instance lock.
inline QStringList filesBesidesLock(const QString& folder) {
    QStringList files = filesIn(folder);
    files.removeAll(QString::fromLatin1(InstanceLock::kFileName));
    return files;
}

// A path as the program spells it: with "\" on Windows.
inline QString nat(const QString& path) {
    return QDir::toNativeSeparators(path);
}
inline std::string natStd(const QString& path) {
    return nat(path).toStdString();
}

// The session's private folder, its path spelled as the program spells paths.
class SessionRoot {
  public:
    QString path() const { return nat(dir_.path()); }
    bool isValid() const { return dir_.isValid(); }

  private:
    QTemporaryDir dir_;
};

class Session {
  public:
    SessionRoot root;
    ScriptedPlatform script;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ui::MainWindow> window;

    Session() : savedCwd_(std::filesystem::current_path()) {
        QDir(root.path()).mkpath(QStringLiteral("start"));
        QDir(root.path()).mkpath(QStringLiteral("banks"));
#ifdef _WIN32
        qputenv("windir", QFile::encodeName(scratchRoot()));
#else
        // windir is Windows' own: elsewhere the scratch folders follow the
        // cache folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(scratchRoot()));
#endif
        std::filesystem::current_path(toPath(start().toStdString()));
    }
    ~Session() {
        window.reset();
        std::filesystem::current_path(savedCwd_);
        qunsetenv("windir");
        qunsetenv("XDG_CACHE_HOME");
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // windir on Windows, the cache folder elsewhere.
    QString scratchRoot() const {
        return nat(root.path() + QStringLiteral("/WINDOWS"));
    }
    // The folder that holds the temp folder and the instance lock.
    QString scratchParent() const {
#ifdef _WIN32
        return scratchRoot() + nat(QStringLiteral("/Temp"));
#else
        return scratchRoot() + QStringLiteral("/vorlix");
#endif
    }
    QString start() const {
        return nat(root.path() + QStringLiteral("/start"));
    }
    QString banks() const {
        return nat(root.path() + QStringLiteral("/banks"));
    }
    QString temp() const {
        return scratchParent() + nat(QStringLiteral("/RTSTemp/"));
    }
    QString working() const {
        return temp() + nat(QStringLiteral("Working/"));
    }
    // A Sample file of the preview in the start folder, as the programs get it.
    QString sample(const char* name) const {
        return start() + nat(QStringLiteral("/")) + name;
    }
    // The private folder the preview writes into when the start folder has
    // Sample files of the user's.
    QString preview() const {
        return scratchParent() + nat(QStringLiteral("/RTSPreview/"));
    }

    ui::MainWindow& open() {
        window = std::make_unique<ui::MainWindow>(script.platform());
        return *window;
    }

    // The window with this launcher in place of the outside programs, which
    // a "Player" setting chooses over the built-in player.
    ui::MainWindow& open(ProcessLauncher& processes) {
        const QString ini = root.path() + QStringLiteral("/outside.ini");
        writeFile(ini, "[Vorlix]\nPlayer=player {file}\n");
        store = std::make_unique<SettingsStore>(ini);
        ui::Platform p = script.platform();
        p.processes = &processes;
        p.settings = store.get();
        window = std::make_unique<ui::MainWindow>(p);
        return *window;
    }

    // Writes a bank file and lets the window open it through the dialog.
    void openBank(const QString& fileName, const std::string& bytes) {
        const QString path = banks() + QLatin1Char('/') + fileName;
        writeFile(path, bytes);
        script.choose(path);
        window->Command1_Click();
    }

    // Opens ten sounds and sends each to the order list, in the contents' order.
    void fillOrderList() {
        openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
        for (int i = 0; i < 10; ++i) {
            window->File1->setCurrentRow(i);
            window->Command2_Click();
        }
    }

  private:
    std::filesystem::path savedCwd_;
};

// A session whose window keeps its settings in a file of the session's own
// folder (the path below its root), read anew at every open().
struct StoredSession {
    Session s;
    QString path;
    std::unique_ptr<SettingsStore> store;

    explicit StoredSession(const QString& below) : path(s.root.path() + below) {}

    ui::MainWindow& open() {
        s.window.reset();
        store = std::make_unique<SettingsStore>(path);
        ui::Platform p = s.script.platform();
        p.settings = store.get();
        s.window = std::make_unique<ui::MainWindow>(p);
        return *s.window;
    }
    void closeWindow() {
        s.window->close();
        store.reset(); // what the next start reads is what reached the file
    }
    void preset(const QString& k, const QString& value) {
        SettingsStore st(path);
        st.write(k, value);
        QVERIFY(st.sync());
    }
};

// A file's text, empty when it cannot be read.
inline QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace vorlix::test
