/*
 * Builds a whole bank from separate sound files and makes the eight-byte entry names that go into
 * it. A name comes either from a file name, where unfit characters are replaced, or from given
 * text, where they are refused. The ten-sound form only assigns positions and hands over to the
 * placed form, which sorts, checks and measures the sounds, then writes header, data and directory
 * in that order. Data and directory are written separately, so both must go through the sounds in
 * the same sorted order with the same sizes.
 */
#include "rts/writer.h"

#include <algorithm>
#include <vector>

#include "base/copy.h"
#include "base/fileio.h"
#include "base/text.h"
#include "rts/bank_lock.h"
#include "rts/bank_numbers.h"

namespace vorlix {

namespace fs = std::filesystem;

namespace {

// Bytes that cannot stand in a file name on Windows: NUL and the other
// controls (C1 included: the five Windows-1252 bytes without a character
// decode to them), \ / : * ? " < > |.
bool forbiddenInName(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test against 0x20,
    // so accented letters would count as controls.
    const auto b = static_cast<unsigned char>(c);
    const bool control =
        b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    return control || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

} // namespace

// The last four characters are dropped unseen as the extension: "kick.wav" gives "kick____",
// "snaredrum.wav" gives "snaredru". Converting before the cut makes the limit count Windows-1252
// bytes, so no UTF-8 sequence is split.
std::string entryStem(std::string_view fileName) {
    std::string n = cp1252FromUtf8(dropLastChars(fileName, 4));
    if (n.size() > kNameSize) n.resize(kNameSize);
    // Such bytes become "_", so that every bank written here opens again,
    // here and on Windows.
    for (char& c : n)
        if (forbiddenInName(c)) c = '_';
    n.resize(kNameSize, '_');
    return n;
}

Status checkEntryName(std::string_view name) {
    if (name.size() != kNameSize) return Error{"", "it is not eight bytes long"};
    // Trailing NULs are padding, so eight NULs pass; a NUL followed by another byte stays in and
    // is refused below.
    while (!name.empty() && name.back() == '\0')
        name.remove_suffix(1);
    for (char c : name)
        if (forbiddenInName(c))
            return Error{"", "it holds \\ / : * ? \" < > | or a control character, which no file "
                             "name may hold"};
    return Done{};
}

Result<std::string> entryNameFromText(std::string_view utf8) {
    std::string n = cp1252FromUtf8(utf8);
    // A character without a byte does not survive the way back. The length is then judged on the
    // converted bytes, so eight accented letters fit although they take sixteen bytes of UTF-8.
    if (utf8FromCp1252(n) != utf8)
        return Error{"", "it holds a character that has no Windows-1252 byte"};
    if (n.empty() || n.size() > kNameSize)
        return Error{"", n.empty() ? "it is empty" : "it is longer than eight characters"};
    n.resize(kNameSize, '_');
    if (auto usable = checkEntryName(n); !usable) return usable.error();
    return n;
}

std::array<std::string, kSounds>
deriveEntryNames(const std::array<std::string, kSounds>& fileNames) {
    std::array<std::string, kSounds> names;
    for (int i = 0; i < kSounds; ++i) {
        std::string n = entryStem(fileNames[i]);
        // A name equal to an earlier one gets its index as eighth character: "kick.wav" at indexes
        // 0 and 1 gives "kick____" and "kick___1". With ten sounds the index stays one digit.
        for (int j = 0; j < i; ++j)
            if (names[j] == n) n = n.substr(0, 7) + static_cast<char>('0' + i);
        names[i] = n;
    }
    return names;
}

std::string withRtsSuffix(std::string name) {
    if (upperText(lastChars(name, 4)) != ".RTS") name += ".rts";
    return name;
}

Status writeBank(const fs::path& out, const std::array<BankSound, kSounds>& sounds) {
    std::vector<PlacedSound> placed;
    // Starting at position 1 leaves entry 0 to the start marker; with the stop marker the
    // directory has twelve entries.
    for (int i = 0; i < kSounds; ++i)
        placed.push_back(
            PlacedSound{i + 1, sounds[i].path, sounds[i].entryName, sounds[i].refuseLinks});
    return writePlacedBank(out, std::move(placed));
}

namespace {

// One to ten sounds, sorted, each at its own position within range, each
// name one that fits.
Status checkPlacement(const std::string& outName, const std::vector<PlacedSound>& sounds) {
    // An empty list must be refused here, since the caller goes on to use front() and back().
    if (!Placement::countFits(sounds.size()))
        return Error{outName,
                     "a bank holds one to ten sounds, not " + std::to_string(sounds.size())};
    Placement placed;
    for (const PlacedSound& s : sounds) {
        const int p = s.position;
        if (!Placement::inRange(p))
            return Error{outName, "position " + std::to_string(p) + " is out of range (0 to " +
                                      std::to_string(kMaxPosition) + ")"};
        if (placed.add(p)) return Error{outName, "two sounds for position " + std::to_string(p)};
    }
    for (const PlacedSound& s : sounds)
        if (!Placement::nameFits(s.entryName.size()))
            return Error{fromPath(s.path), "the entry name is not eight characters long"};
    return Done{};
}

void putEntry(LittleEndianWriter& w, std::int64_t offset, std::int64_t size,
              std::string_view name) {
    writeLong(w, static_cast<std::int32_t>(offset));
    writeLong(w, static_cast<std::int32_t>(size));
    w.text(name);
}

// Every position up to the highest, the data back to back from the header
// on; the markers around them when they are asked for.
std::vector<std::uint8_t> placedDirectory(const std::vector<PlacedSound>& sounds,
                                          const std::vector<std::uint64_t>& sizes, bool markers) {
    std::vector<std::uint8_t> dir;
    LittleEndianWriter w(dir);
    std::int64_t offset = kHeaderSize;
    std::size_t next = 0;
    // Relies on ascending, distinct positions, or next would stall. Sounds of 100 and 50 bytes at
    // positions 1 and 3 give: start marker, data at kHeaderSize, an empty entry, data at
    // kHeaderSize + 100, stop marker.
    for (int p = 0; p <= sounds.back().position; ++p) {
        if (p == 0 && markers) {
            putEntry(w, 0, 0, kStartMarker);
        } else if (next < sounds.size() && sounds[next].position == p) {
            putEntry(w, offset, static_cast<std::int64_t>(sizes[next]), sounds[next].entryName);
            offset += static_cast<std::int64_t>(sizes[next]);
            ++next;
        } else {
            putEntry(w, offset, 0, std::string(kNameSize, '\0'));
        }
    }
    if (markers) putEntry(w, 0, 0, kStopMarker);
    return dir;
}

} // namespace

Status writePlacedBank(const fs::path& out, std::vector<PlacedSound> sounds) {
    const std::string outName = fromPath(out);
    std::sort(sounds.begin(), sounds.end(),
              [](const PlacedSound& a, const PlacedSound& b) { return a.position < b.position; });
    if (auto placed = checkPlacement(outName, sounds); !placed) return placed;
    for (PlacedSound& s : sounds)
        s.entryName.resize(kNameSize, '\0');
    // The markers enclose the sounds wherever entry 0 leaves room for them.
    const bool markers = sounds.front().position > 0;
    // Must equal the number of entries placedDirectory writes: the start marker takes entry 0, so
    // only the stop marker adds one.
    const int count = sounds.back().position + 1 + (markers ? 1 : 0);

    const std::size_t n = sounds.size();
    std::vector<std::uint64_t> sizes(n);
    std::uint64_t total = 0;
    std::vector<InFile> inputs(n);
    // All sources are opened and measured before the output is created, so an unreadable sound or
    // too large a total ends the call early.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string srcName = fromPath(sounds[i].path);
        if (auto opened = inputs[i].open(sounds[i].path, !sounds[i].refuseLinks); !opened)
            return Error{srcName, "cannot be read: " + opened.error().reason};
        sizes[i] = inputs[i].size();
        total += sizes[i];
    }
    const std::int64_t most = maxSoundBytes(count);
    // Compared in 64 bits, ahead of the casts to 32 bits in header and directory.
    if (total > static_cast<std::uint64_t>(most)) {
        const std::string which = n == kSounds ? "ten" : std::to_string(n);
        return Error{outName, "the " + which + " sounds hold " + std::to_string(total) +
                                  " bytes; a bank that can be opened again holds at most " +
                                  std::to_string(most) + " bytes of sound"};
    }
    OutFile file;
    if (auto made = file.createReplacing(out); !made) return made;
    // Held until the new bank is in place: a writer that started earlier
    // cannot rename its bank over this one afterwards.
    auto lock = BankLock::take(out);
    if (!lock) return lock.error();
    const auto failedWrite = [&](const Status& s) {
        return Error{outName, "cannot be written: " + s.error().reason};
    };

    std::vector<std::uint8_t> head;
    LittleEndianWriter w(head);
    w.text(kSignature);
    writeLong(w, count);
    // The directory follows the last sound directly, so its offset is known before any data are
    // copied.
    writeLong(w, static_cast<std::int32_t>(static_cast<std::int64_t>(total) + kHeaderSize));
    if (auto written = file.write(head); !written) return failedWrite(written);

    CopyBuffer buffer;
    for (std::size_t i = 0; i < n; ++i) {
        if (auto err = file.copyFrom(inputs[i], 0, sizes[i], &buffer); !err) {
            // A failed copy can lie with either file; this decides whether the message names the
            // bank or the sound.
            if (err.error().inWriting()) return failedWrite(err);
            return Error{fromPath(sounds[i].path),
                         "cannot be copied into the bank: " + err.error().reason};
        }
        inputs[i].close();
    }

    if (auto written = file.write(placedDirectory(sounds, sizes, markers)); !written)
        return failedWrite(written);
    if (auto err = file.commit(); !err)
        return Error{outName, "cannot be saved: " + err.error().reason};
    return Done{};
}

} // namespace vorlix
