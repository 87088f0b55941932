// The main window's skin: caption bar, frame and caption buttons (active look on top,
// inactive below), and the shared tool-button, tab and play/stop pictures.
#include "resources/art/art.h"
#include "resources/art/art_draw.h"
#include "resources/art/palette.h"

using namespace art;

namespace {

struct CaptionLook {
    QColor top, bottom, border, line;
};

CaptionLook Look(bool active)
{
    if (active)
        return {theme::kCaptionTop, theme::kCaptionBottom, QColor(0x0C, 0x27, 0x62), QColor(0x10, 0x30, 0x70)};
    return {theme::kCaptionInactiveTop, theme::kCaptionInactiveBottom, QColor(0x5A, 0x66, 0x7E),
            QColor(0x62, 0x6E, 0x86)};
}

constexpr int kCaptionH = 29;
constexpr int kButtonTop = 6;  // the caption buttons sit centred in the bar
constexpr int kButtonH = 17;

// The caption's fill at row y: a light sheen under the top edge, then a soft gradient.
QColor CaptionFill(const CaptionLook& l, int y)
{
    const QColor base = Mix(l.top, l.bottom, (y - 1) / double(kCaptionH - 3));
    if (y == 1)
        return Lighter(l.top, 0.35);
    if (y == 2)
        return Lighter(l.top, 0.18);
    return base;
}

// Pixels cut out of each top corner, rows 0 to 4.
constexpr int kCut[5] = {5, 3, 2, 1, 1};

void DrawCaption(QImage& img, int oy, bool active)
{
    const CaptionLook l = Look(active);
    const int w = img.width();
    for (int y = 0; y < kCaptionH; ++y)
        HLine(img, 0, w - 1, oy + y, CaptionFill(l, y));
    HLine(img, 0, w - 1, oy + kCaptionH - 1, l.line);
    // Outline along the rounded corners, then the magenta outside them.
    HLine(img, kCut[0], w - 1 - kCut[0], oy, l.border);
    for (int y = 0; y < kCaptionH; ++y) {
        const int cut = y < 5 ? kCut[y] : 0;
        for (int x = 0; x < cut; ++x) {
            img.setPixel(x, oy + y, kArtKey);
            img.setPixel(w - 1 - x, oy + y, kArtKey);
        }
        if (y == 0)
            continue;
        // The outline pixels of this row: from this row's cut to the row above's cut.
        const int from = cut, to = std::max(cut, (y - 1 < 5 ? kCut[y - 1] : 0) - 1);
        for (int x = from; x <= to; ++x) {
            Px(img, x, oy + y, l.border);
            Px(img, w - 1 - x, oy + y, l.border);
        }
    }
}

// A frame column (left frame, outside to inside) and row (bottom frame, inside to outside).
struct FrameLook {
    QColor border, face, light, inner;
};

FrameLook Frame(bool active)
{
    const CaptionLook l = Look(active);
    return {l.border, l.bottom, Mix(l.top, l.bottom, 0.3), l.line};
}

void DrawFrameLeft(QImage& img, int oy, bool active)
{
    const FrameLook f = Frame(active);
    for (int y = 0; y < 3; ++y) {
        Px(img, 0, oy + y, f.border);
        Px(img, 1, oy + y, f.light);
        Px(img, 2, oy + y, f.face);
        Px(img, 3, oy + y, f.inner);
    }
}

void DrawFrameRight(QImage& img, int oy, bool active)
{
    const FrameLook f = Frame(active);
    for (int y = 0; y < 3; ++y) {
        Px(img, 0, oy + y, f.inner);
        Px(img, 1, oy + y, f.face);
        Px(img, 2, oy + y, f.face);
        Px(img, 3, oy + y, f.border);
    }
}

// 4 rows: the inner line, two face rows, the outer border; the corners continue the side frames.
void DrawFrameBottom(QImage& img, int oy, bool active)
{
    const FrameLook f = Frame(active);
    const int w = img.width();
    HLine(img, 0, w - 1, oy + 0, f.inner);
    HLine(img, 0, w - 1, oy + 1, f.face);
    HLine(img, 0, w - 1, oy + 2, f.face);
    HLine(img, 0, w - 1, oy + 3, f.border);
    for (int y = 0; y < 3; ++y) {
        Px(img, 0, oy + y, f.border);
        Px(img, w - 1, oy + y, f.border);
        Px(img, 1, oy + y, f.light);
        Px(img, 2, oy + y, f.face);
        Px(img, w - 2, oy + y, f.face);
        Px(img, w - 3, oy + y, f.face);
    }
    Px(img, 3, oy, f.inner);
    Px(img, w - 4, oy, f.inner);
}

// --- Caption buttons ----------------------------------------------------------

enum class Glyph { Min, MinTray, Close };

// One 17-pixel frame: a rounded button face with a light rim and a white glyph.
void DrawCaptionButton(QImage& img, int frame, Glyph glyph, bool active)
{
    const CaptionLook l = Look(active);
    const int w = img.width(), oy = frame * kButtonH;
    const bool hover = frame == 1, pressed = frame == 2, disabled = frame == 3;
    QColor faceTop, faceBottom;
    if (glyph == Glyph::Close) {
        faceTop = active ? QColor(0xE8, 0x7A, 0x5C) : QColor(0xC4, 0x9A, 0x94);
        faceBottom = active ? QColor(0xC4, 0x3C, 0x1E) : QColor(0xA6, 0x7C, 0x76);
    } else {
        faceTop = Lighter(l.top, 0.28);
        faceBottom = l.top;
    }
    if (hover) {
        faceTop = Lighter(faceTop, 0.3);
        faceBottom = Lighter(faceBottom, 0.22);
    } else if (pressed) {
        faceTop = Darker(faceBottom, 0.25);
        faceBottom = Darker(faceBottom, 0.05);
    } else if (disabled) {
        // Flat and faded towards the caption, keeping a hint of the button's own colour.
        const QColor caption = Mix(l.top, l.bottom, 0.5);
        faceTop = faceBottom = glyph == Glyph::Close ? Mix(faceBottom, QColor(0x9A, 0x9A, 0xA4), 0.65) : caption;
    }
    QColor rim = disabled ? Lighter(l.bottom, 0.25) : Lighter(faceTop, 0.6);
    if (hover)
        rim = Mix(theme::kHoverAccent, QColor(255, 255, 255), 0.35);
    const QColor ink = disabled ? Lighter(faceTop, 0.3) : QColor(255, 255, 255);
    for (int y = 0; y < kButtonH; ++y) {
        const QColor face = Mix(faceTop, faceBottom, y / double(kButtonH - 1));
        HLine(img, 0, w - 1, oy + y, face);
    }
    Box(img, 0, oy, w, kButtonH, rim);
    if (pressed) {  // inset: a shadow under the top and left rim
        HLine(img, 1, w - 2, oy + 1, Darker(faceTop, 0.2));
        VLine(img, 1, oy + 2, oy + kButtonH - 2, Darker(faceTop, 0.2));
    }
    // Rounded corners: the caption's colour where the button stands.
    const QColor bgTop = CaptionFill(l, kButtonTop), bgBottom = CaptionFill(l, kButtonTop + kButtonH - 1);
    Px(img, 0, oy, Mix(bgTop, rim, 0.3));
    Px(img, w - 1, oy, Mix(bgTop, rim, 0.3));
    Px(img, 0, oy + kButtonH - 1, Mix(bgBottom, rim, 0.3));
    Px(img, w - 1, oy + kButtonH - 1, Mix(bgBottom, rim, 0.3));

    const int d = pressed ? 1 : 0;  // the glyph moves with a pressed button
    const int cx = w / 2 + d, cy = oy + kButtonH / 2 + d;
    switch (glyph) {
    case Glyph::Min:
        Rect(img, cx - 4, cy + 3, 8, 2, ink);
        break;
    case Glyph::MinTray:  // an arrow down onto the bar: to the notification area
        Rect(img, cx - 4, cy + 3, 8, 2, ink);
        for (int r = 0; r < 4; ++r)
            HLine(img, cx - 4 + r, cx + 3 - r, cy - 2 + r, ink);
        Rect(img, cx - 1, cy - 5, 2, 3, ink);
        break;
    case Glyph::Close:
        for (int i = 0; i < 8; ++i) {
            Px(img, cx - 4 + i, cy - 4 + i, ink);
            Px(img, cx - 3 + i, cy - 4 + i, ink);
            Px(img, cx + 3 - i, cy - 4 + i, ink);
            Px(img, cx + 2 - i, cy - 4 + i, ink);
        }
        break;
    }
}

void DrawCaptionButtons(QImage& img, Glyph glyph, bool active)
{
    for (int f = 0; f < 4; ++f)
        DrawCaptionButton(img, f, glyph, active);
}

// --- Tool buttons and tabs ------------------------------------------------------

// Tool-button frames (19 x 19, margins 3): normal, hover, pressed, disabled.
void DrawToolButton(QImage& img, int frame)
{
    const int w = img.width(), h = 19, oy = frame * h;
    QColor top = theme::kFaceLight, bottom = theme::kFace, border = Mix(theme::kFaceDark, theme::kBorder, 0.35);
    switch (frame) {
    case 1:
        top = QColor(0xFF, 0xFF, 0xFB);
        bottom = Lighter(theme::kFace, 0.45);
        border = theme::kHoverAccent;
        break;
    case 2:
        top = Darker(theme::kPressed, 0.06);
        bottom = theme::kPressed;
        border = Darker(theme::kFaceDark, 0.3);
        break;
    case 3:
        top = bottom = theme::kDisabledFace;
        border = theme::kBorderDisabled;
        break;
    }
    for (int y = 0; y < h; ++y)
        HLine(img, 0, w - 1, oy + y, Mix(top, bottom, y / double(h - 1)));
    Box(img, 0, oy, w, h, border);
    const QColor bg = theme::kFace;
    for (int cy : {oy, oy + h - 1})
        for (int cx : {0, w - 1})
            Px(img, cx, cy, Mix(bg, border, 0.45));
    if (frame == 1) {  // a softer inner rim of the accent
        const QColor inner = Mix(theme::kHoverAccent, QColor(255, 255, 255), 0.6);
        HLine(img, 1, w - 2, oy + 1, inner);
        HLine(img, 1, w - 2, oy + h - 2, inner);
        VLine(img, 1, oy + 2, oy + h - 3, inner);
        VLine(img, w - 2, oy + 2, oy + h - 3, inner);
    } else if (frame == 2) {  // inset shadow
        HLine(img, 1, w - 2, oy + 1, Darker(theme::kPressed, 0.16));
        VLine(img, 1, oy + 2, oy + h - 2, Darker(theme::kPressed, 0.1));
    } else if (frame == 0) {
        HLine(img, 1, w - 2, oy + 1, QColor(255, 255, 255));
    }
}

// Tab frames (5 x 19, margins left 2, right 2, top 2, bottom 1): normal, hover, down
// (the page shown: open at the bottom onto the page), disabled.
void DrawTab(QImage& img, int frame)
{
    const int w = img.width(), h = 19, oy = frame * h;
    QColor top = theme::kFaceLight, bottom = theme::kFace;
    QColor border = Mix(theme::kFaceDark, theme::kBorder, 0.35);
    QColor base = border;  // the bottom row: the line under the tabs
    switch (frame) {
    case 1:
        top = QColor(0xFF, 0xFF, 0xFB);
        bottom = Lighter(theme::kFace, 0.5);
        break;
    case 2:
        top = bottom = QColor(0xFC, 0xFC, 0xFE);
        base = bottom;
        break;
    case 3:
        top = bottom = theme::kDisabledFace;
        border = theme::kBorderDisabled;
        base = border;
        break;
    }
    for (int y = 0; y < h; ++y)
        HLine(img, 0, w - 1, oy + y, Mix(top, bottom, y / double(h - 2)));
    VLine(img, 0, oy + 1, oy + h - 1, border);
    VLine(img, w - 1, oy + 1, oy + h - 1, border);
    HLine(img, 1, w - 2, oy, border);
    HLine(img, 1, w - 2, oy + h - 1, base);
    Px(img, 0, oy, Mix(theme::kFace, border, 0.4));
    Px(img, w - 1, oy, Mix(theme::kFace, border, 0.4));
    if (frame == 1 || frame == 2) {  // the warm accent along the top
        const QColor accent =
            frame == 1 ? theme::kHoverAccent : Mix(theme::kHoverAccent, QColor(0xE0, 0x80, 0x10), 0.4);
        HLine(img, 1, w - 2, oy, accent);
        HLine(img, 0, w - 1, oy + 1, Mix(accent, QColor(255, 255, 255), 0.3));
    }
}

// --- Play and stop --------------------------------------------------------------

// A triangle pointing right, keyed, drawn without blending so the key stays exact.
void DrawPlay(QImage& img)
{
    const QColor fill = theme::kGreen, edge = theme::kGreenDark, shine = theme::kGreenLight;
    auto inside = [](int x, int y) {
        // Vertices (2, 0), (2, 11), (11, 5.5) at pixel centres.
        const double px = x + 0.5, py = y + 0.5;
        if (px < 2.0)
            return false;
        const double half = 5.75 * (1.0 - (px - 2.0) / 9.5);
        return std::abs(py - 6.0) <= half;
    };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            if (!inside(x, y))
                continue;
            const bool border = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            Px(img, x, y, border ? edge : (x < 5 && y < 6 ? shine : fill));
        }
}

void DrawStop(QImage& img)
{
    const QColor fill = QColor(0xD2, 0x4A, 0x2C), edge = QColor(0x9A, 0x2A, 0x14);
    Rect(img, 1, 1, 7, 7, fill);
    Rect(img, 2, 2, 5, 2, Lighter(fill, 0.35));
    Box(img, 0, 0, 9, 9, edge);
}

}  // namespace

// Two looks stacked: active on top, inactive below.
ART_PICTURE({"imgCaption", 30, 58, 2, true, false, "Skin_Draw: caption, active/inactive, margins 10/10/14/1",
             [](QImage& img) {
                 DrawCaption(img, 0, true);
                 DrawCaption(img, 29, false);
             },
             {{10, 10, 14, 1}}});
ART_PICTURE({"imgFrameLeft", 4, 6, 2, false, false, "Skin_Draw: left frame, active/inactive, margins 2/1/0/0",
             [](QImage& img) {
                 DrawFrameLeft(img, 0, true);
                 DrawFrameLeft(img, 3, false);
             },
             {{2, 1, 0, 0}}});
ART_PICTURE({"imgFrameRight", 4, 6, 2, false, false, "Skin_Draw: right frame, active/inactive, margins 1/2/0/0",
             [](QImage& img) {
                 DrawFrameRight(img, 0, true);
                 DrawFrameRight(img, 3, false);
             },
             {{1, 2, 0, 0}}});
// Wider than the margins 5 + 5, so the middle of the bottom frame gets painted.
ART_PICTURE({"imgFrameBottom", 11, 8, 2, false, false, "Skin_Draw: bottom frame, active/inactive, margins 5/5/1/2",
             [](QImage& img) {
                 DrawFrameBottom(img, 0, true);
                 DrawFrameBottom(img, 4, false);
             },
             {{5, 5, 1, 2}}});

// Caption buttons: frames normal, hover, pressed, disabled; "1" active, "2" inactive.
static const bool kCaptionButtons = [] {
    const struct {
        const char* name;
        int width;
        Glyph glyph;
        bool active;
    } buttons[] = {{"imgMin1", 25, Glyph::Min, true},         {"imgMin2", 25, Glyph::Min, false},
                   {"imgMinT1", 28, Glyph::MinTray, true},    {"imgMinT2", 28, Glyph::MinTray, false},
                   {"imgClose1", 33, Glyph::Close, true},     {"imgClose2", 33, Glyph::Close, false}};
    for (const auto& b : buttons) {
        const Glyph glyph = b.glyph;
        const bool active = b.active;
        ArtTable().push_back(ArtEntry{b.name, b.width, 4 * kButtonH, 4, false, false,
                                      std::string("caption button (") + (active ? "active" : "inactive") +
                                          "): StyleButton, normal/hover/pressed/disabled, margins 0",
                                      [glyph, active](QImage& img) { DrawCaptionButtons(img, glyph, active); },
                                      {{0, 0, 0, 0}}});
    }
    return true;
}();

ART_PICTURE({"imgToolButton", 19, 76, 4, false, false,
             "SetBtnSkin: StyleButton, normal/hover/pressed/disabled, margins 3/3/3/3",
             [](QImage& img) {
                 for (int f = 0; f < 4; ++f)
                     DrawToolButton(img, f);
             },
             {{3, 3, 3, 3}}});
ART_PICTURE({"imgTab", 5, 76, 4, false, false,
             "page and view buttons: StyleButton, normal/hover/down/disabled, margins 2/2/2/1",
             [](QImage& img) {
                 for (int f = 0; f < 4; ++f)
                     DrawTab(img, f);
             },
             {{2, 2, 2, 1}}});
ART_PICTURE({"imgPlay", 12, 12, 1, true, false, "play buttons: StyleButton icon, keyed", DrawPlay});
ART_PICTURE({"imgStop", 9, 9, 1, true, false, "play buttons: StyleButton icon, keyed", DrawStop});
