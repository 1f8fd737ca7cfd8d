/*
 * Works out window positions in twips and converts between twips and pixels, with no state of its
 * own.
 */
#include "ui/placement.h"

#include <cmath>

namespace vorlix {

TwipsPoint centredPosition(float screenWidth, float screenHeight, float width, float height) {
    return {(screenWidth - width) / 2.0f, (screenHeight - height) / 2.0f};
}

TwipsPoint dragReleasePosition(TwipsPoint window, float width, float height, float screenWidth,
                               float screenHeight, TwipsPoint press, TwipsPoint release) {
    const float dx = press.x - release.x;
    // Press minus release, then subtracted: pressed at 100 and released at 400 gives -300, so the
    // window moves 300 further.
    const float dy = press.y - release.y;
    float left = window.x - dx;
    float top = window.y - dy;
    // The casts round each sum to single precision before comparing.
    if (left < 0) left = 0;
    // Tested after the left edge, so it wins: a width of 8600 on a screen of 8000 ends at left
    // -600.
    if (static_cast<float>(width + left) > screenWidth) left = screenWidth - width;
    if (top < 0) top = 0;
    if (static_cast<float>(height + top) > screenHeight) top = screenHeight - height;
    return {left, top};
}

int twipsToPixels(float twips) {
    // Far beyond any screen, but inside int and the toolkit's own limits.
    constexpr float kLimit = 16777215.0f;
    // NaN would pass both limit tests below, and converting it to int is undefined.
    if (std::isnan(twips)) return 0;
    float px = std::round(twips / kTwipsPerPixel);
    if (px < -kLimit) return -static_cast<int>(kLimit);
    if (px > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(px);
}

float pixelsToTwips(int pixels) {
    return static_cast<float>(pixels) * kTwipsPerPixel;
}

} // namespace vorlix
