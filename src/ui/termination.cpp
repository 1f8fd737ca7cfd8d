/*
 * Turns termination signals into a Qt signal emitted from the event loop, where ordinary code may
 * run. The handler writes a byte to one end of a socket pair, and a notifier on the other end
 * drains it and emits requested(). On Windows the object does nothing.
 */
#include "ui/termination.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vorlix::ui {

#ifndef _WIN32

namespace {

// Global because a signal handler receives no object; the pair is reused by a later instance.
int pipeEnds[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
extern "C" void onTerminate(int) {
    // The write may change errno under the interrupted code.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationNotice::TerminationNotice(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0) return;
    for (int fd : pipeEnds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Non-blocking, so the loop ends once empty; three signals waiting together give one
        // requested().
        while (::read(pipeEnds[1], buffer, sizeof buffer) > 0) {
        }
        emit requested();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

TerminationNotice::~TerminationNotice() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

#else

// On Windows the session's end reaches the program as the application quitting.
TerminationNotice::TerminationNotice(QObject* parent) : QObject(parent) {}
TerminationNotice::~TerminationNotice() = default;

#endif

} // namespace vorlix::ui
