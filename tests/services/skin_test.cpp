/*
 * Draws the window skin on a small form and checks the pixels and the window region that come out.
 * SkinForm plays the host: it supplies the surfaces, gauge position, caption and maximised state,
 * and takes the finished region through SkinSetRegion. The pictures come either from the
 * resources, which the fixture loads first, or from PlainCaption, whose flat colours make the
 * expected pixels known beforehand. The caption and frame pictures hold the active look above the
 * inactive one, so the tests pick rows by look.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/graphics/vxgf.h"
#include "platform/ui/form.h"
#include "resources/frm_res.h"
#include "services/language.h"
#include "services/ui/res_icons.h"
#include "services/ui/skin.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

constexpr int kMemLeft = 250;

// The main window as the skin sees it: a frameless form with its caption bar.
class SkinForm : public Form, public SkinHost {
public:
    explicit SkinForm(int width, int height = 200)
    {
        SetBorderStyle(vbBSNone);
        resize(width, height);
        bar = new PictureBox(this);
        bar->setGeometry(0, 0, width, 29);
        bar->SetBackColor(kSkinKey);
        SetCaption("QV Tarnwick 1.3.2 Final");
    }
    SurfaceWidget& SkinSurface() override { return *this; }
    SurfaceWidget& SkinCaptionBar() override { return *bar; }
    int32_t SkinMemoryGaugeLeft() override { return kMemLeft; }
    std::string SkinCaption() override { return Caption(); }
    bool SkinMaximized() override { return maximized; }
    void SkinSetRegion(const QRegion& r) override
    {
        region = r;
        SetWindowRegion(r);
        ++regions;
    }

    PictureBox* bar;
    bool maximized = false;
    QRegion region;
    int regions = 0;
};

// A caption picture of one colour per look, with or without the rounded corners in magenta.
Picture PlainCaption(bool corners)
{
    // Two looks of 29 rows: 0 to 28 active, 29 to 57 inactive.
    QImage img(30, 58, QImage::Format_RGB32);
    for (int y = 0; y < 58; ++y)
        for (int x = 0; x < 30; ++x)
            img.setPixel(x, y, y < 29 ? 0xFF2050A0 : 0xFF8090A0);
    if (corners) {
        // Key pixels per row at each side: 5 + 3 + 2 + 1 + 1 = 12 a corner, repeated in both
        // halves so that each look has its own.
        const int cut[] = {5, 3, 2, 1, 1};
        for (int half = 0; half < 2; ++half)
            for (int y = 0; y < 5; ++y)
                for (int i = 0; i < cut[y]; ++i) {
                    img.setPixel(i, half * 29 + y, 0xFFFF00FF);
                    img.setPixel(29 - i, half * 29 + y, 0xFFFF00FF);
                }
    }
    return Picture_FromImage(img);
}

class Skin : public UiTest {
protected:
    void SetUp() override
    {
        Lang_Init();
        frmRes.Load();
        // The handles are global and outlive a test, so a later test finds them loaded; frmRes is
        // loaded and unloaded around each test.
        if (!g_dibIcons[kIconMAIN])
            LoadResIcons();
    }
    void TearDown() override { frmRes.Unload(); }
};

// Alpha is forced to 255, so pixels compare by colour alone whatever the image keeps in that byte.
QRgb Pixel(const Picture& p, int x, int y) { return p->image.pixel(x, y) | 0xFF000000u; }
QRgb Pixel(SurfaceWidget& s, int x, int y) { return s.Image().pixel(x, y) | 0xFF000000u; }

TEST_F(Skin, OurArtCutsTwelvePixelsFromEachTopCorner)
{
    const SkinPictures art = SkinPictures_FromRes();
    ASSERT_TRUE(art.caption && art.frameLeft && art.frameRight && art.frameBottom && art.mainIcon);
    const int W = 300, H = 200;
    // Pixels missing per row at either side; row 5 is already whole. One corner loses 12 and both
    // lose 24. In row 0 of a 300 wide form these are x 0 to 4 and 295 to 299.
    const int cut[] = {5, 3, 2, 1, 1, 0};
    for (bool active : {true, false}) {
        SkinForm form(W, H);
        Skin_Draw(form, art, active);
        EXPECT_EQ(form.regions, 1);
        int missing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool cutAway = y < 6 && (x < cut[y] || x >= W - cut[y]);
                EXPECT_EQ(form.region.contains(QPoint(x, y)), !cutAway) << x << "," << y << " active " << active;
                missing += !form.region.contains(QPoint(x, y));
            }
        EXPECT_EQ(missing, 24);
        EXPECT_EQ(form.WindowRegion(), form.region);
        Snapshot(form, active ? "skin_active" : "skin_inactive");
    }
}

TEST_F(Skin, EachLookPaintsItsHalfOfTheFourPictures)
{
    const SkinPictures art = SkinPictures_FromRes();
    const int W = 300, H = 200;
    // 0 is the active look. Its rows start at a * 29 in the caption, a * 3 in the side frames and
    // a * 4 in the bottom frame, so caption row 27 is picture row 27 or 56.
    for (int a : {0, 1}) {
        SkinForm form(W, H);
        Skin_Draw(form, art, a == 0);
        // Caption centre (1:1 vertically), left and right frame centres, bottom frame centre.
        EXPECT_EQ(Pixel(*form.bar, 150, 27), Pixel(art.caption, 15, a * 29 + 27));
        EXPECT_EQ(Pixel(*form.bar, 3, 27), Pixel(art.caption, 3, a * 29 + 27));
        EXPECT_EQ(Pixel(form, 0, 100), Pixel(art.frameLeft, 0, a * 3 + 1));
        EXPECT_EQ(Pixel(form, 3, 100), Pixel(art.frameLeft, 3, a * 3 + 1));
        EXPECT_EQ(Pixel(form, W - 1, 100), Pixel(art.frameRight, 3, a * 3 + 1));
        EXPECT_EQ(Pixel(form, 150, H - 4), Pixel(art.frameBottom, 5, a * 4));
        EXPECT_EQ(Pixel(form, 150, H - 1), Pixel(art.frameBottom, 5, a * 4 + 3));
        EXPECT_EQ(Pixel(form, 1, H - 1), Pixel(art.frameBottom, 1, a * 4 + 3));
        EXPECT_EQ(Pixel(form, W - 2, H - 1), Pixel(art.frameBottom, art.frameBottom->width() - 2, a * 4 + 3));
    }
}

TEST_F(Skin, TitleAndMemoryLabelStandInWhiteWithBlackCopiesOnlyWhenActive)
{
    // Only the caption is given; frames and icon are left out, so the bar shows nothing but flat
    // colour and text.
    SkinPictures plain;
    plain.caption = PlainCaption(false);
    for (bool active : {true, false}) {
        SkinForm form(300);
        Skin_Draw(form, plain, active);
        // What the text should look like, from the same caption bar painted by hand.
        PictureBox expected;
        expected.resize(300, 29);
        // SetBackColor takes blue, green, red: 0x00A05020 is the caption picture's 0xFF2050A0.
        expected.SetBackColor(active ? 0x00A05020 : 0x00A09080);
        expected.SetFont(FontSpec{"Tahoma", 9});
        const std::string title = form.Caption();
        const int T = expected.TextWidth(g_sLang_Memory);
        auto print = [&](uint32_t colour, int x, int y, const std::string& text) {
            expected.SetForeColor(colour);
            expected.CurrentX = x;
            expected.CurrentY = y;
            expected.Print(text);
        };
        // Two black copies stand one pixel higher, one to the left and one to the right of the
        // white text. They are printed first, so that white covers them where they overlap.
        if (active) {
            print(0, 25, 7, title);
            print(0, 27, 7, title);
            print(0, kMemLeft - T - 7, 7, g_sLang_Memory);
            print(0, kMemLeft - T - 5, 7, g_sLang_Memory);
        }
        print(0xFFFFFF, 26, 8, title);
        print(0xFFFFFF, kMemLeft - T - 6, 8, g_sLang_Memory);
        int white = 0, black = 0, wrong = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 300; ++x) {
                const QRgb got = Pixel(*form.bar, x, y);
                wrong += got != Pixel(expected, x, y);
                white += got == 0xFFFFFFFF;
                black += got == 0xFF000000;
            }
        EXPECT_EQ(wrong, 0) << "active " << active;
        EXPECT_GT(white, 50);
        EXPECT_EQ(black > 0, active);
        // The white label ends 6 pixels left of the gauge.
        int rightmostWhite = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 150; x < 300; ++x)
                if (Pixel(*form.bar, x, y) == 0xFFFFFFFF)
                    rightmostWhite = std::max(rightmostWhite, x);
        // With the label printed at 250 - T - 6, its last column is at most 243. The last letter
        // may end in empty columns, so anything down to 241 will do.
        EXPECT_LE(rightmostWhite, kMemLeft - 7);
        EXPECT_GE(rightmostWhite, kMemLeft - 9);
    }
}

TEST_F(Skin, TheProgramsPictureIsBlendedAt6x8)
{
    SkinPictures plain;
    plain.caption = PlainCaption(true);
    std::vector<uint8_t> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 0;        // blue
        px[i + 1] = 200;  // green
        px[i + 2] = 0;    // red
        px[i + 3] = 255;
    }
    plain.mainIcon = VXGF_Read_Buf(px.data(), px.size(), 16, 16);
    SkinForm form(300);
    Skin_Draw(form, plain, true);
    // A 16 x 16 picture at 6,8 covers x 6 to 21 and y 8 to 23; green 200 is 0xC8. The next two
    // checks look one pixel outside.
    EXPECT_EQ(Pixel(*form.bar, 6, 8), 0xFF00C800u);
    EXPECT_EQ(Pixel(*form.bar, 21, 23), 0xFF00C800u);
    EXPECT_NE(Pixel(*form.bar, 5, 8), 0xFF00C800u);
    EXPECT_NE(Pixel(*form.bar, 6, 24), 0xFF00C800u);
    VXGF_DIB_Free(plain.mainIcon);
}

TEST_F(Skin, MaximisedStillPaintsButCutsNothing)
{
    const SkinPictures art = SkinPictures_FromRes();
    SkinForm form(300);
    form.maximized = true;
    Skin_Draw(form, art, true);
    // The whole form, where the normal look would lack 24 pixels.
    EXPECT_EQ(form.region, QRegion(0, 0, 300, 200));
    EXPECT_EQ(Pixel(*form.bar, 150, 27), Pixel(art.caption, 15, 27));
    EXPECT_EQ(Pixel(form, 0, 100), Pixel(art.frameLeft, 0, 1));
    // Square corners: no key colour is left to show.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_NE(Pixel(*form.bar, x, y), 0xFFFF00FFu) << x << "," << y;
    Snapshot(*form.bar, "skin_maximised_caption");
}

TEST_F(Skin, TheRegionLacksExactlyTheKeyPixelsOfTheCornersAtAnyWidth)
{
    struct Case {
        bool corners;
        int width;
        // Pixels the region lacks, or -1 where the total is not checked: at 8 or 3 wide the two
        // six-pixel corner areas overlap, and the pixel-by-pixel check has to do.
        int missing;
    };
    const Case cases[] = {{true, 300, 24}, {true, 40, 24}, {true, 8, -1}, {true, 3, -1}, {false, 300, 0}};
    for (const Case& c : cases) {
        SkinPictures plain;
        plain.caption = PlainCaption(c.corners);
        SkinForm form(c.width);
        Skin_Draw(form, plain, true);
        int missing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Read from the painted bar, so the region is held against what is really drawn
                // there.
                const bool key = y < 6 && (x < 6 || x >= c.width - 6) && Pixel(*form.bar, x, y) == 0xFFFF00FF;
                EXPECT_EQ(form.region.contains(QPoint(x, y)), !key) << c.width << ": " << x << "," << y;
                missing += !form.region.contains(QPoint(x, y));
            }
        if (c.missing >= 0) {
            EXPECT_EQ(missing, c.missing) << c.width;
        }
    }
}

TEST_F(Skin, DrawingRunsNoOtherEventOnTheWay)
{
    SkinForm form(300);
    bool ran = false;
    // Both wait for the event loop, one as a timer and one as a posted call, so they would show if
    // Skin_Draw processed events while the window is half painted.
    QTimer::singleShot(0, [&] { ran = true; });
    QMetaObject::invokeMethod(&form, [&] { ran = true; }, Qt::QueuedConnection);
    Skin_Draw(form, SkinPictures_FromRes(), true);
    EXPECT_FALSE(ran);
    // Shows that the two were really pending, without which the check before would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

} // namespace
