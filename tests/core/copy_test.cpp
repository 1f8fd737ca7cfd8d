/*
 * Checks that copying ranges of one file into another gives the same bytes whichever CopyWay is
 * used, and that an output file ends up whole or absent. copyRun goes the normal way: open the
 * source, create the output, write the header, copy each range through one buffer, commit;
 * expected builds the same result in memory. The failure tests look at which side gets the blame,
 * a source that ends early or a target that is full.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/copy.h"
#include "base/fileio.h"
#include "test_support.h"

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vorlix {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The same seed gives the same bytes on each run, so a failure can be repeated. Random content
// makes a shifted or repeated piece show up.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

struct Range {
    std::uint64_t from; // in the source
    std::uint64_t size;
};

// Writes header, then each range of source in turn through one buffer, and
// returns the file written.
std::string copyRun(const TempDir& dir, const fs::path& source, const std::string& header,
                    const std::vector<Range>& ranges, CopyWay way) {
    InFile in;
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has
    // to return a string.
    EXPECT_TRUE(in.open(source));
    OutFile out;
    EXPECT_TRUE(out.createBeside(dir / "out"));
    EXPECT_TRUE(out.write({reinterpret_cast<const std::uint8_t*>(header.data()), header.size()}));
    CopyBuffer buffer(way);
    for (const Range& r : ranges)
        EXPECT_TRUE(out.copyFrom(in, r.from, r.size, &buffer));
    EXPECT_TRUE(out.commit());
    return readFile(dir / "out");
}

std::string expected(const std::string& source, const std::string& header,
                     const std::vector<Range>& ranges) {
    std::string s = header;
    for (const Range& r : ranges)
        s += source.substr(r.from, r.size);
    return s;
}

TEST(CopyRange, EveryWayGivesTheSameBytesAtAnyOffsets) {
    TempDir dir;
    const std::string source = randomBytes(9 * kMiB + 4099, 1);
    writeFile(dir / "source", source);
    struct Case {
        std::size_t header;
        std::vector<Range> ranges;
    };
    // Sizes lie one below, at and one above a page of 4096 bytes, a MiB and the buffer's size.
    // Header and source offset vary, so that the places of source and target within a page
    // sometimes agree and sometimes differ. Each range has to end inside the source's 9 MiB + 4099
    // bytes.
    const std::vector<Case> cases = {
        {0, {{0, 0}}},
        {12, {{0, 1}}},
        {12, {{0, 4095}}},
        {0, {{12, 4096}}},
        {4095, {{1, 4097}}},
        {12, {{0, kMiB - 1}}},
        {0, {{12, kMiB}}},
        {12, {{0, CopyBuffer::kSize - 1}, {1, CopyBuffer::kSize}, {4096, CopyBuffer::kSize + 1}}},
        {4096, {{4096, kMiB + 1}}},   // same place within a page
        {2061, {{13, 3 * kMiB + 5}}}, // half a page past would put the file 1 byte past
        {7, {{4099, 7 * kMiB}}},
        {12, {{3, 9 * kMiB}}}, // longer than the pieces written back one by one
        // A bank's run: sounds of odd sizes one after another behind its header.
        {12, {{0, 4084}, {0, 2 * kMiB + 3}, {5, 4096}, {4096, kMiB - 1}, {1, 1}}},
    };
    for (CopyWay way : {CopyWay::Choose, CopyWay::Kernel, CopyWay::Buffer}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + ", header " +
                         std::to_string(c.header) + ", first size " +
                         std::to_string(c.ranges.front().size));
            const std::string header = randomBytes(c.header, 2);
            const std::string got = copyRun(dir, dir / "source", header, c.ranges, way);
            const std::string want = expected(source, header, c.ranges);
            // Sizes first, then a plain comparison: EXPECT_EQ on the strings could print megabytes
            // of random bytes.
            ASSERT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want);
        }
    }
}

// Pieces already complete are written back beside the copy while it goes
// on: the file stays byte-exact through a patch of its head, a run of many
// short copies, and a discard or an end without commit leaves nothing.
TEST(CopyRange, AFileWrittenBackInPiecesIsWholeOrGone) {
    TempDir dir;
    const std::string source = randomBytes(20 * kMiB + 5, 6);
    writeFile(dir / "source", source);
    const auto bytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    enum class End { Commit, Discard, Drop };
    struct Case {
        std::vector<Range> ranges;
        End end;
    };
    // 30 copies of 700 KiB make about 20.5 MiB, so the long total is reached by many calls and not
    // by one.
    const std::vector<Range> many(30, Range{12, 700 * 1024});
    const std::vector<Case> cases = {
        {{{0, 20 * kMiB + 5}}, End::Commit},
        {many, End::Commit},
        {{{5, 20 * kMiB}}, End::Discard},
        {{{0, 17 * kMiB}}, End::Drop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("copies " + std::to_string(c.ranges.size()) + ", end " +
                     std::to_string(static_cast<int>(c.end)));
        const std::string head = randomBytes(12, 7), patch = "PTCH", tail = randomBytes(99, 8);
        // Clears the file committed by the case before; otherwise the count below would find two
        // files after a discard or a drop.
        fs::remove(dir / "out");
        {
            // The inner block ends the life of out before the folder is looked at: for End::Drop,
            // going out of scope is what has to remove the unfinished file.
            InFile in;
            ASSERT_TRUE(in.open(dir / "source"));
            OutFile out;
            ASSERT_TRUE(out.createBeside(dir / "out"));
            ASSERT_TRUE(out.write(bytes(head)));
            CopyBuffer buffer;
            for (const Range& r : c.ranges)
                ASSERT_TRUE(out.copyFrom(in, r.from, r.size, &buffer));
            ASSERT_TRUE(out.write(bytes(tail)));
            // Goes back into the head after the last byte is written: bytes 4 to 7 change, and
            // everything behind them stays in place.
            ASSERT_TRUE(out.writeAt(4, bytes(patch)));
            if (c.end == End::Commit) {
                ASSERT_TRUE(out.commit());
            }
            if (c.end == End::Discard) out.discard();
        }
        if (c.end != End::Commit) {
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                      1);
            continue;
        }
        std::string want = expected(source, head, c.ranges) + tail;
        want.replace(4, patch.size(), patch);
        const std::string got = readFile(dir / "out");
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

TEST(CopyRange, ASourceThatEndsEarlyIsReportedAsTheSourcesFault) {
    TempDir dir;
    writeFile(dir / "source", randomBytes(kMiB + 100, 3));
    for (CopyWay way : {CopyWay::Choose, CopyWay::Kernel, CopyWay::Buffer}) {
        for (std::uint64_t from : {std::uint64_t{0}, std::uint64_t{12}, kMiB + 100}) {
            SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + " from " +
                         std::to_string(from));
            InFile in;
            ASSERT_TRUE(in.open(dir / "source"));
            OutFile out;
            ASSERT_TRUE(out.createBeside(dir / "out"));
            CopyBuffer buffer(way);
            // 2^20 is a multiple of 4096, so the three requests are for kMiB + 200, kMiB + 188 and
            // kMiB + 100 bytes. The first two run 100 bytes past the end of the source; the third
            // starts right at its end and finds nothing.
            const Status copied = out.copyFrom(in, from, kMiB + 200 - from % 4096, &buffer);
            ASSERT_FALSE(copied);
            EXPECT_EQ(copied.error().reason, "the file ends before the data does");
            EXPECT_EQ(copied.error().code, ErrorCode::CutShort);
            EXPECT_FALSE(copied.error().inWriting());
        }
    }
}

#ifdef __linux__
TEST(CopyRange, BetweenFileSystemsTheKernelWayFallsBackToTheBuffer) {
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec)) GTEST_SKIP() << "no /dev/shm";
    if (::access("/dev/shm", W_OK | X_OK) != 0) GTEST_SKIP() << "/dev/shm is not writable here";
    TempDir dir;
    // The process id keeps the files of runs going on at the same time apart.
    const fs::path shared = fs::path("/dev/shm") / ("vorlix-copy-" + std::to_string(::getpid()));
    const std::string source = randomBytes(3 * kMiB + 1, 4);
    writeFile(shared, source);
    const std::vector<Range> ranges = {{0, 3 * kMiB + 1}, {4096, kMiB}};
    const std::string got = copyRun(dir, shared, "", ranges, CopyWay::Kernel);
    // A failed check inside copyRun does not end this test, so the shared file is still removed.
    fs::remove(shared, ec);
    EXPECT_TRUE(got == expected(source, "", ranges));
}

TEST(CopyRange, AFullTargetIsReportedAsTheTargetsFault) {
    TempDir dir;
    writeFile(dir / "source", randomBytes(2 * kMiB, 5));
    for (CopyWay way : {CopyWay::Choose, CopyWay::Kernel, CopyWay::Buffer}) {
        SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)));
        InFile in;
        ASSERT_TRUE(in.open(dir / "source"));
        // The device can be opened for writing, but each write to it fails with ENOSPC.
        int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fd < 0) GTEST_SKIP() << "no /dev/full";
        CopyBuffer buffer(way);
        // The result is kept and the descriptor closed before the assertions, as a failed ASSERT
        // leaves the function at once.
        const Status r = copyRange(in.fd(), 0, fd, 2 * kMiB, buffer);
        ::close(fd);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().reason, std::generic_category().message(ENOSPC));
        EXPECT_EQ(r.error().code, ErrorCode::NoSpace);
        EXPECT_EQ(r.error().systemError, ENOSPC);
        EXPECT_TRUE(r.error().inWriting());
    }
}
#endif

TEST(BufferPlace, KeepsBothCopiesOfTheBufferWayFarFromTheSlowCase) {
    // Reading, the buffer is the target; writing, the file is.
    for (std::uint64_t from : {0u, 12u, 4095u, 4096u + 7u})
        for (std::uint64_t to = from; to < from + 4096; ++to) {
            const std::uint64_t place = bufferPlace(from, to);
            ASSERT_LT(place, 4096u);
            // The subtraction may wrap below zero, which does no harm because 2^64 is a multiple
            // of 4096: place 0 and from 12 give 4084. Slow is a target 1 to 63 bytes past its
            // source within a page. Reading has to avoid distance 0 as well; writing may have it.
            const std::uint64_t reading = (place - from) % 4096;
            const std::uint64_t writing = (to - place) % 4096;
            EXPECT_GT(reading, 63u) << from << " to " << to;
            EXPECT_FALSE(writing >= 1 && writing <= 63) << from << " to " << to;
        }
    CopyBuffer buffer;
    // The address modulo 4096 equals place only if the buffer itself starts on a page boundary.
    for (std::size_t place : {0u, 1u, 2060u, 4095u})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.at(place)) % 4096, place);
}

} // namespace
} // namespace vorlix
