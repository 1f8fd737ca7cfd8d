#include "windows_program.h"

#include <io.h>
#include <windows.h>

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/console.h"

namespace vorlix::windows {

namespace {

std::atomic<bool> sessionEnding{false};

std::wstring wide(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdWString();
}

// Whether the standard stream was handed a file, a pipe or a console.
bool goesSomewhere(std::FILE* stream) {
    const HANDLE h = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN &&
           _fileno(stream) >= 0 && _get_osfhandle(_fileno(stream)) != -1;
}

bool attachedToStartingConsole(std::FILE* stream) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    return _wfreopen(L"CONOUT$", L"w", stream) != nullptr;
}

// Vorlix's own warnings wait to be shown together, in one box: at the event
// loop's next turn, or when the program ends.
std::mutex pendingLock;
std::vector<std::wstring> pending;
bool showQueued = false;

void showPending() {
    std::vector<std::wstring> texts;
    {
        const std::lock_guard<std::mutex> hold(pendingLock);
        texts.swap(pending);
        showQueued = false;
    }
    // Windows may end the process at any moment then: no box may hold it up.
    if (texts.empty() || sessionEnding) return;
    std::wstring body;
    for (const std::wstring& t : texts)
        body += (body.empty() ? L"" : L"\n\n") + t;
    MessageBoxW(nullptr, body.c_str(), L"Vorlix", MB_OK | MB_ICONWARNING);
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (goesSomewhere(stderr)) {
        writeText(stderr, text.toStdString() + "\n");
        std::fflush(stderr);
        return;
    }
    if (type == QtDebugMsg || type == QtInfoMsg || !text.startsWith(QLatin1String("vorlix: "))) {
        OutputDebugStringW(wide(text.toStdString() + "\n").c_str());
        return;
    }
    bool queue = false;
    {
        const std::lock_guard<std::mutex> hold(pendingLock);
        pending.push_back(text.mid(8).toStdWString());
        queue = !showQueued && QCoreApplication::instance() != nullptr;
        showQueued = showQueued || queue;
    }
    // Outside the lock: whatever the posting says comes back here.
    if (queue)
        QMetaObject::invokeMethod(QCoreApplication::instance(), showPending, Qt::QueuedConnection);
}

} // namespace

bool showText(std::FILE* stream, const std::string& utf8, const std::string& title, bool error) {
    if (goesSomewhere(stream) || attachedToStartingConsole(stream))
        return writeText(stream, utf8) && std::fflush(stream) == 0;
    const std::wstring body = wide(utf8), caption = wide(title);
    return MessageBoxW(nullptr, body.c_str(), caption.c_str(),
                       MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION)) != 0;
}

void routeMessages() {
    qInstallMessageHandler(messageHandler);
}

void showPendingMessages() {
    showPending();
}

bool SessionEnd::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
    const MSG* m = static_cast<const MSG*>(message);
    if (m->message == WM_QUERYENDSESSION) sessionEnding = true;
    // Once every window has answered, Windows may end the process at any time.
    if (m->message == WM_ENDSESSION && m->wParam) {
        sessionEnding = true;
        if (onEnd_) onEnd_();
    }
    if (m->message == WM_ENDSESSION && !m->wParam) sessionEnding = false;
    return false; // Qt sees it too
}

} // namespace vorlix::windows
