// The least a copy of a bank's byte ranges can cost on this machine: the
// same bytes as `vorlix-rts create` and `extract` move, with nothing else
// (no checks, no temporary names, no kinds), through one 256 KiB buffer
// placed at (source offset + 2048) mod 4096 (or + 1024, see place()), read
// with pread, written with write. bench/bank.sh measures the programs against it. For comparison,
// VORLIX_BENCH_KIB=n sets another size of buffer and VORLIX_BENCH_KERNEL=1
// copies each range with copy_file_range instead.
//   vorlix-bench-copy create BANK SOUND...
//   vorlix-bench-copy extract BANK FOLDER
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::size_t kSize = std::size_t{1} << 18;
constexpr std::size_t kPage = 4096;
unsigned char* block;
bool kernel;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "vorlix-bench-copy: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void writeAll(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) die("write");
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Half a page past the source, a quarter where half would put the target
// file 1 to 63 bytes past the buffer (the string copy's slow case).
std::size_t place(std::uint64_t from, std::uint64_t to) {
    const std::uint64_t past = (to - from - kPage / 2) % kPage;
    return (from + (past >= 1 && past <= 63 ? kPage / 4 : kPage / 2)) % kPage;
}

void copy(int in, std::uint64_t from, int out, std::uint64_t size) {
    std::uint64_t to = static_cast<std::uint64_t>(::lseek(out, 0, SEEK_CUR));
    while (kernel && size > 0) {
        loff_t at = static_cast<loff_t>(from);
        const ssize_t n = ::copy_file_range(in, &at, out, nullptr, size, 0);
        if (n <= 0) die("copy_file_range");
        from += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
    while (size > 0) {
        unsigned char* buf = block + place(from, to);
        const std::size_t want = size < kSize ? static_cast<std::size_t>(size) : kSize;
        const ssize_t got = ::pread(in, buf, want, static_cast<off_t>(from));
        if (got <= 0) die("read");
        writeAll(out, buf, static_cast<std::size_t>(got));
        from += static_cast<std::uint64_t>(got);
        to += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
}

void putLong(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t getLong(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s create BANK SOUND... | extract BANK FOLDER\n", argv[0]);
        return 2;
    }
    kernel = std::getenv("VORLIX_BENCH_KERNEL") != nullptr;
    if (const char* kib = std::getenv("VORLIX_BENCH_KIB"))
        kSize = std::strtoul(kib, nullptr, 10) << 10;
    block = static_cast<unsigned char*>(std::aligned_alloc(kPage, kSize + 2 * kPage));
    const std::string mode = argv[1];
    if (mode == "create") {
        const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0) die(argv[2]);
        const int n = argc - 3;
        std::vector<int> ins;
        std::vector<std::uint64_t> sizes;
        std::uint64_t total = 0;
        for (int i = 0; i < n; ++i) {
            const int in = ::open(argv[3 + i], O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (in < 0 || ::fstat(in, &st) != 0) die(argv[3 + i]);
            ins.push_back(in);
            sizes.push_back(static_cast<std::uint64_t>(st.st_size));
            total += sizes.back();
        }
        unsigned char head[12] = {'I', 'W', 'A', 'D'};
        putLong(head + 4, static_cast<std::uint32_t>(n));
        putLong(head + 8, static_cast<std::uint32_t>(12 + total));
        writeAll(out, head, sizeof head);
        for (int i = 0; i < n; ++i) {
            copy(ins[i], 0, out, sizes[i]);
            ::close(ins[i]);
        }
        std::vector<unsigned char> dir(16 * static_cast<std::size_t>(n));
        std::uint64_t at = 12;
        for (int i = 0; i < n; ++i) {
            putLong(&dir[16 * i], static_cast<std::uint32_t>(at));
            putLong(&dir[16 * i + 4], static_cast<std::uint32_t>(sizes[i]));
            dir[16 * i + 8] = 'S';
            dir[16 * i + 9] = static_cast<unsigned char>('0' + i % 10);
            at += sizes[i];
        }
        writeAll(out, dir.data(), dir.size());
        if (::close(out) != 0) die(argv[2]);
        return 0;
    }
    if (mode == "extract") {
        const int in = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (in < 0) die(argv[2]);
        unsigned char head[12];
        if (::pread(in, head, sizeof head, 0) != sizeof head) die("header");
        const std::uint32_t n = getLong(head + 4);
        std::vector<unsigned char> dir(16 * static_cast<std::size_t>(n));
        if (::pread(in, dir.data(), dir.size(), getLong(head + 8)) !=
            static_cast<ssize_t>(dir.size()))
            die("directory");
        if (::mkdir(argv[3], 0777) != 0 && errno != EEXIST) die(argv[3]);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t size = getLong(&dir[16 * i + 4]);
            if (size == 0) continue;
            const std::string name = std::string(argv[3]) + "/" + std::to_string(i) + ".snd";
            const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (out < 0) die(name);
            copy(in, getLong(&dir[16 * i]), out, size);
            if (::close(out) != 0) die(name);
        }
        return 0;
    }
    std::fprintf(stderr, "%s: unknown mode %s\n", argv[0], argv[1]);
    return 2;
}
