/*
 * Checks how files are named while being written, which files may be read, and how untrusted text
 * is shown. The naming tests first check the pattern of a temporary name by itself, then drive the
 * bank writer, the safe copy, the WAV conversion and the extraction with names at the limit of 255
 * bytes. The reading test puts a pipe, devices, a socket and a folder before both InFile and
 * copyFileSafely, and expects one reason from the two. Tests that touch the disk work in a TempDir
 * of their own, so they share no state and need no order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"
#include "rts/reader.h"
#include "rts/writer.h"
#include "sound/voc2wav.h"
#include "sound_files.h"
#include "test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {
// Success gives an empty text, so one comparison against the expected reason covers both a wrong
// reason and an open that should have failed but did not.
std::string reasonOf(const Status& s) {
    return s ? std::string() : s.error().reason;
}
} // namespace

// A temporary name is a dot, the stem, a dot, sixteen hex digits and ".part", which is 23 bytes
// around the stem. Within 255 bytes that leaves 232 for the stem, so longer stems are cut at their
// end.
TEST(TemporaryName, FitsWheneverTheFinalNameFitsAndIsRecognised) {
    struct Case {
        std::string stem;
        std::size_t expectedSize;
    };
    const std::string accented = "\xC3\xA9"; // two bytes, never split
    // An empty stem still keeps both dots, giving 23 bytes. A stem of 231 bytes plus a two-byte
    // letter makes 233, one too many; cutting one byte would leave half a letter, so the result is
    // 254 bytes and not 255.
    const Case cases[] = {
        {"out.rts", 1 + 7 + 1 + 16 + 5},
        {"", 1 + 1 + 16 + 5},
        {std::string(255, 'a'), 255},
        {std::string(231, 'a'), 254},
        {std::string(232, 'a'), 255},
        {std::string(231, 'a') + accented, 254}, // the accent would end at 256: dropped whole
    };
    for (const auto& c : cases) {
        const std::string name = temporaryName(c.stem, 0x0123456789abcdefULL);
        EXPECT_EQ(name.size(), c.expectedSize) << c.stem.size();
        EXPECT_TRUE(name.ends_with(".0123456789abcdef.part")) << name;
        EXPECT_TRUE(isTemporaryName(name)) << name;
    }
}

// The rejected names come close to the pattern: upper-case digits, fifteen digits, no leading dot,
// a longer suffix, a dash for the second dot. The last one has a single dot before the digits,
// whereas a name made from an empty stem has two.
TEST(TemporaryName, OnlyItsOwnPatternIsRecognised) {
    const char* others[] = {
        "out.rts",
        ".out.rts.part",
        ".out.0123456789ABCDEF.part",
        ".out.0123456789abcde.part",
        "x.0123456789abcdef.part",
        ".out.0123456789abcdef.parts",
        ".out-0123456789abcdef.part",
        ".0123456789abcdef.part",
    };
    for (const char* n : others)
        EXPECT_FALSE(isTemporaryName(n)) << n;
}

TEST(TemporaryName, ABankNamedAtTheLengthLimitIsWritten) {
    TempDir tmp;
    std::array<BankSound, kSounds> sounds;
    for (int i = 0; i < kSounds; ++i) {
        sounds[i].path = tmp / ("s" + std::to_string(i) + ".voc");
        writeFile(sounds[i].path, "Creative Voice File\x1a");
        sounds[i].entryName = "SOUND__" + std::to_string(i);
    }
    // 251 letters and ".rts" make exactly 255 bytes, so a temporary name that merely added to the
    // final one would be too long to create.
    const fs::path out = tmp / (std::string(251, 'b') + ".rts");
    auto err = writeBank(out, sounds);
    ASSERT_TRUE(err) << err.error().message();
    EXPECT_TRUE(fs::exists(out));
}

namespace {
// The order in which a directory is iterated is unspecified, so the names are sorted to make
// comparisons with a fixed list repeatable.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(fromPath(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Every write that goes through a temporary name works where the final name
// of 255 bytes does, and leaves only that name behind.
TEST(TemporaryName, EveryWriteWorksAtTheLengthLimit) {
    TempDir tmp;
    const std::string longName = std::string(251, 'c') + ".voc";
    // The conversion has to parse its input, so this is a sound with a header, a data block and an
    // end, unlike the bare signatures used for the bank above.
    const std::string vocBytes = header() + sound1(0xA6, 0, u8({1, 2, 3, 4})) + kEnd;
    writeFile(tmp / "in.voc", vocBytes);

    fs::create_directory(tmp / "copies");
    ASSERT_TRUE(copyFileSafely(tmp / "in.voc", tmp / "copies" / longName));
    // Comparing the whole listing, and not just looking for the final name, also catches a
    // temporary file left behind.
    EXPECT_EQ(namesIn(tmp / "copies"), std::vector<std::string>{longName});
    EXPECT_EQ(readFile(tmp / "copies" / longName), vocBytes);

    const std::string longWav = std::string(251, 'w') + ".wav";
    fs::create_directory(tmp / "wav");
    const auto c = voc::convertToWav(tmp / "in.voc", tmp / "wav" / longWav);
    ASSERT_TRUE(c.ok()) << c.error().message();
    EXPECT_EQ(namesIn(tmp / "wav"), std::vector<std::string>{longWav});

#ifndef _WIN32 // Windows limits the whole path instead
    // The limit of 255 bytes holds for one part of a path, so a folder with a name that long must
    // leave the files inside it their full length.
    const fs::path folder = tmp / std::string(255, 'f');
    fs::create_directory(folder);
    writeFile(tmp / "bank.rts",
              buildBank({{12, static_cast<std::uint32_t>(vocBytes.size()), "SOUND"}}, vocBytes));
    // The five letters of the entry are padded with spaces to eight, hence the three spaces in the
    // expected file name.
    const ExtractResult r = extractBank(tmp / "bank.rts", folder);
    ASSERT_TRUE(r.status) << r.status.error().message();
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"SOUND   .voc"});
#endif
}

#ifndef _WIN32
// A pipe or device would block a reader or never end: refused at once, by
// what it is, wherever a chosen file is read.
TEST(InFile, RefusesWhatIsNotARegularFile) {
    TempDir tmp;
    ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0644), 0);
    // Held open for writing, so that even a blocking open would return.
    const int writer = ::open((tmp / "pipe").c_str(), O_RDWR | O_NONBLOCK);
    // The descriptor stays open until the end of the test, because closing it would leave the pipe
    // without a writer.
    ASSERT_GE(writer, 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (tmp / "sock").string();
    // The address holds the path in a fixed array that must also take the closing NUL, so the
    // length has to be strictly less than the array; the copy below then takes size + 1 bytes.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    // Binding is enough to make the socket appear as a file; nothing has to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    fs::create_directory(tmp / "dir");
    fs::create_directory(tmp / "copies");
    fs::create_symlink(tmp / "pipe", tmp / "link-to-pipe");

    struct Case {
        fs::path path;
        std::string reason;
    };
    const Case cases[] = {
        {tmp / "pipe", "it is a named pipe, not a regular file"},
        {tmp / "link-to-pipe", "it is a named pipe, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {"/dev/null", "it is a device, not a regular file"},
        {tmp / "sock", "it is a socket, not a regular file"},
        {tmp / "dir", "it is a folder"},
    };
    // A refused open must leave no descriptor behind, and the copy must give the same reason as
    // the open. The target folder is looked at after the loop, so a partial or temporary file from
    // one of the cases would show there.
    for (const auto& c : cases) {
        InFile in;
        EXPECT_EQ(reasonOf(in.open(c.path)), c.reason) << c.path;
        EXPECT_EQ(in.fd(), -1);
        EXPECT_EQ(reasonOf(copyFileSafely(c.path, tmp / "copies" / "x.voc")), c.reason) << c.path;
    }
    EXPECT_TRUE(namesIn(tmp / "copies").empty());

    // A regular file reads as before, blocking reads and all.
    writeFile(tmp / "plain", "bytes");
    InFile in;
    ASSERT_TRUE(in.open(tmp / "plain"));
    // Opening without blocking is how a pipe can be looked at without waiting; for a regular file
    // the flag must not remain on the descriptor handed out.
    EXPECT_EQ(::fcntl(in.fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(in.size(), 5u);
    ::close(sock);
    ::close(writer);
}
#endif

TEST(Printable, EscapesWhatCouldSteerATerminalAndKeepsTheRest) {
    struct Case {
        std::string in, out;
    };
    // The C1 case is written as two literals because a hex escape takes in every hex digit that
    // follows it: in one literal, the 3 and 1 of "31m" would become part of the escape.
    const Case cases[] = {
        {"HELLO   .wav", "HELLO   .wav"},
        {"caf\xC3\xA9 \xD0\x96", "caf\xC3\xA9 \xD0\x96"}, // letters stay
        {"C:\\SOUNDS\\a.voc", "C:\\SOUNDS\\a.voc"},       // separators stay
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},       // title change
        {"\x1b[2J", "\\x1b[2J"},                          // clear screen
        {std::string("AB\0CD", 5), "AB\\x00CD"},          // NUL keeps the rest
        {"a\nb\rc\td\x7f", "a\\x0ab\\x0dc\\x09d\\x7f"},   // one line
        {"\xC2\x9B"
         "31m",
         "\\u{009b}31m"},                                  // C1 CSI
        {"\x9b\x80\xff", "\\x9b\\x80\\xff"},               // not UTF-8
        {"\xC0\xAF", "\\xc0\\xaf"},                        // overlong
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},               // surrogate
        {"abc\xE2\x80\xAEgpj.exe", "abc\\u{202e}gpj.exe"}, // right-to-left override
        {"x\xE2\x80\xA8y", "x\\u{2028}y"},                 // line separator
        {"\xF0\x9F\x94\x8A", "\xF0\x9F\x94\x8A"},          // four-byte character
        {"\xF0\x9F\x94", "\\xf0\\x9f\\x94"},               // cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable(c.in), c.out);
}
