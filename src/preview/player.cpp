#include "preview/player.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <QFileInfo>

#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"

namespace vorlix {

namespace {

// An empty ring waits this long for the decoder before the device gets
// silence: a slow disk makes a gap, never a stop.
constexpr auto kUnderrunWait = std::chrono::milliseconds(50);

QString shownName(const std::string& path) {
    return QString::fromStdString(printable(fromPath(toPath(path).filename())));
}

} // namespace

// What the feeding thread and the device's thread share: the decoded sound
// not yet played, in a ring of fixed size.
struct Player::Shared final : PcmSink {
    Shared(std::size_t capacity, std::uint8_t silenceByte) : ring(capacity), silence(silenceByte) {}

    bool take(std::span<const std::uint8_t> bytes) override {
        std::unique_lock lock(m);
        while (!bytes.empty()) {
            cv.wait(lock, [this] { return closed || size < ring.size(); });
            if (closed) return false;
            const std::size_t tail = (head + size) % ring.size();
            const std::size_t n = std::min({bytes.size(), ring.size() - size, ring.size() - tail});
            std::memcpy(ring.data() + tail, bytes.data(), n);
            size += n;
            bytes = bytes.subspan(n);
            cv.notify_all();
        }
        return true;
    }

    std::mutex m;
    std::condition_variable cv;
    std::vector<std::uint8_t> ring;
    std::size_t head = 0, size = 0;
    bool closed = false; // the player stopped: the decoder gives up
    bool done = false;   // the decoder has given all it will
    std::optional<Error> error;
    const std::uint8_t silence;
    std::atomic<std::uint64_t> played{0}; // bytes handed to the device
    std::atomic<bool> drained{false};
};

Player::Player(SoundDevice& device, QObject* parent) : QObject(parent), device_(device) {
    tick_.setInterval(50);
    connect(&tick_, &QTimer::timeout, this, &Player::onTick);
}

Player::~Player() {
    halt();
}

std::optional<PlayRefusal> Player::play(const std::string& path) {
    stop();
    auto opened = openSoundStream(path);
    if (!opened) return PlayRefusal{PlayRefusal::Sound, opened.error().reason};
    stream_ = std::move(*opened);
    const PcmFormat f = stream_->format();
    const unsigned frameBytes = f.frameBytes();
    shared_ = std::make_shared<Shared>(kAheadBytes / frameBytes * frameBytes,
                                       f.bits == 8 ? std::uint8_t{0x80} : std::uint8_t{0});
    feeder_ = std::thread([s = shared_, stream = stream_.get()] {
        const Status fed = stream->run(*s);
        const std::lock_guard lock(s->m);
        if (!fed) s->error = fed.error();
        s->done = true;
        s->cv.notify_all();
    });
    // The device starts with sound in hand: its first buffer is the sound's.
    // A file that is slow to give anything (a sleeping network drive) starts
    // with silence rather than hold the window.
    {
        const std::size_t first = std::min<std::size_t>(shared_->ring.size(), 4096u * frameBytes);
        std::unique_lock lock(shared_->m);
        shared_->cv.wait_for(lock, std::chrono::seconds(2),
                             [&] { return shared_->size >= first || shared_->done; });
    }
    if (const Status opened = device_.open(f, [this](std::span<std::uint8_t> out) { fill(out); });
        !opened) {
        halt();
        return PlayRefusal{PlayRefusal::Device, opened.error().reason};
    }
    name_ = shownName(path);
    drainedTicks_ = 0;
    tick_.start();
    emit started(name_, seconds());
    return std::nullopt;
}

void Player::fill(std::span<std::uint8_t> out) {
    Shared& s = *shared_;
    std::size_t got = 0;
    bool ended = false;
    {
        std::unique_lock lock(s.m);
        const auto deadline = std::chrono::steady_clock::now() + kUnderrunWait;
        while (got < out.size()) {
            if (s.size == 0) {
                if (s.done || s.closed) break;
                if (s.cv.wait_until(lock, deadline) == std::cv_status::timeout && s.size == 0)
                    break;
                continue;
            }
            const std::size_t n = std::min({out.size() - got, s.size, s.ring.size() - s.head});
            std::memcpy(out.data() + got, s.ring.data() + s.head, n);
            s.head = (s.head + n) % s.ring.size();
            s.size -= n;
            got += n;
        }
        ended = s.done && s.size == 0;
    }
    s.cv.notify_all();
    std::memset(out.data() + got, s.silence, out.size() - got);
    s.played += got;
    if (ended) s.drained = true;
}

double Player::position() const {
    if (!stream_ || !shared_) return 0;
    const PcmFormat& f = stream_->format();
    const double at = double(shared_->played / f.frameBytes()) / f.rate;
    return std::min(at, seconds());
}

void Player::halt() {
    tick_.stop();
    device_.close();
    if (shared_) {
        const std::lock_guard lock(shared_->m);
        shared_->closed = true;
        shared_->cv.notify_all();
    }
    if (feeder_.joinable()) feeder_.join();
    shared_.reset();
    stream_.reset();
}

void Player::stop() {
    const bool was = playing();
    halt();
    if (was) emit stopped();
}

void Player::onTick() {
    if (!shared_) return;
    const QString name = name_;
    if (const std::string lost = device_.lost(); !lost.empty()) {
        stop();
        emit failed(QStringLiteral("The sound device stopped while %1 was playing: %2.")
                        .arg(name, QString::fromStdString(lost)));
        return;
    }
    emit positionChanged(position());
    // The device has the last samples; they play out before it closes.
    if (!shared_->drained || ++drainedTicks_ < 2) return;
    std::optional<Error> error;
    {
        const std::lock_guard lock(shared_->m);
        error = shared_->error;
    }
    stop();
    if (error)
        emit failed(QStringLiteral("%1 could not be played to its end: %2.")
                        .arg(name, QString::fromStdString(printable(error->reason))));
}

} // namespace vorlix
