/*
 * Turns twips counted from the primary screen's corner into the toolkit's desktop pixels and back,
 * and moves a top-level window by them. Reading and setting a position both go through
 * screenOrigin(), so a position read and set again refers to the same zero point. The centring and
 * drag sums come from the placement arithmetic; the functions here gather its inputs and apply its
 * answer. No state is kept: screen and window are asked anew on each call.
 */
#include "ui/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vorlix {

namespace {

// The primary screen need not start at 0, 0 of the desktop; without a screen the desktop's own
// origin stands in.
QPoint screenOrigin() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().topLeft() : QPoint();
}

} // namespace

bool programPlacesWindows() {
    // A prefix test, so that "wayland-egl" counts as well as "wayland".
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

TwipsPoint screenSizeTwips() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0};
    return {pixelsToTwips(s->geometry().width()), pixelsToTwips(s->geometry().height())};
}

TwipsPoint windowPositionTwips(const QWidget& window) {
    QPoint p = window.pos() - screenOrigin();
    return {pixelsToTwips(p.x()), pixelsToTwips(p.y())};
}

void setWindowLeftTwips(QWidget& window, float left) {
    // The other axis is passed back unchanged, so one saved coordinate can be applied without the
    // other.
    window.move(screenOrigin().x() + twipsToPixels(left), window.pos().y());
}

void setWindowTopTwips(QWidget& window, float top) {
    window.move(window.pos().x(), screenOrigin().y() + twipsToPixels(top));
}

TwipsPoint pointTwips(QPointF pixels) {
    return {static_cast<float>(pixels.x()) * kTwipsPerPixel,
            static_cast<float>(pixels.y()) * kTwipsPerPixel};
}

void placeCentred(QWidget& window, QWidget& background) {
    // Sized first: the background and the centring below both read the window's new size.
    window.setFixedSize(twipsToPixels(kFormWidth), twipsToPixels(kFormHeight));
    background.setGeometry(0, 0, window.width(), window.height());
    const TwipsPoint screen = screenSizeTwips();
    // The size as the window holds it, in whole pixels.
    const TwipsPoint p = centredPosition(screen.x, screen.y, pixelsToTwips(window.width()),
                                         pixelsToTwips(window.height()));
    setWindowLeftTwips(window, p.x);
    setWindowTopTwips(window, p.y);
}

void centreWhenOffEveryScreen(QWidget& window) {
    // Desktop pixels on both sides, so no origin is subtracted here.
    const QRect frame(window.pos(), window.size());
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(frame)) return;
    const TwipsPoint screen = screenSizeTwips();
    const TwipsPoint p = centredPosition(screen.x, screen.y, pixelsToTwips(window.width()),
                                         pixelsToTwips(window.height()));
    setWindowLeftTwips(window, p.x);
    setWindowTopTwips(window, p.y);
}

void dropWindow(QWidget& window, TwipsPoint press, TwipsPoint release) {
    const TwipsPoint screen = screenSizeTwips();
    // The size as the window has it (whole pixels), as the tests on the edges
    // must see it.
    const float width = pixelsToTwips(window.width());
    const float height = pixelsToTwips(window.height());
    const TwipsPoint p = dragReleasePosition(windowPositionTwips(window), width, height, screen.x,
                                             screen.y, press, release);
    window.move(screenOrigin() + QPoint(twipsToPixels(p.x), twipsToPixels(p.y)));
}

} // namespace vorlix
