/*
 * Checks the drawing surface by drawing on a PictureBox and reading pixels back, and also its font
 * measuring, sizing and resize signal. SetUp gives each fixture test a white 60 x 40 pic, read
 * through Point or as a QImage whose ink InkBox measures. Surface colours hold red in the low byte
 * while QImage pixels hold blue there, so ToQRgb has to come between the two. The last test checks
 * the colour mapping without a widget.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/ui/colors.h"
#include "platform/ui/surface_widget.h"
#include "support/render_png.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

namespace {

// The bounding box of the pixels that differ from the background.
QRect InkBox(const QImage& img, uint32_t background)
{
    // The null rectangle becomes the first differing pixel when united with it, and is returned as
    // it is when nothing differs.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (ToQRgb(background) & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

class Surface : public UiTest {
protected:
    void SetUp() override
    {
        pic.resize(60, 40);
        pic.SetBackColor(0xFFFFFF);
    }
    PictureBox pic;
};

TEST_F(Surface, ClearsToTheBackColourAndKeepsWhatIsDrawn)
{
    EXPECT_EQ(pic.Point(0, 0), 0xFFFFFF);
    pic.PSet(3, 4, 0x0000FF);
    EXPECT_EQ(pic.Point(3, 4), 0x0000FF);
    // Growing keeps the drawing and fills the new part with the back colour.
    pic.resize(80, 50);
    EXPECT_EQ(pic.Point(3, 4), 0x0000FF);
    EXPECT_EQ(pic.Point(79, 49), 0xFFFFFF);
    pic.SetBackColor(vbButtonFace);
    // Setting the back colour wipes the drawing: the dot at (3, 4) now reads as the background.
    EXPECT_EQ(pic.Point(3, 4), 0xD8E9EC);
    EXPECT_EQ(pic.Point(-1, 0), -1);
    EXPECT_EQ(pic.Point(80, 0), -1);
}

TEST_F(Surface, LineLeavesOutItsEndPointAndBoxesIncludeBothCorners)
{
    pic.Line(2, 5, 6, 5, 0xFF0000);
    EXPECT_EQ(pic.Point(2, 5), 0xFF0000);
    EXPECT_EQ(pic.Point(5, 5), 0xFF0000);
    EXPECT_EQ(pic.Point(6, 5), 0xFFFFFF);
    EXPECT_EQ(pic.CurrentX, 6);
    pic.Line(10, 10, 10, 14);
    EXPECT_EQ(pic.Point(10, 13), TranslateColor(vbButtonText));
    EXPECT_EQ(pic.Point(10, 14), 0xFFFFFF);
    pic.Cls();
    pic.Box(20, 20, 22, 23, 0x00FF00, true);
    // Columns 20 to 22 and rows 20 to 23 make 3 x 4 pixels. The Cls before it removed the lines,
    // which would have widened the box.
    EXPECT_EQ(InkBox(pic.Image(), 0xFFFFFF), QRect(20, 20, 3, 4));
    pic.Cls();
    pic.Box(20, 20, 24, 24, 0x00FF00, false);
    EXPECT_EQ(pic.Point(24, 24), 0x00FF00);
    EXPECT_EQ(pic.Point(22, 22), 0xFFFFFF);
}

TEST_F(Surface, PrintsWithTheTextTopLeftAtTheCurrentPosition)
{
    FontSpec font;
    font.Size = 9;
    pic.SetFont(font);
    pic.SetForeColor(0x000000);
    pic.CurrentX = 10;
    pic.CurrentY = 7;
    pic.Print("Ш");
    const QRect ink = InkBox(pic.Image(), 0xFFFFFF);
    // The glyph's cell starts at (10, 7); its ink lies inside the cell.
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.left(), 11);
    EXPECT_GE(ink.top(), 7);
    EXPECT_LE(ink.right(), 10 + pic.TextWidth("Ш"));
    EXPECT_LE(ink.bottom(), 7 + pic.TextHeight("Ш"));
    // Text is drawn without anti-aliasing: only the fore colour and the background.
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            EXPECT_TRUE(pic.Point(x, y) == 0 || pic.Point(x, y) == 0xFFFFFF);
    // Print ends the line: x goes back to 0, not to the starting 10, and y moves down by one text
    // height.
    EXPECT_EQ(pic.CurrentX, 0);
    EXPECT_EQ(pic.CurrentY, 7 + pic.TextHeight("Ш"));
    Snapshot(pic, "surface_print");
}

TEST_F(Surface, MeasuresTextInItsFont)
{
    FontSpec tahoma9;
    tahoma9.Size = 9;
    pic.SetFont(tahoma9);
    // Wine's Tahoma, with the Windows line height of Tahoma 9 points.
    EXPECT_EQ(QFontInfo(pic.hDC()->QtFont()).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(pic.TextHeight("x"), 14);
    // An empty text still measures one line, and a line break adds a full line height. The width
    // of several lines is that of the widest.
    EXPECT_EQ(pic.TextHeight(""), 14);
    EXPECT_EQ(pic.TextHeight("a\r\nb"), 28);
    EXPECT_EQ(pic.TextWidth("ab\r\nabcd"), pic.TextWidth("abcd"));
    EXPECT_GT(pic.TextWidth("Память:"), 30);
    FontSpec verdana{.Name = "Verdana"};
    pic.SetFont(verdana);
    // QFontInfo reports the font really in use, not the one asked for, which is how the
    // replacement shows.
    EXPECT_EQ(QFontInfo(pic.hDC()->QtFont()).family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(Surface, PaintsAScaledPartOfAPictureByNearestNeighbour)
{
    // A 2 x 2 picture: red, green / blue, white.
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, 0xFFFF0000);
    img.setPixel(1, 0, 0xFF00FF00);
    img.setPixel(0, 1, 0xFF0000FF);
    img.setPixel(1, 1, 0xFFFFFFFF);
    const Picture p = Picture_FromImage(img);
    ASSERT_TRUE(pic.PaintPicture(p, 10, 10, 4, 4, 0, 0, 2, 2));
    // Each source pixel fills a 2 x 2 block, so columns 10 and 11 show source column 0, and 12 and
    // 13 show column 1. Red, set as 0xFFFF0000 in the QImage, reads back as 0x0000FF.
    EXPECT_EQ(pic.Point(10, 10), 0x0000FF);
    EXPECT_EQ(pic.Point(11, 11), 0x0000FF);
    EXPECT_EQ(pic.Point(12, 10), 0x00FF00);
    EXPECT_EQ(pic.Point(10, 12), 0xFF0000);
    // Clipped to the surface and to the picture; no size, no picture: nothing.
    EXPECT_TRUE(pic.PaintPicture(p, 58, 38, 8, 8, 1, 1, 4, 4));
    EXPECT_EQ(pic.Point(59, 39), 0xFFFFFF); // pixel (1, 1)
    EXPECT_FALSE(pic.PaintPicture(p, 0, 0, 0, 4, 0, 0, 2, 2));
    EXPECT_FALSE(pic.PaintPicture(p, 0, 0, 4, 4, 0, 0, 2, -1));
    EXPECT_FALSE(pic.PaintPicture(Picture{}, 0, 0, 4, 4, 0, 0, 2, 2));
}

TEST_F(Surface, SizesInTwips)
{
    // A pixel is 15 twips here: 195 / 15 = 13, and 150 by 300 becomes 10 by 20. SetBounds takes
    // pixels, so its 200 stays 200.
    pic.SetWidthTwips(195);
    pic.SetBounds(pic.x(), pic.y(), pic.width(), 200);
    EXPECT_EQ(pic.width(), 13);
    EXPECT_EQ(pic.height(), 200);
    EXPECT_EQ(pic.WidthTwips(), 195);
    pic.MoveTwips(150, 300);
    EXPECT_EQ(pic.pos(), QPoint(10, 20));
}

TEST_F(Surface, SizeChangesRaiseResizeAtOnceShownOrNot)
{
    std::vector<QSize> sizes;
    QObject::connect(&pic, &SurfaceWidget::Resize, [&] { sizes.push_back(pic.size()); });
    // Qt holds back the resize event of a hidden widget until it is shown, so the signal has to
    // come from the size change itself.
    ASSERT_FALSE(pic.isVisible());
    pic.SetWidthTwips(300);
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(20, 40)}));
    pic.SetBounds(pic.x(), pic.y(), pic.width(), 40);
    pic.SetBounds(1, 2, 20, 40); // moved only
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(20, 40)}));
    EXPECT_EQ(pic.geometry(), QRect(1, 2, 20, 40));
    pic.SetBounds(1, 2, 20, 50);
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(20, 40), QSize(20, 50)}));
    // A shown widget resizes at once too.
    pic.show();
    sizes.clear();
    pic.SetBounds(1, 2, 30, 40);
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(30, 40)}));
}

TEST_F(Surface, RendersToAPngThatReadsBackTheSame)
{
    pic.Box(5, 5, 20, 20, 0x123456, true);
    TempDir dir;
    ASSERT_TRUE(SavePng(pic, dir / "pic.png"));
    QImage back(QString::fromStdString(dir / "pic.png"));
    ASSERT_EQ(back.size(), pic.size());
    // 0x123456 has red 0x56 in its low byte, so the QImage pixel should be 0x563412.
    EXPECT_EQ(back.pixel(10, 10) & 0xFFFFFF, ToQRgb(0x123456) & 0xFFFFFF);
    EXPECT_EQ(back.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Colours, SystemColoursMapToFixedValues)
{
    EXPECT_EQ(TranslateColor(vbButtonFace), 0xD8E9ECu);
    EXPECT_EQ(TranslateColor(vbButtonText), 0u);
    EXPECT_EQ(TranslateColor(0x8000000D), 0xC56A31u);
    EXPECT_EQ(TranslateColor(0x80000050), 0u);
    // Without the top bit set, the value is a plain colour and just loses its high byte.
    EXPECT_EQ(TranslateColor(0x01FF00FF), 0xFF00FFu);
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
}

} // namespace
