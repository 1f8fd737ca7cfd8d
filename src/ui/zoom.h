#pragma once
// The whole skinned window larger, for those who need it: Ctrl+Plus,
// Ctrl+Minus and Ctrl+0 scale every control's place, size and face and the
// pictures with them, from 1x to 3x. The pictures grow by whole pixels of
// their own (no blur at any step). The zoom chosen is kept in the settings
// under a key of its own; without one the window starts at the scale the
// desktop's text scaling asks for.

#include <QString>
#include <optional>

class QWidget;

namespace vorlix {
class CommandFlow;
}

namespace vorlix::ui {

class MainWindow;

inline constexpr double kZoomMin = 1.0;
inline constexpr double kZoomMax = 3.0;
inline constexpr double kZoomStep = 0.25;

// The zoom nearest to z on the steps, within 1x to 3x.
double snapZoom(double z);
// The scale the desktop's font resolution asks for (96 dots per inch is 1x).
double zoomForDpi(double logicalDpi);
// A stored text ("1.5") as a zoom; nothing when it cannot be used.
std::optional<double> parseZoom(const QString& text);
// The text stored for a zoom: always with a full stop, whatever the language.
QString zoomText(double zoom);

// Called once by the window after start-up: the stored zoom, or the
// desktop's, applied; the keys set up.
void setUpZoom(MainWindow& window, CommandFlow& flow);
// The window at this zoom (snapped); the one it has now.
void setZoom(MainWindow& window, double zoom);
double zoomOf(const MainWindow& window);

} // namespace vorlix::ui
