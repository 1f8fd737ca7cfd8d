#include "preview/sdl_library.h"

#include <memory>
#include <mutex>
#include <vector>

#include "base/library.h"

namespace vorlix {

#ifdef _WIN32
const char* const kSdlName = "SDL2.dll";
#else
const char* const kSdlName = "libSDL2-2.0.so.0";
#endif

Result<SdlLibrary> loadSdl(const std::string& name) {
    auto lib = Library::open(name);
    if (!lib)
        return Error{name, "cannot be loaded: " + lib.error().reason, -1, -1, lib.error().code};
    SdlLibrary t;
    std::string missing;
    lib->resolve(t.GetError, "SDL_GetError", missing);
    lib->resolve(t.SetHint, "SDL_SetHint", missing);
    lib->resolve(t.SetMainReady, "SDL_SetMainReady", missing);
    lib->resolve(t.InitSubSystem, "SDL_InitSubSystem", missing);
    lib->resolve(t.QuitSubSystem, "SDL_QuitSubSystem", missing);
    lib->resolve(t.OpenAudioDevice, "SDL_OpenAudioDevice", missing);
    lib->resolve(t.PauseAudioDevice, "SDL_PauseAudioDevice", missing);
    lib->resolve(t.CloseAudioDevice, "SDL_CloseAudioDevice", missing);
    lib->resolve(t.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus", missing);
    if (!missing.empty())
        return Error{name, "cannot be used: it has no " + missing, -1, -1, ErrorCode::BadData};
    // SDL's audio thread runs code of the library until the device closes.
    lib->keep();
    return t;
}

namespace {
struct Loaded {
    std::mutex m;
    std::string name = kSdlName;
    // Every table handed out stays where it is, also after a test names
    // another library.
    std::vector<std::unique_ptr<Result<SdlLibrary>>> tables;
    Result<SdlLibrary>* current = nullptr;
};
Loaded& loaded() {
    static Loaded l;
    return l;
}
} // namespace

Result<const SdlLibrary*> sdl() {
    Loaded& l = loaded();
    const std::lock_guard lock(l.m);
    if (!l.current) {
        l.tables.push_back(std::make_unique<Result<SdlLibrary>>(loadSdl(l.name)));
        l.current = l.tables.back().get();
    } else if (!*l.current) {
        // Asked again: one installed meanwhile is taken without a restart.
        *l.current = loadSdl(l.name);
    }
    if (!*l.current) return l.current->error();
    return &**l.current;
}

void useSdlName(const std::string& name) {
    Loaded& l = loaded();
    const std::lock_guard lock(l.m);
    l.name = name;
    l.current = nullptr;
}

} // namespace vorlix
