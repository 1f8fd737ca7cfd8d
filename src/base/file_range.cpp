/*
 * Serves views of a file range from a buffered window, reading the file again only when a request
 * falls outside it. A span points into that buffer, so use it before the next view call, which may
 * overwrite it.
 */
#include "base/file_range.h"

#include <algorithm>

#include "base/fileio.h"

namespace vorlix {

FileRange::FileRange(InFile& file, std::uint64_t begin, std::uint64_t size, std::size_t bufferSize)
    : file_(file), begin_(begin), size_(size), buf_(bufferSize) {}

std::optional<std::span<const std::uint8_t>> FileRange::view(std::uint64_t offset, std::size_t n) {
    // Also keeps size_ - offset below from wrapping.
    if (offset >= size_) return std::span<const std::uint8_t>{};
    if (n > size_ - offset) n = static_cast<std::size_t>(size_ - offset);
    if (n > buf_.capacity()) n = buf_.capacity();
    // With 50 bytes held from offset 100, a request for 30 at 120 is served from the buffer; one
    // for 31 reads again.
    if (offset >= bufAt_ && offset - bufAt_ <= bufLen_ && n <= bufLen_ - (offset - bufAt_))
        return std::span<const std::uint8_t>(buf_.data() + (offset - bufAt_), n);
    const std::uint64_t left = size_ - offset;
    const std::size_t want =
        left < buf_.capacity() ? static_cast<std::size_t>(left) : buf_.capacity();
    std::uint8_t* to = buf_.placeFor(begin_ + offset);
    const Result<std::size_t> got = file_.readAt(begin_ + offset, std::span(to, want));
    if (!got) {
        // The failed read may have overwritten part of the buffer, so the old window is dropped.
        bufLen_ = 0;
        return std::nullopt;
    }
    bufAt_ = offset;
    bufLen_ = *got;
    return std::span<const std::uint8_t>(to, std::min(n, bufLen_));
}

} // namespace vorlix
