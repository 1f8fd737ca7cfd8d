#pragma once
// A buffer that a read or write is placed in so that the kernel's copy
// between it and the page cache runs fast. That copy is slow on some CPUs
// when the target lies a few bytes past the source within a page, which is
// where a page-aligned buffer and an unaligned file offset put it; placed
// half a page off the file offset's place within its page, it never is.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vorlix {

class PlacedBuffer {
  public:
    static constexpr std::size_t kPage = 4096;

    explicit PlacedBuffer(std::size_t capacity)
        : region_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity + kPage)),
          capacity_(capacity), start_(region_.get()) {}

    std::size_t capacity() const { return capacity_; }
    std::uint8_t* data() const { return start_; }

    // Moves the start to suit the bytes at fileOffset of the file read or
    // written through it, carrying the first `keep` bytes along.
    std::uint8_t* placeFor(std::uint64_t fileOffset, std::size_t keep = 0) {
        return placeAt(static_cast<std::size_t>((fileOffset + kPage / 2) % kPage), keep);
    }

    // Moves the start to this place within a page (below kPage), carrying
    // the first `keep` bytes along.
    std::uint8_t* placeAt(std::size_t inPage, std::size_t keep = 0) {
        const auto base = reinterpret_cast<std::uintptr_t>(region_.get());
        const std::size_t shift = (inPage + kPage - base % kPage) % kPage;
        std::uint8_t* to = region_.get() + shift;
        if (keep > 0 && to != start_) std::memmove(to, start_, keep);
        start_ = to;
        return start_;
    }

  private:
    std::unique_ptr<std::uint8_t[]> region_;
    std::size_t capacity_;
    std::uint8_t* start_;
};

} // namespace vorlix
