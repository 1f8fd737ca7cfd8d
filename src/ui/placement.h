#pragma once
// Where the borderless window goes: centring at start-up and the jump at the
// end of a drag on the background. Everything in twips, single precision, as
// the window's own coordinates are kept.

namespace vorlix {

inline constexpr float kTwipsPerPixel = 15.0f;
inline constexpr float kFormWidth = 8600.0f;
inline constexpr float kFormHeight = 5500.0f;

struct TwipsPoint {
    float x = 0;
    float y = 0;
};

// (screen - window) / 2 on each axis, unrounded.
TwipsPoint centredPosition(float screenWidth, float screenHeight, float width, float height);

// The window's left/top after a button pressed at `press` and released at
// `release` (both relative to the window): moved by the pointer's travel, then
// kept on the screen by four strict tests in turn - left, right, top, bottom.
// A window wider (taller) than the screen ends flush with the right (bottom)
// edge.
TwipsPoint dragReleasePosition(TwipsPoint window, float width, float height, float screenWidth,
                               float screenHeight, TwipsPoint press, TwipsPoint release);

// Twips to whole pixels, to the nearest, kept within what a window system
// takes; and back.
int twipsToPixels(float twips);
float pixelsToTwips(int pixels);

} // namespace vorlix
