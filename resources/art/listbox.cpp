// The list box's check glyphs: unchecked, checked, unchecked disabled, checked
// disabled, 13 x 13 each, stacked.
#include "resources/art/art.h"
#include "resources/art/palette.h"

namespace {

void PaintBox(QImage& img, int top, bool checked, bool disabled)
{
    const QColor border = disabled ? theme::kBorderDisabled : theme::kBorder;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            QColor c;
            if (x == 0 || y == 0 || x == 12 || y == 12) {
                c = border;
            } else if (disabled) {
                c = QColor(0xFF, 0xFF, 0xFF);
            } else {
                const int shade = 220 + (x + y) * 31 / 22;  // lighter towards the bottom right
                c = QColor(shade, shade, std::min(255, shade + 2));
            }
            img.setPixel(x, top + y, c.rgb());
        }
    if (!checked)
        return;
    const QColor tick = disabled ? theme::kBorderDisabled : theme::kGreen;
    // A tick of three-pixel-high strokes: down from (3, 5) to (5, 7), then up to (9, 3).
    const int xs[] = {3, 4, 5, 6, 7, 8, 9};
    const int ys[] = {5, 6, 7, 6, 5, 4, 3};
    for (int i = 0; i < 7; ++i)
        for (int d = 0; d < 3; ++d)
            img.setPixel(xs[i], top + ys[i] + d, tick.rgb());
}

}  // namespace

ART_PICTURE({"LISTBOX_CHECK", 13, 52, 4, false, false, "XP_ListBox check column (unscaled frames)", [](QImage& img) {
                 PaintBox(img, 0, false, false);
                 PaintBox(img, 13, true, false);
                 PaintBox(img, 26, false, true);
                 PaintBox(img, 39, true, true);
             }});
