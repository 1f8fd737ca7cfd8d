#pragma once
// Marks a list item whose sound the original game would not play: a warning
// sign, a warning colour and the reason as its tooltip. The item's text is
// never touched; it names the entry. The tooltip also carries a line of its
// own (the key that plays the sound), which a mark never replaces.

#include <QColor>
#include <QIcon>
#include <string>

#include "flow/game_verdict.h"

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

// Marks or unmarks the item as the verdict on its sound says (the flow
// judged it, flow/game_verdict.h), in the colour for its list's base.
void applyGameMark(QListWidgetItem& item, const GameVerdict& verdict);

// Whether the item carries a mark.
bool isMarked(const QListWidgetItem& item);

// The item's own line below a mark's reason; "" takes it away.
void setKeyLine(QListWidgetItem& item, const std::string& line);

// The marked items take the colour for the list's base as it is now (after a
// change of palette).
void recolourMarks(QListWidget& list);

} // namespace vorlix::ui
