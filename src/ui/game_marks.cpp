/*
 * Keeps up to three texts with a list item, each under its own data role, and derives the tooltip
 * and the spoken description from them. applyGameMark() and setKeyLine() write only their own
 * roles and then call showTexts(), which rebuilds both from all three, so neither loses the
 * other's text. The mark's role doubles as the marked state that isMarked() reads. The text colour
 * is worked out from the list's base colour and stored in the item, so a change of palette needs
 * recolourMarks().
 */
#include "ui/game_marks.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <cmath>

#include "ui/plain_text.h"

namespace vorlix::ui {

namespace {

// The texts a tooltip is made of, kept with the item as the order list's
// model keeps them with its rows.
constexpr int kMarkRole = MarkRole;
constexpr int kKeyRole = KeyLineRole;
constexpr int kPortsRole = PortsRole;

// Undoes the sRGB encoding of a channel from 0 to 255, giving 0 to 1. Dark values lie on a
// straight line, up to channel 10 (10 / 255 is about 0.039), and the rest on a power curve.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// An item not yet in a list is judged by the application's palette. The Active group is named so
// that the colour does not depend on whether the window is in front.
QColor baseOf(const QListWidgetItem& item) {
    const QPalette p = item.listWidget() ? item.listWidget()->palette() : QApplication::palette();
    return p.color(QPalette::Active, QPalette::Base);
}

// Has to run after a change to any of the three roles, since the tooltip and description are
// copies.
void showTexts(QListWidgetItem& item) {
    const RowTexts t = rowTexts(item.data(kMarkRole), item.data(kPortsRole), item.data(kKeyRole));
    item.setToolTip(t.toolTip);
    item.setData(Qt::AccessibleDescriptionRole, t.description);
}

QPixmap signPixmap(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Every measure is a fraction of the size, so the sign keeps its shape: at 32 pixels the edge
    // is 2 and the bar is 4 wide, from about y 11.5 to 21.8.
    const double edge = s / 16.0;
    QPainterPath triangle;
    triangle.moveTo(s / 2, edge);
    triangle.lineTo(s - edge, s - edge);
    triangle.lineTo(edge, s - edge);
    triangle.closeSubpath();
    // Amber inside a near-black rim: it stands out on light and dark lists alike.
    p.setPen(
        QPen(QColor(0x20, 0x20, 0x20), edge * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(s / 2 - edge, s * 0.36, 2 * edge, s * 0.32), edge, edge);
    p.drawEllipse(QPointF(s / 2, s * 0.78), edge * 1.1, edge * 1.1);
    return pm;
}

} // namespace

RowTexts rowTexts(const QVariant& mark, const QVariant& ports, const QVariant& keyLine) {
    std::vector<std::string> lines;
    for (const QVariant* v : {&mark, &ports, &keyLine}) {
        const QString line = v->toString();
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    RowTexts t;
    // The description stays an invalid QVariant here, which clears the one an item had before.
    if (lines.empty()) return t;
    t.toolTip = plainToolTip(lines);
    // What the sign and the colour say, for those who hear the list.
    QStringList said;
    for (const std::string& l : lines)
        said << printableText(l);
    t.description = said.join(QLatin1Char('\n'));
    return t;
}

double relativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

// The order of the two colours does not matter. Black and white give 1.05 / 0.05 = 21, and equal
// colours give 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor markColour(const QColor& base) {
    // The standard colour has a luminance of about 0.13: on white that makes about 5.9:1 and it is
    // kept, on black only about 3.6:1 and a lighter one is sought.
    if (contrastRatio(kWontPlayColour, base) >= kMarkContrast) return kWontPlayColour;
    // Towards whichever end, black or white, lies farther from the base:
    // there the wanted contrast can always be had (black or white itself
    // keeps more than 4.5:1 against any colour).
    const double lb = relativeLuminance(base);
    // Compares white's contrast with the base to black's; the two are equal at a luminance of
    // about 0.18.
    const bool lighter = 1.05 / (lb + 0.05) > (lb + 0.05) / 0.05;
    float h = 0, s = 0, l = 0;
    kWontPlayColour.getHslF(&h, &s, &l);
    for (int step = 1; step <= 100; ++step) {
        const float t = static_cast<float>(step) / 100.0f;
        // Goes from the colour's own lightness to the chosen end in hundredths. The first step
        // that passes is returned, so the colour changes no more than it must.
        const float nl = lighter ? l + (1.0f - l) * t : l * (1.0f - t);
        const QColor c = QColor::fromHslF(h, s, nl).toRgb();
        const QColor whole(c.red(), c.green(), c.blue()); // as the screen shows it
        if (contrastRatio(whole, base) >= kMarkContrast) return whole;
    }
    // Step 100 is already pure white or black, which passes at 4.5. This line would matter only if
    // kMarkContrast rose above about 4.58, the square root of 21.
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QIcon warningSign() {
    // Drawn once, at the first call, and shared by all items. Pixmaps need the application object
    // to exist by then.
    static const QIcon sign = [] {
        QIcon i;
        for (int size : {12, 16, 24, 32, 48})
            i.addPixmap(signPixmap(size));
        return i;
    }();
    return sign;
}

void applyGameMark(QListWidgetItem& item, const GameVerdict& mark) {
    if (!mark.reason) {
        // Invalid values remove the item's own colour and reason, so it draws in the list's
        // colours again and isMarked() turns false.
        item.setData(Qt::ForegroundRole, QVariant());
        item.setIcon(QIcon());
        item.setData(kMarkRole, QVariant());
    } else {
        item.setForeground(markColour(baseOf(item)));
        item.setIcon(warningSign());
        item.setData(kMarkRole, QString::fromStdString(*mark.reason));
    }
    // Set with or without a reason: an unmarked sound can still have a ports line.
    item.setData(kPortsRole,
                 mark.ports.empty() ? QVariant() : QVariant(QString::fromStdString(mark.ports)));
    showTexts(item);
}

bool isMarked(const QListWidgetItem& item) {
    return item.data(kMarkRole).isValid();
}

bool isMarked(const QModelIndex& row) {
    return row.data(kMarkRole).isValid();
}

void setKeyLine(QListWidgetItem& item, const std::string& line) {
    item.setData(kKeyRole, line.empty() ? QVariant() : QVariant(QString::fromStdString(line)));
    showTexts(item);
}

void recolourMarks(QListWidget& list) {
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* item = list.item(i);
        if (isMarked(*item)) item->setForeground(markColour(baseOf(*item)));
    }
}

} // namespace vorlix::ui
