#include "preview/sdl_library.h"

#include "base/library.h"

namespace vorlix {

#ifdef _WIN32
const char* const kSdlName = "SDL2.dll";
#else
const char* const kSdlName = "libSDL2-2.0.so.0";
#endif

Result<SdlLibrary> loadSdl(const std::string& name) {
    return loadTable<SdlLibrary>(name, [](const Library& lib, SdlLibrary& t, std::string& missing) {
        lib.resolve(t.GetError, "SDL_GetError", missing);
        lib.resolve(t.SetHint, "SDL_SetHint", missing);
        lib.resolve(t.SetMainReady, "SDL_SetMainReady", missing);
        lib.resolve(t.InitSubSystem, "SDL_InitSubSystem", missing);
        lib.resolve(t.QuitSubSystem, "SDL_QuitSubSystem", missing);
        lib.resolve(t.OpenAudioDevice, "SDL_OpenAudioDevice", missing);
        lib.resolve(t.PauseAudioDevice, "SDL_PauseAudioDevice", missing);
        lib.resolve(t.CloseAudioDevice, "SDL_CloseAudioDevice", missing);
        lib.resolve(t.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus", missing);
    });
}

namespace {
LibraryAtFirstUse<SdlLibrary>& loaded() {
    static LibraryAtFirstUse<SdlLibrary> l(loadSdl, kSdlName);
    return l;
}
} // namespace

Result<const SdlLibrary*> sdl() {
    return loaded().get();
}

void useSdlName(const std::string& name) {
    loaded().useName(name);
}

} // namespace vorlix
