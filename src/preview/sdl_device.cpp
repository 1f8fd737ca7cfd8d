// The sound device on SDL2's audio: PipeWire, PulseAudio or ALSA on Linux,
// WASAPI or DirectSound on Windows, or what SDL_AUDIODRIVER names.

#include <cstring>
#include <utility>

#include "preview/sdl_library.h"
#include "preview/sound_device.h"

namespace vorlix {

namespace {

std::string sdlError(const SdlLibrary& sdl) {
    const char* e = sdl.GetError();
    std::string s = e && *e ? e : "no reason given";
    while (!s.empty() && (s.back() == '.' || s.back() == ' '))
        s.pop_back();
    return s;
}

class SdlSoundDevice final : public SoundDevice {
  public:
    ~SdlSoundDevice() override {
        close();
        if (ready_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }

    Status open(const PcmFormat& format, Fill fill) override {
        close();
        if (!ready_) {
            auto lib = sdl();
            if (!lib)
                return Error{"",
                             lib.error().file + " " + lib.error().reason +
                                 ", and Vorlix's own player plays through it",
                             -1, -1, lib.error().code};
            sdl_ = *lib;
            // SDL's own Ctrl+C handling would swallow the program's; the
            // window is Qt's.
            sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            sdl_->SetMainReady();
            if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{"", sdlError(*sdl_)};
            ready_ = true;
        }
        fill_ = std::move(fill);
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.rate);
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        // About 20 ms a buffer at any rate: SDL waits two buffers' time when
        // the device closes, and every Stop or new Listen closes it.
        Uint16 samples = 16;
        while (samples < 2048 && samples * 2u <= format.rate / 50)
            samples = static_cast<Uint16>(samples * 2);
        want.samples = samples;
        want.callback = &SdlSoundDevice::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // SDL converts whatever the device does not take itself.
        id_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id_ == 0) {
            fill_ = nullptr;
            return Error{"", sdlError(*sdl_)};
        }
        sdl_->PauseAudioDevice(id_, 0);
        return Done{};
    }

    void close() override {
        if (id_ == 0) return;
        sdl_->CloseAudioDevice(id_); // waits for a callback under way
        id_ = 0;
        fill_ = nullptr;
    }

    std::string lost() override {
        if (id_ == 0 || sdl_->GetAudioDeviceStatus(id_) != SDL_AUDIO_STOPPED) return {};
        return "the device was disconnected or stopped working";
    }

  private:
    static void SDLCALL callback(void* self, Uint8* stream, int len) {
        auto& d = *static_cast<SdlSoundDevice*>(self);
        d.fill_(std::span<std::uint8_t>(stream, static_cast<std::size_t>(len)));
    }

    const SdlLibrary* sdl_ = nullptr;
    bool ready_ = false;
    SDL_AudioDeviceID id_ = 0;
    Fill fill_;
};

} // namespace

std::unique_ptr<SoundDevice> makeSystemSoundDevice() {
    return std::make_unique<SdlSoundDevice>();
}

} // namespace vorlix
