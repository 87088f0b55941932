// The skinned progress bar's track and fill pictures, horizontal and vertical. The
// code stretches them by the nine-slice rule: the fixed rows (columns) hold the
// highlight, the stretched middle is plain.
#include <array>

#include "resources/art/art.h"
#include "resources/art/palette.h"

namespace {

const QColor kTrackBorder{0x86, 0x8E, 0x9C};
const QColor kTrackCorner{0xB6, 0xBA, 0xC0};

// The track across its thickness, outside in: border, then a light inner face that
// is darkest just under the top (left) border.
QColor TrackShade(int i, int n)
{
    if (i == 0 || i == n - 1)
        return kTrackBorder;
    if (i == 1)
        return QColor(0xD6, 0xD6, 0xCE);
    if (i == 2)
        return QColor(0xE6, 0xE5, 0xDE);
    return i == n - 2 ? QColor(0xFB, 0xFB, 0xF8) : theme::kFaceLight;
}

// The fill across its thickness: a bright band a third of the way in, darker edges.
constexpr std::array<QRgb, 12> kFill = {0xFF2E9E2E, 0xFF5CC05A, 0xFF8ED88B, 0xFFB2E8AE, 0xFF9EE09A, 0xFF7CD278,
                                        0xFF5EC45A, 0xFF4AB846, 0xFF3CAC38, 0xFF32A02E, 0xFF2A922A, 0xFF1F7E20};

void Track(QImage& img, bool horizontal)
{
    const int n = horizontal ? img.height() : img.width();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int across = horizontal ? y : x, along = horizontal ? x : y;
            const int len = horizontal ? img.width() : img.height();
            QColor c = TrackShade(across, n);
            // Rounded corners: the corner pixels of the border are softened.
            if ((across == 0 || across == n - 1) && (along == 0 || along == len - 1))
                c = kTrackCorner;
            else if (along == 0 || along == len - 1)
                c = kTrackBorder;
            img.setPixel(x, y, c.rgb());
        }
}

} // namespace

ART_PICTURE({"PROGRESS_TRACKH", 17, 14, 1, false, false, "XP_ProgressBar imgTrackH, margins 1, 1, 7, 2",
             [](QImage& img) { Track(img, true); }, {{1, 1, 7, 2}}});
ART_PICTURE({"PROGRESS_TRACKV", 17, 17, 1, false, false, "XP_ProgressBar imgTrackV, margins 10, 2, 1, 1",
             [](QImage& img) { Track(img, false); }, {{10, 2, 1, 1}}});
ART_PICTURE({"PROGRESS_CHUNKH", 2, 12, 1, false, false, "XP_ProgressBar imgChunkH, margins 0, 0, 6, 0",
             [](QImage& img) {
                 for (int y = 0; y < 12; ++y)
                     for (int x = 0; x < 2; ++x)
                         img.setPixel(x, y, kFill[y]);
             }, {{0, 0, 6, 0}}});
ART_PICTURE({"PROGRESS_CHUNKV", 15, 2, 1, false, false, "XP_ProgressBar imgChunkV, margins 9, 0, 0, 0",
             [](QImage& img) {
                 // 15 columns: the twelve shades with the bright band kept in the fixed left nine.
                 static constexpr int kCol[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 9, 10, 10, 11};
                 for (int y = 0; y < 2; ++y)
                     for (int x = 0; x < 15; ++x)
                         img.setPixel(x, y, kFill[kCol[x]]);
             }, {{9, 0, 0, 0}}});
