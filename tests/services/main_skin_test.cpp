// The main window's skin pictures painted as the window paints them: the caption bar
// and the frame cover their whole bands at any size, with the corners cut round.
#include <gtest/gtest.h>

#include "resources/frm_res.h"
#include "services/ui/nine_slice.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

constexpr uint32_t kSentinel = 0x00FF00;  // green: never in the skin
constexpr uint32_t kKey = 0xFF00FF;

// Each picture holds the active look in its upper half and the inactive one in its lower half, so
// a * half() picks the first source row. The caption comes last and is painted over the upper ends
// of the side frames; in another order the frames would cover the caption's outer columns.
void PaintSkin(SurfaceWidget& s, bool active)
{
    const int W = s.ScaleWidth(), H = s.ScaleHeight(), a = active ? 0 : 1;
    auto half = [](const Picture& p) { return p->height() / 2; };
    PaintNineSlice(s, 0, 0, 4, H, frmRes.imgFrameLeft, 0, a * half(frmRes.imgFrameLeft), frmRes.imgFrameLeft->width(),
                   half(frmRes.imgFrameLeft), 2, 1, 0, 0);
    PaintNineSlice(s, W - 4, 0, 4, H, frmRes.imgFrameRight, 0, a * half(frmRes.imgFrameRight),
                   frmRes.imgFrameRight->width(), half(frmRes.imgFrameRight), 1, 2, 0, 0);
    PaintNineSlice(s, 0, H - 4, W, 4, frmRes.imgFrameBottom, 0, a * half(frmRes.imgFrameBottom),
                   frmRes.imgFrameBottom->width(), half(frmRes.imgFrameBottom), 5, 5, 1, 2);
    PaintNineSlice(s, 0, 0, W, 29, frmRes.imgCaption, 0, a * half(frmRes.imgCaption), frmRes.imgCaption->width(),
                   half(frmRes.imgCaption), 10, 10, 14, 1);
}

class MainSkin : public UiTest {
protected:
    // frmRes is a global, so the pictures are loaded for each test once the UiTest base exists,
    // and unloaded before that base goes away.
    MainSkin() { frmRes.Load(); }
    ~MainSkin() override { frmRes.Unload(); }
};

}  // namespace

TEST_F(MainSkin, CaptionAndFrameCoverTheirBandsAtAnySize)
{
    for (const QSize size : {QSize(160, 90), QSize(517, 333)})
        for (const bool active : {true, false}) {
            SCOPED_TRACE(std::to_string(size.width()) + (active ? " active" : " inactive"));
            SurfaceWidget s;
            s.resize(size);
            s.SetBackColor(kSentinel);
            PaintSkin(s, active);
            Snapshot(s.hDC(),
                     "main_skin_" + std::to_string(size.width()) + (active ? "_active" : "_inactive"));
            const int W = size.width(), H = size.height();
            // The number of key-coloured pixels at each end of the top five rows. In row 0 these
            // are columns 0 to 4 and W - 5 to W - 1; from row 5 on there are none.
            const int cut[5] = {5, 3, 2, 1, 1};
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool band = y < 29 || x < 4 || x >= W - 4 || y >= H - 4;
                    const int c = y < 5 ? cut[y] : 0;
                    const bool corner = x < c || x >= W - c;
                    const uint32_t px = static_cast<uint32_t>(s.Point(x, y));
                    // Inside the bands the sentinel must survive, which catches painting too far.
                    // At 160 x 90 that is columns 4 to 155 and rows 29 to 85.
                    if (!band) {
                        ASSERT_EQ(px, kSentinel) << x << "," << y;
                    } else {
                        ASSERT_NE(px, kSentinel) << "not painted at " << x << "," << y;
                        // Comparing the two conditions works both ways: a key pixel outside the
                        // corners fails, and so does a corner pixel in another colour.
                        ASSERT_EQ(px == kKey, corner) << x << "," << y;
                    }
                }
            // The stretched bands look the same all along.
            EXPECT_EQ(s.Point(0, H / 2), s.Point(0, 40));
            EXPECT_EQ(s.Point(W - 1, H / 2), s.Point(W - 1, 40));
            // Columns 6 and 12 lie just past the margins of 5 and 10 that PaintSkin passes for the
            // bottom frame and the caption, so they must match the middle of the window.
            EXPECT_EQ(s.Point(W / 2, H - 2), s.Point(6, H - 2));
            EXPECT_EQ(s.Point(W / 2, 20), s.Point(12, 20));
        }
}

TEST_F(MainSkin, InactiveLookDiffers)
{
    SurfaceWidget a, i;
    for (SurfaceWidget* s : {&a, &i}) {
        s->resize(200, 100);
        s->SetBackColor(kSentinel);
    }
    PaintSkin(a, true);
    PaintSkin(i, false);
    // One point for each band at 200 x 100: caption, left frame, right frame (from column 196) and
    // bottom frame (from row 96).
    for (const QPoint p : {QPoint(100, 15), QPoint(1, 60), QPoint(198, 60), QPoint(100, 98)})
        EXPECT_NE(a.Point(p.x(), p.y()), i.Point(p.x(), p.y())) << p.x() << "," << p.y();
}
