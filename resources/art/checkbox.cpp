// The check box and option button glyph strips: 13 x 13 frames stacked top to bottom,
// four looks (normal, hover, pressed, disabled) per value.
#include <algorithm>
#include <cmath>

#include "resources/art/art.h"
#include "resources/art/palette.h"

namespace {

// Paints two vertical strips of 13 x 13 frames and hands each to ART_PICTURE. A frame number
// carries the whole state: frame / 4 is the value and frame % 4 the Look, so frame 6 is value 1,
// pressed, starting at row 78. DrawCheckFrame works in whole pixels and in layers: border and
// face, then the hover rim, then the mark. DrawOptionFrame averages 16 RoundSample points for each
// pixel instead. Both shade with Face and write through Put, and no state passes from one frame to
// the next.
constexpr int kGlyph = 13;

// The exact colours the glyphs are known by (red, green, blue).
const QColor kBoxBorder{28, 81, 128};
const QColor kBoxBorderDisabled{167, 166, 170};
const QColor kRing{37, 88, 133};
const QColor kRingDisabled{200, 199, 203};
const QColor kDot{56, 185, 53};
const QColor kDotDisabled{198, 197, 201};

// The order is part of the strip layout: both frame painters cast frame % 4 straight to Look, so
// moving a name here moves its frames in both pictures.
enum Look { kNormal, kHover, kPressed, kDisabled };

QColor Mix(const QColor& a, const QColor& b, double t)
{
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// The face at (x, y) of the glyph's inner square (1..11): light towards the bottom right.
QColor Face(Look look, int x, int y)
{
    // Gives 0 at (1, 1) and 1 at (11, 11), where (11 + 11 - 2) / 20 = 1. The clamp holds points
    // outside that square to the end shades.
    const double t = std::clamp((x + y - 2) / 20.0, 0.0, 1.0);
    switch (look) {
    case kPressed: {
        const int v = static_cast<int>(std::lround(200 + 15 * t));
        return QColor(v, v - 3, v - 14);
    }
    case kDisabled:
        return QColor(255, 255, 255);
    default: {
        const int v = static_cast<int>(std::lround(220 + 31 * t));
        return QColor(v, v, std::max(0, v - 4));
    }
    }
}

void Put(QImage& img, int top, int x, int y, const QColor& c) { img.setPixel(x, top + y, c.rgb()); }

// --- Check box ---------------------------------------------------------------

// The tick, 7 x 7, placed at (3, 3).
constexpr const char* kTick[7] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."};

void DrawCheckFrame(QImage& img, int frame)
{
    const int value = frame / 4;
    const Look look = static_cast<Look>(frame % 4);
    const int top = frame * kGlyph;
    const QColor border = look == kDisabled ? kBoxBorderDisabled : kBoxBorder;
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x) {
            const bool edge = x == 0 || y == 0 || x == kGlyph - 1 || y == kGlyph - 1;
            Put(img, top, x, y, edge ? border : Face(look, x, y));
        }
    if (look == kHover) {
        // A warm rim inside the border, fading one pixel further in.
        for (int y = 1; y < kGlyph - 1; ++y)
            for (int x = 1; x < kGlyph - 1; ++x) {
                // Distance from the edge of the inner square: 0 at x = 1 or 11, 1 at x = 2 or 10.
                // Both marks start at 3 and end at 9, so they never touch the rim.
                const int ring = std::min({x - 1, y - 1, kGlyph - 2 - x, kGlyph - 2 - y});
                if (ring == 0)
                    Put(img, top, x, y, theme::kHoverAccent);
                else if (ring == 1)
                    Put(img, top, x, y, Mix(theme::kHoverAccent, Face(look, x, y), 0.55));
            }
    }
    if (value == 1) {
        const QColor ink = look == kDisabled ? kBoxBorderDisabled : look == kPressed ? theme::kGreenDark : theme::kGreen;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (kTick[y][x] == 'X')
                    Put(img, top, 3 + x, 3 + y, ink);
    } else if (value == 2) {
        // The block fills the same 3..9 square as the tick, but its normal look takes kGreenLight,
        // while the tick uses kGreen for normal and hover alike.
        const QColor ink = look == kDisabled ? kBoxBorderDisabled
                           : look == kPressed ? theme::kGreenDark
                           : look == kHover   ? theme::kGreen
                                              : theme::kGreenLight;
        for (int y = 3; y <= 9; ++y)
            for (int x = 3; x <= 9; ++x)
                Put(img, top, x, y, ink);
    }
}

// --- Option button -----------------------------------------------------------

// What a point of the round glyph shows: outside white, the ring, the face (with the
// hover rim) and the dot.
QColor RoundSample(Look look, bool selected, double px, double py)
{
    // 6.5 is the middle of pixel 6, and so of the 13-pixel glyph. The tests below go from the
    // outside in, and each return relies on the larger radii being gone already.
    const double d = std::hypot(px - 6.5, py - 6.5);
    if (d > 6.4)
        return QColor(255, 255, 255);
    if (d > 5.3)
        return look == kDisabled ? kRingDisabled : kRing;
    if (selected && d <= 2.6)
        return look == kDisabled ? kDotDisabled : kDot;
    // Truncation finds the pixel that holds the sample, so its 16 samples share one face shade and
    // mix only where a radius crosses the pixel.
    const QColor face = Face(look, static_cast<int>(px), static_cast<int>(py));
    if (look == kHover && d > 3.9)
        return d > 4.6 ? theme::kHoverAccent : Mix(theme::kHoverAccent, face, 0.5);
    return face;
}

void DrawOptionFrame(QImage& img, int frame)
{
    const bool selected = frame / 4 == 1;
    const Look look = static_cast<Look>(frame % 4);
    const int top = frame * kGlyph;
    constexpr int kSub = 4;  // 4 x 4 samples per pixel for the anti-aliased edges
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const QColor c = RoundSample(look, selected, x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub);
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                }
            constexpr int n = kSub * kSub;
            // Adding n / 2 rounds to nearest. With 3 white and 13 ring samples, red sums to 765 +
            // 481 = 1246; plain division gives 77, this gives 78.
            Put(img, top, x, y, QColor((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
        }
}

} // namespace

ART_PICTURE({"CHECKBOX", 13, 156, 12, false, false,
             "XP_CheckBox glyphs: frame Value x 4 + disabled x 3 + look (normal, hover, pressed)", [](QImage& img) {
                 for (int frame = 0; frame < 12; ++frame)
                     DrawCheckFrame(img, frame);
             }});

// Two values in four looks make 8 frames, and 8 x 13 = 104 rows; frame count, height and loop
// bound must change together.
ART_PICTURE({"OPTIONBUTTON", 13, 104, 8, false, false,
             "XP_OptionButton glyphs: frame selected x 4 + disabled x 3 + look; white outside the circle",
             [](QImage& img) {
                 for (int frame = 0; frame < 8; ++frame)
                     DrawOptionFrame(img, frame);
             }});
