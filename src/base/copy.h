#pragma once
// Copying a byte range of one file to the end of another as fast as a plain
// file copy, whatever the two offsets.
//
// The CPU's string copy, which the kernel uses for page-cache data, runs at
// a tenth of its speed on some processors when the target is a few bytes past
// the source within a page. A bank's 12-byte header puts every sound exactly
// there, for the kernel's own copy and for any page-aligned buffer. So the
// kernel copies (copy_file_range, which lets a reflinking file system share
// blocks) only where both offsets sit at the same place within a page;
// elsewhere the bytes go through one buffer placed half a page from the
// source's place, far from both slow cases.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/error.h"
#include "base/placed_buffer.h"

namespace vorlix {

// Which way the bytes go: chosen per copy, or one way forced (tests, and
// measuring the two against each other).
enum class CopyWay { Choose, Kernel, Buffer };

// The buffer of one run (a bank written, a bank extracted), reused for every
// copy in it. Memory is taken on first use only: a run of aligned copies
// never needs it.
class CopyBuffer {
  public:
    // A quarter of a MiB: with larger writes into a new file, extraction
    // on a virtual machine here often took twice cp's time (10 x 100 MB:
    // 0.64-0.98 s with half a MiB, 0.36-0.43 s with a quarter, cp
    // 0.36-0.47), likely from the large page-cache blocks they ask for.
    static constexpr std::size_t kSize = std::size_t{1} << 18;
    static constexpr std::size_t kPage = PlacedBuffer::kPage;

    explicit CopyBuffer(CopyWay way = CopyWay::Choose) : way_(way) {}

    CopyWay way() const { return way_; }
    // kSize bytes starting at an address whose place within a page is
    // inPage (below kPage).
    std::uint8_t* at(std::size_t inPage);

  private:
    CopyWay way_;
    std::optional<PlacedBuffer> block_;
};

// Where within a page the buffer goes for a copy from source offset from to
// target offset to: half a page past the source, or a quarter when half would
// put the target just past the buffer.
std::size_t bufferPlace(std::uint64_t from, std::uint64_t to);

// Copies size bytes of inFd from inOffset to outFd at its current position,
// which advances by size. A source that ends early is an error (CutShort);
// a failure on the target's side (a full disk) is one inWriting(). The error
// names no file: the caller knows both.
Status copyRange(int inFd, std::uint64_t inOffset, int outFd, std::uint64_t size,
                 CopyBuffer& buffer);

} // namespace vorlix
