// The viewer's sizing rules, the status texts, drag-scrolling and the drop filter,
// without the main window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "controls/drag_scroll.h"
#include "mainwindow/file_drop.h"
#include "mainwindow/preview_rules.h"
#include "mainwindow/status_text.h"
#include "platform/graphics/vxgf.h"
#include "platform/ui/input.h"
#include "platform/ui/surface_widget.h"
#include "services/language.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

namespace {

// The result is a whole percent, rounded down, for the side that needs the most shrinking. A 2000
// x 1000 frame in 800 x 600 gives 40 by width and 60 by height, so 40. At 801 wide the exact value
// is 99.87 and the answer 99, since 100 would stick out by a pixel. An empty side gives 100, and
// so does any size when stretching is off.
TEST(FitZoom, ShrinksToTheInnerBorderOnlyWhenStretching)
{
    struct Case {
        int w, h, bw, bh;
        bool stretch;
        int zoom;
    } cases[] = {
        {2000, 1000, 800, 600, true, 40},  // 800 x 400
        {2000, 1000, 800, 600, false, 100},
        {300, 200, 800, 600, true, 100},  // fits: never larger
        {800, 600, 800, 600, true, 100},
        {801, 600, 800, 600, true, 99},
        {0, 50, 800, 600, true, 100},
        {100000, 10, 50, 50, true, 0},  // not even 1 % fits
        {1000, 1000, 120, 600, true, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View_FitZoomFor(c.w, c.h, c.bw, c.bh, c.stretch), c.zoom) << c.w << "x" << c.h;
}

TEST(PlaceFrame, CentresSmallFramesAndGrowsTheSurfaceForLargeOnes)
{
    // The frame is centred with the half pixel dropped: (400 - 101) / 2 gives 149 and (300 - 51) /
    // 2 gives 124. The surface keeps the border's size because the frame fits.
    FramePlacement p = View_PlaceFrame(101, 51, 100, 400, 300);
    EXPECT_EQ(p.x, 149);
    EXPECT_EQ(p.y, 124);
    EXPECT_EQ(p.surfaceW, 400);
    EXPECT_EQ(p.surfaceH, 300);
    EXPECT_FALSE(p.Draggable());

    // Wider only: the surface grows sideways, the frame stays centred vertically.
    p = View_PlaceFrame(1000, 100, 100, 400, 300);
    EXPECT_TRUE(p.wide);
    EXPECT_FALSE(p.tall);
    EXPECT_EQ(p.surfaceW, 1000);
    EXPECT_EQ(p.surfaceH, 300);
    EXPECT_EQ(p.x, 0);
    // Centred on the side that fits: (300 - 100) / 2.
    EXPECT_EQ(p.y, 100);

    p = View_PlaceFrame(200, 100, 300, 400, 300);  // 600 x 300
    EXPECT_TRUE(p.wide);
    // A height of exactly 300 still fits, so a side counts as too large only from one pixel over.
    EXPECT_FALSE(p.tall);
    EXPECT_EQ(p.y, 0);

    p = View_PlaceFrame(5, 5, 0, 400, 300);  // nothing to draw
    EXPECT_EQ(p.w, 0);
    EXPECT_EQ(p.x, 0);
}

TEST(SurfaceCap, EachSideAndTheAreaAreBounded)
{
    // The longest side allowed, with an area of 67 106 816 pixels, just under the limit of 67 108
    // 864.
    EXPECT_TRUE(View_SurfaceAllowed(32767, 2048));
    // Refused for the side alone, as the area is tiny. The next line checks the same for the
    // height.
    EXPECT_FALSE(View_SurfaceAllowed(32768, 10));
    EXPECT_FALSE(View_SurfaceAllowed(10, 32768));
    EXPECT_TRUE(View_SurfaceAllowed(8192, 8192));  // exactly 64 Mpixel
    // One row more is 8192 pixels over the area limit, although both sides are far below theirs.
    EXPECT_FALSE(View_SurfaceAllowed(8192, 8193));
    // A 2000 x 2000 frame at 1000 %.
    const FramePlacement p = View_PlaceFrame(2000, 2000, 1000, 800, 600);
    // Both sides come to 20 000, which the side limit lets through; the area of 400 million pixels
    // is what refuses it.
    EXPECT_FALSE(View_SurfaceAllowed(p.surfaceW, p.surfaceH));
    // Zoomed sides never wrap.
    EXPECT_EQ(View_ZoomedSide(2000000000, 1000), 20000000000LL);
}

// The name is the file's title without its folder and last extension, so tank.v2.gi keeps its .v2.
// Both kinds of slash end a folder. A number of at least three digits follows when the file has
// several frames and the frame index is not negative; 1234 is written in full.
TEST(FrameFileName, TitleAndFrameNumber)
{
    struct Case {
        const char* path;
        int frame, count;
        const char* name;
    } cases[] = {
        {"/x/ship.gai", 7, 24, "ship_007"},
        {"/x/ship.gai", 1234, 2000, "ship_1234"},
        {"/x/ship.gai", 0, 1, "ship"},
        {"/x/ship.gai", -1, 24, "ship"},
        {"data\\units\\tank.gai", 2, 3, "tank_002"},
        {"data/units\\tank.v2.gi", 0, 1, "tank.v2"},
        {"noext", 10, 11, "noext_010"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View_FrameFileNameFor(c.path, c.frame, c.count), c.name) << c.path;
}

// Builds picture records by hand. The fixture owns what is in file.Handles and frees it after each
// test, so a test that puts in something other than a real picture must take it out again.
class StatusText : public ::testing::Test {
protected:
    void SetUp() override { Lang_Init(); }
    void TearDown() override
    {
        for (int32_t h : file.Handles)
            VXGF_DIB_Free(h);
    }
    // Appends to the record, so it is meant to be called once in a test. Frame types repeat 0, 1,
    // 2, 3, which makes the expected type of frame i equal to i % 4.
    void Pictures(int count, int w, int h)
    {
        file.Kind = PluginKind::Pictures;
        file.FormatName = "GAI";
        file.Count = count;
        // The cast comes first so that the whole product is computed as size_t. All frames are
        // read from this one buffer of four bytes a pixel.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0x80);
        for (int i = 0; i < count; ++i) {
            file.Handles.push_back(VXGF_Read_Buf(px.data(), px.size(), w, h));
            file.FrameTypes.push_back(i % 4);
        }
    }
    PluginData file;
};

TEST_F(StatusText, EmptyRecordShowsTheBars)
{
    file.Kind = PluginKind::Empty;
    // The type text is the first part of the strip and can be empty; the other three keep their
    // leading bar even when they have nothing to say.
    EXPECT_EQ(Info_TypeText(file, 0), "");
    EXPECT_EQ(Info_SizeText(file, 0), "|");
    EXPECT_EQ(Info_FramesText(file, 0, 1), "|");
    EXPECT_EQ(Info_ZoomText(file, 100), "|");
    PluginData unread;  // what a failed read gives: pictures, no frames
    EXPECT_EQ(Info_SizeText(unread, 0), "|");
    EXPECT_EQ(Info_FramesText(unread, 0, 1), "|");
    EXPECT_EQ(Info_ZoomText(unread, 40), "|");
}

TEST_F(StatusText, Sound)
{
    file.Kind = PluginKind::Sound;
    file.FormatName = "WAV";
    file.Info = "44100";
    file.Count = 1;
    // An invented number, not a picture: it gives the record a handle without any sound being
    // loaded.
    file.Handles = {7};
    EXPECT_EQ(Info_TypeText(file, 0), "Тип: WAV  |  Частота: 44100 Hz");
    EXPECT_EQ(Info_SizeText(file, 0), "|");
    EXPECT_EQ(Info_FramesText(file, 0, 1), "|");
    EXPECT_EQ(Info_ZoomText(file, 100), "|");
    // Takes the invented handle out before TearDown would pass it to VXGF_DIB_Free.
    file.Handles.clear();
}

TEST_F(StatusText, Pictures)
{
    Pictures(24, 64, 48);
    EXPECT_EQ(Info_TypeText(file, 0), "Тип: GAI");  // no Info: no frame type part
    file.Info = "x";
    EXPECT_EQ(Info_TypeText(file, 3), "Тип: GAI  |  Тип фрейма: 3");
    // Frames run from 0 to 23, so 24 is the first index past the end and must not be read from the
    // type list.
    EXPECT_EQ(Info_TypeText(file, 24), "Тип: GAI");  // beyond the types: left out
    EXPECT_EQ(Info_TypeText(file, -1), "Тип: GAI");
    EXPECT_EQ(Info_SizeText(file, 5), "|  64 x 48");
    EXPECT_EQ(Info_SizeText(file, 24), "|");
    // Frames count from 0 in the record and from 1 in the text, so index 2 is shown as 3.
    EXPECT_EQ(Info_FramesText(file, 2, 23), "|  Кадр: 3 / 24");
    EXPECT_EQ(Info_ZoomText(file, 40), "|  40%");
    file.FormatName.clear();
    // Without a format name its whole part is dropped, label included, but the separator before
    // the frame type stays.
    EXPECT_EQ(Info_TypeText(file, 1), "  |  Тип фрейма: 1");
}

TEST_F(StatusText, OnePicture)
{
    Pictures(1, 3, 2);
    // A lone picture shows its number without a slash and a total.
    EXPECT_EQ(Info_FramesText(file, 0, 1), "|  Кадр: 1");
}

TEST_F(StatusText, FileSizes)
{
    // Sizes are whole units, rounded down, and a unit starts at exactly 1024 of the smaller one: 1
    // 048 575 bytes is still 1023 of the middle unit. There is no unit above the third, so 3 GiB
    // reads as 3072. The LL there keeps the shift from overflowing an int.
    struct Case {
        int64_t size;
        const char* text;
    } cases[] = {
        {0, " Объектов: 12  |  Размер: 0 байт"},
        {1023, " Объектов: 12  |  Размер: 1023 байт"},
        {1024, " Объектов: 12  |  Размер: 1 Кб"},
        {1048575, " Объектов: 12  |  Размер: 1023 Кб"},
        {1048576, " Объектов: 12  |  Размер: 1 Мб"},
        {1073741824, " Объектов: 12  |  Размер: 1024 Мб"},
        {3LL << 30, " Объектов: 12  |  Размер: 3072 Мб"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Info_FileSizeText(c.size, 12), c.text) << c.size;
    EXPECT_EQ(Info_FileCountText(12), " Объектов: 12");
}

// The position is held between border - size and 0, here 400 - 1000 = -600, so no gap opens at
// either edge. A side no longer than the border keeps its position whatever is wanted.
TEST(DragAxis, ClampsAtBothEdges)
{
    struct Case {
        int pos, wanted, size, border, result;
    } cases[] = {
        {0, -100, 1000, 400, -100},  // follows inside the range
        {-100, 50, 1000, 400, 0},    // the left edge stops at the border's
        {-100, -700, 1000, 400, -600},  // the right edge stops at the border's
        {-600, -600, 1000, 400, -600},
        {0, -30, 300, 400, 0},  // no wider than the border: stays
        {0, 30, 300, 400, 0},
        {0, 0, 400, 400, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drag_Axis(c.pos, c.wanted, c.size, c.border), c.result) << c.pos << " -> " << c.wanted;
}

class DragScroll : public UiTest {
protected:
    DragScroll()
    {
        border.setGeometry(0, 0, 400, 300);
        surface.setParent(&border);
        surface.SetBounds(0, 0, 1000, 300);  // wider only
    }
    PictureBox border;
    // Declared after the border so that it is destroyed first and leaves its parent. In the other
    // order the border would delete a child that is a member here and not on the heap.
    PictureBox surface;
    DragPoint drag;
};

TEST_F(DragScroll, ClampsAtAllFourEdges)
{
    surface.SetBounds(0, 0, 1000, 800);
    // The grab point is rounded to the nearest pixel, so 500.4 becomes 500 and 400.6 becomes 401.
    // The moves below are measured from it.
    Drag_MouseDown(surface, drag, vbLeftButton, 500.4f, 400.6f);
    EXPECT_EQ(drag.x, 500);
    EXPECT_EQ(drag.y, 401);
    EXPECT_EQ(surface.MouseIcon(), Drag_Hands().closed);
    // Right and down: stops at the left and top edges.
    EXPECT_FALSE(Drag_MouseMove(surface, border, drag, vbLeftButton, 700, 600));
    // The wanted position, 200 and 199, is cut to 0 on both axes. The surface stays where it was,
    // and the move returned false.
    EXPECT_EQ(surface.pos(), QPoint(0, 0));
    // Left and up, far: stops with the right and bottom edges at the border's.
    EXPECT_TRUE(Drag_MouseMove(surface, border, drag, vbLeftButton, 0, 0));
    // 0 - 500 and 0 - 401, both inside the allowed ranges of -600 to 0 and -500 to 0.
    EXPECT_EQ(surface.pos(), QPoint(-500, -401));
    // Pointer positions are relative to the surface, which has itself moved, so the same 0, 0
    // pulls it further: -1000 and -802 are wanted, and the limits stop it at -600 and -500.
    EXPECT_TRUE(Drag_MouseMove(surface, border, drag, vbLeftButton, 0, 0));
    EXPECT_EQ(surface.pos(), QPoint(-600, -500));
    // Back to the right a little: follows.
    EXPECT_TRUE(Drag_MouseMove(surface, border, drag, vbLeftButton, 600, 451));
    // From -600 the move adds 600 - 500, and from -500 it adds 451 - 401.
    EXPECT_EQ(surface.pos(), QPoint(-500, -450));
    EXPECT_TRUE(Drag_MouseMove(surface, border, drag, vbLeftButton, 2000, 2000));
    EXPECT_EQ(surface.pos(), QPoint(0, 0));

    EXPECT_TRUE(Drag_MouseUp(surface, drag, vbLeftButton));
    EXPECT_EQ(surface.MouseIcon(), Drag_Hands().open);
    // Letting go also clears the grab point.
    EXPECT_EQ(drag.x, 0);
    EXPECT_EQ(drag.y, 0);
}

TEST_F(DragScroll, ANarrowSideNeverMoves)
{
    surface.SetBounds(0, 0, 300, 900);  // taller only
    Drag_MouseDown(surface, drag, vbLeftButton, 100, 100);
    EXPECT_TRUE(Drag_MouseMove(surface, border, drag, vbLeftButton, 20, 20));
    // The width of 300 is less than the border's 400, so x stays. The height follows by 20 - 100 =
    // -80.
    EXPECT_EQ(surface.pos(), QPoint(0, -80));
}

TEST_F(DragScroll, OnlyTheLeftButtonAloneActs)
{
    const Picture before = surface.MouseIcon();
    // The last value is a mask with two buttons held. It is cast because the bitwise or yields an
    // int, while the list needs one common type.
    for (int16_t button : {vbRightButton, vbMiddleButton, int16_t(vbLeftButton | vbRightButton)}) {
        Drag_MouseDown(surface, drag, button, 100, 100);
        EXPECT_EQ(drag.x, 0);
        EXPECT_EQ(surface.MouseIcon(), before);
        EXPECT_FALSE(Drag_MouseMove(surface, border, drag, button, 0, 0));
        EXPECT_EQ(surface.pos(), QPoint(0, 0));
        EXPECT_FALSE(Drag_MouseUp(surface, drag, button));
    }
}

TEST(FileDrop, FirstExistingFileOnly)
{
    TempDir dir;
    const std::string a = dir / "a.png", b = dir / "b.png";
    // Creates two empty files; the drop rule is tested on their existence, not their content.
    for (const std::string& p : {a, b})
        std::fclose(std::fopen(p.c_str(), "wb"));
    std::filesystem::create_directory(dir / "sub");

    DataObject files;
    files.hasFiles = true;
    files.files = {a, b, dir / "c.png"};
    EXPECT_EQ(Drop_FileToOpen(files), a);
    files.files = {dir / "sub", a};  // a folder first: nothing
    EXPECT_EQ(Drop_FileToOpen(files), "");
    // A path with nothing behind it is refused, so being first in the list is not enough.
    files.files = {dir / "missing.png"};
    EXPECT_EQ(Drop_FileToOpen(files), "");
    files.files.clear();
    EXPECT_EQ(Drop_FileToOpen(files), "");
    // hasFiles keeps its default here, and the list is ignored even though its file exists.
    DataObject text;  // no list of files
    text.files = {a};
    EXPECT_EQ(Drop_FileToOpen(text), "");
}

}  // namespace
