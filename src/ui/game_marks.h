#pragma once
// Marks a list item whose sound the original game would not play: a warning
// sign, a warning colour and the reason as its tooltip. The item's text is
// never touched; it names the entry. The tooltip also carries a line of its
// own (the key that plays the sound), which a mark never replaces.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <string>

#include "flow/game_verdict.h"
#include "flow/order_model.h"

class QListWidget;
class QListWidgetItem;
class QModelIndex;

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

// Whether the item, or a row of a list's model, carries a mark.
bool isMarked(const QListWidgetItem& item);
bool isMarked(const QModelIndex& row);

// The tooltip of a row and what a screen reader says of it, made of its
// texts (MarkRole, PortsRole, KeyLineRole of flow/order_model.h), one line
// each, those it has in that order; none when it has none.
struct RowTexts {
    QString toolTip;
    QVariant description;
};
RowTexts rowTexts(const QVariant& mark, const QVariant& ports, const QVariant& keyLine);

// The item's own line below a mark's reason; "" takes it away.
void setKeyLine(QListWidgetItem& item, const std::string& line);

// The marked items take the colour for the list's base as it is now (after a
// change of palette).
void recolourMarks(QListWidget& list);

} // namespace vorlix::ui
