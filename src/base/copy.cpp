#include "base/copy.h"

#include <cerrno>

#include "base/system.h"
#ifdef _WIN32
#include <io.h>
#endif

namespace vorlix {

namespace {

constexpr const char* kEndsEarly = "the file ends before the data does";

#ifdef _WIN32
std::int64_t readAt(int fd, void* buf, std::size_t n, std::uint64_t off) {
    if (::_lseeki64(fd, static_cast<__int64>(off), SEEK_SET) < 0) return -1;
    return ::_read(fd, buf, static_cast<unsigned>(n));
}
std::int64_t writeSome(int fd, const void* buf, std::size_t n) {
    return ::_write(fd, buf, static_cast<unsigned>(n));
}
#else
std::int64_t readAt(int fd, void* buf, std::size_t n, std::uint64_t off) {
    return ::pread(fd, buf, n, static_cast<off_t>(off));
}
std::int64_t writeSome(int fd, const void* buf, std::size_t n) {
    return ::write(fd, buf, n);
}
#endif

std::uint64_t positionOf(int fd) {
#ifdef _WIN32
    const __int64 at = ::_lseeki64(fd, 0, SEEK_CUR);
#else
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
#endif
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

// Through the placed buffer: read what the source gives, write all of it.
Status copyThroughBuffer(int inFd, std::uint64_t from, int outFd, std::uint64_t to,
                         std::uint64_t size, CopyBuffer& buffer) {
    while (size > 0) {
        std::uint8_t* buf = buffer.at(bufferPlace(from, to));
        const std::size_t want =
            size < CopyBuffer::kSize ? static_cast<std::size_t>(size) : CopyBuffer::kSize;
        const std::int64_t got = readAt(inFd, buf, want, from);
        if (got < 0) {
            if (errno == EINTR) continue;
            return systemError("", errno, ErrorCode::ReadFailed);
        }
        if (got == 0) return Error{"", kEndsEarly, -1, -1, ErrorCode::CutShort};
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const std::int64_t n =
                writeSome(outFd, buf + done, static_cast<std::size_t>(got) - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return systemError("", errno, ErrorCode::WriteFailed);
            }
            if (n == 0) return systemError("", ENOSPC, ErrorCode::WriteFailed);
            done += static_cast<std::size_t>(n);
        }
        from += static_cast<std::uint64_t>(got);
        to += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
    return Done{};
}

} // namespace

std::uint8_t* CopyBuffer::at(std::size_t inPage) {
    if (!block_) block_.emplace(kSize);
    return block_->placeAt(inPage % kPage);
}

std::size_t bufferPlace(std::uint64_t from, std::uint64_t to) {
    constexpr std::uint64_t page = CopyBuffer::kPage;
    // The string copy is slow when its target lies 1 to 31 bytes past its
    // source within a page; 63 leaves a margin. Reading, the buffer is the
    // target (shift past the source); writing, the file is (to - buffer).
    auto slow = [](std::uint64_t past) { return past >= 1 && past <= 63; };
    std::uint64_t shift = page / 2;
    if (slow((to - from - shift) % page)) shift = page / 4;
    return static_cast<std::size_t>((from + shift) % page);
}

Status copyRange(int inFd, std::uint64_t inOffset, int outFd, std::uint64_t size,
                 CopyBuffer& buffer) {
    std::uint64_t to = positionOf(outFd);
#ifdef __linux__
    const bool kernel =
        buffer.way() == CopyWay::Kernel ||
        (buffer.way() == CopyWay::Choose && inOffset % CopyBuffer::kPage == to % CopyBuffer::kPage);
    while (kernel && size > 0) {
        loff_t from = static_cast<loff_t>(inOffset);
        const std::size_t want = size > (1u << 30) ? (1u << 30) : static_cast<std::size_t>(size);
        const ssize_t n = ::copy_file_range(inFd, &from, outFd, nullptr, want, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Not between these two files: the buffer does the rest.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
            // Only a full target is known to be the target's fault here.
            const int err = errno;
            const ErrorCode code = codeOf(err, ErrorCode::ReadFailed);
            return systemError("", err, code == ErrorCode::NoSpace ? code : ErrorCode::ReadFailed);
        }
        // The source ended, or this file system copies no more this way: the
        // buffer tells which.
        if (n == 0) break;
        inOffset += static_cast<std::uint64_t>(n);
        to += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
#endif
    return copyThroughBuffer(inFd, inOffset, outFd, to, size, buffer);
}

} // namespace vorlix
