#pragma once
// The window program as a Windows program: it has no console of its own, so
// what it prints goes to where its output was redirected, to the console it
// was started from, or into a message box; and the session's end (logging
// off, shutting down) runs shut-down before Windows ends the process.

#include <QAbstractNativeEventFilter>
#include <cstdio>
#include <functional>
#include <string>

namespace vorlix::windows {

// Shows text meant for stream (stdout or stderr). False when it could not be
// shown at all.
bool showText(std::FILE* stream, const std::string& utf8, const std::string& title, bool error);

// Qt's warnings and Vorlix's own: to standard error when that goes somewhere;
// else Vorlix's own (they begin "vorlix: ") in one message box at the event
// loop's next turn, unless the session is ending, and Qt's to the debugger.
void routeMessages();

// Shows the warnings not shown yet (those of shut-down, after the event loop).
void showPendingMessages();

// Calls onEnd when Windows ends the session, before it ends the process.
class SessionEnd final : public QAbstractNativeEventFilter {
  public:
    explicit SessionEnd(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::function<void()> onEnd_;
};

} // namespace vorlix::windows
