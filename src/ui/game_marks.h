#pragma once
// Marks a list item whose sound the original game would not play: a warning
// sign, a warning colour and the reason as its tooltip. The item's text is
// never touched; it names the entry. The tooltip also carries a line of its
// own (the key that plays the sound), which a mark never replaces.

#include <QColor>
#include <QIcon>
#include <optional>
#include <string>

class QListWidget;
class QListWidgetItem;

namespace vorlix::ui {

// Dark orange-red: readable on the white list (about 6:1), and the selection
// still draws in its own highlighted colours. On other bases it is made
// darker or lighter (markColour).
inline const QColor kWontPlayColour{0xB3, 0x3C, 0x00};

// The least contrast a mark's text keeps against its list's base colour.
inline constexpr double kMarkContrast = 4.5;

// The relative luminance of a colour and the contrast ratio of two, as
// accessibility guidelines reckon them (1 to 21).
double relativeLuminance(const QColor& c);
double contrastRatio(const QColor& a, const QColor& b);

// kWontPlayColour when it keeps kMarkContrast against base; otherwise the same
// hue and saturation, darker on a light base or lighter on a dark one, just
// far enough.
QColor markColour(const QColor& base);

// The small warning sign a marked item carries.
QIcon warningSign();

// The tooltip of a marked item: this prefix followed by the reason, then a
// line of what EDuke32, NBlood and JFDuke3D make of it (portsLine),
// which an unmarked item shows too when they do not all simply play it.
inline constexpr const char* kWontPlayPrefix = "The original game would not play this sound: ";

// The order list's context-menu item that fixes a marked sound.
inline constexpr const char* kMakePlayableText = "Make playable for the original game";

// Checks the sound file (it streams, so a large file costs no memory) and
// marks or unmarks the item, in the colour for its list's base. A file that
// cannot be read is marked too. An order-list item's tooltip also says what
// can be done about it.
void markGamePlayability(QListWidgetItem& item, const std::string& soundFile,
                         bool orderList = false);

// The check of markGamePlayability on its own: it touches no Qt object, so it
// can run away from the window. No reason: the original plays the sound.
struct GameMark {
    std::optional<std::string> reason; // the tooltip's line
    std::string ports;                 // the ports' verdicts, when worth a line
};
GameMark checkGameMark(const std::string& soundFile, bool orderList = false);
// Marks or unmarks the item as the check found.
void applyGameMark(QListWidgetItem& item, const GameMark& mark);

// Whether the item carries a mark.
bool isMarked(const QListWidgetItem& item);

// The item's own line below a mark's reason; "" takes it away.
void setKeyLine(QListWidgetItem& item, const std::string& line);

// The marked items take the colour for the list's base as it is now (after a
// change of palette).
void recolourMarks(QListWidget& list);

} // namespace vorlix::ui
