#pragma once
// Making a sound playable for the original game: any VOC, WAV, Ogg Vorbis or
// FLAC file that Vorlix decodes becomes the one WAV layout the original
// takes. One channel (stereo mixed down), PCM (ADPCM, A-law, mu-law, floating
// point and wider samples decoded), a 16-byte "fmt " chunk right after the
// RIFF header and "data" right after it. 8-bit sounds stay 8-bit (unsigned),
// anything wider becomes 16-bit (signed); the rate is kept, and a rate no
// game plays is refused.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "sound/sound_check.h"

namespace vorlix {

// Why a checked sound cannot be made playable; nullopt when it can.
std::optional<std::string> playableRefusal(const SoundCheck& sound);

// Writes the playable form of in as out: under a temporary name in out's
// folder, renamed over out only once complete and checked. in may be out.
// Gives what the conversion changed beyond the layout, one line each; on an
// error nothing was written.
Result<std::vector<std::string>> makePlayable(const std::filesystem::path& in,
                                              const std::filesystem::path& out);

} // namespace vorlix
