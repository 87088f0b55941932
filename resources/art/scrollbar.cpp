// The skinned vertical scroll bars (the file list's and the list box's share them):
// arrow buttons, thumb, track, arrow glyphs and thumb gripper. Frames stacked top to
// bottom: normal, hover, pressed, disabled (the arrow strips: up arrow's four, then
// the down arrow's). Rims and shading stay within 4 pixels of every edge and the
// middle is plain, so the pictures slice cleanly with margins of 4 or 5 and stretch
// to 19-pixel wide bars.
#include <algorithm>

#include "resources/art/art.h"
#include "resources/art/palette.h"

namespace {

QRgb Mix(const QColor& a, const QColor& b, double t)
{
    return qRgb(static_cast<int>(a.red() + (b.red() - a.red()) * t + 0.5),
                static_cast<int>(a.green() + (b.green() - a.green()) * t + 0.5),
                static_cast<int>(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

struct Look {
    QRgb rim, face, light, shade;
};

// Normal, hover, pressed, disabled.
Look LookOf(int state)
{
    using namespace theme;
    switch (state) {
    case 0: return {Mix(kBorderDisabled, kFaceDark, 0.3), Mix(kFace, kFaceLight, 0.5), kFaceLight.rgb(), kFace.rgb()};
    case 1:
        return {kFocus.rgb(), Mix(kFocus, QColor(Qt::white), 0.78), Mix(kFocus, QColor(Qt::white), 0.92),
                Mix(kFocus, QColor(Qt::white), 0.62)};
    case 2:
        return {kBorder.rgb(), Mix(kFocus, QColor(Qt::white), 0.35), Mix(kFocus, QColor(Qt::white), 0.5),
                Mix(kFocus, kBorder, 0.25)};
    default:
        return {Mix(kBorderDisabled, kDisabledFace, 0.45), kDisabledFace.rgb(), kDisabledFace.rgb(),
                kDisabledFace.rgb()};
    }
}

QRgb TrackColour(int state)
{
    using namespace theme;
    return state == 3 ? kDisabledFace.rgb() : Mix(kFaceLight, kFace, 0.35);
}

// A button face of w x h at (0, top): a rounded rim, a light inner line at the top and
// left and a shaded one at the bottom and right.
void Button(QImage& img, int top, int w, int h, const Look& look, QRgb corner)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c = look.face;
            const bool edgeX = x == 0 || x == w - 1, edgeY = y == 0 || y == h - 1;
            if (edgeX && edgeY)
                c = corner;
            else if (edgeX || edgeY)
                c = look.rim;
            else if (y == 1 || x == 1)
                c = look.light;
            else if (y == h - 2 || x == w - 2)
                c = look.shade;
            img.setPixel(x, top + y, c);
        }
}

} // namespace

ART_PICTURE({"SB_ARROWS", 17, 136, 8, false, false, "ScrollBarCore (arrow buttons, margins 5 or 4)",
             [](QImage& img) {
                 for (int f = 0; f < 8; ++f)
                     Button(img, f * 17, 17, 17, LookOf(f % 4), TrackColour(f % 4));
             }, {{5, 5, 5, 5}}});

ART_PICTURE({"SB_THUMB_V", 17, 88, 4, false, false, "ScrollBarCore (thumb, margins 5 or 4)", [](QImage& img) {
                 for (int f = 0; f < 4; ++f)
                     Button(img, f * 22, 17, 22, LookOf(f), TrackColour(f));
             }, {{4, 4, 4, 4}, {5, 5, 5, 5}}});

ART_PICTURE({"SB_SHAFT_V", 17, 4, 4, false, false, "ScrollBarCore (track, margins 1, 1, 0, 0)", [](QImage& img) {
                 for (int f = 0; f < 4; ++f)
                     for (int x = 0; x < 17; ++x) {
                         const QColor base = QColor::fromRgb(TrackColour(f));
                         img.setPixel(x, f, x == 0 || x == 16 ? base.darker(106).rgb() : base.rgb());
                     }
             }, {{1, 1, 0, 0}}});

ART_PICTURE({"SB_ARROW_GLYPHS", 7, 32, 8, true, false, "ScrollBarCore (arrow glyphs on magenta)",
             [](QImage& img) {
                 using namespace theme;
                 const QRgb ink[4] = {Mix(kText, kFaceDark, 0.35), kFocus.darker(115).rgb(), kBorder.rgb(),
                                      kTextDisabled.rgb()};
                 for (int f = 0; f < 8; ++f)
                     for (int r = 0; r < 4; ++r) {
                         const int row = f < 4 ? r : 3 - r;  // up: the point at the top
                         for (int x = 3 - r; x <= 3 + r; ++x)
                             img.setPixel(x, f * 4 + row, ink[f % 4]);
                     }
             }});

ART_PICTURE({"SB_GRIPPER_V", 9, 40, 4, true, false, "ScrollBarCore (thumb gripper on magenta)", [](QImage& img) {
                 using namespace theme;
                 const QRgb dark[4] = {Mix(kBorderDisabled, kText, 0.2), kFocus.rgb(), kBorder.rgb(),
                                       kBorderDisabled.rgb()};
                 const QRgb light[4] = {kFaceLight.rgb(), Mix(kFocus, QColor(Qt::white), 0.9),
                                        Mix(kFocus, QColor(Qt::white), 0.6), kDisabledFace.rgb()};
                 for (int f = 0; f < 4; ++f)
                     for (int line = 0; line < 3; ++line)
                         for (int x = 1; x < 8; ++x) {
                             img.setPixel(x, f * 10 + 2 + line * 2, dark[f]);
                             img.setPixel(x, f * 10 + 3 + line * 2, light[f]);
                         }
             }});
