#pragma once
// Whether the original game plays a sound the window lists, judged once per
// file: the line its mark shows and, for a working copy of the order list,
// whether "Make playable" can fix it. The mark, the context menu and the
// report of a bank written all read the one verdict.

#include <optional>
#include <string>
#include <vector>

namespace vorlix {

// The tooltip of a marked item: this prefix followed by the reason, then the
// ports' line.
inline constexpr const char* kWontPlayPrefix = "The original game would not play this sound: ";

// The order list's context-menu item that fixes a marked sound.
inline constexpr const char* kMakePlayableText = "Make playable for the original game";

struct GameVerdict {
    // The mark's line; none: the original plays the sound.
    std::optional<std::string> reason;
    // A working copy the original does not play, which can be made playable.
    bool fixable = false;
    // What EDuke32, NBlood and JFDuke3D make of it, when that is news: beside
    // a mark, or alone when they do not all simply play it.
    std::string ports;

    bool plays() const { return !reason; }
};

// Reads a bounded part of the file (a large one costs no memory); a file
// that cannot be read is judged not to play. For the order list the line
// also says what can be done about it. Touches no Qt object: it may run
// away from the window.
GameVerdict judgeForGame(const std::string& soundFile, bool orderList = false);

// judgeForGame of each file, in the same order.
std::vector<GameVerdict> judgeAllForGame(const std::vector<std::string>& soundFiles);

} // namespace vorlix
