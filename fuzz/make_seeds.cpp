// Writes the seed corpora of the fuzz targets: small banks (written by the
// writer, hand-made odd ones, cut-short ones) and file-name sets.
// Usage: vorlix-fuzz-seeds CORPUS_DIR

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bank_bytes.h"
#include "rts/writer.h"
#include "voc_wav_bytes.h"
#include "whole_files.h"

namespace fs = std::filesystem;
using namespace vorlix;
using namespace vorlix::test;

namespace {

// Root of every path seed() writes. main sets it from its argument before it calls the first of
// the seed functions.
fs::path corpus;

// Stores one seed as corpus/target/name. create_directories accepts a folder that already exists,
// so many seeds can share a target, and a failed write ends the whole program with status 1.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(corpus / target);
    if (!writeFile(corpus / target / name, bytes)) {
        std::fprintf(stderr, "vorlix-fuzz-seeds: cannot write %s\n",
                     (corpus / target / name).string().c_str());
        std::exit(1);
    }
}

// A bank from ten sounds through the writer itself.
std::string writtenBank(const fs::path& tmp, const std::array<std::string, kSounds>& sounds,
                        const std::array<std::string, kSounds>& fileNames) {
    // The files s0 to s9 and bank.rts have fixed names in tmp, so a second call uses the same
    // paths again. The bank is therefore handed back as bytes, not as a path.
    std::array<BankSound, kSounds> in;
    auto names = deriveEntryNames(fileNames);
    for (int i = 0; i < kSounds; ++i) {
        fs::path p = tmp / ("s" + std::to_string(i));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before writeBank needs it.
        std::ofstream(p, std::ios::binary) << sounds[static_cast<std::size_t>(i)];
        in[static_cast<std::size_t>(i)] = BankSound{p, names[static_cast<std::size_t>(i)]};
    }
    fs::path out = tmp / "bank.rts";
    if (auto err = writeBank(out, in); !err) {
        std::fprintf(stderr, "vorlix-fuzz-seeds: %s\n", err.error().message().c_str());
        std::exit(1);
    }
    return readFile(out);
}

// A tiny but well-formed VOC: header, one 8-bit sound block at 10 kHz, terminator.
std::string tinyVoc(int samples) {
    // The samples climb from 128 in steps of 4 and start again after sixteen, so they stay between
    // 128 and 188.
    std::string d;
    for (int i = 0; i < samples; ++i)
        d += static_cast<char>(128 + (i % 16) * 4);
    // The rate byte 0x9C is 156, and 1000000 / (256 - 156) gives the 10000 Hz.
    return header() + sound1(0x9C, 0, d) + kEnd;
}

std::string tinyWav(int samples) {
    std::string d;
    for (int i = 0; i < samples; ++i)
        d += static_cast<char>(128 + (i % 8) * 8);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36. Ten samples give 46 in a file of 54 bytes.
    std::string w =
        "RIFF" + le32(static_cast<std::uint32_t>(36 + d.size())) + "WAVEfmt " + le32(16);
    // PCM, one channel, 11025 samples and as many bytes a second, one byte a frame, 8 bits a
    // sample. The byte rate and frame size must change along with the channels or bits.
    w += le16(1) + le16(1) + le32(11025) + le32(11025) + le16(1) + le16(8);
    return w + "data" + le32(static_cast<std::uint32_t>(d.size())) + d;
}

void bankSeeds(const fs::path& tmp) {
    std::array<std::string, kSounds> sounds, names;
    for (int i = 0; i < kSounds; ++i) {
        // Odd positions hold WAV and even ones VOC, and the names below use the same test so that
        // extension and content agree. Position 3 is an 11-sample WAV called Explosion03.wav.
        sounds[static_cast<std::size_t>(i)] = i % 2 ? tinyWav(8 + i) : tinyVoc(8 + i);
        names[static_cast<std::size_t>(i)] =
            i % 2 ? "Explosion0" + std::to_string(i) + ".wav" : "Ding" + std::to_string(i) + ".voc";
    }
    const std::string written = writtenBank(tmp, sounds, names);
    seed("fuzz_bank", "written", written);

    // Ten sounds of 10, 20, ..., 100 bytes: the 754-byte bank.
    std::array<std::string, kSounds> sized;
    // Each sound is filled with its own letter, so bytes in the bank show which sound they came
    // from. The sum 12 + 550 + 192 = 754 is the header, the sounds and twelve directory entries of
    // 16 bytes.
    for (int i = 0; i < kSounds; ++i)
        sized[static_cast<std::size_t>(i)] =
            std::string(static_cast<std::size_t>(10 * (i + 1)), static_cast<char>('a' + i));
    // Overwrites four of the twenty letters without changing the length, so the total size still
    // holds.
    sized[1].replace(0, 4, "RIFF");
    const std::string b754 =
        writtenBank(tmp, sized,
                    {"BOOM.WAV", "a.wav", ".wav", "HELLO   .wav", "x.voc", "Explosion01.wav",
                     "Explosion02.wav", "Explosion03.wav", "AAAAAAAA.wav", "AAAAAAAAB.wav"});
    seed("fuzz_bank", "sizes-10-to-100", b754);
    // 3 stops inside the four-letter signature, 11 is one byte short of the 12-byte header, and
    // 753 lacks just the last byte.
    for (std::size_t cut : {3u, 11u, 300u, 600u, 753u})
        seed("fuzz_bank", "cut-" + std::to_string(cut), b754.substr(0, cut));

    // Each raw entry is offset, size and name. Sound data starts at offset 12, straight after the
    // header, so 12 and 8 cover all of "RIFFdata".
    seed("fuzz_bank", "hello-nul", buildBank({{12, 8, "HELLO"}}, "RIFFdata"));
    // The length 5 is needed because a string built from the bare literal would stop at the NUL
    // and hold only "AB".
    seed("fuzz_bank", "inner-nul", buildBank({{12, 3, std::string("AB\0CD", 5)}}, "xyz"));
    // The four letters lie side by side in the file, but each entry owns two of them, so neither
    // sound alone is long enough to hold "RIFF".
    seed("fuzz_bank", "short-data", buildBank({{12, 2, "RI"}, {14, 2, "FF"}}, "RIFF"));
    seed("fuzz_bank", "same-name",
         buildBank({{12, 4, "TWIN"}, {16, 4, "TWIN"}, {20, 4, "TWIN"}}, "RIFFaaaaRIFF"));
    // The stop marker comes before the start marker, with sounds between and after them. EMPTY and
    // B share offset 16, but only B has bytes there.
    seed("fuzz_bank", "markers-anywhere",
         buildBank(
             {{0, 0, "REMOSTOP"}, {12, 4, "A"}, {0, 0, "REMOSTRT"}, {16, 0, "EMPTY"}, {16, 4, "B"}},
             "1234RIFF"));
    // One entry more than the kSounds a written bank has, each owning a single byte at offsets 12
    // to 22.
    std::vector<RawEntry> eleven;
    for (std::uint32_t i = 0; i < 11; ++i)
        eleven.push_back({12 + i, 1, "E" + std::to_string(i)});
    seed("fuzz_bank", "eleven", buildBank(eleven, "abcdefghijk"));
    seed("fuzz_bank", "bad-names",
         buildBank({{12, 1, "..\\x"}, {13, 1, "a:b"}, {14, 1, "../up"}}, "123"));
    seed("fuzz_bank", "not-iwad", "PWAD" + le32(0) + le32(12));
    seed("fuzz_bank", "empty-dir", "IWAD" + le32(0) + le32(12));
    // The directory offset 0x80000000 lies far past the end and turns negative if it is held in a
    // signed 32-bit number.
    seed("fuzz_bank", "top-bit",
         "IWAD" + le32(1) + le32(0x80000000u) + le32(12) + le32(1) + "X\0\0\0\0\0\0\0");
    // LONG starts inside the file but runs on to offset 1012, while FAR already starts beyond the
    // end.
    seed("fuzz_bank", "past-end", buildBank({{12, 1000, "LONG"}, {2000, 1, "FAR"}}, "ab"));
}

// Gives bytes 0, step, 2 * step and so on, cut to their low eight bits. Different steps make the
// blocks of one seed easy to tell apart.
std::string ramp(std::size_t n, int step) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i)
        d += static_cast<char>(static_cast<int>(i) * step);
    return d;
}

void vocSeeds() {
    seed("fuzz_voc", "pcm8", tinyVoc(24));
    // Block type 2 carries more samples in the format of the sound block before it, so the two
    // blocks form one sound of 16 samples.
    seed("fuzz_voc", "pcm8-continued",
         header() + sound1(0x9C, 0, ramp(9, 7)) + block(2, ramp(7, 3)) + kEnd);
    seed("fuzz_voc", "adpcm",
         header() + sound1(0xA6, 1, ramp(12, 5)) + sound1(0xA6, 2, ramp(10, 9)) +
             sound1(0xA6, 3, ramp(8, 11)) + kEnd);
    seed("fuzz_voc", "new-format",
         header(26, 0x0114) + sound9(22050, 16, 2, 4, ramp(16, 13)) +
             sound9(8000, 8, 1, 6, ramp(6, 17)) + sound9(8000, 8, 1, 7, ramp(6, 19)) +
             sound9(11025, 4, 1, 0x200, ramp(9, 23)) + kEnd);
    // Silence, a loop around a sound and a marker, then a text block. The text has an explicit
    // length so that its closing NUL is stored too.
    seed("fuzz_voc", "silence-loop",
         header() + block(3, le16(99) + "\x9C") + block(6, le16(3)) + sound1(0x9C, 0, ramp(5, 1)) +
             block(4, le16(7)) + block(7, "") + block(5, std::string("text\0", 5)) + kEnd);
    // Block 8 sets the format for the sound block after it. 65536 - 0xD234 is 11724, and 256000000
    // / 11724 / 2 channels is about 10918 Hz. The two-byte string needs its length because it
    // begins with a NUL.
    seed("fuzz_voc", "extended-stereo",
         header() + block(8, le16(0xD234) + std::string("\x00\x01", 2)) +
             sound1(0x9C, 0, ramp(10, 3)) + kEnd);
    // The count 0xFFFF means repeat without end, and the file stops after the loop's end block
    // with no terminator.
    seed("fuzz_voc", "endless-loop",
         header() + block(6, le16(0xFFFF)) + sound1(0x9C, 0, "ab") + block(7, ""));
    // With the usual 26-byte header, 4 bytes of block header and 2 of format, the cut at 40 leaves
    // 8 of the 30 samples.
    seed("fuzz_voc", "cut-short", (header() + sound1(0x9C, 0, ramp(30, 1))).substr(0, 40));
    seed("fuzz_voc", "header-only", header());
    seed("fuzz_voc", "wav", tinyWav(10));
}

// Ten names for the target's string reader: each ends with a backslash and
// one more byte, a literal backslash is doubled, the rest is free text.
std::string nameSet(const std::vector<std::string>& names, const std::string& rest) {
    std::string s;
    // Runs kSounds times whatever the list holds: missing names are written as empty ones, so rest
    // always follows the tenth ending. The name a\b becomes a\\b\| in the seed.
    for (std::size_t i = 0; i < kSounds; ++i) {
        std::string n = i < names.size() ? names[i] : "";
        for (char c : n)
            s += c == '\\' ? std::string("\\\\") : std::string(1, c);
        s += "\\|";
    }
    return s + rest;
}

void nameSeeds() {
    seed("fuzz_names", "examples",
         nameSet({"BOOM.WAV", "Explosion01.voc", "a.wav", ".wav", "HELLO   .wav"}, "MyCool"));
    // Positions 0 and 3 agree in their first eight letters, "Explosio", and differ only after
    // them.
    seed("fuzz_names", "repeats-0-3",
         nameSet({"Explosion01.wav", "x.wav", "y.wav", "Explosion02.wav"}, "MyCool.RTS"));
    seed("fuzz_names", "repeats-0-1-2",
         nameSet({"Explosion01.wav", "Explosion02.wav", "Explosion03.wav", "Explosion1.wav",
                  "explosion2.wav"},
                 "mycool.Rts"));
    // The first and third names share eight letters, and the second is what those letters become
    // when a 2 replaces the last.
    seed("fuzz_names", "still-repeat",
         nameSet({"AAAAAAAA.wav", "AAAAAAA2.wav", "AAAAAAAAB.wav"}, ""));
    // Some literals are split because a hex escape takes in every hex digit after it: unsplit,
    // \x9C would swallow the "be" of "ber". The name starting with \x81 is not valid UTF-8.
    seed("fuzz_names", "non-ascii",
         nameSet({"\xC3\x9C"
                  "ber.wav",
                  "\xE2\x82\xAC"
                  "uro.voc",
                  "\xD0\x91\xD0\xB0\xD0\xBC.wav",
                  "\xC3\xBF"
                  "x.wav",
                  "\xF0\x9F\x94\x8A"
                  ".wav",
                  "\x81\x8D.voc", "caf\xC3\xA9.WAV"},
                 "\xCE\xA3\xCF\x82"));
    seed("fuzz_names", "separators",
         nameSet({"a\\b.wav", "c/d.voc", "e:f.wav", "..", ".", "g*h?.wav", "<|>.voc",
                  std::string("n\0l.wav", 7)},
                 "../x.rts"));
    seed("fuzz_names", "short", nameSet({"", "a", "ab", "abc", "abcd", "a.rts"}, "rts"));
}

// A number text for the target's string reader, the stored settings file,
// then the bytes the target takes from the end (a position, a locale).
std::string settingsSeed(const std::string& number, const std::string& ini, int locale) {
    // The number is not escaped here, so it must hold no backslash. The locale must stay the last
    // byte, as the target reads these from the end.
    return number + "\\|" + ini + std::string("\x12\x34\x56", 3) + static_cast<char>(locale);
}

void settingsSeeds() {
    const std::string full = "[Vorlix]\nForm Left=3420\nForm Top=1230\nImageSndRec Visiblity=0\n"
                             "ImageVoc2Wav Visiblity=1\nLastOpened=/home/user/sounds/\n"
                             "RTSLastOpened=/home/user/banks\nText2.text=MyCool.rts\n";
    seed("fuzz_settings", "full", settingsSeed("3420", full, 0));
    seed("fuzz_settings", "empty", settingsSeed("", "", 1));
    // The doubled backslashes put escapes such as \x20 into the settings text itself, to be
    // decoded by its reader and not by C++.
    seed("fuzz_settings", "escapes",
         settingsSeed("-1230",
                      "[Vorlix]\nText2.text=\\x20two  spaces\\x20\nLastOpened=C:\\\\SOUNDS\\\\\n"
                      "RTSLastOpened=a\\qb\\n\\t\\r\\x7f\nForm Left=1,5\nForm Top=1.5e3\n",
                      2));
    seed("fuzz_settings", "qt-style",
         settingsSeed("1.234.567",
                      "[General]\nForm%20Left=12\n[Vorlix]\nForm%20Top=3\nText2.text=\"quoted\"\n",
                      3));
    // The number starts with the Unicode minus sign instead of "-", and the lines end in CR LF.
    seed("fuzz_settings", "odd-values",
         settingsSeed("\xE2\x88\x92"
                      "5",
                      "[Vorlix]\r\nImageSndRec Visiblity=2\r\nImageVoc2Wav Visiblity= 1\r\n"
                      "Form Left=nan\r\nForm Top=1e40\r\nText2.text=\r\n; comment\r\n"
                      "=novalue\r\n[vorlix]\r\nText2.text=lower\r\n",
                      4));
    seed("fuzz_settings", "not-utf8",
         settingsSeed("\xD9\xA3\xD9\xA4",
                      std::string("[Vorlix]\nText2.text=\xFF\xFE\x00x\nLastOpened=\xC3\n", 35), 5));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vorlix-fuzz-seeds CORPUS_DIR\n", stderr);
        return 2;
    }
    corpus = argv[1];
    // The process number keeps the scratch folders of two runs at the same time apart.
    fs::path tmp = fs::temp_directory_path() / ("vorlix-seeds-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    bankSeeds(tmp);
    nameSeeds();
    vocSeeds();
    settingsSeeds();
    fs::remove_all(tmp);
    return 0;
}
