/*
 * Checks two progress bars, one painted in whole chunks from skin pictures and one filled to the
 * pixel in a plain colour. Each has a fixture that places one bar on the host, logs its Change
 * signal and reads pixels back from the bar's own surface. The tests compare the length a bar
 * reports with the pixels it really painted, and cover clamping, refused limits, empty and very
 * wide ranges, orientation and saved properties. The snapshot tests repeat the pixel checks on a
 * form holding several bars, where x and y are form coordinates.
 */
#include <climits>

#include <gtest/gtest.h>

#include "control_test_env.h"
#include "controls/flat_progress_bar.h"
#include "controls/xp_progress_bar.h"
#include "resources/resources.h"

namespace {

// A bar on a sheet's picture filled in colour over `filled` pixels from x0 + 1 on row y: the
// fill starts and ends there, and the pixel after it is no longer of the fill.
void ExpectFillAcross(const QImage& shot, int x0, int y, int filled, uint32_t colour)
{
    auto shown = [&](int x) { return FromQRgb(shot.pixel(x, y)); };
    // One comparison covers both cases: with filled 0 the first inner pixel must not have the
    // colour, otherwise it must. For x0 8 and filled 16, pixels 9 and 24 are of the fill and 25 is
    // not.
    EXPECT_EQ(shown(x0 + 1) == colour, filled > 0) << filled;
    if (filled > 0) {
        EXPECT_EQ(shown(x0 + filled), colour) << filled;
    }
    EXPECT_NE(shown(x0 + filled + 1), colour) << filled;
}

// --- XP_ProgressBar ------------------------------------------------------------------

class XpBar : public ControlTest {
protected:
    // A width of 102 leaves 100 inner pixels between the one-pixel edges, so with the range 0 to
    // 100 a value equals its exact length in pixels.
    XpBar()
    {
        bar = new XP_ProgressBar(&host);
        bar->SetBounds(10, 10, 102, 14);
        QObject::connect(bar, &XP_ProgressBar::Change, [this] { events.push_back("Change"); });
        ShowHost();
    }
    uint32_t At(int x, int y) { return static_cast<uint32_t>(bar->Point(x, y)); }
    static uint32_t PicAt(const Picture& p, int x, int y) { return FromQRgb(p->image.pixel(x, y)); }

    XP_ProgressBar* bar = nullptr;
    // The expected colours are read from the skin pictures, not written into the tests. The fill
    // starts at row 1 of the bar, so chunk row 6 is compared with bar row 7.
    Picture chunkH = LoadResPicture("PROGRESS_CHUNKH");
    Picture chunkV = LoadResPicture("PROGRESS_CHUNKV");
    Picture trackH = LoadResPicture("PROGRESS_TRACKH");
};

TEST_F(XpBar, SkinPicturesHaveTheirSizes)
{
    // The chunks are two pixels smaller than the tracks across the bar, 12 against 14 and 15
    // against 17, which leaves the one-pixel edge. The fixed coordinates used in the other tests
    // rest on these sizes.
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {{"PROGRESS_TRACKH", 17, 14}, {"PROGRESS_TRACKV", 17, 17}, {"PROGRESS_CHUNKH", 2, 12},
                 {"PROGRESS_CHUNKV", 15, 2}};
    for (const Case& c : cases) {
        const Picture p = LoadResPicture(c.name);
        // Has to be an ASSERT: the next lines dereference the picture.
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->width(), c.w) << c.name;
        EXPECT_EQ(p->height(), c.h) << c.name;
    }
}

TEST_F(XpBar, FillGrowsInWholeChunks)
{
    // With chunks of 10, the expected length is the completed chunks plus one, limited to the
    // inner length. 29 gives 2 + 1 chunks, or 30; 30 already gives 40; 95 gives 100. Only 0 paints
    // nothing.
    bar->SetChunkSize(10);
    struct Case {
        int32_t value, painted;
    } cases[] = {{0, 0}, {29, 30}, {30, 40}, {31, 40}, {95, 100}, {100, 100}};
    for (const Case& c : cases) {
        bar->SetValue(c.value);
        EXPECT_EQ(bar->PaintedLength(), c.painted) << c.value;
        // The fill covers x 1 .. painted, the track shows after it.
        if (c.painted > 0) {
            EXPECT_EQ(At(c.painted, 7), PicAt(chunkH, 0, 6)) << c.value;
            EXPECT_EQ(At(1, 1), PicAt(chunkH, 0, 0)) << c.value;
        }
        // Skipped for a full bar, where the pixel after the fill is the edge and no longer part of
        // the inner track.
        if (c.painted < 100) {
            EXPECT_NE(At(c.painted + 1, 7), PicAt(chunkH, 0, 6)) << c.value;
        }
    }
    bar->SetChunkSize(6);
    // The smallest value still shows a whole chunk: the exact length is 1 pixel, the painted one
    // 6.
    bar->SetValue(1);
    EXPECT_EQ(bar->PaintedLength(), 6);
}

TEST_F(XpBar, EmptyBarShowsTheTrackOnly)
{
    // copy() makes a picture of its own, so the drawing that follows cannot alter the reference.
    const QImage empty = bar->Image().copy();
    bar->SetValue(50);
    EXPECT_NE(bar->Image(), empty);
    bar->SetValue(0);
    EXPECT_EQ(bar->Image(), empty);
    // The track is the nine-slice of its picture: corners as drawn.
    EXPECT_EQ(At(0, 0), PicAt(trackH, 0, 0));
    // The last pixel of the 102 x 14 bar has to equal the last pixel of the 17 x 14 picture, since
    // a nine-slice leaves its corners unstretched.
    EXPECT_EQ(At(101, 13), PicAt(trackH, 16, 13));
}

TEST_F(XpBar, VerticalFillRisesFromTheBottom)
{
    bar->SetOrientation(1);  // 14 x 102
    // Set after the orientation, because that assignment swaps width and height. Width 17 suits
    // the vertical skin, and height 20 leaves 18 inner rows.
    bar->SetBounds(10, 10, 17, 20);
    bar->SetValue(40);        // L 18: exact 7, painted 12
    ASSERT_EQ(bar->PaintedLength(), 12);
    // Twelve painted rows counted up from row 18 end at row 7. Row 6 must therefore still show the
    // track, and row 19 is the bottom edge.
    EXPECT_NE(At(1, 6), PicAt(chunkV, 0, 0));
    EXPECT_EQ(At(1, 7), PicAt(chunkV, 0, 0));
    EXPECT_EQ(At(1, 18), PicAt(chunkV, 0, 0));
    EXPECT_NE(At(1, 19), PicAt(chunkV, 0, 0));
}

TEST_F(XpBar, AssignmentsClampAndOnlyValueRaisesChange)
{
    // Holds the assigned number, then the Max, Min and Value expected after it. The steps build on
    // each other, so inserting or reordering one changes the expectations of those behind it. In
    // the third step Max 0 is refused for not being above Min, yet Value still drops from 100 to
    // 0.
    struct Step {
        const char* what;
        int32_t arg, max, min, value;
    } steps[] = {
        {"Value", 150, 100, 0, 100}, {"Value", 100, 100, 0, 100}, {"Max", 0, 100, 0, 0},
        {"Value", 60, 100, 0, 60},   {"Min", -5, 100, 0, 60},     {"Min", 20, 100, 20, 60},
        {"Max", 10, 100, 20, 20},    // not above Min: Max stays, Value lowered, then back in range
        {"Value", 90, 100, 20, 90},  {"Min", 200, 100, 20, 100},  // Min refused; Value not past Max
        {"Max", 50, 50, 20, 50},     {"Value", -7, 50, 20, 20},
    };
    Events expect;
    for (const Step& s : steps) {
        const std::string what = s.what;
        if (what == "Value") {
            bar->SetValue(s.arg);
            // Expected for each Value step, even the second 100 that changes nothing. Limits that
            // move Value, such as Max 50 bringing 100 down to 50, raise no Change.
            expect.push_back("Change");
        } else if (what == "Max")
            bar->SetMax(s.arg);
        else
            bar->SetMin(s.arg);
        EXPECT_EQ(bar->Max(), s.max) << what << " " << s.arg;
        EXPECT_EQ(bar->Min(), s.min) << what << " " << s.arg;
        EXPECT_EQ(bar->Value(), s.value) << what << " " << s.arg;
        EXPECT_LE(bar->PaintedLength(), 100);
    }
    EXPECT_EQ(events, expect);
}

TEST_F(XpBar, ChunkSizeBelowOneIsRefused)
{
    bar->SetChunkSize(0);
    EXPECT_EQ(bar->ChunkSize(), 6);
    bar->SetChunkSize(-3);
    EXPECT_EQ(bar->ChunkSize(), 6);
    PropertyBag bag;
    // The same rule has to hold on loading: a stored 0 must not get past the refusal in
    // SetChunkSize.
    bag.Write<int32_t>("ChunkSize", 0, 6);
    XP_ProgressBar loaded(&host);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.ChunkSize(), 6);
}

TEST_F(XpBar, LoadedEmptyRangeDrawsTheTrackWithoutDividing)
{
    // The value is first held to Max and then to Min, so Min wins when the two are crossed: Max 3,
    // Min 8 and Value 4 give 8. The last case has a span of 4294967295, which does not fit into 32
    // signed bits.
    struct Case {
        int32_t max, min, value, expectValue;
    } cases[] = {{5, 5, 9, 5}, {3, 8, 4, 8}, {100, 0, 150, 100}, {100, 10, 2, 10}, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        PropertyBag bag;
        bag.Write<int32_t>("Max", c.max, 100);
        bag.Write<int32_t>("Min", c.min, 0);
        bag.Write<int32_t>("Value", c.value, 0);
        XP_ProgressBar loaded(&host);
        loaded.SetBounds(0, 0, 102, 14);
        loaded.ReadProperties(bag);
        EXPECT_EQ(loaded.Value(), c.expectValue) << c.max << " " << c.min;
        // Drawing is called directly, so a division by an empty range would show up here; the
        // painted length must stay within the 100 inner pixels in each case.
        loaded.DrawBar();
        const int32_t painted = loaded.PaintedLength();
        EXPECT_GE(painted, 0);
        EXPECT_LE(painted, 100);
    }
}

TEST_F(XpBar, EveryOrientationAssignmentSwapsTheSize)
{
    // The orientation is 0 already, and still the size turns from 102 x 14 to 14 x 102. The swap
    // belongs to the assignment, not to a change of value.
    bar->SetOrientation(0);
    EXPECT_EQ(bar->size(), QSize(14, 102));
    bar->SetOrientation(0);
    EXPECT_EQ(bar->size(), QSize(102, 14));
    bar->SetOrientation(3);  // paints nothing but the cleared surface
    bar->SetValue(50);
    EXPECT_EQ(At(0, 0), TranslateColor(vbButtonFace));
}

TEST_F(XpBar, PropertiesRoundTrip)
{
    PropertyBag empty;
    // The bar's bounds differ from those of a new bar, but they are not among the saved
    // properties, so nothing is written.
    bar->WriteProperties(empty);
    EXPECT_EQ(empty.Size(), 0u);
    // Max has to be raised before Value, otherwise 250 would be cut to 100.
    bar->SetMax(500);
    bar->SetValue(250);
    bar->SetChunkSize(8);
    PropertyBag bag;
    bar->WriteProperties(bag);
    XP_ProgressBar loaded(&host);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Max(), 500);
    EXPECT_EQ(loaded.Value(), 250);
    EXPECT_EQ(loaded.ChunkSize(), 8);
}

TEST_F(XpBar, Snapshot)
{
    Form sheet;
    sheet.setGeometry(0, 0, 260, 140);
    sheet.SetBackColor(0xE2EFF1);
    const int values[] = {0, 8, 45, 100};
    for (int i = 0; i < 4; ++i) {
        auto* h = new XP_ProgressBar(&sheet);
        h->SetBounds(8, 8 + i * 22, 180, 14);
        h->SetChunkSize(8);
        h->SetValue(values[i]);
        auto* v = new XP_ProgressBar(&sheet);
        v->SetBounds(196 + i * 15, 8, 120, 13);
        // The bounds above are given lying down because this call turns them upright. At 13 wide,
        // bars placed 15 apart do not overlap.
        v->SetOrientation(1);  // 13 x 120
        v->SetValue(values[i]);
    }
    sheet.show();
    QCoreApplication::processEvents();
    const QImage shot = sheet.grab().toImage();
    SnapshotImage(shot, "xp_progress", 3);
    auto shown = [&](int x, int y) { return FromQRgb(shot.pixel(x, y)); };
    const uint32_t chunk = PicAt(chunkH, 0, 6);
    // Across: whole chunks of 8 over the 178 inner pixels, filled from x 1 (8%: 14.2 pixels
    // take 2 chunks; 45%: 80.1 take 11; 100% fills all).
    const int painted[] = {0, 16, 88, 178};
    for (int i = 0; i < 4; ++i)
        ExpectFillAcross(shot, 8, 8 + i * 22 + 7, painted[i], chunk);
    // Upright: the fill rises from the bottom; only the full bar reaches the top.
    auto upright = [&](int i, int y) { return shown(196 + i * 15 + 6, 8 + y); };
    // Bar 0 has the value 0 and serves as the picture of a bare track. Row 117 lies in the lowest
    // chunk, so each other bar must differ there, while at row 2 only the bar at 100 may.
    for (int i = 1; i < 4; ++i) {
        EXPECT_NE(upright(i, 117), upright(0, 117)) << values[i];
        EXPECT_EQ(upright(i, 2) != upright(0, 2), i == 3) << values[i];
    }
    EXPECT_EQ(shown(250, 130), 0xE2EFF1u);
}

// --- Flat_ProgressBar ----------------------------------------------------------------

constexpr uint32_t kProg = 0x00C000, kEdge = 0x404040, kShadow = 0xA0A0A0;

// Gives fill, edge and shadow three different colours, so that a single pixel tells which part of
// the bar was drawn there.
class FlatBar : public ControlTest {
protected:
    FlatBar()
    {
        bar = new Flat_ProgressBar(&host);
        // Leaves 98 x 18 pixels inside the border; half of that length is the 49 the tests expect.
        bar->SetBounds(10, 10, 100, 20);
        bar->SetProgColor(kProg);
        bar->SetBorderColor(kEdge);
        bar->SetBorderShadowColor(kShadow);
        QObject::connect(bar, &Flat_ProgressBar::Change, [this] { events.push_back("Change"); });
        ShowHost();
    }
    uint32_t At(int x, int y) { return static_cast<uint32_t>(bar->Point(x, y)); }
    // The box of pixels in the bar colour: left, top, right, bottom (inclusive), or empty.
    QRect Filled()
    {
        // Starts as a null rectangle, which uniting with a pixel replaces. With no match it stays
        // empty, which callers test with isEmpty. The result is a bounding box, so gaps inside the
        // fill go unnoticed.
        QRect r;
        for (int y = 0; y < bar->height(); ++y)
            for (int x = 0; x < bar->width(); ++x)
                if (At(x, y) == kProg)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

    Flat_ProgressBar* bar = nullptr;
};

TEST_F(FlatBar, HalfFillsTo49AndPrints50Percent)
{
    bar->SetShowPercent(true);
    bar->SetValue(50);
    EXPECT_EQ(bar->FillLength(), 49);
    // The box from (1, 1) to (49, 18); the percentage is drawn over it.
    EXPECT_EQ(At(1, 1), kProg);
    EXPECT_EQ(At(49, 18), kProg);
    EXPECT_NE(At(50, 1), kProg);
    EXPECT_EQ(At(1, 19), kShadow);
    EXPECT_EQ(bar->PercentText(), "50%");
    // The text sits in the middle: its ink lies between the halves' bounds.
    bool ink = false;
    // Looks along row 10 for one pixel in the exact text colour. One is enough, because softened
    // glyph edges need not match it.
    for (int x = 35; x < 65; ++x)
        ink = ink || At(x, 10) == TranslateColor(vbButtonText);
    EXPECT_TRUE(ink);
}

TEST_F(FlatBar, PercentageTruncates)
{
    // With a range of three, 2 x 100 / 3 is 66.67 and must print as 66%, not 67%.
    bar->SetMax(3);
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0%"}, {1, "33%"}, {2, "66%"}, {3, "100%"}};
    for (const Case& c : cases) {
        bar->SetValue(c.value);
        EXPECT_EQ(bar->PercentText(), c.text);
    }
    // Wide ranges do not overflow.
    bar->SetMin(INT32_MIN + 1);
    // The product with 100 is far above 32 bits. The true share is just short of 75, so both a
    // wrapped product and rounding to the nearest would give another text than 74%.
    bar->SetMax(INT32_MAX);
    bar->SetValue(INT32_MAX / 2);
    EXPECT_EQ(bar->PercentText(), "74%");  // 3221225470 x 100 / 4294967294, truncated
}

TEST_F(FlatBar, ChangeOnEveryValueAssignmentAndClamps)
{
    bar->SetValue(150);
    EXPECT_EQ(bar->Value(), 100);
    bar->SetValue(100);
    bar->SetMax(-10);  // not above Min: Max stays, the value drops into the range
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Value(), 0);
    bar->SetValue(70);
    bar->SetMin(300);  // not below Max: Min stays, the value stays within Max
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Value(), 100);
    bar->SetMin(-20);
    EXPECT_EQ(bar->Min(), -20);
    // Three entries for the three SetValue calls, one of which assigned the value already held.
    // The moves caused by SetMax(-10) and SetMin(300) are silent.
    EXPECT_EQ(events, (Events{"Change", "Change", "Change"}));
}

TEST_F(FlatBar, EmptyRangeDrawsTheFrameOnly)
{
    // Loading is used because SetMin and SetMax refuse to make the limits equal.
    PropertyBag bag;
    bag.Write<int32_t>("Max", 7, 100);
    bag.Write<int32_t>("Min", 7, 0);
    bag.Write<int32_t>("Value", 9, 0);
    bag.Write<int32_t>("ProgColor", static_cast<int32_t>(kProg), 0);
    bag.Write<int32_t>("BorderColor", static_cast<int32_t>(kEdge), 0);
    bag.Write<bool>("ShowPercent", true, false);
    bar->ReadProperties(bag);
    bar->Redraw();
    EXPECT_EQ(bar->Value(), 7);
    EXPECT_EQ(bar->FillLength(), 0);
    // With no span there is no share to compute, so the text is empty even though ShowPercent is
    // on.
    EXPECT_EQ(bar->PercentText(), "");
    EXPECT_TRUE(Filled().isEmpty());
    EXPECT_EQ(At(0, 5), kEdge);
}

TEST_F(FlatBar, OrientationsAndTheFrame)
{
    bar->SetValue(50);
    bar->SetOrientation(1);  // 20 x 100, fills from the bottom
    ASSERT_EQ(bar->size(), QSize(20, 100));
    EXPECT_EQ(Filled(), QRect(QPoint(1, 98 - 49 + 1), QPoint(18, 98)));
    bar->SetOrientation(1);  // swaps again
    EXPECT_EQ(bar->size(), QSize(100, 20));
    // Neither of the two filling orientations: the frame is drawn without a fill. This call may
    // change the size too, so the corner checks take width and height from the bar.
    bar->SetOrientation(2);
    EXPECT_TRUE(Filled().isEmpty());
    EXPECT_EQ(At(0, 0), kEdge);
    // Frame corners: top-right and bottom-left in the shadow colour.
    EXPECT_EQ(At(bar->width() - 1, 0), kShadow);
    EXPECT_EQ(At(0, bar->height() - 1), kShadow);
    bar->SetOrientation(0);
    // Without the border the fill may start at the very first pixel, so left and top become 0
    // where they were 1.
    bar->SetBorder(false);
    bar->SetValue(50);
    EXPECT_EQ(Filled().left(), 0);
    EXPECT_EQ(Filled().top(), 0);
    EXPECT_NE(At(bar->width() - 1, 5), kShadow);
}

TEST_F(FlatBar, PropertiesRoundTrip)
{
    Flat_ProgressBar fresh(&host);
    // The font is set to the ambient one so that it does not count as a changed property;
    // otherwise the bag would not stay empty.
    fresh.SetFont(fresh.AmbientFont());
    PropertyBag empty;
    fresh.WriteProperties(empty);
    EXPECT_EQ(empty.Size(), 0u);
    PropertyBag bag;
    bar->SetValue(30);
    bar->SetShowPercent(true);
    bar->WriteProperties(bag);
    Flat_ProgressBar loaded(&host);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Value(), 30);
    EXPECT_TRUE(loaded.ShowPercent());
    // The colours were set in the fixture's constructor, so they have to travel through the bag
    // along with the value.
    EXPECT_EQ(loaded.ProgColor(), kProg);
    EXPECT_EQ(loaded.BorderShadowColor(), kShadow);
}

TEST_F(FlatBar, Snapshot)
{
    Form sheet;
    sheet.setGeometry(0, 0, 240, 110);
    sheet.SetBackColor(0xE2EFF1);
    const int values[] = {0, 33, 50, 100};
    for (int i = 0; i < 4; ++i) {
        auto* b = new Flat_ProgressBar(&sheet);
        b->SetBounds(8, 8 + i * 24, 150, 18);
        b->SetBorderColor(0x99A8AC);
        b->SetBorderShadowColor(0xFFFFFF);
        b->SetProgColor(0x3CB371);
        b->SetShowPercent(true);
        b->SetValue(values[i]);
    }
    auto* v = new Flat_ProgressBar(&sheet);
    v->SetBounds(170, 8, 90, 18);
    // Turns the 90 x 18 bounds above into a bar 18 wide and 90 high.
    v->SetOrientation(1);
    v->SetProgColor(0x3CB371);
    v->SetBorderColor(0x99A8AC);
    v->SetBorderShadowColor(0xFFFFFF);
    v->SetValue(60);
    sheet.show();
    QCoreApplication::processEvents();
    const QImage shot = sheet.grab().toImage();
    SnapshotImage(shot, "flat_progress", 3);
    auto shown = [&](int x, int y) { return FromQRgb(shot.pixel(x, y)); };
    constexpr uint32_t kGreen = 0x3CB371;
    // Across: the value's share of the 148 inner pixels from x 1, to the nearest pixel.
    const int filled[] = {0, 49, 74, 148};
    for (int i = 0; i < 4; ++i) {
        // Reads the first inner row, because the percentage is printed over the middle of the bar.
        // 33% of 148 is 48.84, which gives 49 pixels: the length is rounded where the text is
        // truncated.
        ExpectFillAcross(shot, 8, 8 + i * 24 + 1, filled[i], kGreen);
        EXPECT_EQ(shown(8, 8 + i * 24 + 1), 0x99A8ACu) << values[i];
    }
    // Upright (18 x 90) at 60%: 53 of the 88 inner rows, filled from the bottom.
    EXPECT_EQ(shown(171, 8 + 88), kGreen);
    // 60% of 88 rows is 52.8, so 53 rows. Counted up from row 88 they end at row 36, and row 35 is
    // the first one left free.
    EXPECT_EQ(shown(171, 8 + 36), kGreen);
    EXPECT_NE(shown(171, 8 + 35), kGreen);
    EXPECT_EQ(shown(230, 100), 0xE2EFF1u);
}

} // namespace
