#pragma once
// The sound device behind a small interface, like the other platform seams:
// the player hands it PCM of one shape and it asks for samples on a thread of
// its own. The real one is SDL's audio (preview/sdl_device.h); SDL's "disk"
// driver makes a device of a file for tests and machines without sound.

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"
#include "preview/sound_stream.h"

namespace vorlix {

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;

    // Called on the device's thread for each buffer it wants, which must be
    // filled whole (silence where no sound is left). It must not block long.
    using Fill = std::function<void(std::span<std::uint8_t> out)>;

    // Opens the device for sound of that shape and starts asking fill; the
    // system's reason when there is no device or it refuses.
    virtual Status open(const PcmFormat& format, Fill fill) = 0;
    // Stops the device; no fill runs any more once this returns.
    virtual void close() = 0;
    // While open: why the device stopped by itself (unplugged, failed), or
    // "" while it plays.
    virtual std::string lost() = 0;
};

// SDL's audio, initialised at the first open.
std::unique_ptr<SoundDevice> makeSystemSoundDevice();

} // namespace vorlix
