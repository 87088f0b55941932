// The 16 x 16 pictures of the file list, the browsers and the caption bar, the logo,
// the program's emblem (tray and desktop), the file-type icons for the desktop and the
// hand cursors.
#include <array>
#include <map>

#include <QPainter>
#include <QPainterPath>

#include "resources/art/art.h"
#include "resources/art/art_draw.h"
#include "resources/art/palette.h"

using namespace art;

namespace {

// --- A 3 x 5 pixel font for the labels ----------------------------------------

const std::map<char, std::array<const char*, 5>>& Font()
{
    // A function static is built on the first call, so it does not depend on the order in which
    // globals are initialised. Only the letters listed here exist. Label looks them up with at(),
    // which throws for any other character, so a new label may need a new glyph first.
    static const std::map<char, std::array<const char*, 5>> font = {
        {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
        {'D', {"##.", "#.#", "#.#", "#.#", "##."}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
        {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
        {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
        {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'M', {"#.#", "###", "###", "#.#", "#.#"}},
        {'N', {"#.#", "###", "###", "###", "#.#"}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
        {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
        {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}}, {'W', {"#.#", "#.#", "###", "###", "#.#"}},
        {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    };
    return font;
}

// Narrow letters take one column (the "I" of two-letter labels reads better that way).
void Label(QImage& img, int cx, int y, const std::string& text, const QColor& c)
{
    // Each letter takes 3 columns and a gap of 1, and the last gap is dropped. Three letters are
    // 11 wide and, centred on 8, cover columns 3 to 13; two are 7 wide and cover 5 to 11.
    const int width = static_cast<int>(text.size()) * 4 - 1;
    int x = cx - width / 2;
    for (char ch : text) {
        const auto& g = Font().at(ch);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 3; ++col)
                if (g[r][col] == '#')
                    Px(img, x + col, y + r, c);
        x += 4;
    }
}

// --- Pages ----------------------------------------------------------------------

const QColor kPaper{0xFF, 0xFF, 0xFF}, kPaperShade{0xE4, 0xE8, 0xEE}, kPageEdge{0x7A, 0x82, 0x8E};

// A page with a folded top-right corner: x 2..13, y 0..15.
void Page(QImage& img)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 2; x <= 13; ++x) {
            // Row 0 stops at x 9 and row 3 at x 12, which cuts the corner diagonally. The skipped
            // pixels are not written at all, so callers fill the image with transparent before
            // calling Page.
            if (y < 4 && x > 9 + y)
                continue;  // beyond the fold
            const bool edge = x == 2 || x == 13 || y == 0 || y == 15;
            Px(img, x, y, edge ? kPageEdge : Mix(kPaper, kPaperShade, y / 15.0));
        }
    for (int y = 1; y <= 3; ++y)  // the folded flap
        for (int x = 10; x <= 9 + y; ++x)
            Px(img, x, y, x == 9 + y ? kPageEdge : kPaperShade);
    VLine(img, 9, 0, 4, kPageEdge);
    HLine(img, 9, 13, 4, kPageEdge);
    for (int y = 1; y <= 3; ++y)
        Px(img, 9 + y, y, kPageEdge);
}

// A coloured band with the kind's label across the lower page.
void Band(QImage& img, const QColor& c, const std::string& label)
{
    // Covers rows 7 to 13 and reaches one pixel past the page on both sides. The five label rows,
    // 8 to 12, fit exactly between the light line on row 7 and the dark line on row 13.
    Rect(img, 1, 7, 14, 7, c);
    HLine(img, 1, 14, 7, Lighter(c, 0.3));
    HLine(img, 1, 14, 13, Darker(c, 0.25));
    Px(img, 1, 7, Mix(c, kPageEdge, 0.5));
    Label(img, 8, 8, label, QColor(255, 255, 255));
}

void Landscape(QImage& img)
{
    // Stays within x 3..8 and y 1..5: inside the page edge, left of the fold line at x 9 and above
    // the band that starts on row 7.
    Rect(img, 3, 1, 6, 5, QColor(0x9C, 0xCB, 0xF2));
    Px(img, 7, 2, QColor(0xF8, 0xC8, 0x30));
    Px(img, 6, 2, QColor(0xF8, 0xD8, 0x60));
    HLine(img, 3, 8, 5, QColor(0x4C, 0xA0, 0x3C));
    HLine(img, 4, 6, 4, QColor(0x5E, 0xB4, 0x48));
    Px(img, 5, 3, QColor(0x6E, 0xC0, 0x58));
}

void FileIcon(QImage& img, const QColor& c, const std::string& label, bool picture)
{
    // Clears first, since Page leaves the cut corner and the side columns untouched. The band goes
    // last because it lies over the page's own edges.
    img.fill(Qt::transparent);
    Page(img);
    if (picture)
        Landscape(img);
    Band(img, c, label);
}

// --- Drives and folders ---------------------------------------------------------

const QColor kOutline{0x44, 0x4C, 0x58};

// The box is 8 rows high, from y0 to y0 + 7, and the full 16 columns wide. Each detail is placed
// relative to y0, so callers can shift the whole drive; y0 must stay between 0 and 8 to fit a
// 16-pixel icon.
void DriveBox(QImage& img, int y0)
{
    // A hard disk seen from the front: a light top face, the front with a slot and a lamp.
    for (int x = 1; x <= 14; ++x) {
        Px(img, x, y0, kOutline);
        Px(img, x, y0 + 7, kOutline);
    }
    for (int y = y0; y <= y0 + 7; ++y) {
        Px(img, 0, y, kOutline);
        Px(img, 15, y, kOutline);
    }
    HLine(img, 1, 14, y0 + 1, QColor(0xF2, 0xF4, 0xF6));
    HLine(img, 1, 14, y0 + 2, QColor(0xDA, 0xDE, 0xE4));
    // Four rows shade from the lighter to the darker grey in steps of a third: (y - y0 - 3) / 3.0
    // gives 0 on the first and 1 on the last. The slot and lamp are drawn over them afterwards.
    for (int y = y0 + 3; y <= y0 + 6; ++y)
        HLine(img, 1, 14, y, Mix(QColor(0xB8, 0xBE, 0xC8), QColor(0x94, 0x9C, 0xA8), (y - y0 - 3) / 3.0));
    HLine(img, 2, 8, y0 + 4, QColor(0x5A, 0x62, 0x6E));
    HLine(img, 2, 8, y0 + 5, QColor(0xD0, 0xD4, 0xDA));
    Px(img, 12, y0 + 4, QColor(0x30, 0xD0, 0x40));
    Px(img, 13, y0 + 4, QColor(0x20, 0xA8, 0x30));
}

void DriveFixed(QImage& img)
{
    img.fill(Qt::transparent);
    DriveBox(img, 4);
}

void DriveNetwork(QImage& img)
{
    img.fill(Qt::transparent);
    // At 0 the drive ends on row 7 and leaves rows 8 to 15 for the cable, where DriveFixed uses 4
    // to centre it.
    DriveBox(img, 0);
    const QColor cable{0x2E, 0x7B, 0xD6}, dark{0x1B, 0x4F, 0x92};
    Rect(img, 7, 8, 2, 4, dark);
    Rect(img, 0, 12, 16, 2, cable);
    HLine(img, 0, 15, 14, dark);
    // The connector covers rows 11 to 14, over the crossing of the upright lead and the cable, so
    // it has to follow both.
    Rect(img, 6, 11, 4, 4, QColor(0x1C, 0x51, 0x80));
    Rect(img, 7, 12, 2, 2, QColor(0x8C, 0xC4, 0xFF));
}

// Coverage of a shape at a pixel, from 4 x 4 samples.
template <typename Inside>
double Cover(int x, int y, Inside inside)
{
    // Counts hits on a 4 x 4 grid at offsets 0.125, 0.375, 0.625 and 0.875, so the result moves in
    // steps of 1/16 from 0 (outside) to 1 (fully inside).
    int n = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            n += inside(x + (i + 0.5) / 4.0, y + (j + 0.5) / 4.0) ? 1 : 0;
    return n / 16.0;
}

void Blend(QImage& img, int x, int y, const QColor& c, double a)
{
    // With nothing to add the pixel stays as it is. This also keeps the division below valid: once
    // a is above 0, oa is too, even over a fully transparent pixel.
    if (a <= 0)
        return;
    const QColor under = QColor::fromRgba(img.pixel(x, y));
    // Source-over blending with colours not premultiplied by alpha, hence the division by oa in
    // ch. Over a transparent pixel, ua is 0 and oa equals a, so the colour is kept in full and
    // only the alpha falls; the disc's rim does not darken towards black.
    const double ua = under.alphaF(), oa = a + ua * (1 - a);
    auto ch = [&](int s, int d) { return static_cast<int>(std::lround((s * a + d * ua * (1 - a)) / oa)); };
    img.setPixel(x, y, qRgba(ch(c.red(), under.red()), ch(c.green(), under.green()), ch(c.blue(), under.blue()),
                             static_cast<int>(std::lround(oa * 255))));
}

void DriveOptical(QImage& img)
{
    img.fill(Qt::transparent);
    // The middle of a 16-pixel image in sample coordinates, on the border between pixels 7 and 8.
    const double c = 8.0;
    auto r = [c](double x, double y) { return std::hypot(x - c, y - c); };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The four discs share their centre and sample points and have falling radii, so a
            // larger disc's coverage is never below a smaller one's. The differences blended below
            // are therefore rings with coverage from 0 to 1, and the hole, which no ring includes,
            // stays transparent.
            const double outer = Cover(x, y, [&](double px, double py) { return r(px, py) <= 7.6; });
            const double inner = Cover(x, y, [&](double px, double py) { return r(px, py) <= 6.7; });
            const double hole = Cover(x, y, [&](double px, double py) { return r(px, py) <= 1.6; });
            const double hub = Cover(x, y, [&](double px, double py) { return r(px, py) <= 3.2; });
            // Silver with a faint rainbow sheen across the diagonal.
            const double t = (x + y) / 30.0;
            QColor face = Mix(QColor(0xE8, 0xEC, 0xF4), QColor(0xB4, 0xBE, 0xD0), t);
            // The sheen follows the diagonal from top left to bottom right: three pixels across in
            // pink, then one of pale blue on either side where the distance is exactly 2.
            if (std::abs(x - y) <= 1)
                face = Mix(face, QColor(0xF4, 0xD0, 0xF0), 0.5);
            if (std::abs(x - y) == 2)
                face = Mix(face, QColor(0xC8, 0xE8, 0xFF), 0.5);
            Blend(img, x, y, kOutline, outer - inner);
            Blend(img, x, y, face, inner - hub);
            Blend(img, x, y, QColor(0xA0, 0xA8, 0xB8), hub - hole);
        }
}

void DriveRemovable(QImage& img)  // a memory stick: RAM disks and removable volumes
{
    img.fill(Qt::transparent);
    const QColor body{0x2E, 0x5F, 0xB8}, dark{0x1B, 0x3F, 0x8A}, metal{0xCC, 0xD2, 0xDA};
    Rect(img, 1, 4, 10, 8, body);
    HLine(img, 1, 10, 5, Lighter(body, 0.3));
    Box(img, 0, 3, 12, 10, dark);
    // The plug adjoins the body outline, which ends at x 11, and takes columns 12 to 15. Its
    // outline and two contacts are drawn over the metal.
    Rect(img, 12, 5, 4, 6, metal);
    HLine(img, 12, 15, 4, kOutline);
    HLine(img, 12, 15, 11, kOutline);
    VLine(img, 15, 5, 10, kOutline);
    Rect(img, 13, 6, 2, 1, kOutline);
    Rect(img, 13, 9, 2, 1, kOutline);
    Rect(img, 3, 7, 5, 2, QColor(0xF8, 0xB3, 0x30));  // the label
}

void DriveFloppy(QImage& img)
{
    img.fill(Qt::transparent);
    const QColor body{0x3A, 0x44, 0x58}, metal{0xC4, 0xCA, 0xD4};
    Rect(img, 1, 1, 14, 14, body);
    Box(img, 0, 0, 16, 16, QColor(0x1E, 0x24, 0x30));
    // Comes after the outline, so this corner stays clear whatever Box has drawn there.
    Px(img, 15, 0, Qt::transparent);
    Rect(img, 4, 1, 8, 5, metal);
    Rect(img, 9, 2, 2, 3, body);
    Rect(img, 3, 8, 10, 7, QColor(0xFA, 0xFA, 0xF6));
    HLine(img, 4, 11, 10, QColor(0x9C, 0xA4, 0xB4));
    HLine(img, 4, 9, 12, QColor(0x9C, 0xA4, 0xB4));
}

void Folder(QImage& img)
{
    img.fill(Qt::transparent);
    const QColor edge{0xB0, 0x7A, 0x10}, back{0xF0, 0xB8, 0x38}, front{0xFF, 0xD8, 0x66}, light{0xFF, 0xEC, 0xA8};
    HLine(img, 1, 5, 1, edge);  // the tab
    Px(img, 0, 2, edge);
    Px(img, 6, 2, edge);
    HLine(img, 1, 5, 2, back);
    // Only rows 3 and 4 of this back panel remain visible: the flap drawn later covers rows 6 to
    // 13 and its edge takes row 5.
    Rect(img, 1, 3, 14, 11, back);
    Box(img, 0, 2, 16, 13, edge);
    Px(img, 0, 2, edge);
    // The front flap.
    Rect(img, 1, 6, 14, 8, front);
    HLine(img, 1, 14, 5, edge);
    HLine(img, 1, 14, 6, light);
    HLine(img, 1, 14, 13, Mix(front, back, 0.6));
}

void FolderUp(QImage& img)
{
    // Folder clears the image before it draws, so it has to run first; the arrow then goes on top
    // of the finished folder.
    Folder(img);
    const QColor arrow{0x21, 0xA1, 0x21}, dark{0x12, 0x6A, 0x12};
    // An arrow up out of the folder.
    for (int r = 0; r < 4; ++r) {
        // The head widens by one pixel each side per row around x 11. On its last row, r = 3, it
        // fills 8 to 14 with dark pixels at 7 and 15, the last column of the icon.
        HLine(img, 11 - r, 11 + r, 4 + r, arrow);
        Px(img, 10 - r, 4 + r, dark);
        Px(img, 12 + r, 4 + r, dark);
    }
    Px(img, 11, 3, dark);
    HLine(img, 7, 15, 8, dark);
    // Drawn after the dark line on row 8 to open it at x 10 to 12, so that head and stem join into
    // one arrow.
    Rect(img, 10, 8, 3, 6, arrow);
    VLine(img, 9, 9, 14, dark);
    VLine(img, 13, 9, 14, dark);
    HLine(img, 9, 13, 14, dark);
    Px(img, 7, 8, dark);
    Px(img, 15, 8, dark);
}

void Text(QImage& img)
{
    img.fill(Qt::transparent);
    Page(img);
    const QColor line{0x6C, 0x88, 0xB0};
    // The top line ends at x 7 to stay clear of the fold at x 9, and the last ends at 8 like the
    // close of a paragraph; the others run to 11.
    for (int y : {3, 5, 7, 9, 11, 13})
        HLine(img, 4, y == 3 ? 7 : (y == 13 ? 8 : 11), y, line);
}

void Sound(QImage& img)
{
    img.fill(Qt::transparent);
    Page(img);
    // A quaver above the label.
    const QColor note{0x1C, 0x51, 0x80};
    VLine(img, 7, 1, 5, note);
    // The note ends on row 6, directly above the band, which starts on row 7.
    Rect(img, 5, 5, 2, 2, note);
    Px(img, 8, 2, note);
    Px(img, 9, 3, note);
    Band(img, QColor(0xE0, 0x7B, 0x10), "WAV");
}

void Blank(QImage& img)
{
    img.fill(Qt::transparent);
    Page(img);
}

// --- The program's emblem: an amber tile with a magnifying glass ----------------

void Emblem(QImage& img, QRectF box)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = box.width();
    // The outline grows with the emblem but never falls below one pixel: 1 at 22 pixels, 2 at 48
    // and 6 at 128.
    const double pen = std::max(1.0, std::round(s / 22.0));
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(0xFF, 0xC8, 0x50));
    g.setColorAt(1, QColor(0xE0, 0x78, 0x10));
    // A stroke lies half on each side of its path, so the tile is inset by half the pen to keep
    // the outline inside the box. With a pen of 1 the path also runs through pixel centres, which
    // keeps the straight sides sharp.
    const QRectF tile = box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor(0x9A, 0x4C, 0x08), pen));
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    // The glass and its handle.
    const QPointF c = box.topLeft() + QPointF(s * 0.42, s * 0.42);
    const double r = s * 0.24;
    p.setPen(QPen(QColor(0x1C, 0x3A, 0x70), s * 0.11, Qt::SolidLine, Qt::RoundCap));
    // Drawn before the glass, whose white ring then hides the round cap. The line starts at 0.75 r
    // on both axes, about 1.06 r from the centre, and the ring's stroke reaches about 1.19 r.
    p.drawLine(c + QPointF(r * 0.75, r * 0.75), box.topLeft() + QPointF(s * 0.8, s * 0.8));
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), s * 0.09));
    // The gradient's centre is moved up and left of the glass by r / 3, which puts the highlight
    // there and leaves the lower right darkest.
    QRadialGradient glass(c - QPointF(r / 3, r / 3), r * 1.2);
    glass.setColorAt(0, QColor(0xE8, 0xF4, 0xFF));
    glass.setColorAt(1, QColor(0x5A, 0x9A, 0xE8));
    p.setBrush(glass);
    p.drawEllipse(c, r, r);
}

// The 16-pixel emblem, placed by hand.
void Emblem16(QImage& img)
{
    img.fill(Qt::transparent);
    const QColor edge{0x9A, 0x4C, 0x08}, ink{0x1C, 0x3A, 0x70}, rim{0xFF, 0xFF, 0xFF};
    for (int y = 0; y < 16; ++y)
        HLine(img, 1, 14, y, Mix(QColor(0xFF, 0xC8, 0x50), QColor(0xE0, 0x78, 0x10), y / 15.0));
    for (int y = 1; y < 15; ++y) {
        Px(img, 0, y, edge);
        Px(img, 15, y, edge);
    }
    HLine(img, 1, 14, 0, edge);
    HLine(img, 1, 14, 15, edge);
    for (int x : {0, 15})
        for (int y : {0, 15})
            Px(img, x, y, Qt::transparent);
    // The four corner pixels are clear, and these pixels one step in close the outline behind
    // them, which rounds the tile.
    Px(img, 1, 1, edge);
    Px(img, 14, 1, edge);
    Px(img, 1, 14, edge);
    Px(img, 14, 14, edge);
    // The glass: a ring around (6.5, 6.5).
    for (int y = 2; y <= 11; ++y)
        for (int x = 2; x <= 11; ++x) {
            // Distances here run between whole pixel indices, so 6.5 is the point between pixels 6
            // and 7 and the ring is symmetric over 2..11. Pixel (2, 6) is 4.53 away and joins the
            // rim; (2, 5) is 4.74 away and keeps the tile colour.
            const double d = std::hypot(x - 6.5, y - 6.5);
            if (d <= 3.2)
                Px(img, x, y, Mix(QColor(0xE8, 0xF4, 0xFF), QColor(0x5A, 0x9A, 0xE8), (x + y - 6) / 9.0));
            else if (d <= 4.6)
                Px(img, x, y, rim);
        }
    for (int i = 0; i < 4; ++i) {  // the handle
        // Each step sets a diagonal pixel with its right and lower neighbours, giving an even,
        // thick line. It starts at (10, 10), 4.95 from the centre of the glass and so just outside
        // the 4.6 rim.
        Px(img, 10 + i, 10 + i, ink);
        Px(img, 11 + i, 10 + i, ink);
        Px(img, 10 + i, 11 + i, ink);
    }
}

void DrawEmblem(QImage& img)
{
    img.fill(Qt::transparent);
    // At 16 pixels the scaled strokes of Emblem would be 1.76 and 1.44 pixels wide and blur, so
    // that size has its own drawing. Every other size is scaled from the image width, which
    // assumes a square picture.
    if (img.width() == 16)
        Emblem16(img);
    else
        Emblem(img, QRectF(0, 0, img.width(), img.height()));
}

void Logo(QImage& img)
{
    img.fill(Qt::transparent);
    const QRectF emblem(4, 14, 48, 48);
    {  // a soft shadow under the emblem
        // The braces matter: Qt allows one active painter per image, and Emblem opens its own.
        // This one has to be destroyed before that call, just as the text painter is created only
        // after it.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Four rounded rectangles, each i pixels larger than the emblem on every side and moved by
        // (3, 4). The centre gets all four layers of alpha 18, about 25% black together, while the
        // outermost rim gets one, about 7%, which makes the soft edge.
        for (int i = 4; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 18));
            p.drawRoundedRect(emblem.adjusted(3 - i, 4 - i, 3 + i, 4 + i), 12, 12);
        }
    }
    Emblem(img, emblem);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(22);
    const QRectF name(58, 30, 90, 28);
    // Shrinks the name a pixel at a time until it fits the 90-pixel box, as a substitute font may
    // be wider. The floor of 8 ends the loop even when the text still does not fit.
    while (QFontMetricsF(big).horizontalAdvance(QStringLiteral("Tarnwick")) > name.width() && big.pixelSize() > 8)
        big.setPixelSize(big.pixelSize() - 1);
    p.setFont(big);
    p.setPen(QColor(0x1B, 0x3F, 0x8A));
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnwick"));
    // Copied after the loop for family and weight; its size is then set on its own, so the
    // shrinking above does not affect this line.
    QFont small = big;
    small.setPixelSize(14);
    p.setFont(small);
    p.setPen(QColor(0xE0, 0x78, 0x10));
    p.drawText(QRectF(59, 12, 80, 18), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("QV"));
}

// --- File-type icons for the desktop --------------------------------------------

struct TypeLook {
    // Points to a string literal, which lives as long as the program, so a TypeLook can be copied
    // freely and nothing has to release it.
    const char* label;
    QColor colour;
};

// These five have to stay above kTypeIcons: globals in one source file are initialised from top to
// bottom, and the table there copies them during start-up.
const TypeLook kGI{"GI", QColor(0x2E, 0x7B, 0xD6)};
const TypeLook kGAI{"GAI", QColor(0x17, 0x96, 0x86)};
const TypeLook kHAI{"HAI", QColor(0x8E, 0x44, 0xAD)};
const TypeLook kAFT{"AFT", QColor(0xB0, 0x6C, 0x10)};
const TypeLook kPKG{"PKG", QColor(0xC0, 0x39, 0x2B)};

// A page with the type's band and label, at any size from 22 pixels up.
void TypeIcon(QImage& img, const TypeLook& look)
{
    img.fill(Qt::transparent);
    const double s = img.width();
    // Small sizes go to the pixel-drawn FileIcon, before a painter is opened on the image.
    if (s <= 16) {
        FileIcon(img, look.colour, look.label, false);
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.0, std::round(s / 24.0));
    // Sides are rounded to whole pixels and then moved in by half the pen so the stroke fills
    // whole columns. At 24 pixels the pen is 1, l is 4.5 and r is 19.5, so the page covers columns
    // 4 to 19 exactly.
    const double l = std::round(s * 0.16) + pen / 2, r = std::round(s * 0.84) - pen / 2;
    const double t = pen / 2, b = s - pen / 2, fold = std::round(s * 0.26);
    QPainterPath page;
    page.moveTo(l, t);
    page.lineTo(r - fold, t);
    page.lineTo(r, t + fold);
    page.lineTo(r, b);
    page.lineTo(l, b);
    page.closeSubpath();
    QLinearGradient paper(0, 0, 0, s);
    paper.setColorAt(0, kPaper);
    paper.setColorAt(1, kPaperShade);
    p.setPen(QPen(kPageEdge, pen));
    p.setBrush(paper);
    p.drawPath(page);
    // Left open on purpose of the outline: filling closes the triangle by itself, while the pen
    // draws only two sides, the third being the diagonal already stroked with the page.
    QPainterPath flap;
    flap.moveTo(r - fold, t);
    flap.lineTo(r - fold, t + fold);
    flap.lineTo(r, t + fold);
    p.setBrush(kPaperShade);
    p.drawPath(flap);
    // Spans 88% of the width, more than the page, and its edges are rounded to whole pixels: at 24
    // it starts at (1, 11) and measures 21 x 9.
    const QRectF band(std::round(s * 0.06), std::round(s * 0.46), std::round(s * 0.88), std::round(s * 0.36));
    p.setPen(Qt::NoPen);
    p.setBrush(look.colour);
    p.drawRoundedRect(band, s * 0.04, s * 0.04);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(band.height() * 0.72));
    QFontMetricsF fm(font);
    while (fm.horizontalAdvance(QString::fromLatin1(look.label)) > band.width() * 0.88 && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
        // Metrics describe the font as it was when they were made, so they must be rebuilt after
        // each change of size; otherwise the loop would compare the old width and run down to 6.
        fm = QFontMetricsF(font);
    }
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(band, Qt::AlignCenter, QString::fromLatin1(look.label));
}

// --- Hand cursors ---------------------------------------------------------------

// A white shape with a one-pixel black outline and black lines between the fingers,
// no blending: crisp at 1:1.
template <typename Inside>
void Cursor(QImage& img, Inside in, const std::vector<QLine>& creases)
{
    img.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!in(x, y))
                continue;
            // A shape pixel is black if one of its four direct neighbours is outside. The test
            // also asks for x or y of -1 and 32, so the predicate must accept points beyond the
            // image. Since it sees the shape as one union, it draws no lines where fingers meet;
            // the creases add those.
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            Px(img, x, y, edge ? QColor(0, 0, 0) : QColor(255, 255, 255));
        }
    // Each crease is filled as an upright block with both ends included, so its points must run
    // top to bottom and left to right; a reversed line draws nothing.
    for (const QLine& l : creases)
        for (int y = l.y1(); y <= l.y2(); ++y)
            for (int x = l.x1(); x <= l.x2(); ++x)
                Px(img, x, y, QColor(0, 0, 0));
}

// Fingers 5 pixels wide sharing their outlines, tops cut round.
bool InFinger(int x, int y, int left, int top, int bottom, int width = 5)
{
    if (x < left || x >= left + width || y < top || y > bottom)
        return false;
    // Removes the two end pixels of the top row. The bottom row is included and stays square,
    // since it lies inside the palm.
    return !(y == top && (x == left || x == left + width - 1));
}

bool InPalm(int x, int y, int left, int top, int right, int bottom)
{
    if (x < left || x > right || y < top || y > bottom)
        return false;
    const int dx = std::min(x - left, right - x), dy = bottom - y;
    // Takes three pixels from each lower corner: two on the bottom row and one on the row above.
    // All four bounds are inclusive.
    return dx + dy >= 2;  // rounded lower corners
}

void HandOpen(QImage& img)
{
    constexpr int ox = 9, oy = 3;
    const int tops[4] = {oy + 3, oy + 0, oy + 1, oy + 4};
    auto in = [&](int x, int y) {
        // Fingers start every 4 columns but are 5 wide, so neighbours share a column. The last is
        // 4 wide to end at ox + 15, flush with the palm. They reach down to oy + 14, past the
        // palm's top at oy + 11, so no gap opens between them.
        for (int i = 0; i < 4; ++i)
            if (InFinger(x, y, ox + 4 * i, tops[i], oy + 14, i == 3 ? 4 : 5))
                return true;
        if (InPalm(x, y, ox, oy + 11, ox + 15, oy + 24))
            return true;
        // The thumb, spread out to the left and down.
        const double t = std::clamp(((x + 0.5 - (ox + 1)) * -0.6 + (y + 0.5 - (oy + 17)) * -0.8) / 7.0, 0.0, 1.0);
        const double cx = ox + 1 + t * -4.2, cy = oy + 17 + t * -5.6;
        return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= 2.3;
    };
    std::vector<QLine> creases;
    // Each line lies on the shared column and starts one row below the lower of the two
    // fingertips: for i = 1, tops 6 and 3 give x 13, rows 7 to 15.
    for (int i = 1; i < 4; ++i)
        creases.emplace_back(ox + 4 * i, std::max(tops[i - 1], tops[i]) + 1, ox + 4 * i, oy + 12);
    Cursor(img, in, creases);
}

void HandClosed(QImage& img)
{
    // ox matches HandOpen, so the palm keeps columns 9 to 24 and does not jump sideways when one
    // cursor replaces the other.
    constexpr int ox = 9, oy = 7;
    auto in = [&](int x, int y) {
        for (int i = 0; i < 4; ++i)
            if (InFinger(x, y, ox + 4 * i, oy, oy + 6, i == 3 ? 4 : 5))
                return true;
        if (InPalm(x, y, ox, oy + 3, ox + 15, oy + 19))
            return true;
        // A second, small palm shape that overlaps the main one by two columns, which joins them;
        // its upper left pixel is cut to round it.
        return InPalm(x, y, ox - 3, oy + 6, ox + 1, oy + 12) && !(x == ox - 3 && y == oy + 6);  // the thumb
    };
    std::vector<QLine> creases;
    for (int i = 1; i < 4; ++i)
        creases.emplace_back(ox + 4 * i, oy + 1, ox + 4 * i, oy + 3);
    Cursor(img, in, creases);
}

}  // namespace

// The pictures of the resource icon table, in its order.
ART_PICTURE({"DRIVE_T2", 16, 16, 1, false, true, "LoadResIcons: removable drive (floppy)", DriveFloppy});
ART_PICTURE({"DRIVE_T3", 16, 16, 1, false, true, "LoadResIcons: fixed drive", DriveFixed});
ART_PICTURE({"DRIVE_T4", 16, 16, 1, false, true, "LoadResIcons: network drive", DriveNetwork});
ART_PICTURE({"DRIVE_T5", 16, 16, 1, false, true, "LoadResIcons: optical drive", DriveOptical});
ART_PICTURE({"DRIVE_T6", 16, 16, 1, false, true, "LoadResIcons: RAM disk, removable volume", DriveRemovable});
ART_PICTURE({"FOLDER", 16, 16, 1, false, true, "LoadResIcons: folder", Folder});
ART_PICTURE({"FOLDERUP", 16, 16, 1, false, true, "LoadResIcons: parent folder", FolderUp});
ART_PICTURE({"GI", 16, 16, 1, false, true, "LoadResIcons: GI files",
             [](QImage& img) { FileIcon(img, kGI.colour, "GI", false); }});
ART_PICTURE({"GAI", 16, 16, 1, false, true, "LoadResIcons: GAI files",
             [](QImage& img) { FileIcon(img, kGAI.colour, "GAI", false); }});
ART_PICTURE({"HAI", 16, 16, 1, false, true, "LoadResIcons: HAI files",
             [](QImage& img) { FileIcon(img, kHAI.colour, "HAI", false); }});
ART_PICTURE({"AFT", 16, 16, 1, false, true, "LoadResIcons: AFT fonts",
             [](QImage& img) { FileIcon(img, kAFT.colour, "AFT", false); }});
ART_PICTURE({"PKG", 16, 16, 1, false, true, "LoadResIcons: PKG archives",
             [](QImage& img) { FileIcon(img, kPKG.colour, "PKG", false); }});
// The picture formats pass true, which adds the small landscape above the band; the formats before
// them leave the page blank there.
ART_PICTURE({"BMP", 16, 16, 1, false, true, "LoadResIcons: BMP pictures",
             [](QImage& img) { FileIcon(img, QColor(0x4A, 0x5A, 0x78), "BMP", true); }});
ART_PICTURE({"JPG", 16, 16, 1, false, true, "LoadResIcons: JPEG pictures",
             [](QImage& img) { FileIcon(img, QColor(0x3C, 0x7A, 0x3A), "JPG", true); }});
ART_PICTURE({"PNG", 16, 16, 1, false, true, "LoadResIcons: PNG pictures",
             [](QImage& img) { FileIcon(img, QColor(0x1E, 0x78, 0x8A), "PNG", true); }});
ART_PICTURE({"PSD", 16, 16, 1, false, true, "LoadResIcons: PSD pictures",
             [](QImage& img) { FileIcon(img, QColor(0x1F, 0x3E, 0x7A), "PSD", true); }});
ART_PICTURE({"DDS", 16, 16, 1, false, true, "LoadResIcons: DDS textures",
             [](QImage& img) { FileIcon(img, QColor(0x6A, 0x4E, 0x8E), "DDS", true); }});
ART_PICTURE({"WAV", 16, 16, 1, false, true, "LoadResIcons: WAV and MP3 sound", Sound});
ART_PICTURE({"TXT", 16, 16, 1, false, true, "LoadResIcons: text values of the DAT browser", Text});
ART_PICTURE({"NULL", 16, 16, 1, false, true, "LoadResIcons: blank page (DAT files, other archive files)", Blank});
ART_PICTURE({"MAIN", 16, 16, 1, false, true, "LoadResIcons: the program's picture in the caption bar", Emblem16});
ART_PICTURE({"LOGO", 150, 77, 1, false, true, "LoadResIcons: sample on the background-colour swatch", Logo});

// The program's emblem: notification area (16 to 48) and desktop (all sizes).
ART_PICTURE({"APP_16", 16, 16, 1, false, true, "tray icon, desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});
ART_PICTURE({"APP_22", 22, 22, 1, false, true, "tray icon, desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});
ART_PICTURE({"APP_24", 24, 24, 1, false, true, "tray icon, desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});
ART_PICTURE({"APP_32", 32, 32, 1, false, true, "tray icon, desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});
ART_PICTURE({"APP_48", 48, 48, 1, false, true, "tray icon, desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});
ART_PICTURE({"APP_64", 64, 64, 1, false, true, "desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});
ART_PICTURE({"APP_128", 128, 128, 1, false, true, "desktop icon", DrawEmblem, {}, -1, -1, "apps/tarnwick"});

// The file types' icons for the desktop, by the names the MIME definitions use.
static const bool kTypeIcons = [] {
    const std::pair<const char*, const TypeLook*> types[] = {
        {"pkg", &kPKG}, {"gi", &kGI}, {"gai", &kGAI}, {"hai", &kHAI}, {"aft", &kAFT}};
    for (const auto& [ext, look] : types)
        for (int size : {16, 24, 32, 48, 64, 128}) {
            // The draw function runs long after this loop has ended, so it captures its own copy
            // of the look instead of the loop variable.
            const TypeLook l = *look;
            ArtTable().push_back(ArtEntry{"TYPE_" + std::string(l.label) + "_" + std::to_string(size), size, size, 1,
                                          false, true, "desktop file-type icon",
                                          [l](QImage& img) { TypeIcon(img, l); }, {}, -1, -1,
                                          "mimetypes/tarnwick-" + std::string(ext)});
        }
    return true;
}();

// The hand cursors of drag-scrolling, hotspot in the palm.
ART_PICTURE({"HAND_OPEN", 32, 32, 1, false, true, "m_curHandOpen: LoadResCursor", HandOpen, {}, 16, 17});
// Both cursors use the hotspot (16, 17), which lies inside the palm of each, so the point being
// dragged stays put when the hand closes.
ART_PICTURE({"HAND_CLOSED", 32, 32, 1, false, true, "m_curHandClosed: LoadResCursor", HandClosed, {}, 16, 17});
