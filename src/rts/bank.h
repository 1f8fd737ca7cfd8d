#pragma once
// Layout of a bank file: a 12-byte header ("IWAD", entry count, directory
// offset), the sounds' bytes back to back, then 16-byte directory entries
// (offset, size, eight-byte name).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlix {

inline constexpr std::string_view kSignature = "IWAD";
inline constexpr std::string_view kStartMarker = "REMOSTRT";
inline constexpr std::string_view kStopMarker = "REMOSTOP";
inline constexpr int kHeaderSize = 12;
inline constexpr int kEntrySize = 16;
inline constexpr int kNameSize = 8;
// A bank made from a list of sounds (the order list, create's operands)
// holds exactly this many, one for each ALT+F key.
inline constexpr int kSounds = 10;
// The one test of such a list's count.
inline constexpr bool fillsEveryKey(std::size_t sounds) {
    return sounds == static_cast<std::size_t>(kSounds);
}
inline constexpr int kWrittenEntries = kSounds + 2;
// The reader takes a directory entry only when it starts below 2^31 - 1 (its
// one-based position must fit a signed 32-bit number).
inline constexpr std::int64_t kEntryStartLimit = 2147483647LL;
// The most sound bytes of a bank of that many directory entries that opens
// again: its last entry, at 12 + total + 16 * (entries - 1), must start below
// that limit.
inline constexpr std::int64_t maxSoundBytes(std::int64_t entries) {
    return kEntryStartLimit - 1 - kHeaderSize - std::int64_t{kEntrySize} * (entries - 1);
}
inline constexpr std::int64_t kMaxTotalSoundBytes = maxSoundBytes(kWrittenEntries);

enum class SoundKind { Wav, Voc };

// "RIFF" first marks a WAV file; anything else, short data included, is VOC.
inline SoundKind kindOfData(std::string_view firstBytes) {
    return firstBytes.substr(0, 4) == "RIFF" ? SoundKind::Wav : SoundKind::Voc;
}
inline const char* extensionOf(SoundKind k) {
    return k == SoundKind::Wav ? ".wav" : ".voc";
}

} // namespace vorlix
