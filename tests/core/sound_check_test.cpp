/*
 * Checks the verdicts on whether a sound plays in the original game and in the ports, for single
 * files, for entries of a bank and through the command-line program. Sounds are built byte by
 * byte, written to a temporary folder and passed to checkSoundFile or, inside a bank, to
 * checkBank; the verdicts, reasons and notes are then compared with the table or with literal
 * text. A table of cases covers the rules one at a time, while separate tests cover the
 * description of a sound, the amount of data read, the rules on entry positions and the exit
 * codes. The program tests run vorlix-rts itself and compare its report and its code: 0 when all
 * play, 1 when something cannot be read, 2 for a call without files, 3 when something would not
 * play.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/fileio.h"
#include "rts/reader.h"
#include "rts/writer.h"
#include "sound/sound_check.h"
#include "sound_files.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct CheckCase {
    // The prefix up to the first underscore also tells the test which kind to expect: "voc_",
    // "wav_", "ogg_" or "flac_"; another prefix, such as "other_", stands for neither. The whole
    // name ends up in the test's name, so it must be unique and without spaces or hyphens.
    const char* name;
    std::string bytes;
    const char* original; // "" when it plays, else a text of the reason
    // The same convention as for the original game: empty when the sound plays, else a part of the
    // reason.
    const char* ports;
    // A part of the notes to look for. When it is left empty the notes are not looked at, so such
    // a row does not prove that there are none.
    const char* note = "";
};
// Lets googletest name the case in a failure instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& o, const CheckCase& c) {
    return o << c.name;
}

// 100 bytes at the middle value of unsigned 8-bit sound. The rows use them under other codings
// too, as the verdict depends on the headers and sizes, not on how the data sound. At 8000 Hz in
// 8-bit mono they last 0.0125 s, which the program's report shows as 0.013 s.
const std::string kPcm(100, '\x80');

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// WAVE_FORMAT_EXTENSIBLE holding sub-format tag `sub`.
std::string extensible(unsigned sub, unsigned bits, const std::string& data) {
    const std::string fmt = le16(0xFFFE) + le16(1) + le32(22050) + le32(22050 * bits / 8) +
                            le16(bits / 8) + le16(bits) + le16(22) + le16(bits) + le32(4) +
                            le16(sub) + "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    const std::string body =
        "WAVEfmt " + le32(40) + fmt + "data" + le32(unsigned(data.size())) + data;
    return "RIFF" + le32(unsigned(body.size())) + body;
}

// An Ogg page holding one packet, and a last page at that granule position.
std::string oggPage(const std::string& packet, std::uint64_t granule) {
    // The 64-bit granule position is written as two little-endian halves, low half first. The page
    // has one segment, whose length is a single byte, so the packet must stay below 255 bytes; 255
    // would mean that it goes on in another segment. The checksum is left at 0, and the ogg_vorbis
    // row still expects the ports to play the sound.
    return "OggS" + std::string(1, '\0') + std::string(1, '\x02') + le32(unsigned(granule)) +
           le32(unsigned(granule >> 32)) + le32(1) + le32(0) + le32(0) + std::string(1, '\x01') +
           std::string(1, char(packet.size())) + packet;
}
std::string ogg(const std::string& id, std::uint64_t frames) {
    // The granule position of the last page gives the length of the sound, so the content of the
    // "audio" packet does not matter. For Opus it includes the samples to skip at the start: 48312
    // is 312 to skip plus 48000.
    return oggPage(id, 0) + oggPage("audio", frames);
}

// "fLaC" and its stream information.
std::string flac(std::uint32_t rate, unsigned channels, unsigned bits, std::uint64_t frames) {
    std::string si = le16(4096) + le16(4096) + std::string(6, '\0');
    // From here on the fields are packed without regard to byte borders, high bits first: 20 bits
    // of rate, 3 of channels less one, 5 of bits less one, 36 of frame count. For 44100 Hz
    // (0xAC44), stereo and 16 bits, the four bytes are 0x0A, 0xC4, 0x42 and 0xF0.
    si += char(rate >> 12);
    si += char(rate >> 4);
    // Low four bits of the rate, the channels, and the top bit of the sample width. For six
    // channels of 24 bits at 44100 Hz this is 0x40 | 0x0A | 0x01 = 0x4B.
    si += char(((rate & 0x0F) << 4) | ((channels - 1) << 1) | ((bits - 1) >> 4));
    // The other four bits of the width, then the top four of the 36-bit frame count; the loop adds
    // the remaining 32, high byte first.
    si += char((((bits - 1) & 0x0F) << 4) | ((frames >> 32) & 0x0F));
    for (int sh = 24; sh >= 0; sh -= 8)
        si += char((frames >> sh) & 0xFF);
    // The checksum of the decoded audio; all zeros mean that it is not known.
    si += std::string(16, '\0');
    // 0x80 marks the last metadata block, of type 0, the stream information. Its length follows in
    // three bytes, high byte first: 34, the size of the text built above.
    return "fLaC" + std::string(1, '\x80') + std::string(1, '\0') + std::string(1, '\0') +
           std::string(1, char(34)) + si;
}

// Each row gives a file and what must be said of it for the original game and for the ports. The
// two differ on purpose in many rows: the original refuses stereo and a VOC without a terminator,
// which the ports play, while the ports stop at an unknown VOC block that the original skips.
std::vector<CheckCase> checkCases() {
    const std::string h = header();
    // One old-style block of 100 samples at 8000 Hz, which plays everywhere. Rows put other blocks
    // around it to see whether they change the verdict or just add a note.
    const std::string ok = sound1(131, 0, kPcm);
    // Offsets in the reasons can be worked out. A 17-byte "fmt " ends at 12 + 8 + 17 = 37: the
    // original skips the pad byte and reads at 38, the ports read at 37. With the pad byte the
    // ports see "\x00dat"; without it the original sees "ata" and then the low byte of the size,
    // 100, which is 'd'. A claimed size of 1000 leads to 12 + 8 + 1000 = 1020, past the end. In
    // wav_cut_short, 60 bytes less 44 of headers leave 16 of the 100 claimed. In voc_cut_short the
    // block starts right after the 26-byte header.
    return {
        // VOC
        {"voc_pcm8", h + ok + kEnd, "", ""},
        {"voc_new_format_mono_8", h + sound9(8000, 8, 1, 0, kPcm) + kEnd, "", ""},
        {"voc_new_format_mono_16", h + sound9(8000, 16, 1, 4, kPcm) + kEnd, "", ""},
        {"voc_continuations_and_markers",
         h + ok + marker(1) + continuation(kPcm) + text("x") + kEnd, "", ""},
        {"voc_header_cut", header().substr(0, 23), "not a VOC file: the header is cut short",
         "the header is cut short"},
        {"voc_cut_short", h + block(1, std::string{char(131), 0} + kPcm).substr(0, 50),
         "cut short: the file ends inside a block (offset 26)", "cut short"},
        {"voc_no_samples", h + kEnd, "holds no samples",
         "holds no samples (a port crashes on such a VOC)"},
        {"voc_silence_only", h + silence(99, 131) + kEnd, "holds no samples", "crashes"},
        {"voc_adpcm_only", h + sound1(131, 1, kPcm) + kEnd,
         "holds nothing the original game plays (8-bit unsigned PCM, or mono 8- or 16-bit PCM in a "
         "new-format block), "
         "only 4-bit ADPCM",
         "EDuke32, NBlood, JFDuke3D play nothing here"},
        {"voc_alaw_new_format", h + sound9(8000, 8, 1, 6, kPcm) + kEnd, "only A-law", "only A-law"},
        {"voc_16bit_in_old_block", h + sound1(131, 4, kPcm) + kEnd,
         "only 16-bit PCM in an old-style sound block",
         "only 16-bit PCM in an old-style sound block"},
        {"voc_new_format_bits_disagree", h + sound9(8000, 16, 1, 0, kPcm) + kEnd, "only 8-bit PCM",
         "only 8-bit PCM"},
        {"voc_extended_stereo", h + extended(65536 - 5000, 0, 1) + ok + kEnd,
         "only stereo 8-bit PCM", ""},
        {"voc_new_format_stereo", h + sound9(8000, 16, 2, 4, kPcm) + kEnd, "only stereo 16-bit PCM",
         ""},
        {"voc_no_terminator", h + ok, "no terminator block ends the data", "",
         "no terminator block; EDuke32, NBlood, JFDuke3D do without"},
        {"voc_partly_skipped",
         h + ok + silence(9, 131) + sound1(131, 1, kPcm) + sound9(8000, 8, 2, 0, kPcm) + kEnd, "",
         "", "the original game skips 2 blocks of 4-bit ADPCM, stereo 8-bit PCM"},
        {"voc_silence_skipped", h + ok + silence(9, 131) + kEnd, "", "",
         "the original game skips 1 silence block, so the sound is shorter there"},
        {"voc_ports_skip_adpcm", h + ok + sound1(131, 2, kPcm) + kEnd, "", "",
         "EDuke32, NBlood, JFDuke3D skip 1 block of 2.6-bit ADPCM"},
        // An unknown block type ends the sound in the ports; the original skips it.
        {"voc_unknown_block_first", h + block(20, "xy") + ok + kEnd, "",
         "stop at the block of unknown type"},
        {"voc_unknown_block_later", h + ok + block(20, "xy") + ok + kEnd, "", "",
         "stop at a block of unknown type; they leave out the 100 samples after it"},
        {"voc_rate_above_any_game", h + sound9(200000, 8, 1, 0, kPcm) + kEnd,
         "a sample rate of 200000 Hz; no game plays above 192000 Hz", "200000 Hz"},
        {"voc_bad_check_word", header(26, 0x010A, 0) + ok + kEnd, "", "",
         "the header's check word does not match its version"},
        // WAV
        {"wav_mono_8", wav(1, 1, 11025, 8, kPcm), "", ""},
        {"wav_mono_16", wav(1, 1, 22050, 16, kPcm), "", ""},
        {"wav_stereo", wav(1, 2, 22050, 16, kPcm), "stereo; the original game plays only mono", ""},
        {"wav_float", wav(3, 1, 22050, 32, kPcm), "format 0x0003 (floating point) is not PCM",
         "format 0x0003 (floating point) is not PCM"},
        {"wav_extensible", wav(0xFFFE, 1, 22050, 16, kPcm, "", 40),
         "format 0xFFFE (extensible) is not PCM", "is not PCM"},
        {"wav_extensible_pcm", extensible(1, 16, kPcm),
         "extensible PCM (format 0xFFFE); the game takes only format 1, plain PCM",
         "extensible PCM"},
        {"wav_24bit", wav(1, 1, 22050, 24, std::string(99, '\0')),
         "24-bit samples; the game takes 8 or 16 bits", "24-bit samples"},
        {"wav_three_channels", wav(1, 3, 22050, 8, std::string(99, '\0')),
         "3 channels; the game takes mono or stereo", "3 channels"},
        {"wav_no_channels", wav(1, 0, 22050, 8, kPcm), "no channels", "no channels"},
        {"wav_rate_zero", wav(1, 1, 0, 8, kPcm), "a sample rate of 0", "a sample rate of 0"},
        // Rates at the edges that every game keeps to.
        {"wav_rate_999", wav(1, 1, 999, 8, kPcm),
         "a sample rate of 999 Hz; no game plays below 1000 Hz", "999 Hz"},
        {"wav_rate_1000", wav(1, 1, 1000, 8, kPcm), "", ""},
        {"wav_rate_192000", wav(1, 1, 192000, 8, kPcm), "", ""},
        {"wav_rate_192001", wav(1, 1, 192001, 8, kPcm),
         "a sample rate of 192001 Hz; no game plays above 192000 Hz", "192001 Hz"},
        {"wav_rate_largest", wav(1, 1, 4294967295u, 8, kPcm), "4294967295 Hz", "4294967295 Hz"},
        // The compression first, then the channels, then the chunks' places.
        {"wav_reasons_in_order", wav(0x11, 2, 22050, 4, kPcm, "fact" + le32(4) + le32(100)),
         "format 0x0011 (IMA ADPCM) is not PCM", "format 0x0011 (IMA ADPCM) is not PCM"},
        {"wav_stereo_list_between", wav(1, 2, 22050, 8, kPcm, "LIST" + le32(4) + "INFO"),
         "stereo; the original game plays only mono", "\"data\" must follow"},
        // Both read "fmt " at offset 12 and "data" right after it: none of them
        // walks past another chunk.
        {"wav_list_between", wav(1, 1, 22050, 8, kPcm, "LIST" + le32(4) + "INFO"),
         "the original game reads \"data\" right after the \"fmt \" chunk; this file has \"LIST\" "
         "there",
         "\"data\" must follow the \"fmt \" chunk at once (at byte 36, no pad byte); this file has "
         "\"LIST\" there"},
        {"wav_list_first", wav(1, 1, 22050, 8, kPcm, "", 16, "LIST" + le32(4) + "INFO"),
         "the original game reads \"fmt \" right after the RIFF header; this file has \"LIST\" "
         "there",
         "\"fmt \" must start at byte 12; this file has \"LIST\" there"},
        {"wav_odd_junk_first", wav(1, 1, 22050, 8, kPcm, "", 16, "JUNK" + le32(3) + "abc" + '\0'),
         "the original game reads \"fmt \" right after the RIFF header; this file has \"JUNK\" "
         "there",
         "this file has \"JUNK\" there"},
        {"wav_control_characters_in_a_chunk_id",
         wav(1, 1, 22050, 8, kPcm, "", 16, "\x1b[2J" + le32(0)), "this file has \"\\x1b[2J\" there",
         "this file has \"\\x1b[2J\" there"},
        // An odd "fmt " size: the original skips the pad byte, the ports do not.
        {"wav_odd_fmt_padded", wav(1, 1, 22050, 8, kPcm, "", 17), "",
         "(at byte 37, no pad byte); this file has \"\\x00dat\" there"},
        // A writer that forgot the pad byte: "data" sits one byte early.
        {"wav_odd_fmt_unpadded",
         "RIFF" + le32(0) + "WAVE" + "fmt " + le32(17) + le16(1) + le16(1) + le32(8000) +
             le32(8000) + le16(1) + le16(8) + '\0' + "data" + le32(100) + kPcm,
         "this file has \"atad\" there", ""},
        {"wav_fmt_past_the_end",
         "RIFF" + le32(0) + "WAVE" + "fmt " + le32(1000) + le16(1) + le16(1) + le32(8000) +
             le32(8000) + le16(1) + le16(8) + "data" + le32(100) + kPcm,
         "the original game reads \"data\" right after the \"fmt \" chunk; the file ends there",
         "(at byte 1020, no pad byte); the file ends there"},
        {"wav_fmt_18_then_data", wav(1, 1, 22050, 8, kPcm, "", 18), "", ""},
        {"wav_data_first",
         "RIFF" + le32(0) + "WAVE" + "data" + le32(2) + "ab" + "fmt " + le32(16) + le16(1) +
             le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8),
         "this file has \"data\" there",
         "\"fmt \" must start at byte 12; this file has \"data\" there"},
        {"wav_no_data",
         "RIFF" + le32(0) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
             le32(8000) + le16(1) + le16(8),
         "the original game reads \"data\" right after the \"fmt \" chunk; the file ends there",
         "(at byte 36, no pad byte); the file ends there"},
        {"wav_short_fmt",
         "RIFF" + le32(0) + "WAVE" + "fmt " + le32(8) + std::string(8, '\0') + "data" + le32(0),
         "the \"fmt \" chunk is too short", "too short"},
        {"wav_tiny", "RIFF" + le32(4) + "WAVE", "no \"fmt \" chunk", "no \"fmt \" chunk"},
        // A chunk walk stops after 512 chunks, however many follow.
        {"wav_endless_empty_chunks",
         "RIFF" + le32(0) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
             le32(8000) + le16(1) + le16(8) + repeated("JUNK" + le32(0), 100000),
         "this file has \"JUNK\" there", "this file has \"JUNK\" there"},
        // Ogg and FLAC: the ports' own; JFDuke3D's differences follow separately.
        {"ogg_vorbis",
         ogg("\x01vorbis" + le32(0) + "\x01" + le32(22050) + std::string(13, '\0'), 22050),
         "the original game plays only VOC and WAV files", ""},
        {"ogg_vorbis_rate_500",
         ogg("\x01vorbis" + le32(0) + "\x01" + le32(500) + std::string(13, '\0'), 500),
         "a sample rate of 500 Hz", "a sample rate of 500 Hz"},
        {"ogg_opus",
         ogg("OpusHead\x01\x02" + le16(312) + le32(48000) + std::string(3, '\0'), 48312),
         "the original game plays only VOC and WAV files", "read only Ogg Vorbis"},
        {"flac_stereo", flac(44100, 2, 16, 44100), "the original game plays only VOC and WAV files",
         ""},
        {"flac_six_channels", flac(44100, 6, 24, 44100), "plays only VOC and WAV",
         "6 channels; the game takes mono or stereo"},
        {"wav_cut_short", wav(1, 1, 8000, 8, kPcm).substr(0, 60),
         "cut short: the \"data\" chunk claims 100 bytes, 16 are there", "cut short"},
        {"wav_empty_data", wav(1, 1, 8000, 8, ""), "holds no samples", "holds no samples"},
        // Neither
        {"other_empty", "", "neither a VOC nor a WAV file: it is empty",
         "neither a VOC nor a WAV file: it is empty"},
        {"other_mp3", "ID3\x03" + std::string(40, '\0'), "neither a VOC nor a WAV file",
         "neither a VOC nor a WAV file"},
        {"other_text", "Creative Voice Files are great\n", "neither a VOC nor a WAV file",
         "neither a VOC"},
        {"other_short_voc_signature", "Creative", "neither a VOC nor a WAV file", "neither a VOC"},
        {"other_riff_cut_short", "RIFF" + le32(4),
         "neither a VOC nor a WAV file: a RIFF header cut short", "a RIFF header cut short"},
        {"other_riff_not_wave", "RIFF" + le32(4) + "AVI " + std::string(20, '\0'),
         "neither a VOC nor a WAV file: a RIFF file of the form \"AVI \"", "neither a VOC"},
    };
}

// Has no state of its own; TEST_P needs a class that takes the row as its parameter.
class SoundCheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(SoundCheckTable, Verdicts) {
    const CheckCase& c = GetParam();
    TempDir d;
    writeFile(d / "sound", c.bytes);
    SoundCheck s = checkSoundFile(d / "sound");
    const std::string name = c.name;
    // rfind with position 0 can match just at the start, so this asks whether the name begins with
    // the prefix.
    EXPECT_EQ(s.kind, name.rfind("voc_", 0) == 0    ? "VOC"
                      : name.rfind("wav_", 0) == 0  ? "WAV"
                      : name.rfind("ogg_", 0) == 0  ? "Ogg"
                      : name.rfind("flac_", 0) == 0 ? "FLAC"
                                                    : kOtherKind);
    // A sound that plays must have no reason at all, and one that does not must give a reason with
    // the wanted text. Checking both sides keeps a stray reason from going unnoticed beside a good
    // verdict.
    auto expect = [](const Verdict& v, const char* want) {
        if (std::string(want).empty()) {
            EXPECT_TRUE(v.plays) << v.reason;
            EXPECT_EQ(v.reason, "");
        } else {
            EXPECT_FALSE(v.plays);
            EXPECT_NE(v.reason.find(want), std::string::npos) << v.reason;
        }
    };
    {
        // Both verdicts go through the same lambda, so a failure carries the same line for either;
        // the trace tells which one it was.
        SCOPED_TRACE("original game");
        expect(s.original, c.original);
    }
    {
        SCOPED_TRACE("EDuke32, NBlood");
        expect(s.ports, c.ports);
    }
    // The notes are joined so that the wanted text may be in any of them, and their order does not
    // matter. The line break keeps a match from running from one note into the next.
    std::string notes;
    for (const auto& n : s.notes)
        notes += n + "\n";
    if (*c.note) {
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
    // The window's call gives the same verdict.
    Verdict w = originalGamePlays(d / "sound");
    // originalGamePlays opens the file by itself, so this compares two separate runs and holds the
    // short call to the same rules as the full check.
    EXPECT_EQ(w.plays, s.original.plays);
    EXPECT_EQ(w.reason, s.original.reason);
}

// The row's name becomes the last part of the test's name, so a single row can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Table, SoundCheckTable, testing::ValuesIn(checkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundCheck, DescribesTheSound) {
    TempDir d;
    // Time constant 156 gives 1000000 / (256 - 156) = 10000 Hz. The second block is ADPCM: its
    // first byte is a sample and the second holds two codes, which makes three samples.
    writeFile(d / "a.voc", header() + sound1(156, 0, std::string(2500, '\x80')) +
                               sound1(156, 1, "\x80\x11") + kEnd);
    SoundCheck v = checkSoundFile(d / "a.voc");
    EXPECT_EQ(v.kind, "VOC");
    // Each coding is listed in the order it is met, while the bits below are the 8 of the decoded
    // samples and not the 4 of the ADPCM codes.
    EXPECT_EQ(v.coding, "8-bit PCM + 4-bit ADPCM");
    EXPECT_EQ(v.rate, 10000u);
    EXPECT_EQ(v.bits, 8u);
    EXPECT_EQ(v.channels, 1u);
    EXPECT_DOUBLE_EQ(v.seconds, 0.2503); // 2500 + 3 samples at 10000 Hz

    // 16000 bytes at four bytes for a stereo frame are 4000 frames, half a second at 8000 Hz.
    // Counting samples instead of frames would give a full second.
    writeFile(d / "b.wav", wav(1, 2, 8000, 16, std::string(8000 * 4 / 2, '\0')));
    SoundCheck w = checkSoundFile(d / "b.wav");
    EXPECT_EQ(w.kind, "WAV");
    EXPECT_EQ(w.coding, "16-bit PCM");
    EXPECT_EQ(w.rate, 8000u);
    EXPECT_EQ(w.bits, 16u);
    EXPECT_EQ(w.channels, 2u);
    EXPECT_DOUBLE_EQ(w.seconds, 0.5);

    // A file that does not open still gets a verdict, with the cause as its reason, so a caller
    // has one kind of answer to deal with. The system's own text follows the colon and is not
    // compared.
    Verdict missing = originalGamePlays(d / "none.wav");
    EXPECT_FALSE(missing.plays);
    EXPECT_EQ(missing.reason.rfind("cannot be opened: ", 0), 0u);
}

#ifdef __linux__
// Bytes this process has read so far, by the kernel's count.
std::uint64_t bytesReadSoFar() {
    // "rchar" counts the bytes returned by read calls, whether they came from the disk or from the
    // cache, so the result does not depend on what was read before. Reading this file is counted
    // too, but that is tiny beside the limit tested below.
    const std::string io = readFile("/proc/self/io");
    const auto at = io.find("rchar: ");
    // Skips the seven characters of "rchar: "; stoull then stops at the end of the line. Without
    // such a line the result is 0.
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

// A VOC of 64 blocks of 64 KiB: the check reads the headers once, not the data.
TEST(SoundCheck, ReadsTheBlockHeadersOnce) {
    std::string v = header() + sound1(131, 0, std::string(65536, '\x80'));
    // The first block is written above, so 63 continuations bring the number to 64. Each has its
    // own fill value, from 0x71 to 0xAF.
    for (int i = 1; i < 64; ++i)
        v += continuation(std::string(65536, char(0x70 + i)));
    v += kEnd;
    TempDir d;
    writeFile(d / "big.voc", v);
    InFile f;
    ASSERT_TRUE(f.open(d / "big.voc"));
    // Done before the counter is read, so that this walk serves as the measure for blocksRead
    // without adding to the bytes counted.
    const voc::Info info = voc::analyse(f, 0, f.size());
    const std::uint64_t before = bytesReadSoFar();
    const SoundCheck c = checkSound(f, 0, f.size());
    const std::uint64_t read = bytesReadSoFar() - before;
    EXPECT_TRUE(c.original.plays) << c.original.reason;
    // A check that walked the blocks a second time, once for each verdict for example, would
    // report more than a single analysis does.
    EXPECT_EQ(c.blocksRead, info.blocksRead); // one walk
    // The file is a little over 4 MiB, so the limit is about 512 KiB. Reading the samples even
    // once would go far past it, while the headers with some buffering stay below.
    EXPECT_LT(read, v.size() / 8) << "of " << v.size() << " bytes";
}
#endif

// Ten sounds through the bank writer, each checked where it sits in the bank.
TEST(SoundCheck, BankWrittenByTheProgram) {
    TempDir d;
    // The places in this array line up with the two arrays of expected verdicts below, so a change
    // here needs the same change there.
    const std::array<std::string, kSounds> contents = {header() + sound1(131, 0, kPcm) + kEnd,
                                                       wav(1, 1, 8000, 8, kPcm),
                                                       header() + sound1(131, 1, kPcm) + kEnd,
                                                       wav(1, 2, 8000, 8, kPcm),
                                                       header() + sound1(131, 0, kPcm),
                                                       wav(1, 1, 8000, 16, kPcm),
                                                       header() + sound9(8000, 8, 2, 0, kPcm) +
                                                           kEnd,
                                                       wav(1, 1, 8000, 8, kPcm, "LIST" + le32(0)),
                                                       header() + kEnd,
                                                       wav(1, 1, 8000, 8, kPcm)};
    // The third and the seventh are refused for ADPCM and for stereo, the fourth for stereo, the
    // fifth for its missing terminator, the eighth for the chunk before "data" and the ninth for
    // having no samples.
    const std::array<bool, kSounds> original = {true, true,  false, false, false,
                                                true, false, false, false, true};
    // A chunk between "fmt " and "data" (entry 8) plays nowhere.
    const std::array<bool, kSounds> ports = {true, true, false, true,  true,
                                             true, true, false, false, true};
    std::array<BankSound, kSounds> sounds;
    for (int i = 0; i < kSounds; ++i) {
        // A WAV starts with 'R' for "RIFF", a VOC with 'C' for "Creative", so the first byte is
        // enough to choose the extension.
        const auto p = d / ("s" + std::to_string(i) + (contents[i][0] == 'R' ? ".wav" : ".voc"));
        writeFile(p, contents[i]);
        sounds[i] = BankSound{p, "SOUND_0" + std::to_string(i)};
    }
    ASSERT_TRUE(writeBank(d / "b.rts", sounds));
    InFile in;
    ASSERT_TRUE(in.open(d / "b.rts"));
    // The checks need the directory first, as it says where each sound starts and how long it is;
    // the sounds are then read in place from the open bank.
    DirectoryResult dir = readDirectory(in, "b.rts");
    ASSERT_TRUE(dir.status);
    auto checks = checkBank(in, dir.directory);
    ASSERT_EQ(checks.size(), 10u);
    for (int i = 0; i < kSounds; ++i) {
        SCOPED_TRACE(i);
        // Sounds are numbered from 1 in a bank, since entry 0 is never played; so the first array
        // element is entry 1.
        EXPECT_EQ(checks[i].index, i + 1);
        EXPECT_EQ(checks[i].name, "SOUND_0" + std::to_string(i));
        EXPECT_EQ(checks[i].sound.kind, contents[i][0] == 'R' ? "WAV" : "VOC");
        EXPECT_EQ(checks[i].sound.original.plays, original[i]) << checks[i].sound.original.reason;
        EXPECT_EQ(checks[i].sound.ports.plays, ports[i]) << checks[i].sound.ports.reason;
    }

    // Through the program: the report, and exit 3 as some would not play.
    std::string out;
    ProgramRun r = runProgram("vorlix-rts", "check " + (d / "b.rts").string(), d / "err", &out);
    EXPECT_EQ(r.code, 3) << r.err;
    // A sound that would not play is a result and belongs to the report, not to the error output.
    EXPECT_EQ(r.err, "");
    const std::string bank = (d / "b.rts").string();
    // Compares whole lines with the bank's path in front, so the layout of the report is fixed
    // here as well; changing the wording in the program means changing these texts.
    EXPECT_NE(
        out.find(bank +
                 " entry 1 (ALT+F1) \"SOUND_00\": VOC, 8-bit PCM, 8000 Hz, 8 bits, mono, 0.013 s\n"
                 "  original game: plays\n  EDuke32, NBlood, JFDuke3D: plays\n"),
        std::string::npos)
        << out;
    // The 100 bytes are 50 stereo frames, so the sound lasts 0.00625 s, half as long as the mono
    // one above.
    EXPECT_NE(
        out.find(
            bank +
            " entry 4 (ALT+F4) \"SOUND_03\": WAV, 8-bit PCM, 8000 Hz, 8 bits, stereo, 0.006 s\n"
            "  original game: does not play: stereo; the original game plays only mono\n"
            "  EDuke32, NBlood, JFDuke3D: plays\n"),
        std::string::npos)
        << out;
}

TEST(SoundCheck, PositionRuleInABank) {
    TempDir d;
    const std::string v = header() + sound1(131, 0, kPcm) + kEnd;
    // Sounds at entries 0, 1 and 11 of a twelve-entry directory.
    std::vector<RawEntry> entries(12, RawEntry{0, 0, ""});
    // The offset 12 is the first byte after the bank's header, where the one VOC lies. Entries 0,
    // 1 and 11 all point at the same good sound, so a difference in their verdicts can come from
    // the position alone.
    entries[0] = RawEntry{12, unsigned(v.size()), "ZERO"};
    entries[1] = RawEntry{12, unsigned(v.size()), "ONE"};
    entries[11] = RawEntry{12, unsigned(v.size()), "ELEVEN"};
    // Starts inside the bank but claims far more bytes than follow it.
    entries[5] = RawEntry{12, 100000, "PAST"};
    writeFile(d / "b.rts", buildBank(entries, v));
    InFile in;
    ASSERT_TRUE(in.open(d / "b.rts"));
    DirectoryResult dir = readDirectory(in, "b.rts");
    ASSERT_TRUE(dir.status);
    auto checks = checkBank(in, dir.directory);
    // The empty entries of the twelve are left out, which leaves 0, 1, 5 and 11 in that order. The
    // index into checks is therefore not the entry number.
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks[0].sound.original.reason,
              "entry 0 is never played (the game plays entries 1 to 10)");
    // The position rule holds for the ports too, though the same bytes play at entry 1.
    EXPECT_FALSE(checks[0].sound.ports.plays);
    EXPECT_TRUE(checks[1].sound.original.plays);
    EXPECT_EQ(checks[2].index, 5);
    EXPECT_EQ(checks[2].sound.original.reason, "the entry's data run past the end of the bank");
    EXPECT_EQ(checks[3].sound.original.reason,
              "entries past 10 are never played (the game plays entries 1 to 10)");
    // Data past the end are not there to be read: 1, not the 3 of a sound
    // that is there but would not play.
    EXPECT_EQ(runProgram("vorlix-rts", "check " + (d / "b.rts").string(), d / "err").code, 1);
    // Emptying the entry takes away the unreadable data. What remains are entries 0 and 11, which
    // are intact but never played, so the code changes from 1 to 3.
    entries[5] = RawEntry{0, 0, ""};
    writeFile(d / "b.rts", buildBank(entries, v));
    EXPECT_EQ(runProgram("vorlix-rts", "check " + (d / "b.rts").string(), d / "err").code, 3);
}

TEST(SoundCheck, ProgramExitCodes) {
    TempDir d;
    writeFile(d / "good.voc", header() + sound1(131, 0, kPcm) + kEnd);
    writeFile(d / "good.wav", wav(1, 1, 8000, 8, kPcm));
    writeFile(d / "stereo.wav", wav(1, 2, 8000, 8, kPcm));
    // Eight bytes, where a bank's header takes twelve: the signature and the count are there, the
    // place of the directory is not.
    writeFile(d / "bad.rts", "IWAD" + le32(5));
    // The report repeats a path as it was given on the command line, so the expected texts are
    // built from the same string.
    const std::string dir = d.path().string() + "/";
    std::string out;
    ProgramRun r =
        runProgram("vorlix-rts", "check " + dir + "good.voc " + dir + "good.wav", d / "err", &out);
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared, which also shows that the files are reported in the order
    // given and that nothing else is printed.
    EXPECT_EQ(out, dir +
                       "good.voc: VOC, 8-bit PCM, 8000 Hz, 8 bits, mono, 0.013 s\n"
                       "  original game: plays\n  EDuke32, NBlood, JFDuke3D: plays\n" +
                       dir +
                       "good.wav: WAV, 8-bit PCM, 8000 Hz, 8 bits, mono, 0.013 s\n"
                       "  original game: plays\n  EDuke32, NBlood, JFDuke3D: plays\n");
    // Stereo plays in the ports only: 3, silent in the original game.
    EXPECT_EQ(
        runProgram("vorlix-rts", "check " + dir + "good.voc " + dir + "stereo.wav", d / "err").code,
        3);
    // The missing file comes first on purpose: the program has to go on to the good one and still
    // return 1 at the end.
    r = runProgram("vorlix-rts", "check " + dir + "missing.voc " + dir + "good.voc", d / "err",
                   &out);
    EXPECT_EQ(r.code, 1);
    // A file that cannot be read outweighs one that would not play.
    EXPECT_EQ(
        runProgram("vorlix-rts", "check " + dir + "stereo.wav " + dir + "missing.voc", d / "err")
            .code,
        1);
    // r and out still hold the run with missing.voc and good.voc, because the call just above
    // keeps neither its result nor its output.
    EXPECT_EQ(r.err,
              "vorlix-rts: " + dir + "missing.voc: cannot be opened: No such file or directory\n");
    EXPECT_NE(out.find("good.voc: VOC"), std::string::npos); // the others are still checked
    // Neither kind: read, said so, and it would not play.
    writeFile(d / "song.mp3", "ID3\x03" + std::string(40, '\0'));
    // An unsupported format can be read without trouble, so it counts as a sound that does not
    // play, 3, and not as a failure to read, 1.
    r = runProgram("vorlix-rts", "check " + dir + "song.mp3", d / "err", &out);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(out.find("original game: does not play: neither a VOC nor a WAV file\n"),
              std::string::npos)
        << out;
    r = runProgram("vorlix-rts", "check " + dir + "bad.rts", d / "err");
    EXPECT_EQ(r.code, 1);
    // A bank that cannot be read is an error with the file's name in front. The comparison covers
    // the start of the text, so details may follow.
    EXPECT_EQ(r.err.rfind("vorlix-rts: " + dir + "bad.rts: the header is cut short", 0), 0u)
        << r.err;
    // Without a file to check the call itself is wrong, which has a code of its own, apart from
    // the results of a check.
    EXPECT_EQ(runProgram("vorlix-rts", "check", d / "err").code, 2);
}

} // namespace
