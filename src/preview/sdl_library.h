#pragma once
// SDL2, opened at the first sound played, never at start-up: with it come the
// sound servers' and the display's libraries. The programs compile against
// its header for the types alone and do not link it.

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

#include "base/error.h"

namespace vorlix {

struct SdlLibrary {
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_SetMainReady) SetMainReady = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;
};

// The system's SDL2: "libSDL2-2.0.so.0", or SDL2.dll beside the program on
// Windows.
extern const char* const kSdlName;

// The library of that name with every function above, or why not (naming the
// library, and the function it lacks).
Result<SdlLibrary> loadSdl(const std::string& name);

// SDL2, loaded at the first call and kept; after a failure each call tries
// again, so that one installed while the program runs is found.
Result<const SdlLibrary*> sdl();

// Tests: the name sdl() loads from now on (it forgets what it loaded).
void useSdlName(const std::string& name);

} // namespace vorlix
