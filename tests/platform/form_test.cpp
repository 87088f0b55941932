/*
 * Drives forms, controls and the platform choice through short scenarios and checks window state,
 * position, masks, hit testing and enabled flags. Most tests run on the shared UI fixture under
 * the alias FormTest; the two that show no window use plain TEST. Input is injected with the
 * Pointer_ calls or with Qt events sent by hand. Tests that hit-test or inject input first show
 * the window and let Qt process its pending events, then act, and advance the clock where a drag
 * is followed. Signals are counted or sampled by lambdas that capture locals by reference.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform/ui/alpha_window.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "platform/ui/user_control.h"
#include "support/ui_test_env.h"

namespace {

using FormTest = UiTest;

TEST_F(FormTest, TheTestScreenHoldsTheWholeMainWindowAndAControlAtX944)
{
    // An assertion, not an expectation: on a narrower screen the control, at x 944 to 1003, could
    // lie off the screen and the hit test below would tell nothing.
    ASSERT_GE(QGuiApplication::primaryScreen()->geometry().width(), 1024);
    Form window;
    window.SetBorderStyle(Form::vbBSNone);
    window.setGeometry(0, 0, 1024, 736);
    // The window is the parent and deletes the control, so the raw pointer needs no delete of its
    // own.
    auto* control = new PictureBox(&window);
    control->setGeometry(944, 700, 60, 20);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowFromPoint(control->mapToGlobal(QPoint(5, 5))), control);
}

TEST_F(FormTest, StateChangesRaiseResizeAndActivationCanBeInjected)
{
    Form window;
    window.resize(300, 200);
    window.show();
    int resizes = 0;
    QObject::connect(&window, &SurfaceWidget::Resize, [&] { ++resizes; });
    window.SetWindowState(Form::vbMinimized);
    EXPECT_EQ(window.WindowState(), Form::vbMinimized);
    // At least one, since a single state change may be reported as more than one resize.
    EXPECT_GE(resizes, 1);
    // The restore is measured against the count after minimising; comparing with zero would pass
    // on the minimise alone.
    const int afterMinimise = resizes;
    window.SetWindowState(Form::vbNormal);
    EXPECT_EQ(window.WindowState(), Form::vbNormal);
    EXPECT_GT(resizes, afterMinimise);

    int changes = 0;
    QObject::connect(&window, &Form::ActiveChanged, [&] { ++changes; });
    window.activateWindow();
    QCoreApplication::processEvents();
    Form other;
    other.show();
    other.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.IsActive());
    EXPECT_GE(changes, 1);

    // The real state is inactive here, so true contradicts it and shows that the override wins.
    // False then agrees with it, and nullopt hands the answer back to Qt's isActiveWindow.
    window.SetActiveOverride(true);
    EXPECT_TRUE(window.IsActive());
    window.SetActiveOverride(false);
    EXPECT_FALSE(window.IsActive());
    window.SetActiveOverride(std::nullopt);
    EXPECT_EQ(window.IsActive(), window.isActiveWindow());
}

TEST_F(FormTest, TheRegionIsTheWindowsMask)
{
    Form window;
    window.resize(40, 30);
    QRegion region(0, 0, 40, 30);
    // Cutting 2 x 1 pixels from the top left corner leaves 1200 - 2 = 1198 pixels in a shape that
    // is no rectangle, so a mask reduced to its bounds would not compare equal.
    region -= QRegion(0, 0, 2, 1);
    window.SetWindowRegion(region);
    EXPECT_EQ(window.WindowRegion(), region);
    window.SetWindowRegion(QRegion());
    EXPECT_TRUE(window.WindowRegion().isEmpty());
}

TEST_F(FormTest, ShowingWithoutActivatingHintsTheWindowSystemWhileShowing)
{
    Form main;
    main.resize(200, 100);
    main.show();
    main.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(main.isActiveWindow());
    Form other;
    other.resize(50, 50);
    bool hinted = false;
    // The attribute is on only during the call and can't be read afterwards, so the Resize raised
    // while showing samples it. If no Resize comes, the flag stays false and the test fails.
    QObject::connect(&other, &Form::Resize, [&] { hinted = other.testAttribute(Qt::WA_ShowWithoutActivating); });
    Window_ShowNoActivate(&other);
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(hinted); // the window system is told while the window is shown
    EXPECT_FALSE(other.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(FormTest, ACaptionDragMovesTheWindowByHandWithoutTheWindowSystemsMove)
{
    Form window;
    window.SetBorderStyle(Form::vbBSNone);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    QCoreApplication::processEvents();
    const QPoint start = window.pos();
    Pointer_Move(window.mapToGlobal(QPoint(50, 10)));
    Pointer_Press(vbLeftButton);
    Window_StartSystemMove(&window); // the offscreen platform has no move of its own
    EXPECT_EQ(GetCapture(), nullptr);
    // The argument is worked out before the window moves, so the pointer goes from (50, 10) to
    // (80, 30) in the window's old coordinates and the expected shift is (30, 20).
    Pointer_Move(window.mapToGlobal(QPoint(80, 30)));
    Clock_Advance(kHoverPollMs);
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    Pointer_Release(vbLeftButton);
    // The clock advances between the release and the next move, so the drag can end while the
    // pointer is still at the drop point.
    Clock_Advance(kHoverPollMs);
    // This is (100, 100) from the moved window's corner. A drag still live would bring the grab
    // point (50, 10) there and shift the window by another (50, 90).
    Pointer_Move(window.mapToGlobal(QPoint(0, 0)) + QPoint(100, 100));
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

TEST_F(FormTest, ATapOrAnotherButtonOnTheCaptionMovesNothing)
{
    Form window;
    window.SetBorderStyle(Form::vbBSNone);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    QCoreApplication::processEvents();
    // No case may move the window, so they share one and compare with the same start.
    const QPoint start = window.pos();
    struct Case {
        const char* what;
        int16_t button;
        bool releasedFirst;
    };
    // A tap is pressed and released before the press is handled; the window system's
    // move ends with the left button's release only, so another button starts none.
    for (const Case c : {Case{"a tap", vbLeftButton, true}, Case{"the right button", vbRightButton, false},
                         Case{"the middle button", vbMiddleButton, false}}) {
        SCOPED_TRACE(c.what);
        Pointer_Move(window.mapToGlobal(QPoint(50, 10)));
        Pointer_Press(c.button);
        // The tap lets go here, so no button is down when the move is requested.
        if (c.releasedFirst)
            Pointer_Release(c.button);
        Window_StartSystemMove(&window);
        // This is (40, 30) away from the press, so a drag wrongly begun would show as that shift.
        Pointer_Move(window.mapToGlobal(QPoint(90, 40)));
        Clock_Advance(10 * kHoverPollMs);
        EXPECT_EQ(window.pos(), start);
        // The other buttons are let go after the check, so the next case starts with none held.
        if (!c.releasedFirst)
            Pointer_Release(c.button);
    }
}

TEST(AlphaWindowSeenRegion, IsThePixelsWithAlphaAboveZero)
{
    // Rows of a picture: '#' alpha 255, '+' alpha 1, '.' alpha 0.
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        int rects; // after identical rows are joined
    };
    const Case cases[] = {
        {"nothing seen", {"...", "..."}, 0},
        {"everything", {"##", "#+"}, 1},
        {"two runs in a row", {"#.+#"}, 2},
        {"identical rows join", {".##.", ".#+.", ".##.", "#..#"}, 3},
        {"an empty row between", {"#.", "..", "#."}, 2},
        {"a frame", {"###", "#.#", "###"}, 4},
    };
    for (const Case& c : cases) {
        // The first row gives the width, so a case needs at least one row and all its rows must be
        // equally long.
        const int w = static_cast<int>(std::strlen(c.rows[0])), h = static_cast<int>(c.rows.size());
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        QRegion expected;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const char p = c.rows[static_cast<size_t>(y)][x];
                const int a = p == '#' ? 255 : p == '+' ? 1 : 0;
                // Premultiplied white: in this format no colour channel may exceed alpha, and
                // setPixel stores the value as given.
                picture.setPixel(x, y, qRgba(a, a, a, a));
                if (a)
                    expected += QRect(x, y, 1, 1);
            }
        const QRegion seen = AlphaWindow_SeenRegion(picture);
        EXPECT_EQ(seen, expected) << c.what;
        // Rows with the same runs form one rectangle. In the joining case three rows give one and
        // the last row's two runs give two more, 3 in all; the frame needs 1 + 2 + 1 = 4.
        EXPECT_EQ(seen.rectCount(), c.rects) << c.what;
    }
}

TEST_F(FormTest, TheAlphaWindowIsAFramelessToolWindowThatTakesNoFocus)
{
    AlphaWindow window;
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(window.windowType(), Qt::Tool);
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qPremultiply(qRgba(255, 255, 255, 128)));
    window.SetPicture(picture);
    EXPECT_EQ(window.size(), QSize(3, 2));
    QImage shown(window.size(), QImage::Format_ARGB32_Premultiplied);
    // The opaque blue shows how the window paints. Blending half white over it would give blue 128
    // + 127 = 255 and alpha 255; the expected 128 in all four channels means the picture replaces
    // what was there.
    shown.fill(qRgba(0, 0, 255, 255));
    window.render(&shown);
    EXPECT_EQ(shown.pixel(2, 1), qRgba(128, 128, 128, 128));

    // Shown over the active window, it leaves that one active (platforms that activate
    // every window shown get the activation handed back).
    Form main;
    main.resize(200, 100);
    main.show();
    main.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(main.isActiveWindow());
    window.show();
    // Activation changes may arrive over several rounds of events, so checking after one could be
    // too early.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(main.isActiveWindow());
}

TEST(QtPlatform, X11IsTheDefaultWhereThereIsADisplay)
{
    struct Case {
        const char* platform; // nullptr: unset
        const char* display;
        const char* chosen;
    };
    // An empty platform counts as unset, an explicit choice is kept, and without a display nothing
    // is chosen.
    const Case cases[] = {
        {nullptr, ":0", "xcb"},
        {"", ":0", "xcb"},
        {"wayland", ":0", "wayland"},
        {nullptr, nullptr, nullptr},
        {"offscreen", nullptr, "offscreen"},
    };
    // The value is copied because later setenv calls may invalidate the pointer from getenv.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // The environment belongs to the whole process, so both variables are put back at the end. The
    // checks in between are expectations, which don't leave the function before that.
    const auto oldPlatform = keep("QT_QPA_PLATFORM"), oldDisplay = keep("DISPLAY");
    for (const Case& c : cases) {
        put("QT_QPA_PLATFORM", c.platform);
        put("DISPLAY", c.display);
        UI_ChooseQtPlatform();
        const char* now = std::getenv("QT_QPA_PLATFORM");
        // Optionals keep an unset variable apart from an empty one and avoid building a string
        // from a null pointer.
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt,
                  c.chosen ? std::optional<std::string>(c.chosen) : std::nullopt)
            << (c.platform ? c.platform : "(unset)");
    }
    put("QT_QPA_PLATFORM", oldPlatform ? oldPlatform->c_str() : nullptr);
    put("DISPLAY", oldDisplay ? oldDisplay->c_str() : nullptr);
}

TEST_F(FormTest, LabelsAreWindowlessButStillClicked)
{
    Form window;
    window.setGeometry(50, 50, 200, 100);
    // Declared after the window, so it is destroyed first and leaves its parent; otherwise the
    // window would delete an object on the stack.
    Label label(&window);
    label.setGeometry(10, 10, 80, 20);
    label.SetCaption("Цвет");
    window.show();
    QCoreApplication::processEvents();
    const QPoint over = label.mapToGlobal(QPoint(5, 5));
    EXPECT_EQ(WindowFromPoint(over), &window);
    int downs = 0, clicks = 0, dbl = 0;
    QObject::connect(&window, &SurfaceWidget::MouseDown, [&](int16_t&, int16_t&, float&, float&) { ++downs; });
    QObject::connect(&label, &Label::Click, [&] { ++clicks; });
    QObject::connect(&label, &Label::DblClick, [&] { ++dbl; });
    Pointer_Move(over);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(downs, 1); // the container has it
    // The Qt events that reach the container click the label under them.
    auto send = [&](QEvent::Type type, QPoint at) {
        // The fifth argument is the set of buttons still down after the event, so it is empty for
        // a release.
        QMouseEvent e(type, QPointF(at), QPointF(window.mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(15, 15));
    send(QEvent::MouseButtonRelease, QPoint(15, 15));
    // The count runs from the start of the test, so it also shows that the injected pair above
    // raised no click.
    EXPECT_EQ(clicks, 1);
    // The label spans x 10 to 89, so 150 is off it. Both halves of a click must fall on the label,
    // and neither pair adds to the count.
    send(QEvent::MouseButtonPress, QPoint(15, 15));
    send(QEvent::MouseButtonRelease, QPoint(150, 15)); // released off the label
    send(QEvent::MouseButtonPress, QPoint(150, 15));
    send(QEvent::MouseButtonRelease, QPoint(15, 15)); // pressed off it
    EXPECT_EQ(clicks, 1);
    send(QEvent::MouseButtonDblClick, QPoint(15, 15));
    EXPECT_EQ(dbl, 1);
}

TEST_F(FormTest, AControlInADisabledContainerKeepsItsOwnEnabledFlag)
{
    Form window;
    auto* page = new PictureBox(&window);
    auto* control = new UserControl(page);
    auto* off = new UserControl(page);
    off->setEnabled(false);
    page->setEnabled(false);
    // isEnabled takes the ancestors into account, Enabled only the control's own flag. Enabling
    // the page again therefore brings back this control but not the one switched off by itself.
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(control->Enabled());
    EXPECT_FALSE(off->Enabled());
    page->setEnabled(true);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(off->Enabled());
}

} // namespace
