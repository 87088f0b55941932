// The push button's built-in skin: 20 x 105, five frames of 21 rows (normal, hover,
// pressed, disabled, focus) with 7-pixel nine-slice margins. The corners outside the
// rounding carry the button's own background grey, so the strip needs no key.
#include <array>

#include <QColor>
#include <QImage>

#include "resources/art/art.h"
#include "resources/art/palette.h"

namespace {

constexpr int kW = 20, kH = 21;
const QColor kBack{0xEB, 0xEB, 0xEB};  // the button's background

QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

void Set(QImage& img, int top, int x, int y, const QColor& c) { img.setPixel(x, top + y, c.rgb()); }

// A vertical gradient face inside a one-pixel border with cut corners.
void Face(QImage& img, int top, const QColor& upper, const QColor& lower, const QColor& border)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            Set(img, top, x, y, Mix(upper, lower, static_cast<double>(y) / (kH - 1)));
    for (int x = 0; x < kW; ++x) {
        Set(img, top, x, 0, border);
        Set(img, top, x, kH - 1, border);
    }
    for (int y = 0; y < kH; ++y) {
        Set(img, top, 0, y, border);
        Set(img, top, kW - 1, y, border);
    }
    // Rounded corners: the corner pixel is background, its neighbours half border.
    const QColor soft = Mix(border, kBack, 0.55);
    for (auto [cx, cy, dx, dy] : {std::array{0, 0, 1, 1}, std::array{kW - 1, 0, -1, 1},
                                  std::array{0, kH - 1, 1, -1}, std::array{kW - 1, kH - 1, -1, -1}}) {
        Set(img, top, cx, cy, kBack);
        Set(img, top, cx + dx, cy, soft);
        Set(img, top, cx, cy + dy, soft);
        Set(img, top, cx + dx, cy + dy, Mix(border, Mix(upper, lower, 0.5), 0.5));
    }
}

// A rim of the given width just inside the border, top and left in one colour,
// bottom and right in another.
void Rim(QImage& img, int top, int width, const QColor& topLeft, const QColor& bottomRight)
{
    for (int i = 1; i <= width; ++i) {
        // The outermost ring leaves the rounded corner pixels of the face alone.
        const int skip = i == 1 ? 1 : 0;
        for (int x = i + skip; x < kW - i - skip; ++x) {
            Set(img, top, x, i, topLeft);
            Set(img, top, x, kH - 1 - i, bottomRight);
        }
        for (int y = i + skip; y < kH - i - skip; ++y) {
            Set(img, top, i, y, topLeft);
            Set(img, top, kW - 1 - i, y, bottomRight);
        }
    }
}

}  // namespace

ART_PICTURE({"stylebutton", kW, 5 * kH, 5, false, false, "StyleButton (built-in skin strip)", [](QImage& img) {
                 using namespace theme;
                 const QColor white(0xFF, 0xFF, 0xFF);
                 // 0 normal: warm light-grey face, light top, dark blue border.
                 Face(img, 0, kFaceLight, kFaceDark, kBorder);
                 Rim(img, 0, 1, white, Mix(kFaceDark, kFace, 0.3));
                 // 1 hover: lighter face with the warm accent rim.
                 Face(img, kH, white, kFace, kBorder);
                 Rim(img, kH, 2, Mix(kHoverAccent, white, 0.45), kHoverAccent);
                 // 2 pressed or down: darker, inset (shadow on the top and left).
                 Face(img, 2 * kH, kPressed, Mix(kPressed, kFaceLight, 0.5), kBorder);
                 Rim(img, 2 * kH, 1, Mix(kPressed, QColor(0x80, 0x7C, 0x68), 0.5), Mix(kPressed, kFace, 0.6));
                 // 3 disabled: flat grey, grey border.
                 Face(img, 3 * kH, kDisabledFace, kDisabledFace, kBorderDisabled);
                 // 4 focus: the normal look with a blue focus rim.
                 Face(img, 4 * kH, kFaceLight, kFaceDark, kBorder);
                 Rim(img, 4 * kH, 2, kFocus, kFocus);
                 Rim(img, 4 * kH, 1, Mix(kFocus, white, 0.4), kFocus);
             }, {{7, 7, 7, 7}}});
