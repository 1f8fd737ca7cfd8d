#pragma once
// The order list: the ten sounds of the next bank, in the order they will be
// written, each with a working copy in the working folder. The rules live here
// so that they hold the same with or without a window.

#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "base/error.h"
#include "rts/bank.h"

namespace vorlix {

inline constexpr int kOrderCapacity = kSounds;

// The sound the last command chose: previews play it, sending copies it.
struct CurrentSound {
    std::string path; // full path
    std::string name; // the name it is listed under
};

// Two parallel lists, same length, same order: the names shown and the paths
// of the working copies.
struct OrderList {
    std::vector<std::string> names;
    std::vector<std::string> workingCopies;

    // The count that decides fullness is the one of the working copies.
    int count() const { return static_cast<int>(workingCopies.size()); }
    bool full() const { return fillsEveryKey(workingCopies.size()); }
};

// Which of the commands that the order list switches are enabled: creating
// the bank, sending the bank's sound, locating a loose sound and adding the
// located one. The defaults are the state before any sound is listed.
struct OrderButtons {
    bool createBank = false;
    bool sendFromBank = true;
    bool locate = true;
    bool addLocated = false;

    bool operator==(const OrderButtons&) const = default;
};

// The uniqueness test: whether the candidate equals, ignoring letter case, the
// text at any of the ten positions (a position without an entry reads as "").
bool isListed(const OrderList& list, std::string_view candidate);

inline constexpr std::string_view kDuplicateTitle = "This Sucks";
// The refusal shows the candidate as it came in.
std::string duplicateMessage(std::string_view candidate);

inline constexpr std::string_view kNothingSelectedText = "You want me to send what?";
inline constexpr std::string_view kNothingSelectedTitle =
    "You're an inspiration for birth control!";

// Appends the sound at path under name, its working copy in workingFolder.
// The working copy is made first; only when it succeeded do both lists grow,
// the buttons change (the tenth sound enables creating and switches both
// ways of adding off; every add disables adding the located sound) and the
// current sound becomes this one.
// On failure nothing changes, so a later add is never judged on a name that
// did not make it. A name already listed is refused here too: its copy would
// replace another entry's.
Status addSound(const std::string& workingFolder, OrderList& list, OrderButtons& buttons,
                CurrentSound& current, const std::string& path, const std::string& name);

// The located file's name was shown (or cleared): a name enables adding it,
// an empty text changes nothing.
void locatedNameChanged(OrderButtons& buttons, std::string_view locatedName);

// Takes the sound at row out of the list. Its working copy is deleted first,
// through the working folder held; only when that succeeded do both lists
// shrink. Below ten sounds, creating is off and both ways of adding are on
// again, as before the tenth add; adding the located sound keeps its state (a
// located name may be waiting).
Status removeSound(const OpenedFolders& folders, OrderList& list, OrderButtons& buttons, int row);

// Moves the sound at from to position to, in both lists alike; the others
// keep their order. False, and no change, when either position is not listed
// or both are the same.
bool moveSound(OrderList& list, int from, int to);

// The key that plays a bank's directory entry in the game: entries 1 to 10
// are ALT+F1 to ALT+F10; "" for any other.
std::string gameKey(int entry);
// A contents-list sound: "Entry 3: ALT+F3 in the game", or that no key plays it.
std::string entryKeyText(int entry);
// An order-list sound at row (from 0): the key it gets in the bank written,
// which starts with its marker entry ("ALT+F4 in the game" for row 3).
std::string orderKeyText(int row);

// The directory entry whose sound an opened bank left in the file fileName:
// the last one written under that name (a later entry replaces an earlier
// one); -1 when none.
int entryOfFile(const std::vector<ExtractedFile>& written, std::string_view fileName);

// Writes the ten listed sounds as the bank fileName inside folder. The name
// must already carry its suffix and be a plain file name; a failure leaves no
// file behind and an older file of that name untouched.
Status writeBankFromOrderList(const OrderList& list, const std::string& fileName,
                              const std::string& folder);

} // namespace vorlix
