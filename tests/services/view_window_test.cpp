/*
 * Checks the floating preview window, which shows a picture with its transparency, and the alpha
 * scaling of its pixels. The fixture shows a main window, fetches the frmView and attaches it; a
 * test then passes a DIB handle to View_DrawDIB and reads the resulting size, picture, mask and
 * visibility. The preview appears just for a 32-bit frame while g_bAlphaView is set and the main
 * window is on view. Options and flag are global, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <QGuiApplication>
#include <QScreen>

#include "platform/graphics/dib.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "services/options.h"
#include "services/ui/view_window.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

using Px = std::array<uint8_t, 4>; // blue, green, red, alpha

TEST(PremultiplyAlpha, ScalesColourByAlphaTruncated)
{
    struct Case {
        Px in, out;
    };
    // Each colour becomes colour * alpha / 255, cut and not rounded: 200 * 100 / 255 is 78, 1 *
    // 100 / 255 is 0, and 254 at alpha 1 falls to 0 though 254 / 255 is nearly 1. Alpha itself
    // stays.
    const Case cases[] = {
        {{255, 255, 255, 128}, {128, 128, 128, 128}},
        {{200, 100, 50, 0}, {0, 0, 0, 0}},
        {{200, 100, 50, 255}, {200, 100, 50, 255}},
        {{200, 100, 1, 100}, {78, 39, 0, 100}},
        {{255, 254, 3, 1}, {1, 0, 0, 1}},
        {{255, 255, 255, 254}, {254, 254, 254, 254}},
    };
    for (const Case& c : cases) {
        Px p = c.in;
        PremultiplyAlpha(p.data(), p.size());
        EXPECT_EQ(p, c.out) << int(c.in[3]);
    }
    Px untouched = {9, 9, 9, 0};
    PremultiplyAlpha(untouched.data(), 3); // no whole pixel
    EXPECT_EQ(untouched, (Px{9, 9, 9, 0}));
}

// A DIB whose pixel (x, y), counted from the top, is (x, y, 40, alpha).
HDIB MakeDib(int w, int h, int bpp, uint8_t alpha = 255)
{
    DibPixels px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row y is stored at h - 1 - y: with h = 3 the top row goes last. The x and y kept as
            // colours wrap at 256, which matters for the screen-wide frames.
            uint8_t* p = px.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4; // bottom row first
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 40;
            p[3] = alpha;
        }
    return Dib_New(w, h, bpp, std::move(px));
}

class FloatingPreview : public UiTest {
protected:
    void SetUp() override
    {
        // Set before the view is fetched; the placement test likewise unloads the view before it
        // tries the other value.
        g_Options.ViewOnTop = true;
        main.resize(400, 300);
        main.show();
        main.activateWindow();
        QCoreApplication::processEvents();
        view = &frmView_Get();
        view->SetMainWindow(&main);
        g_bAlphaView = true;
    }
    void TearDown() override
    {
        frmView_Unload();
        g_bAlphaView = false;
        g_Options = OptionsData{};
        // The fixture owns the handles in this list and frees them after the view that showed them
        // is gone.
        for (HDIB d : dibs)
            VXGF_DIB_Free(d);
    }
    HDIB Dib(int w, int h, int bpp = 32, uint8_t alpha = 255)
    {
        dibs.push_back(MakeDib(w, h, bpp, alpha));
        return dibs.back();
    }

    Form main;
    frmView* view = nullptr;
    std::vector<HDIB> dibs;
};

TEST_F(FloatingPreview, IsPlacedFromTheScreensCornerAndKeptOnTop)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On an 800 x 600 screen this is 540, 280.
    EXPECT_EQ(view->pos(), QPoint(screen.width() - 260, screen.height() - 320));
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    frmView_Unload();
    g_Options.ViewOnTop = false;
    EXPECT_FALSE(frmView_Get().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(FloatingPreview, ShowsA32BitFrameFlippedAndPremultipliedWithoutActivation)
{
    view->View_DrawDIB(Dib(4, 3, 32, 128));
    // Several rounds, so that an activation caused by showing the view would have arrived before
    // the main window is asked.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(4, 3));
    const QImage& shown = view->Picture();
    ASSERT_EQ(shown.format(), QImage::Format_ARGB32_Premultiplied);
    // At x 3, y 2 this gives red 40 * 128 / 255 = 20, green 256 / 255 = 1 and blue 384 / 255 = 1.
    // Rows left unflipped would show in green.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(shown.pixel(x, y), qRgba(40 * 128 / 255, y * 128 / 255, x * 128 / 255, 128)) << x << "," << y;
    EXPECT_TRUE(main.isActiveWindow());

    // White at alpha 128 reads 128 grey; a 1 x 1 frame makes a 1 x 1 window where it was.
    std::vector<uint8_t> white = {255, 255, 255, 128};
    dibs.push_back(VXGF_Read_Buf(white.data(), white.size(), 1, 1));
    const QPoint at = view->pos();
    view->View_DrawDIB(dibs.back());
    EXPECT_EQ(view->size(), QSize(1, 1));
    EXPECT_EQ(view->pos(), at);
    EXPECT_EQ(view->Picture().pixel(0, 0), qRgba(128, 128, 128, 128));
}

TEST_F(FloatingPreview, HidesForEverythingButA32BitFrameWithTheAlphaViewOn)
{
    const HDIB good = Dib(5, 5);
    struct Case {
        const char* what;
        HDIB dib;
        bool alphaView;
    };
    const Case cases[] = {
        {"24-bit", Dib(5, 5, 24), true},
        {"handle 0", 0, true},
        {"freed handle", 0x7FFFFFF0, true},
        {"alpha view off", good, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a visible preview, so the hiding is a change and not a leftover.
        g_bAlphaView = true;
        view->View_DrawDIB(good);
        ASSERT_TRUE(view->isVisible());
        g_bAlphaView = c.alphaView;
        view->View_DrawDIB(c.dib);
        EXPECT_FALSE(view->isVisible()) << c.what;
    }
}

TEST_F(FloatingPreview, IsNeverShownWithoutTheMainWindow)
{
    view->View_DrawDIB(Dib(5, 5));
    ASSERT_TRUE(view->isVisible());
    main.showMinimized();
    // Hidden at once, without events being run. A frame drawn meanwhile does not bring it back;
    // after showNormal the test draws again.
    EXPECT_FALSE(view->isVisible());
    view->View_DrawDIB(Dib(5, 5));
    EXPECT_FALSE(view->isVisible());
    main.showNormal();
    view->View_DrawDIB(Dib(5, 5));
    EXPECT_TRUE(view->isVisible());
    main.hide();
    EXPECT_FALSE(view->isVisible());
    view->View_DrawDIB(Dib(5, 5));
    EXPECT_FALSE(view->isVisible());
}

TEST_F(FloatingPreview, IsClippedToTheScreen)
{
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    view->View_DrawDIB(Dib(room.width() + 50, 7));
    EXPECT_EQ(view->size(), QSize(room.width(), 7));
    // The top rows of a tall frame.
    view->View_DrawDIB(Dib(3, room.height() + 9));
    EXPECT_EQ(view->size(), QSize(3, room.height()));
    // Green holds the frame's row and alpha is 255, so 0 and 5 show that the view starts at the
    // top and loses the 9 bottom rows.
    EXPECT_EQ(qGreen(view->Picture().pixel(2, 0)), 0);
    EXPECT_EQ(qGreen(view->Picture().pixel(2, 5)), 5);
}

TEST_F(FloatingPreview, OnlyWhatIsSeenTakesTheMouse)
{
    // A 20 x 10 frame whose left half is fully transparent: the mask (the input the
    // window system gives it) is the right half.
    DibPixels px(20 * 10 * 4, 200);
    for (size_t i = 0; i < 20 * 10; ++i)
        px[i * 4 + 3] = i % 20 < 10 ? 0 : 255;
    dibs.push_back(Dib_New(20, 10, 32, std::move(px)));
    view->View_DrawDIB(dibs.back());
    EXPECT_EQ(view->mask(), QRegion(10, 0, 10, 10));
    // Renewed with each frame: a whole one is seen whole, a clear one nowhere.
    view->View_DrawDIB(Dib(30, 12));
    EXPECT_EQ(view->mask(), QRegion(0, 0, 30, 12));
    view->View_DrawDIB(Dib(30, 12, 32, 0));
    EXPECT_TRUE(view->isVisible());
    // Qt takes an empty mask as no mask, which would let the whole window catch the mouse; a
    // region outside the window catches nothing.
    EXPECT_FALSE(view->mask().isEmpty());
    EXPECT_FALSE(view->mask().intersects(view->rect()));
}

TEST_F(FloatingPreview, TheLeftButtonDragsItTheOthersDoNot)
{
    view->View_DrawDIB(Dib(40, 40));
    QCoreApplication::processEvents();
    const QPoint start = view->pos();
    for (int16_t button : {vbLeftButton, vbRightButton, vbMiddleButton}) {
        SCOPED_TRACE(button);
        // Taken anew for each button, since the left one has already moved the view.
        const QPoint from = view->pos();
        Pointer_Move(view->mapToGlobal(QPoint(10, 10)));
        Pointer_Press(button);
        EXPECT_EQ(GetCapture(), nullptr);
        Pointer_Move(view->mapToGlobal(QPoint(10, 10)) + QPoint(-30, -20));
        // One poll period passes with the button down and one after its release, so a late move
        // would show too.
        Clock_Advance(kHoverPollMs);
        Pointer_Release(button);
        Clock_Advance(kHoverPollMs);
        EXPECT_EQ(view->pos(), button == vbLeftButton ? from + QPoint(-30, -20) : from);
    }
    EXPECT_EQ(view->pos(), start + QPoint(-30, -20));
}

} // namespace
