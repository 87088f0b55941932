// The editors' list and field buttons: add, remove, move up and down, clear, the
// spin arrows and copy-to-all. Magenta keyed, drawn pixel by pixel.
#include "resources/art/art.h"
#include "resources/art/art_draw.h"
#include "resources/art/palette.h"

using namespace art;

namespace {

const QColor kBlue{0x2E, 0x5F, 0xB8};
const QColor kBlueDark{0x1B, 0x3F, 0x8A};
const QColor kRed{0xD2, 0x4A, 0x2C};
const QColor kRedDark{0x9A, 0x2A, 0x14};

// A plus or minus sign of 3-pixel strokes with a dark rim, 12 x 12.
void Sign(QImage& img, bool plus, const QColor& fill, const QColor& edge)
{
    auto bar = [&](int x, int y, int w, int h) {
        Rect(img, x - 1, y - 1, w + 2, h + 2, edge);
    };
    bar(1, 5, 10, 2);
    if (plus)
        bar(5, 1, 2, 10);
    Rect(img, 1, 5, 10, 2, fill);
    if (plus)
        Rect(img, 5, 1, 2, 10, fill);
    HLine(img, 1, 10, 5, Lighter(fill, 0.35));
}

// A solid triangle pointing up or down, width w (odd), at (x, y).
void Triangle(QImage& img, int x, int y, int w, bool up, const QColor& fill, const QColor& edge)
{
    const int rows = (w + 1) / 2;
    for (int r = 0; r < rows; ++r) {
        const int row = up ? y + r : y + rows - 1 - r;
        const int half = r;
        HLine(img, x + w / 2 - half, x + w / 2 + half, row, fill);
        Px(img, x + w / 2 - half, row, edge);
        Px(img, x + w / 2 + half, row, edge);
    }
    HLine(img, x, x + w - 1, up ? y + rows - 1 : y, edge);
}

// An arrow: a triangle head on a stem, 12 x 12.
void Arrow(QImage& img, bool up)
{
    Triangle(img, 1, up ? 0 : 6, 11, up, kBlue, kBlueDark);
    Rect(img, 4, up ? 6 : 0, 4, 6, kBlueDark);
    Rect(img, 5, up ? 6 : 0, 2, 6, Lighter(kBlue, 0.3));
}

// A cross of two 2-pixel diagonals, 12 x 12.
void Cross(QImage& img)
{
    for (int i = 0; i < 10; ++i) {
        for (int k = -1; k <= 1; ++k) {
            const QColor& c = k == 0 ? kRed : kRedDark;
            Px(img, 1 + i + k, 1 + i, c);
            Px(img, 10 - i + k, 1 + i, c);
        }
    }
}

// Copy to all: three stacked pages with an arrow, 12 x 12.
void CopyAll(QImage& img)
{
    for (int k = 2; k >= 0; --k) {
        const int x = k * 2, y = k * 2;
        Rect(img, x, y, 7, 7, k == 0 ? theme::kFaceLight : theme::kFace);
        Box(img, x, y, 7, 7, kBlueDark);
        Px(img, x, y, kBlueDark);
        Px(img, x + 6, y, kBlueDark);
        Px(img, x, y + 6, kBlueDark);
        Px(img, x + 6, y + 6, kBlueDark);
    }
    Rect(img, 2, 2, 3, 1, kBlue);
    Rect(img, 2, 4, 3, 1, kBlue);
}

// Copy one frame to the other list: a page with lines of text, 12 x 12.
void CopyOne(QImage& img)
{
    Rect(img, 2, 0, 8, 12, theme::kFaceLight);
    Box(img, 2, 0, 8, 12, kBlueDark);
    for (int y = 3; y <= 8; y += 2)
        HLine(img, 4, 7, y, kBlue);
}

}  // namespace

ART_PICTURE({"EDIT_ADD", 12, 12, 1, true, false, "editor frame lists: add files",
             [](QImage& img) { Sign(img, true, theme::kGreen, theme::kGreenDark); }});
ART_PICTURE({"EDIT_REMOVE", 12, 12, 1, true, false, "editor frame lists: remove frame",
             [](QImage& img) { Sign(img, false, kRed, kRedDark); }});
ART_PICTURE({"EDIT_UP", 12, 12, 1, true, false, "editor frame lists: move up", [](QImage& img) { Arrow(img, true); }});
ART_PICTURE({"EDIT_DOWN", 12, 12, 1, true, false, "editor frame lists: move down",
             [](QImage& img) { Arrow(img, false); }});
ART_PICTURE({"EDIT_CLEAN", 12, 12, 1, true, false, "editor frame lists: clear", Cross});
ART_PICTURE({"EDIT_SPINUP", 7, 4, 1, true, false, "editor number fields: spin up",
             [](QImage& img) { Triangle(img, 0, 0, 7, true, theme::kText, theme::kText); }});
ART_PICTURE({"EDIT_SPINDOWN", 7, 4, 1, true, false, "editor number fields: spin down",
             [](QImage& img) { Triangle(img, 0, 0, 7, false, theme::kText, theme::kText); }});
ART_PICTURE({"EDIT_COPYALL", 12, 12, 1, true, false, "editor fields: give the value to every frame", CopyAll});
ART_PICTURE({"EDIT_COPY", 12, 12, 1, true, false, "editor frame lists: copy the frame to the other list", CopyOne});
