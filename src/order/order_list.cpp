/*
 * Holds the rules for building a bank: sounds are copied into the working folder, listed,
 * reordered or removed, and written out once the list is full. Names and working copies are
 * parallel vectors, so each change touches both at the same position. File work comes before list
 * changes, which means a failed copy or deletion leaves the list and buttons as they were. Other
 * functions turn rows and directory entries into the keys that play them.
 */
#include "order/order_list.h"

#include <algorithm>
#include <array>

#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"
#include "rts/writer.h"

namespace vorlix {

bool isListed(const OrderList& list, std::string_view candidate) {
    const std::string wanted = upperText(candidate);
    // All ten positions are compared, not just the filled ones, so an empty candidate counts as
    // listed while the list has room.
    for (int i = 0; i < kOrderCapacity; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const std::string listed = at < list.names.size() ? list.names[at] : std::string();
        if (upperText(listed) == wanted) return true;
    }
    return false;
}

std::string duplicateMessage(std::string_view candidate) {
    // A loose file's name may hold a line break: it must not split the message.
    return "You already have a file named " + printable(candidate) +
           "!  All sounds must have a unique filename.";
}

namespace {

// The name becomes a file inside the working folder: it must not lead out of it.
bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos) return false;
#ifdef _WIN32
    // On Windows a backslash also separates folders, and a colon can name a drive or a stream.
    if (name.find_first_of("\\:") != std::string_view::npos) return false;
#endif
    return true;
}

} // namespace

Status addSound(const std::string& workingFolder, OrderList& list, OrderButtons& buttons,
                CurrentSound& current, const std::string& path, const std::string& name) {
    // All refusals come before the copy, since copying under a listed name would touch another
    // entry's file.
    if (list.full())
        return Error{name, "cannot be added: the order list already holds " +
                               std::to_string(kOrderCapacity) + " sounds"};
    if (!isPlainName(name)) return Error{name, "cannot be added: it is not a plain file name"};
    if (isListed(list, name))
        return Error{name, "cannot be added: a sound of that name is listed already"};
    // Joined as it is, so workingFolder must already end with a separator.
    const std::string copy = workingFolder + name;
    if (auto err = copyFileSafely(toPath(path), toPath(copy)); !err)
        return Error{path, "cannot be copied to " + copy + ": " + err.error().reason};

    // The current sound points at the source file, not at the working copy.
    current = CurrentSound{path, name};
    list.workingCopies.push_back(copy);
    list.names.push_back(name);
    // Tested after both lists have grown, so the tenth add itself switches the buttons.
    if (list.full()) {
        buttons.createBank = true;
        buttons.sendFromBank = false;
        buttons.locate = false;
    }
    buttons.addLocated = false;
    return Done{};
}

void locatedNameChanged(OrderButtons& buttons, std::string_view locatedName) {
    // An empty name does not disable the button; a successful addSound does that.
    if (!locatedName.empty()) buttons.addLocated = true;
}

Status removeSound(const OpenedFolders& folders, OrderList& list, OrderButtons& buttons, int row) {
    // Lists of unequal length are refused as well, because one row would then no longer mean the
    // same sound in both.
    if (row < 0 || row >= list.count() || list.names.size() != list.workingCopies.size())
        return Error{"", "the order list has no sound at position " + std::to_string(row)};
    const std::size_t at = static_cast<std::size_t>(row);
    // The copy's own name: a copy made over into another file keeps its entry.
    const std::string copy = list.workingCopies[at];
    // Only the file name is passed on; which folder it is deleted from is up to the opened
    // folders.
    const std::string file = fromPath(toPath(copy).filename());
    if (const auto removed = folders.removeWorkingCopy(file); !removed)
        return Error{copy, "cannot be deleted, so " + list.names[at] +
                               " stays in the order list: " + removed.error().reason};
    list.workingCopies.erase(list.workingCopies.begin() + row);
    list.names.erase(list.names.begin() + row);
    // addLocated is left out on purpose of this reset, as a located name may still be waiting.
    if (!list.full()) {
        buttons.createBank = false;
        buttons.sendFromBank = true;
        buttons.locate = true;
    }
    return Done{};
}

bool moveSound(OrderList& list, int from, int to) {
    const int n = list.count();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to ||
        list.names.size() != list.workingCopies.size())
        return false;
    auto move = [from, to](std::vector<std::string>& v) {
        // Rotating shifts the sounds in between by one place: moving 0 to 2 in A B C D gives B C A
        // D.
        auto f = v.begin() + from, t = v.begin() + to;
        if (from < to)
            std::rotate(f, f + 1, t + 1);
        else
            std::rotate(t, f, f + 1);
    };
    move(list.names);
    move(list.workingCopies);
    return true;
}

std::string gameKey(int entry) {
    // Callers read the empty text as "no key", so out-of-range entries need no check of their own.
    if (entry < 1 || entry > kSounds) return {};
    return "ALT+F" + std::to_string(entry);
}

std::string entryKeyText(int entry) {
    const std::string key = gameKey(entry);
    return "Entry " + std::to_string(entry) + ": " +
           (key.empty() ? std::string("no key plays it in the game") : key + " in the game");
}

std::string orderKeyText(int row) {
    // Rows count from 0 and entries from 1: row 3 is entry 4, giving ALT+F4.
    const std::string key = gameKey(row + 1);
    return key.empty() ? std::string() : key + " in the game";
}

int entryOfFile(const std::vector<ExtractedFile>& written, std::string_view fileName) {
    // Searched from the back so that the last write wins: if entries 2 and 5 both wrote the same
    // file name, the answer is 5.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        // A file system that ignores case keeps the first name's spelling.
        if (kCaseInsensitiveFileSystem ? equalsIgnoringCase(it->fileName, fileName)
                                       : it->fileName == fileName)
            return it->entry;
    }
    return -1;
}

Status writeBankFromOrderList(const OrderList& list, const std::string& fileName,
                              const std::string& folder) {
    // The loops below index all ten positions without further checks and rely on this test.
    if (!list.full() || list.names.size() != list.workingCopies.size())
        return Error{fileName, "cannot be created: a bank needs exactly " +
                                   std::to_string(kOrderCapacity) + " sounds"};
    if (!isPortableFileName(fileName))
        return Error{fileName, "cannot be created: this is not a usable file name (it must not "
                               "hold \\ / : * ? \" < > | or control characters)"};

    std::array<std::string, kSounds> names;
    for (int i = 0; i < kSounds; ++i)
        names[static_cast<std::size_t>(i)] = list.names[static_cast<std::size_t>(i)];
    // Entry names are derived from the whole set of listed names at once, and the result is
    // matched back to the working copies by position.
    const std::array<std::string, kSounds> entries = deriveEntryNames(names);
    std::array<BankSound, kSounds> sounds;
    for (std::size_t i = 0; i < sounds.size(); ++i)
        sounds[i] = BankSound{toPath(list.workingCopies[i]), entries[i], true};
    // Here the separator is added if needed, so folder may come with or without one.
    return writeBank(toPath(withSep(folder) + fileName), sounds);
}

} // namespace vorlix
