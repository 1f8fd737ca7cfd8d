#include "sound/sndfile_library.h"

#include <memory>
#include <mutex>
#include <vector>

#include "base/library.h"

namespace vorlix {

#ifdef _WIN32
const char* const kSndfileName = "libsndfile.dll";
#else
const char* const kSndfileName = "libsndfile.so.1";
#endif

Result<SndfileLibrary> loadSndfile(const std::string& name) {
    auto lib = Library::open(name);
    if (!lib)
        return Error{name, "cannot be loaded: " + lib.error().reason, -1, -1, lib.error().code};
    SndfileLibrary t;
    std::string missing;
    lib->resolve(t.open_virtual, "sf_open_virtual", missing);
    lib->resolve(t.close, "sf_close", missing);
    lib->resolve(t.readf_double, "sf_readf_double", missing);
    lib->resolve(t.seek, "sf_seek", missing);
    lib->resolve(t.error, "sf_error", missing);
    lib->resolve(t.strerror, "sf_strerror", missing);
    if (!missing.empty())
        return Error{name, "cannot be used: it has no " + missing, -1, -1, ErrorCode::BadData};
    lib->keep();
    return t;
}

namespace {
struct Loaded {
    std::mutex m;
    std::string name = kSndfileName;
    // Every table handed out stays where it is, also after a test names
    // another library.
    std::vector<std::unique_ptr<Result<SndfileLibrary>>> tables;
    Result<SndfileLibrary>* current = nullptr;
};
Loaded& loaded() {
    static Loaded l;
    return l;
}
} // namespace

Result<const SndfileLibrary*> sndfile() {
    Loaded& l = loaded();
    const std::lock_guard lock(l.m);
    if (!l.current) {
        l.tables.push_back(std::make_unique<Result<SndfileLibrary>>(loadSndfile(l.name)));
        l.current = l.tables.back().get();
    } else if (!*l.current) {
        // Asked again: one installed meanwhile is taken without a restart.
        *l.current = loadSndfile(l.name);
    }
    if (!*l.current) return l.current->error();
    return &**l.current;
}

void useSndfileName(const std::string& name) {
    Loaded& l = loaded();
    const std::lock_guard lock(l.m);
    l.name = name;
    l.current = nullptr;
}

} // namespace vorlix
