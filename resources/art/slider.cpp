// The slider's track and its six thumb strips: five frames each (normal, hover,
// pressed, a copy of normal, disabled); the pointed thumbs keyed in magenta.
#include <functional>

#include "resources/art/art.h"
#include "resources/art/palette.h"

namespace {

// The colours of one frame. PaintThumb blends faceTop into faceBottom across the face, so equal
// values, as in the disabled entry of kLooks, give a flat face. The entry's index in kLooks is the
// frame's position in the strip.
struct ThumbLook {
    QColor faceTop, faceBottom, outline;
};

// Normal, hover, pressed, normal again (never shown), disabled.
const ThumbLook kLooks[5] = {
    {QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xE2, 0xD6), QColor(0x8A, 0x8C, 0x8E)},
    {QColor(0xF2, 0xF8, 0xFF), QColor(0xC6, 0xDE, 0xF6), QColor(0x3C, 0x7F, 0xB1)},
    {QColor(0xB8, 0xD4, 0xF0), QColor(0x86, 0xB2, 0xE0), QColor(0x24, 0x56, 0x8C)},
    {QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xE2, 0xD6), QColor(0x8A, 0x8C, 0x8E)},
    {QColor(0xF7, 0xF6, 0xF1), QColor(0xF7, 0xF6, 0xF1), QColor(0xC9, 0xC7, 0xBA)},
};

// Linear blend per channel: t = 0 gives a, t = 1 gives b.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Inside test of a thumb drawn pointing down in a w x h frame (pointed) or a plain
// rounded rectangle; other directions are reflections of these.
using Shape = std::function<bool(int x, int y)>;

Shape PointedDown(int w, int h)
{
    // For 10 x 18 this is 18 - 5 - 1 = 12: rows 0 to 11 are the body, row 12 is still full width,
    // and each row below loses a pixel per side until row 16 keeps only x = 4 and 5. Row 17 would
    // need x >= 5 and x < 5, so it stays empty.
    const int body = h - w / 2 - 1;  // rows of the rectangular part
    return [=](int x, int y) {
        // Must answer false outside the frame, because PaintThumb probes neighbours at -1, w and h
        // to find the outline.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        if (y == 0 && (x == 0 || x == w - 1))
            return false;
        if (y < body)
            return true;
        const int inset = y - body;
        return x >= inset && x < w - inset;
    };
}

Shape Rounded(int w, int h)
{
    return [=](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        const bool edgeX = x == 0 || x == w - 1, edgeY = y == 0 || y == h - 1;
        // Only the four corner pixels are left out.
        return !(edgeX && edgeY);
    };
}

// Paints one frame at (0, top) of a w x h frame; along says which axis the face's
// gradient runs (true: top to bottom).
void PaintThumb(QImage& img, int top, int w, int h, const Shape& inside, const ThumbLook& look, bool keyed,
                bool vertical)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels outside the shape take the key colour in a keyed strip. Otherwise they take
            // faceTop, so the cut corners blend with the face and no key colour enters the
            // picture.
            QRgb c;
            if (!inside(x, y)) {
                c = keyed ? kArtKey : look.faceTop.rgb();
            } else {
                // A pixel belongs to the outline when any of its four direct neighbours is
                // outside, which gives a one-pixel line on slopes too.
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                // With vertical set the gradient runs left to right, otherwise top to bottom. It
                // uses frame coordinates, so a reflected thumb is still lit from the left or top.
                // Both w and h must exceed 1.
                const double t = vertical ? double(x) / (w - 1) : double(y) / (h - 1);
                c = edge ? look.outline.rgb() : Mix(look.faceTop, look.faceBottom, t).rgb();
            }
            img.setPixel(x, top + y, c | 0xFF000000u);
        }
}

// A strip of five frames; map turns a frame pixel into the pointing-down shape's pixel.
void PaintStrip(QImage& img, int fw, int fh, std::function<Shape(int, int)> makeShape,
                std::function<QPoint(int, int)> map, int sw, int sh, bool keyed, bool vertical)
{
    // sw and sh are the shape's size before map, so they are swapped against fw and fh when the
    // thumb lies sideways.
    const Shape base = makeShape(sw, sh);
    // Captures by reference, so it must not outlive this call. Outlines are found through it,
    // after mapping, and so follow the reflected shape.
    const Shape inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= fw || y >= fh)
            return false;
        const QPoint p = map(x, y);
        return base(p.x(), p.y());
    };
    for (int f = 0; f < 5; ++f)
        PaintThumb(img, f * fh, fw, fh, inside, kLooks[f], keyed, vertical);
}

void PaintTrack(QImage& img)
{
    // Taking the size from the picture lets both track directions share this painter.
    const int w = img.width(), h = img.height();
    const QRgb outline = QColor(0x9D, 0x9F, 0xA3).rgb(), face = QColor(0xE9, 0xE7, 0xDC).rgb(),
               corner = QColor(0xCF, 0xD0, 0xD2).rgb();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edgeX = x == 0 || x == w - 1, edgeY = y == 0 || y == h - 1;
            img.setPixel(x, y, edgeX && edgeY ? corner : (edgeX || edgeY ? outline : face));
        }
}

}  // namespace

ART_PICTURE({"SLIDER_TRACK", 27, 10, 1, false, false, "XP_Slider track (nine-slice, margins 2)", PaintTrack, {{2, 2, 2, 2}}});
ART_PICTURE({"SLIDER_TRACKV", 10, 28, 1, false, false, "XP_Slider vertical track (nine-slice, margins 2)", PaintTrack, {{2, 2, 2, 2}}});

ART_PICTURE({"SLIDER_TOP", 10, 90, 5, true, false, "XP_Slider thumb, point down (margins 3, 6, 6, 10)",
             [](QImage& img) {
                 PaintStrip(img, 10, 18, PointedDown, [](int x, int y) { return QPoint(x, y); }, 10, 18, true, false);
             }});
ART_PICTURE({"SLIDER_BOTTOM", 10, 90, 5, true, false, "XP_Slider thumb, point up (margins 3, 10, 6, 6)",
             [](QImage& img) {
                 // Flipping the rows puts the tip at row 1 and the empty row at 0.
                 PaintStrip(img, 10, 18, PointedDown, [](int x, int y) { return QPoint(x, 17 - y); }, 10, 18, true,
                            false);
             }});
ART_PICTURE({"SLIDER_LEFT", 18, 50, 5, true, false, "XP_Slider thumb, point right (margins 6, 3, 10, 6)",
             [](QImage& img) {
                 // Swapping x and y makes the frame's x the shape's row, so the tip lands at x =
                 // 16.
                 PaintStrip(img, 18, 10, PointedDown, [](int x, int y) { return QPoint(y, x); }, 10, 18, true, true);
             }});
ART_PICTURE({"SLIDER_RIGHT", 18, 50, 5, true, false, "XP_Slider thumb, point left (margins 10, 3, 6, 6)",
             [](QImage& img) {
                 // Swapped and mirrored: the tip lands at x = 1.
                 PaintStrip(img, 18, 10, PointedDown, [](int x, int y) { return QPoint(y, 17 - x); }, 10, 18, true,
                            true);
             }});
ART_PICTURE({"SLIDER_HORIZONTAL", 11, 105, 5, false, false, "XP_Slider thumb, both sides (margins 3, 3, 4, 4)",
             [](QImage& img) {
                 PaintStrip(img, 11, 21, Rounded, [](int x, int y) { return QPoint(x, y); }, 11, 21, false, false);
             }, {{3, 4, 3, 4}}});
ART_PICTURE({"SLIDER_VERTICAL", 21, 55, 5, false, false, "XP_Slider vertical thumb, both sides (margins 3, 3, 4, 4)",
             [](QImage& img) {
                 PaintStrip(img, 21, 11, Rounded, [](int x, int y) { return QPoint(x, y); }, 21, 11, false, true);
             }, {{3, 4, 3, 4}}});
