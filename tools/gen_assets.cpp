// Draws the window's pictures: the riveted metal background, the OFF and ON
// switch plates and the window icon, and writes them in the exact formats the
// window loads (8-bit BMPs with their own palettes, a 16-colour ICO), and the
// same pictures as plain pixels for a start-up that decodes nothing.
//
// Usage: vorlix-gen-assets OUTDIR [PREVIEWDIR]
// With PREVIEWDIR, enlarged PNGs decoded from the written files land there too.
//
// Everything is drawn from vectors and a seeded hash noise, never from fonts,
// so the output does not depend on what the machine has installed.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ui/layout.h"

namespace {

using namespace vorlix::ui::layout;
using vorlix::ui::twips;

constexpr double kPi = std::numbers::pi;
// The size of the background picture, and the space in which the coordinates further down are
// given. The controls' places from px() are pixels in the same space.
constexpr int kBgWidth = 573;
constexpr int kBgHeight = 367;
// The plate in drawSwitch() is 59 by 33 and sits 4 pixels in from each edge, which makes 67 by 41.
// Another size here needs another plate there.
constexpr int kSwitchWidth = 67;
constexpr int kSwitchHeight = 41;
// ico4() has 32 by 32 written into its sizes and loops, so this number cannot change alone.
constexpr int kIconSize = 32;
// Beside the 32 (vorlix.png) and the 256 (vorlix-256.png).
constexpr int kDesktopIconSizes[] = {16, 24, 48, 64, 128};

// ---------------------------------------------------------------- noise

std::uint64_t splitmix(std::uint64_t x) {
    // The SplitMix64 step: a constant is added, then shifts and multiplications spread each input
    // bit over the whole word. Unsigned overflow simply wraps, so the result is the same on each
    // platform.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double hash01(int x, int y, std::uint32_t seed) {
    // x takes the upper half of the key, y the lower, and the seed is mixed into the top 16 bits.
    // The casts to 32 bits keep a negative y from spreading its sign over x. For coordinates below
    // 65536 the seed and x do not meet.
    const std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) ^
                            static_cast<std::uint32_t>(y) ^
                            (static_cast<std::uint64_t>(seed) << 48);
    // The top 53 bits fit a double exactly, so the quotient lies in [0, 1) and does not round up
    // to 1.
    return static_cast<double>(splitmix(k) >> 11) / static_cast<double>(1ull << 53);
}

double smooth(double t) {
    // The slope is zero at 0 and at 1, so neighbouring noise cells meet without a crease. 0.25
    // becomes 0.0625 * 2.5, about 0.156.
    return t * t * (3.0 - 2.0 * t);
}

// Value noise in [0, 1).
double valueNoise(double x, double y, std::uint32_t seed) {
    // floor() and not a plain cast, which would round towards zero and make the cells on both
    // sides of zero share a corner: -0.5 belongs to cell -1.
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = smooth(x - ix);
    const double fy = smooth(y - iy);
    const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    // Blends the two upper corners by fx, then the two lower ones, and goes from the first result
    // to the second by fy.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Layers of value noise, each with half the weight of the one before and a little over twice as
// fine. The factor 2.03 keeps the grids of the layers from lining up, and each layer has a seed of
// its own.
double fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 131u);
        norm += amp;
        amp *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    // Dividing by the summed weights keeps the range of a single layer, however many there are:
    // four layers weigh 0.9375 together.
    return sum / norm;
}

// A sequence of numbers from one seed, each state being the hash of the last. A value depends on
// how many were drawn before it, so one more draw in the middle of drawWear() changes each mark
// after it.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    double next() {
        state_ = splitmix(state_);
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

  private:
    std::uint64_t state_;
};

// Rounds to the nearest whole level and then holds it to a byte: 254.6 gives 255 and -3 gives 0.
// The shading below may leave the range freely because its results pass through here.
int clamp255(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// ---------------------------------------------------------------- layout

// A control's place in pixels.
QRect px(const Control& c) {
    return {twips(c.left), twips(c.top), twips(c.width), twips(c.height)};
}

// The order matters: drawMounts() counts its seed up along this list, so an entry put in the
// middle changes the wear of all the blocks after it.
std::vector<QRect> redBlocks() {
    std::vector<QRect> r;
    for (const Control& p : {kFile1, kCommand1, kText1, kSoundNames, kText2, kCreateRTS, kCommand4,
                             kQuit, kLocateVocWav, kCommand2})
        r.push_back(px(p));
    // The file name box and its send button sit on one shared block.
    r.push_back(px(kWVFilename).united(px(kAddVocWav)));
    return r;
}

std::vector<QRect> switchPlaces() {
    return {px(kImageSndRec), px(kImageVoc2Wav)};
}

// Frame and panel geometry.
constexpr double kFrameRadius = 26;
constexpr double kFrameWidth = 8;
constexpr double kPanelRadius = 18;
const QRectF kOuter(0, 0, kBgWidth, kBgHeight);
// The panel is the picture less the rim on each side: 557 by 351 pixels, starting at (8, 8).
const QRectF kPanel(kFrameWidth, kFrameWidth, kBgWidth - 2 * kFrameWidth,
                    kBgHeight - 2 * kFrameWidth);
const QRectF kLeftGrille(13, 24, 17, 206);
const QRectF kHazard(13, 244, 17, 100);
const QRectF kRightGrille(543, 24, 17, 320);
// The half puts the line on the middle of a pixel column or row, so a thin seam is not smeared
// evenly over two.
constexpr double kSeamLeftX = 181.5, kSeamRightX = 386.5, kSeamY = 255.5;
constexpr double kPipeY = 352, kPipeR = 4.5;
const QPointF kValve(66, 298);
const QPointF kGauge(503, 296);

// Rectangles that merely touch along an edge do not intersect for QRectF, so a rivet's box may lie
// right against a zone.
bool nearAny(const QRectF& r, const std::vector<QRectF>& keepOut) {
    for (const QRectF& k : keepOut)
        if (k.intersects(r)) return true;
    return false;
}

// The places where drawRivets() must not put a panel rivet. The blocks and switches get 4 pixels
// at the left and top but 7 and 8 at the right and bottom, because drawMounts() throws their
// shadows 3 to the right and 4 down.
std::vector<QRectF> keepOutZones() {
    std::vector<QRectF> z;
    for (const QRect& r : redBlocks())
        z.push_back(QRectF(r).adjusted(-4, -4, 7, 8));
    for (const QRect& r : switchPlaces())
        z.push_back(QRectF(r).adjusted(-4, -4, 7, 8));
    z.push_back(QRectF(px(kLabel1)).adjusted(-2, -2, 2, 2));
    z.push_back(kLeftGrille.adjusted(-3, -3, 3, 3));
    z.push_back(kHazard.adjusted(-3, -3, 3, 3));
    z.push_back(kRightGrille.adjusted(-3, -3, 3, 3));
    // The whole width of the pipe line with 3 pixels to spare above and below: from 344.5 to
    // 359.5.
    z.push_back(QRectF(0, kPipeY - kPipeR - 3, kBgWidth, 2 * kPipeR + 6));
    z.push_back(QRectF(kValve.x() - 22, kValve.y() - 22, 44, 44));
    // The riser from the middle of the valve down to the pipe; the gauge gets the same below.
    z.push_back(QRectF(kValve.x() - 6, kValve.y(), 12, kPipeY - kValve.y()));
    z.push_back(QRectF(kGauge.x() - 25, kGauge.y() - 25, 50, 50));
    z.push_back(QRectF(kGauge.x() - 6, kGauge.y(), 12, kPipeY - kGauge.y()));
    return z;
}

// ---------------------------------------------------------------- drawing helpers

QColor mix(const QColor& a, const QColor& b, double t) {
    // t = 0 gives a and t = 1 gives b, with the alpha blended as well. t is not held to that range
    // here, so the callers pass 0 to 1.
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Brushed, stained sheet metal; darker towards the bottom so white text reads.
QImage metalTexture(int w, int h, QColor top, QColor bottom, std::uint32_t seed, double grime) {
    // The image starts unfilled. The loops write each pixel through qRgb(), which also makes it
    // opaque.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Runs from top in the first row to bottom in the last, which needs a height of at least
        // 2.
        const QColor base = mix(top, bottom, static_cast<double>(y) / (h - 1));
        for (int x = 0; x < w; ++x) {
            // Fine horizontal brushing.
            const double brush = valueNoise(x * 0.08, y * 1.7, seed) - 0.5;
            const double fine = hash01(x, y, seed + 7) - 0.5;
            // Broad stains and a few darker blotches.
            const double stain = fbm(x * 0.012, y * 0.018, seed + 21, 5) - 0.5;
            double blotch = fbm(x * 0.035, y * 0.035, seed + 41, 4);
            // Cuts off all but the peaks of the noise, so blotches stay separate spots. A noise of
            // 0.68 gives 0.24, which takes about 9 percent off the light at full grime; 0.58 and
            // below give nothing.
            blotch = std::max(0.0, blotch - 0.58) * 2.4;
            const double shade =
                1.0 + 0.07 * brush + 0.05 * fine + grime * (0.28 * stain - 0.38 * blotch);
            // Slightly warm the dirty parts.
            const double warm = grime * std::max(0.0, -stain) * 10.0;
            // Where the stain is negative, and so already darker, red is raised most, green about
            // half as much, and blue is lowered. That turns the grey towards brown.
            line[x] = qRgb(clamp255(base.red() * shade + warm),
                           clamp255(base.green() * shade + warm * 0.55),
                           clamp255(base.blue() * shade - warm * 0.2));
        }
    }
    return img;
}

QPainterPath roundedRect(const QRectF& r, double radius) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// A domed rivet with a soft shadow and a glint at its upper left.
void rivet(QPainter& p, QPointF c, double r) {
    // Like the helpers after it, this leaves its own pen and brush in the painter, so a caller
    // sets both again before it draws on. The shadow goes first so that the dome covers its
    // middle.
    p.setPen(Qt::NoPen);
    QRadialGradient shadow(c + QPointF(0.9, 1.3), r + 1.6);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 150));
    shadow.setColorAt(0.6, QColor(0, 0, 0, 90));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(0.9, 1.3), r + 1.6, r + 1.6);

    // The light's centre lies about 0.67 r up and to the left, so the far rim is 1.67 r away from
    // it. A radius of 1.7 r lets the darkest stop fall just at that rim.
    QRadialGradient dome(c + QPointF(-r * 0.45, -r * 0.5), r * 1.7,
                         c + QPointF(-r * 0.45, -r * 0.5));
    dome.setColorAt(0.0, QColor(238, 238, 232));
    dome.setColorAt(0.25, QColor(176, 176, 174));
    dome.setColorAt(0.7, QColor(92, 92, 94));
    dome.setColorAt(1.0, QColor(44, 44, 48));
    p.setBrush(dome);
    p.setPen(QPen(QColor(30, 30, 34, 200), 0.6));
    p.drawEllipse(c, r, r);
}

// A little slotted screw, for the hazard plate.
void screw(QPainter& p, QPointF c, double r, double angle) {
    rivet(p, c, r);
    // The slot is drawn around the origin after moving and turning the painter. Without the
    // restore the move would carry over into all that is drawn next.
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.setPen(QPen(QColor(28, 28, 30, 220), 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-r * 0.75, 0), QPointF(r * 0.75, 0));
    p.restore();
}

// A recess: dark inside, shadow along the top and left, light lip along the bottom and right.
void recess(QPainter& p, const QRectF& r, double radius, QColor inside) {
    p.setPen(Qt::NoPen);
    p.setBrush(inside);
    p.drawRoundedRect(r, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 150), 1.2));
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    // The light edge runs along the bottom, round the corner and up the right side, half a pixel
    // outside the recess, so it does not cover the dark line drawn inside.
    QPainterPath lip;
    lip.moveTo(r.left() + radius, r.bottom() + 0.5);
    lip.lineTo(r.right() - radius * 0.3, r.bottom() + 0.5);
    lip.quadTo(r.right() + 0.5, r.bottom() + 0.5, r.right() + 0.5, r.bottom() - radius * 0.3);
    lip.lineTo(r.right() + 0.5, r.top() + radius);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
    p.drawPath(lip);
}

// Cylinder shading across a pipe running from a to b (horizontal or vertical).
void pipe(QPainter& p, QPointF a, QPointF b, double radius, QColor base) {
    // The longer extent decides the direction, and the gradient runs across it with its light
    // streak about a quarter in from the top or the left.
    const bool horizontal = std::abs(a.y() - b.y()) < std::abs(a.x() - b.x());
    QLinearGradient g = horizontal ? QLinearGradient(0, a.y() - radius, 0, a.y() + radius)
                                   : QLinearGradient(a.x() - radius, 0, a.x() + radius, 0);
    g.setColorAt(0.0, base.darker(260));
    g.setColorAt(0.22, base.lighter(150));
    g.setColorAt(0.35, base.lighter(125));
    g.setColorAt(0.75, base.darker(140));
    g.setColorAt(1.0, base.darker(320));
    // min() and abs() let the two ends come in either order.
    QRectF r =
        horizontal
            ? QRectF(std::min(a.x(), b.x()), a.y() - radius, std::abs(b.x() - a.x()), 2 * radius)
            : QRectF(a.x() - radius, std::min(a.y(), b.y()), 2 * radius, std::abs(b.y() - a.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
}

// A coupling band around a pipe.
void coupling(QPainter& p, QPointF c, bool horizontal, double radius, double length, QColor base) {
    // A band is a short piece of pipe centred on c, with a thin dark outline. The length runs
    // along the pipe, and the radius has to be larger than the pipe's for the band to stand out.
    const double half = length / 2;
    const QPointF a = horizontal ? c - QPointF(half, 0) : c - QPointF(0, half);
    const QPointF b = horizontal ? c + QPointF(half, 0) : c + QPointF(0, half);
    pipe(p, a, b, radius, base);
    p.setPen(QPen(QColor(0, 0, 0, 120), 0.8));
    p.setBrush(Qt::NoBrush);
    if (horizontal)
        p.drawRect(QRectF(a.x(), c.y() - radius, length, 2 * radius));
    else
        p.drawRect(QRectF(c.x() - radius, a.y(), 2 * radius, length));
}

// One pass of a box blur over a w by h grid, along its rows or its columns;
// the box is cut short at the edges.
void boxPass(const std::vector<double>& in, std::vector<double>& out, int w, int h, int blur,
             bool alongRows) {
    // in and out must be two different grids, as later cells still need the unblurred values of
    // earlier ones. Both hold w * h cells.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            int n = 0;
            for (int k = -blur; k <= blur; ++k) {
                const int xx = alongRows ? x + k : x, yy = alongRows ? y : y + k;
                if (xx >= 0 && xx < w && yy >= 0 && yy < h) {
                    s += in[yy * w + xx];
                    ++n;
                }
            }
            // Divided by the cells that lie inside the grid, so the edge does not fade: with a
            // blur of 2 the first cell of a row averages three cells instead of five. The cell
            // itself counts, so n is at least 1.
            out[y * w + x] = s / n;
        }
}

// Soft shadow of a set of rectangles, offset down and to the right.
void dropShadows(QImage& img, const std::vector<QRect>& rects, QPoint offset, int blur,
                 double strength) {
    const int w = img.width(), h = img.height();
    std::vector<double> mask(static_cast<size_t>(w) * h, 0.0);
    for (const QRect& r0 : rects) {
        // The offset moves the shadow, and one more pixel on each side widens it. Overlapping
        // rectangles write the same 1, so shared shadow does not get darker than single shadow.
        const QRect r = r0.translated(offset).adjusted(-1, -1, 1, 1);
        // Held to the picture, so a rectangle may reach over its edge.
        for (int y = std::max(0, r.top()); y <= std::min(h - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(w - 1, r.right()); ++x)
                mask[y * w + x] = 1.0;
    }
    // Three box passes make a near-Gaussian blur.
    std::vector<double> tmp(mask.size());
    for (int pass = 0; pass < 3; ++pass) {
        // Rows go into tmp and columns back into mask, so the result of each round is in mask and
        // the next one starts from it.
        boxPass(mask, tmp, w, h, blur, true);
        boxPass(tmp, mask, w, h, blur, false);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The factor 1.15 is capped at 1, which widens the full shadow a little. At a strength
            // of 0.72 full shadow keeps 0.28 of the light, and a mask of 0.5 keeps about 0.59.
            const double k = 1.0 - strength * std::min(1.0, mask[y * w + x] * 1.15);
            const QRgb c = line[x];
            line[x] = qRgb(clamp255(qRed(c) * k), clamp255(qGreen(c) * k), clamp255(qBlue(c) * k));
        }
    }
}

// A painted red mounting plate with a worn bevel.
void redBlock(QImage& img, const QRect& r, std::uint32_t seed) {
    // Writes straight into the rows without clipping, so r must lie wholly inside the picture,
    // unlike the rectangles given to dropShadows().
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // From 0 in the top row to 1 in the bottom row. max() keeps a plate one row high from
        // dividing by zero.
        const double t = static_cast<double>(y - r.top()) / std::max(1, r.height() - 1);
        for (int x = r.left(); x <= r.right(); ++x) {
            double red = 178 - 62 * t, green = 26 - 10 * t, blue = 24 - 8 * t;
            const double wear = fbm(x * 0.07, y * 0.07, seed, 4);
            const double fine = hash01(x, y, seed + 3) - 0.5;
            double shade = 1.0 + 0.10 * fine - 0.35 * std::max(0.0, wear - 0.6) * 2.0;
            // Bevel: light top-left rim, dark bottom-right rim.
            const int dl = x - r.left(), dt = y - r.top(), dr = r.right() - x, db = r.bottom() - y;
            // Both chains multiply the same shade, so where a light rim meets a dark one both
            // count: the upper right corner pixel gets 1.42 * 0.48, about 0.68.
            if (dt == 0 || dl == 0)
                shade *= 1.42;
            else if (dt == 1 || dl == 1)
                shade *= 1.16;
            if (db == 0 || dr == 0)
                shade *= 0.48;
            else if (db == 1 || dr == 1)
                shade *= 0.74;
            // Chipped paint shows dark primer, worst along the edges that get knocked.
            const int edge = std::min(std::min(dl, dr), std::min(dt, db));
            // Paint comes off more easily near the rim: the limit is 0.56 in the outermost row,
            // 0.71 three pixels in, and 0.76 from the fourth pixel on.
            const double chipAt = 0.76 - (edge < 4 ? 0.05 * (4 - edge) : 0.0);
            const double chip = fbm(x * 0.35, y * 0.35, seed + 9, 2);
            // Two noises must agree: the broad one says where the paint is worn, and the fine one
            // breaks that area into flakes.
            if (wear > chipAt && chip > 0.52) {
                // The primer comes in gradually: none at a chip value of 0.52, all of it from
                // 0.645, so a flake has no hard edge. The bevel shade is applied afterwards and so
                // darkens or lightens the primer too.
                const double depth = std::min(1.0, (chip - 0.52) * 8.0);
                red = red + (74 - red) * depth;
                green = green + (66 - green) * depth;
                blue = blue + (62 - blue) * depth;
            }
            line[x] = qRgb(clamp255(red * shade), clamp255(green * shade), clamp255(blue * shade));
        }
    }
}

// ---------------------------------------------------------------- background

// The frame: a heavier, darker cast rim.
void drawFrame(QPainter& p) {
    const QImage frameTex =
        metalTexture(kBgWidth, kBgHeight, QColor(128, 130, 134), QColor(70, 72, 76), 11, 0.7);
    // Half a pixel in from the edge, so that the one-pixel outline drawn along this path stays
    // whole within the picture.
    const QPainterPath outer = roundedRect(kOuter.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius);
    // The texture is as large as the picture and a brush starts at its origin, so it lies in place
    // and does not repeat.
    p.fillPath(outer, QBrush(frameTex));
    {
        // Light falls from the top left onto the rim.
        QLinearGradient g(0, 0, kBgWidth, kBgHeight);
        g.setColorAt(0.0, QColor(255, 255, 255, 60));
        g.setColorAt(0.5, QColor(255, 255, 255, 0));
        g.setColorAt(1.0, QColor(0, 0, 0, 70));
        p.fillPath(outer, g);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 220), 1.0));
    p.drawPath(outer);
    p.setPen(QPen(QColor(255, 255, 255, 80), 1.0));
    p.drawRoundedRect(kOuter.adjusted(1.8, 1.8, -1.8, -1.8), kFrameRadius - 1.5,
                      kFrameRadius - 1.5);
}

// The panel sits a step below the rim.
void drawPanel(QPainter& p, const QPainterPath& panel) {
    const QImage panelTex =
        metalTexture(kBgWidth, kBgHeight, QColor(124, 126, 129), QColor(86, 88, 92), 23, 1.0);
    p.fillPath(panel, QBrush(panelTex));
    // Darken towards the rim so the panel looks set in.
    for (int i = 0; i < 6; ++i) {
        // Six rings, each a pixel further in and with a smaller corner radius, fade from alpha 70
        // to 15 in steps of 11.
        p.setPen(QPen(QColor(0, 0, 0, 70 - i * 11), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(kPanel.adjusted(0.5 + i, 0.5 + i, -0.5 - i, -0.5 - i), kPanelRadius - i,
                          kPanelRadius - i);
    }
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.2));
    p.drawPath(panel);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1.0));
    p.drawRoundedRect(kPanel.adjusted(-1.2, -1.2, 1.2, 1.2), kPanelRadius + 1, kPanelRadius + 1);
}

// A dark groove with a light edge below it.
void seam(QPainter& p, QPointF a, QPointF b) {
    p.setPen(QPen(QColor(18, 18, 20, 210), 1.2));
    p.drawLine(a, b);
    // The light line lies below a horizontal groove and to the right of an upright one; the
    // distance in x tells which it is.
    const QPointF off = std::abs(a.x() - b.x()) > 1 ? QPointF(0, 1.2) : QPointF(1.2, 0);
    p.setPen(QPen(QColor(255, 255, 255, 55), 1.0));
    p.drawLine(a + off, b + off);
}

// Seams between the plates.
void drawSeams(QPainter& p, const QPainterPath& panel) {
    // The seams run to the panel's straight bounds, so the clip is what keeps them out of its
    // rounded corners and off the rim. It is switched off at the end, or it would cut what is
    // drawn next.
    p.setClipPath(panel);
    seam(p, QPointF(kSeamLeftX, kPanel.top()), QPointF(kSeamLeftX, kSeamY));
    seam(p, QPointF(kSeamRightX, kPanel.top()), QPointF(kSeamRightX, kSeamY));
    seam(p, QPointF(kPanel.left(), kSeamY), QPointF(kPanel.right(), kSeamY));
    seam(p, QPointF(kLeftGrille.right() + 4.5, kPanel.top()),
         QPointF(kLeftGrille.right() + 4.5, kPanel.bottom()));
    seam(p, QPointF(kRightGrille.left() - 5.5, kPanel.top()),
         QPointF(kRightGrille.left() - 5.5, kPanel.bottom()));
    p.setClipping(false);
}

// A grille: ribbed louvres in a dark recess.
void grille(QPainter& p, const QRectF& r) {
    recess(p, r, 3, QColor(14, 14, 16));
    // Slats 3 high with a gap of 2, the last ending at least 2 above the recess's lower edge. The
    // left grille, from 24 to 230, gets 40 of them, with tops from 27 to 222.
    for (double y = r.top() + 3; y + 3 <= r.bottom() - 2; y += 5) {
        QLinearGradient g(0, y, 0, y + 3);
        g.setColorAt(0.0, QColor(168, 170, 172));
        g.setColorAt(0.4, QColor(118, 120, 124));
        g.setColorAt(1.0, QColor(40, 40, 44));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(r.left() + 2.5, y, r.width() - 5, 3), 1.2, 1.2);
    }
    rivet(p, QPointF(r.center().x(), r.top() - 6), 2.6);
    rivet(p, QPointF(r.center().x(), r.bottom() + 6), 2.6);
}

// Hazard stripe: yellow and black, clipped to a small rounded plate.
void drawHazard(QPainter& p) {
    const QPainterPath plate = roundedRect(kHazard, 2.5);
    p.save();
    p.setClipPath(plate);
    p.fillRect(kHazard, QColor(226, 178, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 20, 18));
    // The bands repeat every 14 pixels and are 7 high, so black and yellow are equal. They rise by
    // 18 across the plate, so the loop starts above it and ends below it to leave no bare corner.
    // The clip cuts the rest.
    for (double y0 = kHazard.top() - 30; y0 < kHazard.bottom() + 30; y0 += 14) {
        QPolygonF band;
        band << QPointF(kHazard.left() - 1, y0) << QPointF(kHazard.right() + 1, y0 - 18)
             << QPointF(kHazard.right() + 1, y0 - 11) << QPointF(kHazard.left() - 1, y0 + 7);
        p.drawPolygon(band);
    }
    QLinearGradient g(kHazard.left(), 0, kHazard.right(), 0);
    g.setColorAt(0.0, QColor(255, 255, 255, 70));
    g.setColorAt(0.3, QColor(255, 255, 255, 0));
    g.setColorAt(1.0, QColor(0, 0, 0, 80));
    p.fillRect(kHazard, g);
    // Drops the clip before the outline is drawn, which would otherwise lose its outer half.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    p.drawPath(plate);
    screw(p, QPointF(kHazard.center().x(), kHazard.top() + 5), 2.4, 30);
    screw(p, QPointF(kHazard.center().x(), kHazard.bottom() - 5), 2.4, -60);
}

// Pipe work along the bottom: a main line with couplings and the risers to
// the valve and the gauge.
void drawPipes(QPainter& p) {
    // Drawn from back to front: the shadows, the copper risers, the steel line over their lower
    // ends, then the bands that hide the joints.
    const QColor steel(132, 134, 138);
    const QColor copper(170, 104, 62);
    // Shadow under the main line.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(
        QRectF(kPanel.left() + 14, kPipeY - kPipeR + 2.5, kPanel.width() - 28, 2 * kPipeR), 3, 3);
    // Risers to the valve and the gauge, with their shadows.
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawRect(QRectF(kValve.x() - 3 + 2, kValve.y(), 7, kPipeY - kValve.y()));
    p.drawRect(QRectF(kGauge.x() - 3 + 2, kGauge.y(), 7, kPipeY - kGauge.y()));
    // Begins 26 above the middle of the valve and so passes behind the hand wheel that drawValve()
    // puts on top later. The band in the second line after this closes its upper end.
    pipe(p, QPointF(kValve.x(), kValve.y() - 26), QPointF(kValve.x(), kPipeY), 3.5, copper);
    pipe(p, QPointF(kGauge.x(), kGauge.y()), QPointF(kGauge.x(), kPipeY), 3.5, copper);
    coupling(p, QPointF(kValve.x(), kValve.y() - 27), false, 5, 6, steel);
    pipe(p, QPointF(kPanel.left() + 12, kPipeY), QPointF(kPanel.right() - 12, kPipeY), kPipeR,
         steel);
    // End caps where the line enters the rim.
    coupling(p, QPointF(kPanel.left() + 14, kPipeY), true, kPipeR + 1.5, 7, steel);
    coupling(p, QPointF(kPanel.right() - 14, kPipeY), true, kPipeR + 1.5, 7, steel);
    // Tees under the risers and a few couplings along the run.
    coupling(p, QPointF(kValve.x(), kPipeY), true, kPipeR + 1.2, 12, steel);
    coupling(p, QPointF(kGauge.x(), kPipeY), true, kPipeR + 1.2, 12, steel);
    for (double x : {170.0, 286.0, 402.0})
        coupling(p, QPointF(x, kPipeY), true, kPipeR + 1, 6, steel);
    for (double x : {kValve.x(), kGauge.x()}) {
        rivet(p, QPointF(x - 3.2, kPipeY), 1.3);
        rivet(p, QPointF(x + 3.2, kPipeY), 1.3);
    }
    coupling(p, QPointF(kValve.x(), kPipeY - 12), false, 4.6, 5, steel);
    coupling(p, QPointF(kGauge.x(), kPipeY - 12), false, 4.6, 5, steel);
}

// Hand wheel of the valve: a red rim, four spokes, a hub.
void drawValve(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(kValve + QPointF(2, 3), 18, 18);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        // Spokes at 20, 110, 200 and 290 degrees, turned a little so that they do not stand
        // upright.
        const double a = (i * 90 + 20) * kPi / 180;
        const QPointF end = kValve + QPointF(std::cos(a) * 15, std::sin(a) * 15);
        // The wider dark stroke, moved down and to the right, is drawn first and shows beside the
        // red one as its shadow.
        p.setPen(QPen(QColor(20, 10, 10, 160), 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(kValve + QPointF(1, 1.5), end + QPointF(1, 1.5));
        p.setPen(QPen(QColor(120, 24, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(kValve, end);
    }
    QRadialGradient rim(kValve + QPointF(-6, -7), 26);
    rim.setColorAt(0.0, QColor(236, 90, 70));
    rim.setColorAt(0.45, QColor(168, 30, 24));
    rim.setColorAt(1.0, QColor(70, 10, 8));
    // The pen itself carries the gradient, so the ring is shaded while its middle stays open and
    // shows the spokes.
    p.setPen(QPen(QBrush(rim), 4.2));
    p.drawEllipse(kValve, 15, 15);
    p.setPen(QPen(QColor(255, 190, 170, 110), 0.9));
    // Qt takes arcs in sixteenths of a degree, anticlockwise from three o'clock: this one goes
    // from 100 to 170 degrees, the upper left of the rim.
    p.drawArc(QRectF(kValve.x() - 16.2, kValve.y() - 16.2, 32.4, 32.4), 100 * 16, 70 * 16);
    QRadialGradient hub(kValve + QPointF(-1.5, -1.5), 6);
    hub.setColorAt(0.0, QColor(220, 220, 216));
    hub.setColorAt(1.0, QColor(60, 60, 64));
    p.setPen(QPen(QColor(20, 20, 22), 0.8));
    p.setBrush(hub);
    p.drawEllipse(kValve, 4.5, 4.5);
}

// Pressure gauge: steel bezel, cream face, ticks, red zone, needle, glass.
void drawGauge(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    // The discs get smaller from here on, 21, 20, 17 and 15, and each leaves just a ring of the
    // one before it.
    p.drawEllipse(kGauge + QPointF(2, 3), 21, 21);
    QLinearGradient bezel(kGauge - QPointF(20, 20), kGauge + QPointF(20, 20));
    bezel.setColorAt(0.0, QColor(230, 230, 228));
    bezel.setColorAt(0.5, QColor(120, 122, 126));
    bezel.setColorAt(1.0, QColor(40, 40, 44));
    p.setBrush(bezel);
    p.setPen(QPen(QColor(20, 20, 22), 0.8));
    p.drawEllipse(kGauge, 20, 20);
    // Runs the opposite way to the outer bezel, light at the lower right, which makes the inner
    // ring look as if it slopes inwards.
    QLinearGradient bezelIn(kGauge + QPointF(16, 16), kGauge - QPointF(16, 16));
    bezelIn.setColorAt(0.0, QColor(220, 220, 218));
    bezelIn.setColorAt(1.0, QColor(50, 50, 54));
    p.setBrush(bezelIn);
    p.setPen(Qt::NoPen);
    p.drawEllipse(kGauge, 17, 17);
    QRadialGradient face(kGauge + QPointF(-4, -5), 22);
    face.setColorAt(0.0, QColor(238, 232, 210));
    face.setColorAt(0.8, QColor(200, 192, 166));
    face.setColorAt(1.0, QColor(150, 142, 118));
    p.setBrush(face);
    p.setPen(QPen(QColor(30, 30, 30), 0.7));
    p.drawEllipse(kGauge, 15, 15);
    // Red zone at the high end of the scale.
    p.setPen(QPen(QColor(196, 30, 22), 2.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // From -45 to 5 degrees. The scale runs clockwise from 225 down to -45, so this covers its
    // last part.
    p.drawArc(QRectF(kGauge.x() - 12, kGauge.y() - 12, 24, 24), -45 * 16, 50 * 16);
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks, 27 degrees apart: number 0 at 225, number 5 at 90, straight up, and number
        // 10 at -45. The sine is negated below because y grows downwards on the picture. Ticks 0,
        // 5 and 10 are longer and thicker.
        const double a = (225 - i * 27) * kPi / 180;
        const double inner = (i % 5 == 0) ? 9.0 : 10.8;
        p.setPen(QPen(QColor(30, 28, 26), (i % 5 == 0) ? 1.3 : 0.8, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(kGauge + QPointF(std::cos(a) * inner, -std::sin(a) * inner),
                   kGauge + QPointF(std::cos(a) * 13.4, -std::sin(a) * 13.4));
    }
    // 38 degrees is just short of tick 7, which stands at 36, and so clear of the red zone.
    const double na = 38 * kPi / 180;
    p.setPen(QPen(QColor(0, 0, 0, 90), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(kGauge + QPointF(0.8, 1.2),
               kGauge + QPointF(std::cos(na) * 12 + 0.8, -std::sin(na) * 12 + 1.2));
    p.setPen(QPen(QColor(170, 20, 16), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Starts 3 pixels behind the centre, so that the needle has a short tail. The hub then covers
    // the middle.
    p.drawLine(kGauge - QPointF(std::cos(na) * 3, -std::sin(na) * 3),
               kGauge + QPointF(std::cos(na) * 12, -std::sin(na) * 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 42));
    p.drawEllipse(kGauge, 2, 2);
    QLinearGradient glass(kGauge - QPointF(12, 14), kGauge + QPointF(4, 4));
    glass.setColorAt(0.0, QColor(255, 255, 255, 120));
    glass.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glass);
    QPainterPath glint;
    glint.addEllipse(kGauge + QPointF(-4, -5), 9, 7);
    // The highlight is cut to a circle just inside the face, so that none of it falls on the
    // bezel.
    p.drawPath(glint.intersected([&] {
        QPainterPath c;
        c.addEllipse(kGauge, 14.5, 14.5);
        return c;
    }()));
}

// Rivets along the seams and round the panel's edge, wherever nothing is
// mounted, and in the rim itself.
void drawRivets(QPainter& p) {
    const std::vector<QRectF> keepOut = keepOutZones();
    std::vector<QPointF> placed;
    // Places a rivet unless its box meets a keep-out zone, leaves the panel less 4 pixels, or its
    // centre is within 11 pixels of one already placed. Earlier calls win, so the order of the
    // loops below decides which rivet stays where rows cross.
    auto tryRivet = [&](QPointF c) {
        // The box is wider than the rivet's 2.6 radius, which leaves room for its shadow.
        const QRectF r(c.x() - 4, c.y() - 4, 8, 8);
        if (nearAny(r, keepOut) || !kPanel.adjusted(4, 4, -4, -4).contains(r)) return;
        for (const QPointF& q : placed)
            if (std::hypot(q.x() - c.x(), q.y() - c.y()) < 11) return;
        placed.push_back(c);
        rivet(p, c, 2.6);
    };
    for (double y = 20; y < kSeamY - 4; y += 18) {
        tryRivet(QPointF(kSeamLeftX - 5, y));
        tryRivet(QPointF(kSeamRightX + 5, y));
    }
    for (double x = 44; x < kBgWidth - 40; x += 20) {
        tryRivet(QPointF(x, kSeamY + 6));
        tryRivet(QPointF(x, 16.5));
    }
    for (double y = 36; y < kBgHeight - 30; y += 20) {
        tryRivet(QPointF(kLeftGrille.right() + 10, y));
        tryRivet(QPointF(kRightGrille.left() - 11, y));
    }
    // Rivets in the rim itself.
    for (double x = 40; x < kBgWidth - 30; x += 34) {
        // Drawn without tryRivet(), whose test for the panel would refuse anything on the rim. The
        // loops start 40 in, past the rounded corners.
        rivet(p, QPointF(x, 4.2), 1.8);
        rivet(p, QPointF(x, kBgHeight - 4.2), 1.8);
    }
    for (double y = 40; y < kBgHeight - 30; y += 34) {
        rivet(p, QPointF(4.2, y), 1.8);
        rivet(p, QPointF(kBgWidth - 4.2, y), 1.8);
    }
}

// Scratches and rust runs, kept away from the mounted parts.
void drawWear(QPainter& p, const QPainterPath& panel) {
    // The marks fall anywhere on the panel. The red blocks and switch seats, painted after this,
    // cover those that lie beneath them.
    Rng rng(77);
    p.setClipPath(panel);
    for (int i = 0; i < 140; ++i) {
        const QPointF a(rng.range(kPanel.left(), kPanel.right()),
                        rng.range(kPanel.top(), kPanel.bottom()));
        const double ang = rng.range(0, kPi);
        const double len = rng.range(3, 22);
        const QPointF b = a + QPointF(std::cos(ang) * len, std::sin(ang) * len);
        // About six scratches in ten are light; the dark ones are a little stronger.
        const bool light = rng.next() < 0.6;
        p.setPen(QPen(light ? QColor(230, 230, 226, static_cast<int>(rng.range(18, 50)))
                            : QColor(20, 18, 16, static_cast<int>(rng.range(25, 60))),
                      rng.range(0.4, 0.9)));
        p.drawLine(a, b);
    }
    for (int i = 0; i < 26; ++i) {
        const double x = rng.range(kPanel.left() + 20, kPanel.right() - 20);
        // Ends 60 above the panel's lower edge. A run is shorter than 46, so each has faded out
        // before that edge.
        const double y = rng.range(kPanel.top() + 10, kPanel.bottom() - 60);
        const double len = rng.range(12, 46);
        QLinearGradient g(0, y, 0, y + len);
        g.setColorAt(0.0, QColor(88, 52, 28, 70));
        g.setColorAt(1.0, QColor(88, 52, 28, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(QRectF(x, y, rng.range(1.0, 2.6), len));
    }
    p.setClipping(false);
}

// Mounted parts last, on the finished metal: shadows, then the red blocks
// on top of them.
void drawMounts(QImage& img) {
    std::vector<QRect> shadowed = redBlocks();
    for (const QRect& r : switchPlaces())
        shadowed.push_back(r);
    // One call for all the parts, so that shadows that meet are merged in the mask instead of
    // darkening the metal twice. It must come before the blocks, which would otherwise be darkened
    // themselves.
    dropShadows(img, shadowed, QPoint(3, 4), 2, 0.72);
    // Each block gets the next seed, so no two show the same worn spots.
    std::uint32_t seed = 100;
    for (const QRect& r : redBlocks())
        redBlock(img, r, seed++);

    // The switch pictures cover their places exactly; a dark seat keeps any
    // edge pixel from showing bare metal.
    QPainter q(&img);
    for (const QRect& r : switchPlaces())
        q.fillRect(r, QColor(24, 22, 20));
}

QImage drawBackground() {
    QImage img(kBgWidth, kBgHeight, QImage::Format_ARGB32);
    // This near-black remains visible in the four corners outside the rounded rim.
    img.fill(QColor(9, 9, 11));

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Later calls paint over earlier ones, so this is the order from back to front: the metal,
    // then its fittings, then rivets and scratches.
    drawFrame(p);
    const QPainterPath panel = roundedRect(kPanel, kPanelRadius);
    drawPanel(p, panel);
    drawSeams(p, panel);
    grille(p, kLeftGrille);
    grille(p, kRightGrille);
    drawHazard(p);
    drawPipes(p);
    drawValve(p);
    drawGauge(p);
    drawRivets(p);
    drawWear(p, panel);
    // Ended first, as drawMounts() changes the pixels directly and opens a painter of its own, and
    // an image takes one painter at a time.
    p.end();
    drawMounts(img);
    return img;
}

// ---------------------------------------------------------------- switches

// 4 by 6 dot letters for the switch legends.
const std::array<const char*, 6> kGlyphO = {".##.", "#..#", "#..#", "#..#", "#..#", ".##."};
const std::array<const char*, 6> kGlyphF = {"####", "#...", "###.", "#...", "#...", "#..."};
const std::array<const char*, 6> kGlyphN = {"#..#", "##.#", "##.#", "#.##", "#.##", "#..#"};

// Writes the glyphs side by side from (x, y) at their top left. The light edges are checked
// against the picture's right and bottom, but the ink is not, so the text itself has to fit.
void dotText(QImage& img, int x, int y,
             const std::vector<const std::array<const char*, 6>*>& glyphs, QRgb ink, QRgb lip) {
    for (const auto* g : glyphs) {
        // All the light edges of a letter come first and its ink in a second pass, so that no edge
        // lands on ink.
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 4; ++col)
                if ((*g)[row][col] == '#') {
                    // Stamped into the plate: a light lip below and right of each dot.
                    const int lx = x + col + 1, ly = y + row + 1;
                    if (lx < img.width() && ly < img.height()) {
                        const auto* next = (row + 1 < 6) ? (*g)[row + 1] : nullptr;
                        // The edge pixel lies one down and one to the right; where the glyph has a
                        // dot of its own there, none is needed.
                        const bool covered = next && col + 1 < 4 && next[col + 1] == '#';
                        if (!covered) img.setPixel(lx, ly, lip);
                    }
                }
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 4; ++col)
                if ((*g)[row][col] == '#') img.setPixel(x + col, y + row, ink);
        // Four columns and a gap of one. The gap takes the light edge of the letter's last column.
        x += 5;
    }
}

void lamp(QPainter& p, QPointF c, QColor colour, bool lit) {
    p.setPen(Qt::NoPen);
    if (lit) {
        // The glow reaches 9 pixels out and is painted before the bezel, so it shows as a halo
        // around the lamp.
        QRadialGradient glow(c, 9);
        glow.setColorAt(0.0, withAlpha(colour.lighter(130), 0.75));
        glow.setColorAt(1.0, withAlpha(colour, 0.0));
        p.setBrush(glow);
        p.drawEllipse(c, 9, 9);
    }
    // Black bezel.
    QLinearGradient bezel(c - QPointF(5, 5), c + QPointF(5, 5));
    bezel.setColorAt(0.0, QColor(30, 30, 32));
    bezel.setColorAt(1.0, QColor(150, 152, 156));
    p.setBrush(bezel);
    p.drawEllipse(c, 5.2, 5.2);
    p.setBrush(QColor(16, 16, 18));
    p.drawEllipse(c, 4.2, 4.2);
    QRadialGradient lens(c + QPointF(-1.2, -1.3), 4.8);
    if (lit) {
        lens.setColorAt(0.0, QColor(255, 255, 235));
        lens.setColorAt(0.3, colour.lighter(145));
        lens.setColorAt(0.8, colour);
        lens.setColorAt(1.0, colour.darker(170));
    } else {
        // An unlit lens keeps a trace of its colour: darker(260) divides the brightness by 2.6 and
        // darker(700) by 7.
        lens.setColorAt(0.0, colour.darker(260));
        lens.setColorAt(1.0, colour.darker(700));
    }
    p.setBrush(lens);
    p.drawEllipse(c, 3.6, 3.6);
    p.setBrush(QColor(255, 255, 255, lit ? 200 : 90));
    p.drawEllipse(c + QPointF(-1.2, -1.3), 0.9, 0.9);
}

QImage drawSwitch(bool on) {
    // Not filled at first: the opaque yellow below covers the whole picture before anything else
    // is drawn.
    QImage img(kSwitchWidth, kSwitchHeight, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Yellow and black diagonal ground.
    p.fillRect(img.rect(), QColor(228, 180, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 20, 18));
    // Stripes 5 wide every 10 pixels. Each leans to the right by the full height, which makes 45
    // degrees, so the loop has to start well left of the picture to fill its upper left corner.
    for (double x0 = -50; x0 < kSwitchWidth + 50; x0 += 10) {
        QPolygonF band;
        band << QPointF(x0, kSwitchHeight) << QPointF(x0 + kSwitchHeight, 0)
             << QPointF(x0 + kSwitchHeight + 5, 0) << QPointF(x0 + 5, kSwitchHeight);
        p.drawPolygon(band);
    }
    {
        QLinearGradient g(0, 0, 0, kSwitchHeight);
        g.setColorAt(0.0, QColor(255, 255, 255, 50));
        g.setColorAt(1.0, QColor(0, 0, 0, 90));
        p.fillRect(img.rect(), g);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
        p.drawRect(QRectF(0.5, 0.5, kSwitchWidth - 1, kSwitchHeight - 1));
    }

    // The plate, with its drop shadow on the stripes.
    const QRectF plate(4, 4, 59, 33);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(plate.translated(1.5, 1.5), 3, 3);
    QLinearGradient pg(0, plate.top(), 0, plate.bottom());
    pg.setColorAt(0.0, QColor(196, 198, 200));
    pg.setColorAt(0.5, QColor(160, 162, 166));
    pg.setColorAt(1.0, QColor(118, 120, 124));
    p.setBrush(pg);
    p.setPen(QPen(QColor(30, 30, 32), 0.8));
    p.drawRoundedRect(plate, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 140), 0.8));
    p.drawLine(QPointF(plate.left() + 2.5, plate.top() + 1.2),
               QPointF(plate.right() - 2.5, plate.top() + 1.2));
    p.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
    p.drawLine(QPointF(plate.left() + 2.5, plate.bottom() - 1.2),
               QPointF(plate.right() - 2.5, plate.bottom() - 1.2));

    // Lamps at the plate's left: green above red.
    lamp(p, QPointF(12.5, 13.0), QColor(60, 230, 70), on);
    // Lit by the opposite of the green lamp's condition, so one of the two is lit in either
    // picture.
    lamp(p, QPointF(12.5, 27.5), QColor(240, 40, 30), !on);

    // The slot and its rocker.
    const QRectF slot(21.5, 8.5, 36, 12);
    recess(p, slot, 2.5, QColor(18, 18, 20));
    const double rw = 16;
    // 1.5 pixels from the end of the slot on either side: the left edge is at 23 when off and at
    // 21.5 + 36 - 16 - 1.5 = 40 when on.
    const QRectF rocker(on ? slot.right() - rw - 1.5 : slot.left() + 1.5, slot.top() + 1.5, rw,
                        slot.height() - 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    // The shadow falls towards the empty half of the slot, where it can be seen.
    p.drawRoundedRect(rocker.translated(on ? -1.2 : 1.2, 0.8), 1.8, 1.8);
    QLinearGradient rg(rocker.left(), 0, rocker.right(), 0);
    // The raised end faces the way it was thrown.
    rg.setColorAt(0.0, on ? QColor(70, 72, 76) : QColor(222, 224, 226));
    rg.setColorAt(0.5, QColor(150, 152, 156));
    rg.setColorAt(1.0, on ? QColor(222, 224, 226) : QColor(70, 72, 76));
    p.setBrush(rg);
    p.setPen(QPen(QColor(10, 10, 12), 0.8));
    p.drawRoundedRect(rocker, 1.8, 1.8);
    p.setPen(QPen(QColor(40, 40, 44, 200), 0.8));
    for (int i = 0; i < 4; ++i) {
        const double x = rocker.left() + 4.5 + i * 2.5;
        p.drawLine(QPointF(x, rocker.top() + 2), QPointF(x, rocker.bottom() - 2));
    }
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.7));
    p.drawLine(QPointF(rocker.left() + 1.5, rocker.top() + 0.9),
               QPointF(rocker.right() - 1.5, rocker.top() + 0.9));

    // Corner screws.
    for (QPointF c : {QPointF(plate.right() - 3, plate.top() + 3),
                      QPointF(plate.right() - 3, plate.bottom() - 3)})
        screw(p, c, 1.7, 45);
    // The painter is closed before dotText() sets single pixels in the same image.
    p.end();

    // Legends stamped under the slot.
    const QRgb ink = qRgb(28, 28, 30), lip = qRgb(214, 216, 218);
    // Three letters take 14 pixels, from 23 to 36, and so stand under the rocker's off place. The
    // two of the other legend, from 48 to 56, stand under its on place.
    dotText(img, 23, 25, {&kGlyphO, &kGlyphF, &kGlyphF}, ink, lip);
    dotText(img, 48, 25, {&kGlyphO, &kGlyphN}, ink, lip);
    return img;
}

// ---------------------------------------------------------------- icon

const QColor kNavy(18, 32, 92);

// The emblem: a brushed "V" whose right arm flicks into sound waves, in a rough ring.
// Drawn in a 32-unit square, as shapes that both the painter and the SVG icon take.
struct Shape {
    QPainterPath path;
    double stroke = 0; // the pen width of a stroked arc with round caps; 0 fills the path
};

// The one source for both kinds of icon: drawEmblem() paints these shapes and svgIcon() writes
// them out, so a change here reaches the pictures and the SVG alike. Later shapes lie on top.
std::vector<Shape> emblem() {
    std::vector<Shape> shapes;

    // Rough ring, slightly uneven like an ink stroke.
    {
        QPainterPath ring;
        const int n = 96;
        std::vector<QPointF> outerPts, innerPts;
        // n is included, so the last point falls on the first. The sines run through whole turns,
        // 3, 7 and 1, over the circle, so the uneven edge closes without a step.
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * kPi * i / n;
            const double wobble = 0.25 * std::sin(a * 3 + 0.7) + 0.15 * std::sin(a * 7 + 1.9);
            // Between 1.25 and 1.8 units. With the wobble the outer edge stays within 15 units of
            // the centre, inside the 32-unit square.
            const double width = 1.25 + 0.55 * (0.5 + 0.5 * std::sin(a + 2.2));
            const double r = 14.6 + wobble;
            outerPts.emplace_back(16 + std::cos(a) * r, 16 + std::sin(a) * r);
            innerPts.emplace_back(16 + std::cos(a) * (r - width), 16 + std::sin(a) * (r - width));
        }
        ring.moveTo(outerPts[0]);
        for (size_t i = 1; i < outerPts.size(); ++i)
            ring.lineTo(outerPts[i]);
        ring.closeSubpath();
        ring.moveTo(innerPts[0]);
        for (size_t i = 1; i < innerPts.size(); ++i)
            ring.lineTo(innerPts[i]);
        ring.closeSubpath();
        // Both outlines run the same way round, so the winding rule would fill the whole disc.
        // Odd-even leaves the hole, and svgIcon() passes the same rule on.
        ring.setFillRule(Qt::OddEvenFill);
        shapes.push_back({ring});
    }

    // The "V": two tapered brush strokes meeting at the bottom.
    {
        // A single closed outline: from the top of the left arm down its inner side, up to the
        // right arm, then back along the outer sides.
        QPainterPath v;
        v.moveTo(5.4, 8.6);
        v.cubicTo(6.8, 7.6, 8.6, 7.6, 9.8, 8.3);
        v.cubicTo(11.2, 13.1, 12.6, 18.0, 14.2, 22.4);
        v.cubicTo(15.1, 17.6, 16.2, 12.8, 17.8, 8.0);
        v.cubicTo(18.6, 7.5, 19.8, 7.6, 20.4, 8.2);
        v.cubicTo(18.6, 14.0, 16.8, 19.8, 15.4, 26.4);
        v.cubicTo(14.4, 27.2, 13.0, 27.2, 12.2, 26.2);
        v.cubicTo(10.0, 20.2, 7.8, 14.4, 5.4, 8.6);
        v.closeSubpath();
        shapes.push_back({v});
    }

    // Sound waves off the right arm.
    const QPointF src(17.6, 15.2);
    const double radii[] = {4.6, 7.5, 10.4};
    const double widths[] = {1.55, 1.45, 1.35};
    const double spans[] = {84, 74, 62};
    // The three arrays are read by the same index: radius, pen width and angle of one wave.
    for (int i = 0; i < 3; ++i) {
        const double r = radii[i];
        const QRectF box(src.x() - r, src.y() - r, 2 * r, 2 * r);
        QPainterPath arc;
        // Moves to the start of the arc first; arcTo() alone would join it to the path's origin
        // with a line. The first wave runs from -38 to 46 degrees, so its middle points 4 degrees
        // above the horizontal.
        arc.arcMoveTo(box, -spans[i] / 2 + 4);
        arc.arcTo(box, -spans[i] / 2 + 4, spans[i]);
        shapes.push_back({arc, widths[i]});
    }
    return shapes;
}

void drawEmblem(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    for (const Shape& s : emblem()) {
        // A width above 0 marks an open line to be stroked; everything else is filled. The pen
        // width is in emblem units and grows with the painter's scale.
        if (s.stroke > 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kNavy, s.stroke, Qt::SolidLine, Qt::RoundCap));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(kNavy);
        }
        p.drawPath(s.path);
    }
}

QImage drawIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The emblem is 32 units wide, so 256 pixels scale it by 8. The shapes are drawn anew at each
    // size, with edges smoothed for that size.
    p.scale(size / 32.0, size / 32.0);
    drawEmblem(p);
    return img;
}

// The same emblem as a scalable icon: the paths written out as SVG path data.
std::string svgIcon() {
    // Three decimals without needless zeros: 16.500 becomes 16.5 and 12.000 becomes 12. The text
    // has a point in it, which stops the loop before it reaches the zeros of a whole number such
    // as 100. A tiny negative value would end as -0 and is written as 0.
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3f", v);
        std::string s(b);
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    // Closes a subpath when the next one begins, but leaves the last one open. The caller adds the
    // final Z for a filled shape and leaves it out for a stroked arc, which would otherwise get a
    // straight line between its ends.
    auto pathData = [&](const QPainterPath& path) {
        std::string d;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            auto pt = [&](const QPainterPath::Element& q) { return num(q.x) + " " + num(q.y); };
            if (e.isMoveTo()) {
                if (!d.empty()) d += "Z";
                d += "M" + pt(e);
            } else if (e.isLineTo()) {
                d += "L" + pt(e);
            } else if (e.isCurveTo()) {
                d +=
                    "C" + pt(e) + " " + pt(path.elementAt(i + 1)) + " " + pt(path.elementAt(i + 2));
                // Qt stores a cubic curve as three elements, two control points and the end, so
                // the two just read are skipped.
                i += 2;
            }
        }
        return d;
    };
    // name() gives the form #rrggbb, here #12205c, which SVG takes as it is.
    const std::string navy = QColor(kNavy).name().toStdString();
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                    "viewBox=\"0 0 32 32\">\n"
                    "  <rect width=\"32\" height=\"32\" fill=\"#ffffff\"/>\n";
    for (const Shape& sh : emblem()) {
        // The same choice as in drawEmblem(), so that both icons show the same picture.
        if (sh.stroke > 0)
            s += "  <path d=\"" + pathData(sh.path) + "\" fill=\"none\" stroke=\"" + navy +
                 "\" stroke-width=\"" + num(sh.stroke) + "\" stroke-linecap=\"round\"/>\n";
        else
            s += "  <path d=\"" + pathData(sh.path) + "Z\" fill=\"" + navy + "\"" +
                 (sh.path.fillRule() == Qt::OddEvenFill ? " fill-rule=\"evenodd\"" : "") + "/>\n";
    }
    return s + "</svg>\n";
}

// ---------------------------------------------------------------- quantising

struct Indexed {
    // A picture as palette indexes. Each pixel must be smaller than the palette's size, since
    // toImage() looks it up unchecked.
    int width = 0, height = 0;
    std::vector<QRgb> palette;        // exactly the file's colour count
    std::vector<std::uint8_t> pixels; // row-major, top row first
};

// A squared distance in which green counts most and blue least: being 10 off costs 400 in green,
// 300 in red and 200 in blue. No root is taken, as the values are just compared.
double distance(QRgb a, int r, int g, int b) {
    const double dr = qRed(a) - r, dg = qGreen(a) - g, db = qBlue(a) - b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int nearest(const std::vector<QRgb>& pal, int r, int g, int b) {
    int best = 0;
    double bestD = 1e300;
    for (size_t i = 0; i < pal.size(); ++i) {
        const double d = distance(pal[i], r, g, b);
        // Strictly smaller, so of two equal entries the one with the lower index is taken. The
        // choice then does not vary between runs.
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Median cut over the picture's own colours, then a few Lloyd passes.
std::vector<QRgb> medianCut(const QImage& img, int colours) {
    struct Box {
        std::vector<QRgb> px;
    };
    // Begins with one box that holds each pixel, not each distinct colour, so that common colours
    // weigh more in the splits and the averages.
    std::vector<Box> boxes(1);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            boxes[0].px.push_back(img.pixel(x, y) | 0xFF000000u);

    // The widest of the three channel ranges after weighting, with its channel handed back by
    // reference. Ranges of 100, 90 and 120 become 100, 108 and 96, so green is chosen.
    auto spread = [](const Box& b, int& channel) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (QRgb c : b.px) {
            const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        const double w[3] = {1.0, 1.2, 0.8};
        double best = -1;
        for (int k = 0; k < 3; ++k)
            if ((hi[k] - lo[k]) * w[k] > best) {
                best = (hi[k] - lo[k]) * w[k];
                channel = k;
            }
        return best;
    };

    // Each round splits the box that is wide and well filled, until there are enough boxes. The
    // root of the count keeps large even areas from taking all the splits.
    while (static_cast<int>(boxes.size()) < colours) {
        int pick = -1, channel = 0;
        double score = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].px.size() < 2) continue;
            int ch = 0;
            const double s =
                spread(boxes[i], ch) * std::sqrt(static_cast<double>(boxes[i].px.size()));
            // A box of one colour has a spread of 0 and cannot beat the starting score. When no
            // other boxes are left, pick stays at -1 and the loop ends with fewer boxes than asked
            // for.
            if (s > score) {
                score = s;
                pick = static_cast<int>(i);
                channel = ch;
            }
        }
        if (pick < 0) break;
        auto& v = boxes[pick].px;
        auto key = [channel](QRgb c) {
            return channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
        };
        // Colours equal in the channel are ordered by their whole value, so the halves come out
        // the same whichever way std::sort treats ties.
        std::sort(v.begin(), v.end(),
                  [&](QRgb a, QRgb b) { return key(a) != key(b) ? key(a) < key(b) : a < b; });
        Box other;
        // The upper half moves to a new box. A box picked has at least two pixels, so neither half
        // is empty: five are split into two and three. v refers into boxes and is no longer valid
        // after the push_back().
        other.px.assign(v.begin() + static_cast<long>(v.size() / 2), v.end());
        v.resize(v.size() / 2);
        boxes.push_back(std::move(other));
    }

    std::vector<QRgb> pal;
    for (const Box& b : boxes) {
        // The palette entry of a box is the mean of its pixels, so it need not be a colour that
        // occurs in the picture.
        double r = 0, g = 0, bl = 0;
        for (QRgb c : b.px) {
            r += qRed(c);
            g += qGreen(c);
            bl += qBlue(c);
        }
        const double n = static_cast<double>(b.px.size());
        pal.push_back(qRgb(clamp255(r / n), clamp255(g / n), clamp255(bl / n)));
    }

    // Lloyd refinement over the distinct colours, weighted by their counts.
    std::vector<std::pair<QRgb, int>> hist;
    {
        std::vector<QRgb> all;
        for (const Box& b : boxes)
            all.insert(all.end(), b.px.begin(), b.px.end());
        std::sort(all.begin(), all.end());
        for (QRgb c : all) {
            // The list is sorted, so equal colours stand together and it is enough to look at the
            // last entry. Working on distinct colours with counts spares a search of the palette
            // for each pixel.
            if (!hist.empty() && hist.back().first == c)
                ++hist.back().second;
            else
                hist.emplace_back(c, 1);
        }
    }
    // Each pass gives every colour to its nearest entry and then moves the entry to the weighted
    // mean of what it got. Six passes are made whether or not the palette still changes.
    for (int iter = 0; iter < 6; ++iter) {
        std::vector<std::array<double, 4>> acc(pal.size(), {0, 0, 0, 0});
        for (const auto& [c, n] : hist) {
            const int i = nearest(pal, qRed(c), qGreen(c), qBlue(c));
            acc[i][0] += qRed(c) * n;
            acc[i][1] += qGreen(c) * n;
            acc[i][2] += qBlue(c) * n;
            acc[i][3] += n;
        }
        // An entry that got no colour stays where it is, which also avoids a division by zero.
        for (size_t i = 0; i < pal.size(); ++i)
            if (acc[i][3] > 0)
                pal[i] = qRgb(clamp255(acc[i][0] / acc[i][3]), clamp255(acc[i][1] / acc[i][3]),
                              clamp255(acc[i][2] / acc[i][3]));
    }
    // From dark to light, with ties settled by value, so the palette has a fixed order.
    std::sort(pal.begin(), pal.end(),
              [](QRgb a, QRgb b) { return qGray(a) != qGray(b) ? qGray(a) < qGray(b) : a < b; });
    // Filled up with black after the sorting, because bmp8() counts on a table of exactly 256
    // entries.
    while (static_cast<int>(pal.size()) < colours)
        pal.push_back(qRgb(0, 0, 0));
    return pal;
}

// Maps onto the palette with a light 4x4 ordered dither (amplitude in levels).
Indexed quantise(const QImage& img, const std::vector<QRgb>& pal, double dither) {
    // A fixed pattern of thresholds from 0 to 15, repeated every four pixels each way.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Indexed out;
    out.width = img.width();
    out.height = img.height();
    out.palette = pal;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const QRgb c = img.pixel(x, y);
            // Turns the threshold into a shift around zero: with a dither of 5 it goes from about
            // -2.3 to 2.3 levels. The same shift is added to red, green and blue, so it changes
            // brightness and not hue. With a dither of 0 each pixel just takes its nearest colour.
            const double t = ((bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5) * dither;
            // The index is stored in one byte, so a palette may have at most 256 entries.
            out.pixels[static_cast<size_t>(y) * out.width + x] = static_cast<std::uint8_t>(nearest(
                pal, clamp255(qRed(c) + t), clamp255(qGreen(c) + t), clamp255(qBlue(c) + t)));
        }
    return out;
}

QImage toImage(const Indexed& ix) {
    QImage img(ix.width, ix.height, QImage::Format_RGB32);
    for (int y = 0; y < ix.height; ++y)
        for (int x = 0; x < ix.width; ++x)
            img.setPixel(x, y, ix.palette[ix.pixels[static_cast<size_t>(y) * ix.width + x]]);
    return img;
}

// ---------------------------------------------------------------- file formats

void put16(std::string& s, unsigned v) {
    // Low byte first, by shifting, so the files are the same whatever the byte order of the
    // machine.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putInfoHeader(std::string& s, int width, int height, int bpp, std::uint32_t imageBytes,
                   int colours) {
    // The 40 bytes of the bitmap header, which both file formats share; the first field is its own
    // length. The height is positive, which means that the bottom row is stored first, and both
    // writers follow that.
    put32(s, 40);
    put32(s, static_cast<std::uint32_t>(width));
    put32(s, static_cast<std::uint32_t>(height));
    put16(s, 1);
    put16(s, static_cast<unsigned>(bpp));
    put32(s, 0); // uncompressed
    put32(s, imageBytes);
    put32(s, 3780); // 96 dpi as pixels per metre: 15 twips to the pixel
    put32(s, 3780);
    put32(s, static_cast<std::uint32_t>(colours));
    put32(s, 0);
}

void putPalette(std::string& s, const std::vector<QRgb>& pal) {
    for (QRgb c : pal) {
        // The formats want blue, green, red and a zero byte, the reverse of the usual order.
        s += static_cast<char>(qBlue(c));
        s += static_cast<char>(qGreen(c));
        s += static_cast<char>(qRed(c));
        s += '\0';
    }
}

std::string bmp8(const Indexed& ix) {
    // Rows are padded to a multiple of 4 bytes: 573 becomes 576 and 67 becomes 68.
    const int stride = (ix.width + 3) & ~3;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride) * ix.height;
    // The pixels start after the file header, the info header and 256 colours of 4 bytes: 1078. A
    // palette of another length would make this number wrong.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    std::string s;
    s += "BM";
    put32(s, offset + imageBytes);
    put32(s, 0);
    put32(s, offset);
    putInfoHeader(s, ix.width, ix.height, 8, imageBytes, 256);
    putPalette(s, ix.palette);
    // From the bottom row up, as the positive height in the header says.
    for (int y = ix.height - 1; y >= 0; --y) {
        for (int x = 0; x < ix.width; ++x)
            s += static_cast<char>(ix.pixels[static_cast<size_t>(y) * ix.width + x]);
        for (int x = ix.width; x < stride; ++x)
            s += '\0';
    }
    return s;
}

// One 32x32 image, 16 colours, an all-clear AND mask (fully opaque).
std::string ico4(const Indexed& ix) {
    // A row is 16 bytes of colour at two pixels to the byte and 4 bytes of mask at eight, both
    // already multiples of 4, so no padding is needed. That gives 512 and 128 bytes.
    const std::uint32_t xorBytes = 16 * 32, andBytes = 4 * 32;
    const std::uint32_t resBytes = 40 + 16 * 4 + xorBytes + andBytes;
    std::string s;
    put16(s, 0);
    put16(s, 1); // icon
    put16(s, 1); // one image
    s += static_cast<char>(32);
    s += static_cast<char>(32);
    s += static_cast<char>(16);
    s += '\0';
    put16(s, 1); // planes
    put16(s, 4); // bits per pixel
    put32(s, resBytes);
    // The image data follows the 6 bytes of the file header and the 16 of its single entry.
    put32(s, 6 + 16);
    // The header's height counts the colour rows and the mask rows.
    putInfoHeader(s, 32, 64, 4, xorBytes + andBytes, 16);
    putPalette(s, ix.palette);
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2) {
            const auto hi = ix.pixels[static_cast<size_t>(y) * 32 + x],
                       lo = ix.pixels[static_cast<size_t>(y) * 32 + x + 1];
            // The left pixel goes into the upper four bits: 3 and 10 give 0x3A. Indexes must stay
            // below 16, which holds for a picture mapped onto iconPalette().
            s += static_cast<char>((hi << 4) | lo);
        }
    s.append(andBytes, '\0');
    return s;
}

bool writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                    static_cast<qint64>(bytes.size());
    // Flushed before answering, since a full disk may show itself only when the buffered bytes are
    // written. The file counts as written when both steps succeeded.
    return f.flush() && ok;
}

// The icon's 16 colours: a white-to-navy ramp, so edge pixels keep their anti-aliasing.
std::vector<QRgb> iconPalette() {
    std::vector<QRgb> pal;
    for (int i = 0; i < 16; ++i) {
        // Entry 0 is navy and entry 15 is white, with even steps between. There are exactly the 16
        // entries that ico4() has counted into its sizes.
        const double t = i / 15.0;
        pal.push_back(mix(kNavy, QColor(Qt::white), t).rgb());
    }
    return pal;
}

// Fixed resolution, so the files do not depend on the screen a run happened to see.
bool savePng(QImage img, const QString& path) {
    // The image comes in by value, so the caller's own copy keeps its resolution.
    img.setDotsPerMeterX(3780); // 96 dpi
    img.setDotsPerMeterY(3780);
    return img.save(path, "PNG");
}

// The written picture again as plain 32-bit pixels ("VXP1", width, height,
// then 0xffRRGGBB words, all little-endian): the window copies these into
// place at start-up instead of decoding the BMP or PNG.
bool writePixels(const QString& picture, const QString& path) {
    // Reads the picture back from disk, so it must have been written before. If it is missing or
    // cannot be decoded, the image is null and the answer is false.
    const QImage img = QImage(picture).convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return false;
    std::string s = "VXP1";
    const auto le32 = [&s](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    le32(static_cast<std::uint32_t>(img.width()));
    le32(static_cast<std::uint32_t>(img.height()));
    // Top row first and without padding, unlike the BMP. In this format the upper byte of each
    // pixel is 0xff.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            le32(img.pixel(x, y));
    return writeFile(path, s);
}

QImage enlarge(const QImage& img, int factor) {
    // Fast scaling takes the nearest pixel, so with a whole factor each pixel becomes a sharp
    // square instead of being blended.
    return img.scaled(img.width() * factor, img.height() * factor, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

} // namespace

int main(int argc, char** argv) {
    // The program ends with 2 for a wrong call, 1 when a folder or file could not be written, and
    // 0 when all went well.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTDIR [PREVIEWDIR]\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString previewDir = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    // mkpath() also succeeds when the folder is already there, so the tool can run again into the
    // same place.
    if (!QDir().mkpath(outDir) || (!previewDir.isEmpty() && !QDir().mkpath(previewDir))) {
        std::fprintf(stderr, "gen-assets: cannot create the output folder\n");
        return 1;
    }
    // Fonts are needed only for the help-line text in the previews.
    std::unique_ptr<QGuiApplication> app;
    if (!previewDir.isEmpty()) {
        // Without a platform chosen by the caller, Qt draws offscreen, so the previews can be made
        // on a machine with no display. It must be set before the application object is made.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    auto out = [&](const char* name) { return QDir(outDir).filePath(QString::fromLatin1(name)); };
    auto preview = [&](const char* name) {
        return QDir(previewDir).filePath(QString::fromLatin1(name));
    };
    // Gathers the results with &=, which still makes each call, so one failed file does not keep
    // the others from being written.
    bool ok = true;

    const QImage bg = drawBackground();
    // The background alone is dithered, as its broad soft shades would show bands in 256 colours.
    // The switches below are mapped without it.
    const Indexed bgIx = quantise(bg, medianCut(bg, 256), 5.0);
    ok &= writeFile(out("background.bmp"), bmp8(bgIx));

    // Each switch picture gets a palette made from its own colours.
    const Indexed offIx = [] {
        const QImage img = drawSwitch(false);
        return quantise(img, medianCut(img, 256), 0.0);
    }();
    const Indexed onIx = [] {
        const QImage img = drawSwitch(true);
        return quantise(img, medianCut(img, 256), 0.0);
    }();
    ok &= writeFile(out("switch_off.bmp"), bmp8(offIx));
    ok &= writeFile(out("switch_on.bmp"), bmp8(onIx));

    const Indexed iconIx = quantise(drawIcon(kIconSize), iconPalette(), 0.0);
    ok &= writeFile(out("vorlix.ico"), ico4(iconIx));
    // Built from the 16-colour version, so it shows the same pixels as the ICO. The larger sizes
    // below keep all their colours.
    ok &= savePng(toImage(iconIx), out("vorlix.png"));
    ok &= savePng(drawIcon(256).convertToFormat(QImage::Format_RGB32), out("vorlix-256.png"));
    // The desktop's other sizes, each drawn at its own size rather than scaled.
    for (const int size : kDesktopIconSizes) {
        // Kept in a variable because out() takes a plain pointer into it.
        const std::string name = "vorlix-" + std::to_string(size) + ".png";
        ok &= savePng(drawIcon(size).convertToFormat(QImage::Format_RGB32), out(name.c_str()));
    }
    ok &= writeFile(out("vorlix.svg"), svgIcon());
    // Has to follow the writing of the pictures above, because writePixels() decodes those files.
    for (const auto& [picture, pixels] :
         {std::pair{"background.bmp", "background.pixels"},
          std::pair{"switch_off.bmp", "switch_off.pixels"},
          std::pair{"switch_on.bmp", "switch_on.pixels"}, std::pair{"vorlix.png", "vorlix.pixels"},
          std::pair{"vorlix-256.png", "vorlix-256.pixels"}})
        ok &= writePixels(out(picture), out(pixels));

    if (!previewDir.isEmpty()) {
        // Decode what was written, so the previews show the files and not the drawing.
        ok &= enlarge(QImage(out("background.bmp")), 2)
                  .save(preview("preview-background.png"), "PNG");
        ok &= QImage(out("background.bmp")).save(preview("preview-background-1x.png"), "PNG");
        ok &= enlarge(QImage(out("switch_off.bmp")), 6)
                  .save(preview("preview-switch-off.png"), "PNG");
        ok &=
            enlarge(QImage(out("switch_on.bmp")), 6).save(preview("preview-switch-on.png"), "PNG");
        ok &= enlarge(toImage(iconIx), 8).save(preview("preview-icon.png"), "PNG");
        ok &= QImage(out("vorlix-256.png")).save(preview("preview-icon-256.png"), "PNG");
        // The panel as the window shows it: switches in place and the help line's white text.
        QImage composite = QImage(out("background.bmp")).convertToFormat(QImage::Format_RGB32);
        {
            // The inner block ends the painter before the finished picture is scaled, cut and
            // saved.
            QPainter p(&composite);
            // One switch is shown on and the other off, so that both pictures can be judged in
            // their places.
            p.drawImage(px(kImageSndRec).topLeft(), QImage(out("switch_on.bmp")));
            p.drawImage(px(kImageVoc2Wav).topLeft(), QImage(out("switch_off.bmp")));
            QFont f(QStringLiteral("Liberation Sans"));
            f.setPixelSize(16);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(px(kLabel1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       QString::fromLatin1(kLabel1.caption));
        }
        ok &= enlarge(composite, 2).save(preview("preview-composite.png"), "PNG");
        // The lower left part, 240 by 167 from row 200, which ends at the last row, 367. The next
        // one starts at 333 and so ends at the right edge, 573.
        ok &= enlarge(composite.copy(0, 200, 240, 167), 4)
                  .save(preview("preview-detail-left.png"), "PNG");
        ok &= enlarge(composite.copy(333, 200, 240, 167), 4)
                  .save(preview("preview-detail-right.png"), "PNG");
    }
    // One message stands for any failure above; it does not say which file it was.
    if (!ok) {
        std::fprintf(stderr, "gen-assets: writing into %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
