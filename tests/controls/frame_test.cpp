/*
 * Draws an XP_Frame inside a host form and reads its pixels back to check where its lines, its
 * caption gap and its colours fall. The fixture builds one 200 by 80 frame on a known back colour,
 * and its helpers turn single pixels into checks on whole rows. Caption positions are worked out
 * from the measured text width, so those checks hold in whatever font is present. Later tests
 * cover child controls, the resize event, saved properties and a reference picture.
 */
#include <gtest/gtest.h>

#include "control_test_env.h"
#include "controls/check_box.h"
#include "controls/frame.h"

namespace {

// Three distinct values, so a pixel check can tell the dark line, the light line and the bare
// background apart.
constexpr uint32_t kDark = 0x99A8AC, kLight = 0xFFFFFF, kBack = 0xE2EFF1;

class Frame : public ControlTest {
protected:
    Frame()
    {
        frame = new XP_Frame(&host);
        frame->SetBounds(10, 10, 200, 80);
        frame->SetBackColor(kBack);
        ShowHost();
    }
    uint32_t At(int x, int y) { return static_cast<uint32_t>(frame->Point(x, y)); }
    // The columns of row y drawn in the colour.
    std::vector<int> Row(int y, uint32_t colour)
    {
        // Only exact matches count, so a blended pixel is left out; an empty result means the
        // colour is nowhere in the row.
        std::vector<int> xs;
        for (int x = 0; x < frame->width(); ++x)
            if (At(x, y) == colour)
                xs.push_back(x);
        return xs;
    }
    // Whether every column from x1 to x2 (inclusive) of row y has the colour.
    bool Run(int y, int x1, int x2, uint32_t colour)
    {
        // With x1 greater than x2 the loop does not run and the answer is true, so callers must
        // pass a range that holds pixels.
        for (int x = x1; x <= x2; ++x)
            if (At(x, y) != colour)
                return false;
        return true;
    }

    XP_Frame* frame = nullptr;
};

TEST_F(Frame, CaptionPlacementBreaksTheTopLine)
{
    frame->SetCaption("Тип кадра");
    const int W = frame->width(), tw = frame->TextWidth("Тип кадра");
    struct Case {
        // Expected left edge X of the text. With a width of 200 and a 60-pixel caption, alignment
        // 1 gives 131: dark to 128, a gap from 129 to 192, dark again from 193 to 198. The unknown
        // alignment 7 puts the text at 0, where no line is left of it to check.
        int32_t align;
        int x;
    } cases[] = {{0, 9}, {1, W - tw - 9}, {2, (W - tw) / 2}, {7, 0}};
    for (const Case& c : cases) {
        frame->SetTextAlign(c.align);
        // Dark up to X - 3, then the gap of the caption and 2 pixels each side, then dark again.
        if (c.x >= 3) {
            EXPECT_TRUE(Run(6, 0, c.x - 3, kDark)) << c.align;
        }
        if (c.x >= 2) {
            EXPECT_NE(At(c.x - 2, 6), kDark) << c.align;
        }
        EXPECT_NE(At(c.x + tw + 1, 6), kDark) << c.align;
        EXPECT_TRUE(Run(6, c.x + tw + 2, W - 2, kDark)) << c.align;
        // The light line ends one column before the dark one, because column W - 2 belongs to the
        // dark right side.
        EXPECT_TRUE(Run(7, c.x + tw + 2, W - 3, kLight)) << c.align;
    }
}

TEST_F(Frame, CentredCaptionOf50PixelsLeavesTheGap73To126)
{
    // A caption of exactly 50 pixels: find one by widening a run of characters.
    std::string caption;
    // The width can jump past 50: with 4-pixel characters it goes from 48 to 52, and the test is
    // then skipped.
    while (frame->TextWidth(caption) < 50)
        caption += "i";
    if (frame->TextWidth(caption) != 50)
        GTEST_SKIP() << "no 50-pixel caption in this font";
    frame->SetCaption(caption);
    frame->SetTextAlign(2);
    // The text starts at (200 - 50) / 2 = 75 and covers 75 to 124; 2 more pixels each side make
    // the gap 73 to 126.
    EXPECT_EQ(At(72, 6), kDark);
    EXPECT_NE(At(73, 6), kDark);
    EXPECT_NE(At(126, 6), kDark);
    EXPECT_EQ(At(127, 6), kDark);
}

TEST_F(Frame, EmptyCaptionClosesTheTopLineInBothLooks)
{
    // Without text even the 2-pixel margins must vanish, whatever the alignment. The flat look's
    // run starts at 2 and ends at W - 3 because its corners are cut.
    frame->SetCaption("");
    for (int32_t align : {0, 1, 2, 7}) {
        frame->SetTextAlign(align);
        frame->SetFrameStyle(0);
        EXPECT_TRUE(Run(6, 0, frame->width() - 2, kDark)) << align;
        EXPECT_TRUE(Run(7, 1, frame->width() - 3, kLight)) << align;
        frame->SetFrameStyle(1);
        EXPECT_TRUE(Run(6, 2, frame->width() - 3, kDark)) << align;
    }
}

TEST_F(Frame, EtchedSidesAndBottom)
{
    // Each edge is a pair of lines, the light one right of or below the dark one: columns 0 and 1,
    // 198 and 199, rows 78 and 79.
    const int W = frame->width(), H = frame->height();
    EXPECT_EQ(At(0, 40), kDark);
    EXPECT_EQ(At(1, 40), kLight);
    EXPECT_EQ(At(W - 2, 40), kDark);
    EXPECT_EQ(At(W - 1, 40), kLight);
    EXPECT_TRUE(Run(H - 2, 2, W - 3, kDark));
    EXPECT_TRUE(Run(H - 1, 0, W - 1, kLight));
    EXPECT_EQ(At(W - 1, 6), kLight);  // the light right side starts a row higher
}

TEST_F(Frame, FlatLookRoundsItsCorners)
{
    frame->SetFrameStyle(1);
    const int W = frame->width(), H = frame->height();
    // The frame's top is row 6, so its top left corner is (0, 6). That pixel and its two
    // neighbours stay background, while the line passes diagonally inside at (1, 7).
    for (QPoint p : {QPoint(1, 7), QPoint(W - 2, 7), QPoint(1, H - 2), QPoint(W - 2, H - 2)})
        EXPECT_EQ(At(p.x(), p.y()), kDark) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(0, 6), QPoint(W - 1, 6), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(0, 7),
                     QPoint(1, 6)})
        EXPECT_EQ(At(p.x(), p.y()), kBack) << p.x() << "," << p.y();
    EXPECT_TRUE(Run(H - 1, 2, W - 3, kDark));
    EXPECT_EQ(At(0, 8), kDark);
    EXPECT_EQ(At(W - 1, H - 3), kDark);
    EXPECT_TRUE(Row(6, kLight).empty());  // one colour only

    frame->SetFrameStyle(2);  // the caption alone
    EXPECT_TRUE(Row(6, kDark).empty());
    EXPECT_TRUE(Row(H - 1, kLight).empty());
    EXPECT_EQ(At(0, 40), kBack);
}

TEST_F(Frame, DisabledCaptionColourShowsAtTheNextRepaint)
{
    frame->SetCaption("ЖЖЖ");
    frame->SetForeColor(0x0000FF);
    // Searches the area where a left-aligned caption begins, at x 9.
    auto has = [&](uint32_t colour) {
        for (int y = 0; y < 14; ++y)
            for (int x = 9; x < 40; ++x)
                if (At(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(has(0x0000FF));
    frame->SetEnabled(false);
    EXPECT_TRUE(has(0x92A1A1));
    frame->SetForeColorDisable(0x00FF00);
    EXPECT_TRUE(has(0x92A1A1));
    EXPECT_FALSE(has(0x00FF00));
    // Setting the same text again must still repaint; it is what brings the new disabled colour to
    // the screen.
    frame->SetCaption("ЖЖЖ");
    EXPECT_TRUE(has(0x00FF00));
}

TEST_F(Frame, HoldsControlsAndRaisesResizeAfterTheRepaint)
{
    auto* child = new XP_CheckBox(frame);
    child->SetBounds(8, 20, 100, 17);
    child->show();
    EXPECT_EQ(child->parentWidget(), frame);
    EXPECT_EQ(child->mapTo(&host, QPoint(0, 0)), QPoint(18, 30));
    bool repainted = false;
    // The handler looks at column 149, the right edge at the new width, which is light only if the
    // frame was redrawn before the event was raised.
    QObject::connect(frame, &SurfaceWidget::Resize, [&] { repainted = At(frame->width() - 1, 40) == kLight; });
    frame->SetBounds(10, 10, 150, 80);
    EXPECT_TRUE(repainted);
    frame->SetEnabled(false);
    EXPECT_FALSE(child->isEnabled());  // a disabled frame takes its controls' input with it
    // Qt's isEnabled takes the parents into account, whereas Enabled still reports the control's
    // own setting.
    EXPECT_TRUE(child->Enabled());
}

TEST_F(Frame, PropertiesRoundTrip)
{
    // The fixture changed the back colour, so font and colour are first put back to values that
    // are not written; only then can the bag stay empty.
    frame->SetFont(frame->AmbientFont());
    frame->SetBackColor(vbButtonFace);
    PropertyBag empty;
    frame->WriteProperties(empty);
    EXPECT_EQ(empty.Size(), 0u);
    frame->SetCaption("Слои");
    frame->SetFrameStyle(1);
    frame->SetTextAlign(2);
    frame->SetColorLine(0x112233);
    PropertyBag bag;
    frame->WriteProperties(bag);
    // A local with a parent: it is destroyed before the host and detaches itself, so it is not
    // deleted twice.
    XP_Frame loaded(&host);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Caption(), "Слои");
    EXPECT_EQ(loaded.FrameStyle(), 1);
    EXPECT_EQ(loaded.TextAlign(), 2);
    EXPECT_EQ(loaded.ColorLine(), 0x112233u);
}

TEST_F(Frame, Snapshot)
{
    Form sheet;
    sheet.setGeometry(0, 0, 420, 100);
    sheet.SetBackColor(kBack);
    const char* captions[] = {"Тип кадра", "", "Цвет"};
    for (int i = 0; i < 3; ++i) {
        auto* f = new XP_Frame(&sheet);
        f->SetBounds(8 + i * 136, 8, 128, 84);
        f->SetBackColor(kBack);
        f->SetFrameStyle(i == 1 ? 1 : 0);
        // The index doubles as the alignment, so the picture shows left, right and centred; the
        // middle frame is the flat one with no caption.
        f->SetTextAlign(i);
        f->SetCaption(captions[i]);
        auto* box = new XP_CheckBox(f);
        box->SetBounds(10, 24, 110, 17);
        box->SetBackColor(kBack);
        box->SetCaption("Сжатие");
    }
    sheet.show();
    QCoreApplication::processEvents();
    SnapshotImage(sheet.grab().toImage(), "frame_looks", 2);
}

} // namespace
