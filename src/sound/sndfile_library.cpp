/*
 * Binds six libsndfile functions by name at run time through the shared table loader. One
 * process-wide holder keeps the loader function and the library name, and both the fetching of the
 * table and a change of name go through it.
 */
#include "sound/sndfile_library.h"

#include "base/library.h"

namespace vorlix {

#ifdef _WIN32
const char* const kSndfileName = "libsndfile.dll";
#else
const char* const kSndfileName = "libsndfile.so.1";
#endif

Result<SndfileLibrary> loadSndfile(const std::string& name) {
    return loadTable<SndfileLibrary>(
        name, [](const Library& lib, SndfileLibrary& t, std::string& missing) {
            lib.resolve(t.open_virtual, "sf_open_virtual", missing);
            lib.resolve(t.close, "sf_close", missing);
            lib.resolve(t.readf_double, "sf_readf_double", missing);
            lib.resolve(t.seek, "sf_seek", missing);
            lib.resolve(t.error, "sf_error", missing);
            lib.resolve(t.strerror, "sf_strerror", missing);
        });
}

namespace {
// A function-local static is built at the first call, whichever of the two functions below makes
// it.
LibraryAtFirstUse<SndfileLibrary>& loaded() {
    static LibraryAtFirstUse<SndfileLibrary> l(loadSndfile, kSndfileName);
    return l;
}
} // namespace

Result<const SndfileLibrary*> sndfile() {
    return loaded().get();
}

void useSndfileName(const std::string& name) {
    loaded().useName(name);
}

} // namespace vorlix
