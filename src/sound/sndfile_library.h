#pragma once
// libsndfile, opened at the first sound that needs it (Ogg Vorbis, FLAC and
// WAV other than 8- or 16-bit PCM), never at start-up. The programs compile
// against its header for the types alone and do not link it.

#include <sndfile.h>

#include <string>

#include "base/error.h"

namespace vorlix {

struct SndfileLibrary {
    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_readf_double) readf_double = nullptr;
    decltype(&sf_seek) seek = nullptr;
    decltype(&sf_error) error = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
};

// The system's libsndfile: "libsndfile.so.1", or libsndfile.dll beside the
// program on Windows.
extern const char* const kSndfileName;

// The library of that name with every function above, or why not (naming the
// library, and the function it lacks).
Result<SndfileLibrary> loadSndfile(const std::string& name);

// libsndfile, loaded at the first call and kept; after a failure each call
// tries again, so that one installed while the program runs is found.
Result<const SndfileLibrary*> sndfile();

// Tests: the name sndfile() loads from now on (it forgets what it loaded).
void useSndfileName(const std::string& name);

} // namespace vorlix
