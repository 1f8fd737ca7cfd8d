#pragma once
// A byte range of an open file read through one bounded buffer: a sound
// inside a bank or a whole loose file, VOC or WAV alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/placed_buffer.h"

namespace vorlix {

class InFile;

class FileRange {
  public:
    static constexpr std::size_t kDefaultBuffer = std::size_t{1} << 20;

    // [begin, begin + size) of file.
    FileRange(InFile& file, std::uint64_t begin, std::uint64_t size,
              std::size_t bufferSize = kDefaultBuffer);
    std::uint64_t size() const { return size_; }
    // Bytes [offset, offset + n) of the range, n at most the buffer's size; fewer
    // at the end of the range; nullopt when the file cannot be read.
    std::optional<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t n);

  private:
    InFile& file_;
    std::uint64_t begin_, size_;
    PlacedBuffer buf_;
    std::uint64_t bufAt_ = 0;
    std::size_t bufLen_ = 0;
};

} // namespace vorlix
