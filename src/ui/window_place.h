#pragma once
// The placement arithmetic applied to a real top-level widget: positions are
// the window's outer top-left, in twips from the primary screen's corner.

#include <QPoint>

#include "ui/placement.h"

class QWidget;

namespace vorlix {

// False where the window system places windows itself and ignores a
// program's own moves (Wayland); the drag then hands over to the system.
bool programPlacesWindows();

// The primary screen's size in twips, as the toolkit reports it.
TwipsPoint screenSizeTwips();

TwipsPoint windowPositionTwips(const QWidget& window);
void setWindowLeftTwips(QWidget& window, float left);
void setWindowTopTwips(QWidget& window, float top);

// A pointer position inside the window (pixels) in twips.
TwipsPoint pointTwips(QPointF pixels);

// The size of the window in twips, then the background over all of it, then
// centred on the primary screen.
void placeCentred(QWidget& window, QWidget& background);

// A borderless window lying wholly off every screen cannot be reached to be
// dragged back: then, and only then, it is centred on the primary screen. A
// window with any part on some screen stays where it is.
void centreWhenOffEveryScreen(QWidget& window);

// The jump at the end of a drag on the background.
void dropWindow(QWidget& window, TwipsPoint press, TwipsPoint release);

} // namespace vorlix
