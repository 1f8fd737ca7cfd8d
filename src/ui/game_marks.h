#pragma once
// Marks a list item whose sound the original game would not play: a warning
// colour and the reason as its tooltip. The item's text is never touched; it
// names the entry.

#include <QColor>
#include <string>

class QListWidgetItem;

namespace vorlix::ui {

// Dark orange-red: readable on the white list (about 6:1), and the selection
// still draws in its own highlighted colours.
inline const QColor kWontPlayColour{0xB3, 0x3C, 0x00};

// The tooltip of a marked item: this prefix followed by the reason.
inline constexpr const char* kWontPlayPrefix = "The original game would not play this sound: ";

// The order list's context-menu item that fixes a marked sound.
inline constexpr const char* kMakePlayableText = "Make playable for the original game";

// Checks the sound file (it streams, so a large file costs no memory) and
// marks or unmarks the item. A file that cannot be read is marked too. An
// order-list item's tooltip also says what can be done about it.
void markGamePlayability(QListWidgetItem& item, const std::string& soundFile,
                         bool orderList = false);

} // namespace vorlix::ui
