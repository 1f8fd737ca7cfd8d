#pragma once
// Waiting without freezing the window: work that takes long (a bank opened,
// old sounds deleted, a sound converted) goes on while the event loop keeps
// running, so windows repaint and timers fire, but the user's input is
// dropped and the hourglass shows.
// Work that passes a second also gets a progress sign, if one was set.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QEventLoop;

namespace vorlix {

// Milliseconds of held work after which the progress sign shows.
inline constexpr int kProgressSignAfterMs = 1000;

// Whatever shows that the program is busy; it goes when destroyed.
class ProgressSign {
  public:
    virtual ~ProgressSign() = default;
};
using ProgressSignMaker = std::function<std::unique_ptr<ProgressSign>()>;

// The sign that held work shows from kProgressSignAfterMs on; an empty maker
// shows none. The window sets its own for as long as it lives.
void setProgressSignMaker(ProgressSignMaker make);

// Whether held work runs now, in this handler or one it was called from: a
// command that comes in meanwhile (a drop answered just before) would run
// in the middle of it.
bool holdingInput();

// Runs loop until it is quit, with the user's input dropped, the hourglass
// shown and the progress sign after kProgressSignAfterMs. With holdClose, a
// window asked to close meanwhile closes once the wait is over (work that
// writes into folders the close would empty must finish first); without it,
// closing goes through at once and may end what is waited for.
void execHeld(QEventLoop& loop, bool holdClose);

// Runs work on a thread of its own while the event loop runs as in execHeld
// with close held. The work must not touch Qt objects or anything the window
// reads meanwhile; what it throws is thrown here.
void runHeldThread(const std::function<void()>& work);

// runHeldThread, with the work's result.
template <class F> std::invoke_result_t<F&> runHeld(F work) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        runHeldThread([&work] { work(); });
    } else {
        std::optional<R> result;
        runHeldThread([&work, &result] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace vorlix
