#pragma once
// The built-in player: a sound decoded as it plays, a buffer ahead of the
// device, never decoded whole first. One sound at a time: a new one stops the
// one playing. It ends by itself at the sound's end, on stop(), when the
// device goes away (failed() tells why) and when the player is destroyed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "base/error.h"
#include "preview/sound_device.h"
#include "preview/sound_stream.h"

namespace vorlix {

// Why a sound did not start: the sound itself, or the device.
struct PlayRefusal {
    enum Kind { Sound, Device } kind;
    std::string reason; // the system's or the decoder's words
};

class Player : public QObject {
    Q_OBJECT
  public:
    // Decoded sound held ahead of the device, at most.
    static constexpr std::size_t kAheadBytes = std::size_t{1} << 20;

    explicit Player(SoundDevice& device, QObject* parent = nullptr);
    ~Player() override;

    // Stops what plays and starts the sound at path; why it cannot play, with
    // nothing playing then.
    std::optional<PlayRefusal> play(const std::string& path);
    void stop();

    bool playing() const { return bool(stream_); }
    // Of the sound playing: its name as shown, its length as played (the
    // preview's cut applied), whether it was cut, and where it is.
    const QString& name() const { return name_; }
    double seconds() const { return stream_ ? stream_->seconds() : 0; }
    bool cut() const { return stream_ && stream_->cut(); }
    double position() const;

    // How often the position is reported and the device watched.
    void setTickMs(int ms) { tick_.setInterval(ms); }

  signals:
    void started(const QString& name, double seconds);
    void positionChanged(double seconds);
    // The sound ended, was stopped or replaced.
    void stopped();
    // It could not play to its end: the whole text for the user.
    void failed(const QString& message);

  private:
    struct Shared;
    void onTick();
    void fill(std::span<std::uint8_t> out);
    // Ends the feeding thread and the device; nothing is reported.
    void halt();

    SoundDevice& device_;
    std::unique_ptr<SoundStream> stream_;
    std::shared_ptr<Shared> shared_;
    std::thread feeder_;
    QTimer tick_;
    QString name_;
    int drainedTicks_ = 0;
};

} // namespace vorlix
