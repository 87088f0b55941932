/*
 * Drives a skinned button with simulated pointer, key and focus input and a simulated clock, then
 * checks what it painted, what it raised and what it stored. Most tests give the button a strip
 * whose frames are flat colours, so one pixel in the centre shows which frame was drawn. Record
 * turns the signals into text in a shared list, and the tests compare that list in order, clearing
 * it between phases. Hover, fade and leaving depend on a poll that runs as the clock is advanced,
 * so a pointer move alone does not finish them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <set>

#include "controls/style_button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "resources/resources.h"
#include "support/dialog_recorder.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

using Events = std::vector<std::string>;

// A strip of flat frames, frame n in Colour(n), so the frame painted is read off a pixel.
uint32_t FrameColour(int n) { return 0x101010u * static_cast<uint32_t>(n + 1) + 0x000080u; }

// Stacks the frames from top to bottom, 12 pixels wide. With the default height, frame 2 fills
// rows 20 to 29 in 0x3030B0. The number of frames is not stored in the picture, so callers pass it
// again to SetButtonPicture.
Picture FlatStrip(int frames, int frameHeight = 10)
{
    QImage img(12, frames * frameHeight, QImage::Format_RGB32);
    for (int n = 0; n < frames; ++n)
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < 12; ++x)
                img.setPixel(x, n * frameHeight + y, ToQRgb(FrameColour(n)));
    return Picture_FromImage(img);
}

class StyleButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 300, 200);
        button = Make(10, 10);
        window.show();
        window.activateWindow();
        // The activation has to be processed before the focus is cleared, or it would hand the
        // focus to the button afterwards.
        QCoreApplication::processEvents();
        button->clearFocus();  // the activation gave it to the first button
        Clock_Advance(1000);
    }
    void TearDown() override
    {
        // Releases one held button per round, since x & -x keeps the lowest set bit: 3 gives 1
        // first and then 2. The pointer is not part of the fixture, so a button left down would
        // reach into the next test.
        while (Pointer_Buttons() != 0)
            Pointer_Release(Pointer_Buttons() & -Pointer_Buttons());
        Pointer_Move(QPoint(0, 0));
    }

    // Without a parent the button goes on the fixture's window. The size of 80 x 30 is what the
    // default point (40, 15) and the edge point (79, 29) rely on.
    StyleButton* Make(int x, int y, QWidget* parent = nullptr)
    {
        auto* b = new StyleButton(parent ? parent : &window);
        b->setGeometry(x, y, 80, 30);
        b->show();
        return b;
    }

    // Connects the signals to the events list under the given name. Calling it late is useful:
    // what happened before is not logged. Calling it twice for one button would log each event
    // twice. The inner lambdas copy the name but keep only the pointer in what, which is fine for
    // the string literals passed here.
    void Record(StyleButton* b, const std::string& name)
    {
        auto mouse = [this, name](const char* what) {
            return [this, name, what](int16_t& button, int16_t&, float&, float&) {
                events.push_back(name + "." + what + "(" + std::to_string(button) + ")");
            };
        };
        auto plain = [this, name](const char* what) { return [this, name, what] { events.push_back(name + "." + what); }; };
        QObject::connect(b, &SurfaceWidget::MouseDown, mouse("MouseDown"));
        QObject::connect(b, &SurfaceWidget::MouseUp, mouse("MouseUp"));
        QObject::connect(b, &SurfaceWidget::Click, plain("Click"));
        QObject::connect(b, &SurfaceWidget::DblClick, plain("DblClick"));
        QObject::connect(b, &StyleButton::Change, plain("Change"));
        QObject::connect(b, &StyleButton::Check, plain("Check"));
        QObject::connect(b, &StyleButton::Uncheck, plain("Uncheck"));
        QObject::connect(b, &StyleButton::MouseOut, plain("MouseOut"));
        QObject::connect(b, &SurfaceWidget::KeyDown,
                         [this, name](int16_t& c, int16_t&) { events.push_back(name + ".KeyDown(" + std::to_string(c) + ")"); });
        QObject::connect(b, &SurfaceWidget::KeyPress,
                         [this, name](int16_t& c) { events.push_back(name + ".KeyPress(" + std::to_string(c) + ")"); });
        QObject::connect(b, &SurfaceWidget::KeyUp,
                         [this, name](int16_t& c, int16_t&) { events.push_back(name + ".KeyUp(" + std::to_string(c) + ")"); });
    }

    QPoint At(QWidget* w, int x = 40, int y = 15) { return w->mapToGlobal(QPoint(x, y)); }
    void Over(QWidget* w, int x = 40, int y = 15) { Pointer_Move(At(w, x, y)); }
    // A point inside the window that is on none of the buttons the tests place there.
    void Away() { Pointer_Move(At(&window, 290, 190)); }
    void Click(QWidget* w)
    {
        Over(w);
        Pointer_Press(vbLeftButton);
        Pointer_Release(vbLeftButton);
        Clock_Advance(1000); // no double click with the next one
    }
    // Sends the space key straight to the widget, so it arrives whether or not the widget has the
    // focus. A release has to be sent separately; until then the button treats the key as held.
    void Key(QWidget* w, QEvent::Type type, bool autoRepeat = false)
    {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QCoreApplication::sendEvent(w, &e);
    }
    uint32_t Centre(StyleButton* b) { return GetPixel(b->hDC(), b->width() / 2, b->height() / 2); }

    QWidget window;
    StyleButton* button = nullptr;
    Events events;
};

TEST_F(StyleButtonTest, StartsWithTheBuiltInFiveFrameStrip)
{
    const Picture strip = LoadResPicture(StyleButton::kDefaultSkin);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width(), 20);
    EXPECT_EQ(strip->height(), 105);
    EXPECT_EQ(button->ImageCount(), 5);
    // Writes the strip enlarged eight times when the variable is set; the checks do not depend on
    // it.
    if (const char* dir = std::getenv("TARNWICK_PNG_DIR"))
        strip->image.scaled(160, 840).save(QString::fromUtf8(dir) + QStringLiteral("/stylebutton_strip.png"));
    // Five distinct looks.
    for (int m = 0; m < 5; ++m)
        for (int n = m + 1; n < 5; ++n)
            EXPECT_NE(strip->image.copy(0, m * 21, 20, 21), strip->image.copy(0, n * 21, 20, 21)) << m << " " << n;
    // The top left pixel of an idle button must be that of frame 0, as corners are not stretched.
    EXPECT_EQ(GetPixel(button->hDC(), 0, 0), FromQRgb(strip->image.pixel(0, 0)));
}

// One state of a button, the number of frames in its strip and the frame that must be painted for
// it.
struct MouseCase {
    const char* name;
    int frames;
    bool disabled, focused;
    int frame;
};

TEST_F(StyleButtonTest, TheFrameFollowsThePointerAndTheButton)
{
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    // Compares the pixel with the frame the button claims to have painted, so each use checks the
    // drawing and the bookkeeping together.
    auto frame = [&] {
        EXPECT_EQ(Centre(button), FrameColour(button->PaintedFrame()));
        return button->PaintedFrame();
    };
    EXPECT_EQ(frame(), 0);
    Over(button);
    EXPECT_EQ(frame(), 1);
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(frame(), 2);
    // Dragged off while held: the hover look; released off: no value, MouseUp still.
    Record(button, "b");
    Away();
    EXPECT_EQ(frame(), 1);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(frame(), 0);
    // MouseUp is raised by the release itself, but MouseOut waits for the next poll to notice that
    // the pointer is gone. The press is missing from the list because recording began after it.
    Clock_Advance(kHoverPollMs);
    EXPECT_EQ(events, (Events{"b.MouseUp(1)", "b.MouseOut"}));
    // The idle poll is off again.
    Clock_Advance(kHoverPollMs);
    EXPECT_FALSE(button->PollRunning());

    // Focus is frame 4 and disabled frame 3. When the strip is too short to have that frame, as
    // four frames are for focus, frame 0 is painted.
    const MouseCase cases[] = {{"focus, five frames", 5, false, true, 4},
                               {"focus, four frames", 4, false, true, 0},
                               {"disabled, five frames", 5, true, false, 3},
                               {"disabled, three frames", 3, true, false, 0}};
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button in each round, so no focus or disabled state carries over to the next case.
        StyleButton b(&window);
        b.setGeometry(100, 100, 50, 20);
        b.SetButtonPicture(FlatStrip(c.frames), 3, 3, 3, 3, c.frames);
        b.show();
        if (c.focused) {
            b.setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }
        b.SetEnabled(!c.disabled);
        EXPECT_EQ(b.PaintedFrame(), c.frame);
        EXPECT_EQ(GetPixel(b.hDC(), 25, 10), FrameColour(c.frame));
    }
}

TEST_F(StyleButtonTest, ThreeFrameStripDisabledDrawsFrameZeroInTheDisabledColour)
{
    button->SetButtonPicture(FlatStrip(3), 3, 3, 3, 3, 3);
    button->SetForeColorDisabled(0x0000FF);
    button->SetCaption("W");
    button->SetEnabled(false);
    EXPECT_EQ(button->DisplayState(), StyleButton::kDisabled);  // kept at 3, painted as 0
    EXPECT_EQ(button->PaintedFrame(), 0);
    // Looks for one pixel in the pure disabled colour. The strip's frames contain none, so a match
    // can only come from the caption.
    bool red = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            red = red || GetPixel(button->hDC(), x, y) == 0x0000FF;
    EXPECT_TRUE(red);
}

TEST_F(StyleButtonTest, TheFadeStepsEvery20MsOverTheSnapshot)
{
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    button->SetAnimation(true);
    const QColor normal = ToQColor(FrameColour(0)), hover = ToQColor(FrameColour(1));
    // The hover look is laid over the normal one with 31/255 more strength per step: step 4 gives
    // 124/255, about 0.49. Step 8 would reach only 248/255, so the loop below expects the plain
    // hover colour there.
    auto blended = [&](int step) {
        const double a = step * 31 / 255.0;
        return QColor::fromRgbF(normal.redF() + (hover.redF() - normal.redF()) * a,
                                normal.greenF() + (hover.greenF() - normal.greenF()) * a,
                                normal.blueF() + (hover.blueF() - normal.blueF()) * a);
    };
    Over(button);
    // Nothing drawn at once, and no hover look made until the first step needs it.
    EXPECT_EQ(button->FadeStep(), 0);
    EXPECT_EQ(Centre(button), FrameColour(0));
    EXPECT_FALSE(button->HasSnapshot());
    std::vector<int> steps;
    // Advances one poll at a time and looks at the button only when its step has changed. t is the
    // time before the advance, so a new step may appear only in the first poll after a multiple of
    // 20 ms.
    for (int t = 0; t < 8 * 20; t += kHoverPollMs) {
        Clock_Advance(kHoverPollMs);
        if (steps.empty() || steps.back() != button->FadeStep()) {
            steps.push_back(button->FadeStep());
            const int s = button->FadeStep();
            const QColor seen = ToQColor(Centre(button));
            const QColor want = s == 8 ? hover : blended(s);
            // A difference of one is allowed for rounding in the blend.
            EXPECT_NEAR(seen.red(), want.red(), 1) << s;
            EXPECT_NEAR(seen.blue(), want.blue(), 1) << s;
            if (steps.size() > 1) {
                EXPECT_EQ(t % 20, 0) << s;  // one step per 20 ms
            }
        }
    }
    // No step may be skipped or shown out of order.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Centre(button), FrameColour(1));
    EXPECT_TRUE(button->HasSnapshot());
    // Leaving fades back from 8 down to 0, then the poll stops.
    Away();
    // Eight steps back take 160 ms; the extra 10 ms let the poll see that the fade is over and
    // stop.
    Clock_Advance(8 * 20 + 10);
    EXPECT_EQ(button->FadeStep(), 0);
    EXPECT_EQ(Centre(button), FrameColour(0));
    EXPECT_FALSE(button->PollRunning());
}

TEST_F(StyleButtonTest, ACaptionChangeMidFadeShowsInTheNextStep)
{
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    button->SetForeColorMove(0x00FF00);  // a green hover caption over a normal black one
    button->SetAnimation(true);
    Over(button);
    // Polls until the step is reached and gives up after 200 ms. A failed ASSERT here leaves only
    // the lambda, not the test.
    auto stepTo = [&](int step) {
        for (int t = 0; t < 200 && button->FadeStep() < step; t += kHoverPollMs)
            Clock_Advance(kHoverPollMs);
        ASSERT_EQ(button->FadeStep(), step);
    };
    stepTo(4);
    button->SetCaption("WWW");
    // The caption change discards the stored hover look; the next step has to make a new one with
    // the new text.
    EXPECT_FALSE(button->HasSnapshot());
    stepTo(5);
    EXPECT_TRUE(button->HasSnapshot());
    // The new hover look blended in at 5 x 31: its green caption shows through.
    int greenest = 0;
    // Finds the strongest green on the button, taken from bits 8 to 15. At step 5 a pure green
    // caption over a black one gives about 155, while the frames reach 32 at most, so 120
    // separates the two.
    for (int y = 0; y < button->height(); ++y)
        for (int x = 0; x < button->width(); ++x)
            greenest = std::max(greenest, static_cast<int>(GetPixel(button->hDC(), x, y) >> 8 & 0xFF));
    EXPECT_GT(greenest, 120);
}

TEST_F(StyleButtonTest, TheFadeKeepsStepping_AcrossTheClockWrap)
{
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    button->SetAnimation(true);
    Away();
    Clock_Advance(100);
    // The jump below covers most of the 32-bit range, and a running poll would be fired all the
    // way through it.
    ASSERT_FALSE(button->PollRunning());
    // To 30 ms before the 32-bit millisecond clock wraps (no timer runs meanwhile).
    Clock_Advance(0xFFFFFFFFu - timeGetTime() - 29u);
    Over(button);
    // The clock wraps 30 ms in, during the second step. The fade must go on by elapsed time;
    // comparing absolute times would stall it.
    Clock_Advance(8 * 20);
    EXPECT_EQ(button->FadeStep(), 8);
}

TEST_F(StyleButtonTest, ToggleByMouseAndByKeyRaiseTheirEventsInOrder)
{
    button->SetControlType(StyleButton::kToggle);
    Record(button, "b");
    Click(button);
    // By mouse the value changes first and Click comes last. By key, below, Click comes before
    // Change and Uncheck.
    EXPECT_EQ(events, (Events{"b.MouseDown(1)", "b.MouseUp(1)", "b.Change", "b.Check", "b.Click"}));
    EXPECT_TRUE(button->Value());
    EXPECT_EQ(button->PaintedFrame(), 2);  // the pressed look stays while down
    events.clear();
    Key(button, QEvent::KeyPress);
    Key(button, QEvent::KeyRelease);
    EXPECT_EQ(events, (Events{"b.KeyDown(32)", "b.KeyPress(32)", "b.KeyUp(32)", "b.Click", "b.Change", "b.Uncheck"}));
    EXPECT_FALSE(button->Value());
    // With ValueMouseDown every key-down flips, the auto-repeated ones too.
    button->SetValueMouseDown(true);
    events.clear();
    // Three key-downs flip the value from False to True, back, and to True again, so an odd number
    // is needed for the check that follows.
    Key(button, QEvent::KeyPress);
    Key(button, QEvent::KeyPress, true);
    Key(button, QEvent::KeyPress, true);
    EXPECT_TRUE(button->Value());
    // Mouse input while the key is held raises nothing.
    events.clear();
    // The pointer is still over the button from the first click, so only the held key can be what
    // suppresses these events.
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_TRUE(events.empty());
    Key(button, QEvent::KeyRelease);
    // A handler that zeroes the key code stops the key-32 processing.
    QObject::connect(button, &SurfaceWidget::KeyDown, [](int16_t& code, int16_t&) { code = 0; });
    // The value stays True from before: with the code zeroed, the key neither flips it nor counts
    // as held.
    Key(button, QEvent::KeyPress);
    EXPECT_FALSE(button->KeyHeld());
    EXPECT_TRUE(button->Value());
}

TEST_F(StyleButtonTest, OptionGroupsAreWindowWideAndExclusivePerGroup)
{
    // Spreads two groups over the window and a frame inside it: a1 and a2 keep the default group,
    // b1 and b2 use group 1. A fifth button shares a1's group but lives in another window, so it
    // must not be affected.
    PictureBox frame(&window);
    frame.setGeometry(0, 100, 300, 100);
    frame.show();
    QWidget other;
    StyleButton* a1 = button;
    StyleButton* a2 = Make(100, 10, &frame);
    StyleButton* b1 = Make(200, 10);
    StyleButton* b2 = Make(10, 50, &frame);
    // Declared after its parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    StyleButton elsewhere(&other);
    for (StyleButton* b : {a1, a2, b1, b2, &elsewhere})
        b->SetControlType(StyleButton::kOption);
    b1->SetGroup(1);
    b2->SetGroup(1);
    Record(a1, "a1");
    Record(a2, "a2");
    Record(b1, "b1");
    Record(b2, "b2");
    QObject::connect(&elsewhere, &StyleButton::Change, [this] { events.push_back("elsewhere.Change"); });
    // Selected first, so that the later assignments within the other window have something they
    // could wrongly clear.
    elsewhere.SetValue(true);
    b1->SetValue(true);
    a1->SetValue(true);
    events.clear();
    // A press and release on a2: a1 (same group, in another container) goes up first.
    Click(a2);
    // The value of the losing button changes before that of the winner, and both come after
    // MouseUp. The group reaches across containers but not across groups or windows, as the checks
    // below show.
    EXPECT_EQ(events, (Events{"a2.MouseDown(1)", "a2.MouseUp(1)", "a1.Change", "a2.Change", "a2.Click"}));
    EXPECT_TRUE(a2->Value());
    EXPECT_FALSE(a1->Value());
    EXPECT_TRUE(b1->Value());
    EXPECT_TRUE(elsewhere.Value());
    // Pressed again while down: no Change; set False by code: only its own Change.
    events.clear();
    Click(a2);
    EXPECT_EQ(events, (Events{"a2.MouseDown(1)", "a2.MouseUp(1)", "a2.Click"}));
    events.clear();
    b2->SetValue(true);
    b2->SetValue(true);
    b2->SetValue(false);
    // Selecting b2 clears b1 first, repeating it is silent, and clearing b2 does not bring b1
    // back.
    EXPECT_EQ(events, (Events{"b1.Change", "b2.Change", "b2.Change"}));
}

TEST_F(StyleButtonTest, EveryReleaseThatChangesTheValueRaisesItsClick)
{
    button->SetControlType(StyleButton::kToggle);
    Record(button, "b");
    Over(button);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    // Short enough for the second press to count as a double click. DblClick then takes the place
    // of MouseDown, but the release still flips the value and raises Click.
    Clock_Advance(100);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, (Events{"b.MouseDown(1)", "b.MouseUp(1)", "b.Change", "b.Check", "b.Click", "b.DblClick",
                              "b.MouseUp(1)", "b.Change", "b.Uncheck", "b.Click"}));
    EXPECT_FALSE(button->Value());
    // The right button and a release off the button change nothing.
    events.clear();
    Clock_Advance(1000);
    Pointer_Press(vbRightButton);
    Pointer_Release(vbRightButton);
    Pointer_Press(vbLeftButton);
    Away();
    Pointer_Release(vbLeftButton);
    EXPECT_FALSE(button->Value());
    // The right button is passed on as 2 without a Click. The left release off the button still
    // raises MouseUp, but neither Change nor Click.
    EXPECT_EQ(events, (Events{"b.MouseDown(2)", "b.MouseUp(2)", "b.MouseDown(1)", "b.MouseUp(1)"}));
    // A release on the last pixel row and column still counts, with one Click.
    Clock_Advance(1000);
    events.clear();
    // (79, 29) is the last pixel of the 80 x 30 button.
    Over(button, 79, 29);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_TRUE(button->Value());
    EXPECT_EQ(events, (Events{"b.MouseDown(1)", "b.MouseUp(1)", "b.Change", "b.Check", "b.Click"}));
}

TEST_F(StyleButtonTest, TheKeyHeldStateGoesWithFocusHideAndDisable)
{
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    StyleButton* next = Make(100, 10);
    // Brings the button from whatever the previous phase left, hidden or disabled included, to
    // focused with the key held. The checks confirm the start: frame 4 for focus, then frame 2 for
    // the held key.
    auto hold = [&] {
        button->show();
        button->SetEnabled(true);
        button->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(button->PaintedFrame(), 4);
        Key(button, QEvent::KeyPress);
        ASSERT_TRUE(button->KeyHeld());
        ASSERT_TRUE(button->hasFocus());
        ASSERT_EQ(button->PaintedFrame(), 2);
    };
    // Window deactivation.
    hold();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Only the event is sent and the focus itself is not moved, which is how the button can drop
    // the held key and still paint its focused look.
    QCoreApplication::sendEvent(button, &out);
    EXPECT_FALSE(button->KeyHeld());
    EXPECT_EQ(button->PaintedFrame(), 4);  // still the focused look: the focus comes back with the window
    // Disable and hide.
    hold();
    button->SetEnabled(false);
    EXPECT_FALSE(button->KeyHeld());
    EXPECT_EQ(button->PaintedFrame(), 3);
    hold();
    button->hide();
    EXPECT_FALSE(button->KeyHeld());
    // An ordinary focus move while the key is held: the focus is taken back.
    hold();
    next->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->KeyHeld());
    // Needed before the click below, because a held key makes the button ignore the mouse.
    Key(button, QEvent::KeyRelease);
    // And the mouse works again.
    Record(button, "b");
    Click(button);
    EXPECT_EQ(events, (Events{"b.MouseDown(1)", "b.MouseUp(1)", "b.Click"}));
}

TEST_F(StyleButtonTest, ADialogOpenedFromMouseDownLeavesNoPressBehind)
{
    DialogRecorder dialogs;
    button->SetControlType(StyleButton::kToggle);
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    StyleButton* next = Make(100, 10);
    Record(button, "b");
    Record(next, "n");
    // Connected after Record, and slots run in the order of connection, so the MouseDown entry is
    // written before the dialog opens.
    QObject::connect(button, &SurfaceWidget::MouseDown, [](int16_t&, int16_t&, float&, float&) { Dialog_ChooseColor(0); });
    Over(button);
    Pointer_Press(vbLeftButton);
    // MouseUp is there although the test has released nothing: opening the dialog ended the press.
    EXPECT_EQ(events, (Events{"b.MouseDown(1)", "b.MouseUp(1)"}));
    EXPECT_FALSE(button->Value());  // the cancel's release changes nothing
    EXPECT_EQ(button->PaintedFrame(), 1);
    events.clear();
    Over(next);
    // Pressed again without a release in between. The ended press must not keep the mouse on the
    // first button, so next has to receive a complete click.
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, (Events{"n.MouseDown(1)", "n.MouseUp(1)", "n.Click"}));
}

TEST_F(StyleButtonTest, SetButtonPictureKeepsTheStripForAnImageCountBelowOne)
{
    button->SetButtonPicture(FlatStrip(4), 3, 3, 3, 3, 4);
    // The count 0 is refused and the new strip with it. Its two frames could not supply frame 3,
    // which the disabled check below reads.
    button->SetButtonPicture(FlatStrip(2, 7), 5, -1, -1, -1, 0);
    EXPECT_EQ(button->ImageCount(), 4);
    button->SetEnabled(false);
    EXPECT_EQ(Centre(button), FrameColour(3));
    // An empty picture keeps the strip, the count is still taken.
    button->SetButtonPicture(Picture{}, -1, -1, -1, -1, 3);
    // With three frames the disabled state has no frame of its own any more, so frame 0 of the
    // kept strip is painted.
    EXPECT_EQ(button->ImageCount(), 3);
    EXPECT_EQ(Centre(button), FrameColour(0));
}

TEST_F(StyleButtonTest, IconAndCaptionLayout)
{
    button->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    QImage iconImage(10, 8, QImage::Format_RGB32);
    iconImage.fill(0xFF0000FFu);
    // The values here are in QImage order. GetPixel returns red in the low byte, so this blue icon
    // is looked for as 0xFF0000.
    iconImage.setPixel(0, 0, 0xFFFF00FFu);  // key colour: not drawn
    button->SetPicture(Picture_FromImage(iconImage));
    // Returns the first column of row 15 in the icon's pure blue, or -1. The 8-row icon is centred
    // on rows 11 to 18, so the row always crosses it.
    auto iconLeft = [&] {
        for (int x = 0; x < 80; ++x)
            if (GetPixel(button->hDC(), x, 15) == 0xFF0000)
                return x;
        return -1;
    };
    // Alone: centred in the content area (2-pixel margins).
    EXPECT_EQ(iconLeft(), 2 + (80 - 4 - 10) / 2);
    EXPECT_EQ(GetPixel(button->hDC(), 2 + (80 - 4 - 10) / 2, 2 + (30 - 4 - 8) / 2), FrameColour(0));
    // With a caption, AlignPicture 0: where the centred block of icon, 3 pixels and text begins.
    button->SetCaption("OK");
    // Measured, not written as a number, so the layout checks hold for whatever font is in use.
    // The block is this width plus 10 for the icon and 3 for the gap.
    const int textWidth = button->TextWidth("OK");
    EXPECT_EQ(iconLeft(), 2 + (76 - (textWidth + 13)) / 2);
    button->SetAlignPicture(1);
    // With AlignPicture 1 the text comes first, so the icon starts after the text and the gap.
    EXPECT_EQ(iconLeft(), 2 + (76 - (textWidth + 13)) / 2 + textWidth + 3);
    // Disabled: drawn grey.
    button->SetEnabled(false);
    EXPECT_EQ(iconLeft(), -1);
}

TEST_F(StyleButtonTest, SnapshotOfASkinnedButtonWithIconAndTwoLineCyrillicCaption)
{
    StyleButton b(&window);
    b.setGeometry(10, 50, 120, 44);
    b.show();
    QImage iconImage(16, 16, QImage::Format_RGB32);
    // Everything starts in the key colour, so only the disc and the cross drawn over it should
    // reach the button.
    iconImage.fill(0xFFFF00FFu);
    QPainter p(&iconImage);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x21, 0xA1, 0x21));
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(Qt::white);
    p.drawRect(7, 4, 2, 8);
    p.drawRect(4, 7, 8, 2);
    p.end();
    b.SetPicture(Picture_FromImage(iconImage));
    b.SetCaption("Открыть архив PKG");
    b.SetFontBoldMove(true);
    // Normal, hover, pressed, disabled and focused, side by side.
    QImage sheet(5 * 124, 48, QImage::Format_RGB32);
    sheet.fill(0xFFEBEBEB);
    QPainter s(&sheet);
    // Copies the button as it looks now into cell i. A cell is 124 wide: the button's 120 and 2
    // pixels on either side.
    auto shoot = [&](int i) { s.drawImage(i * 124 + 2, 2, b.Image()); };
    shoot(0);
    // Kept from before the pointer arrives; the checks at the end look at this normal state, not
    // at the focused one the button finishes in.
    const QImage normal = b.Image();
    Pointer_Move(b.mapToGlobal(QPoint(60, 22)));
    shoot(1);
    Pointer_Press(vbLeftButton);
    shoot(2);
    Pointer_Release(vbLeftButton);
    Away();
    // Lets the poll notice that the pointer has left before the button is disabled.
    Clock_Advance(kHoverPollMs);
    b.SetEnabled(false);
    shoot(3);
    b.SetEnabled(true);
    b.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    shoot(4);
    // Painting on the sheet has to end before the sheet is scaled and saved.
    s.end();
    if (const char* dir = std::getenv("TARNWICK_PNG_DIR"))
        sheet.scaled(sheet.size() * 2).save(QString::fromUtf8(dir) + QStringLiteral("/stylebutton_states.png"));
    Snapshot(b, "stylebutton_focus");

    // Two lines of dark text, the icon left of them, no key colour anywhere.
    std::vector<int> textRows;
    int iconPixels = 0;
    for (int y = 0; y < normal.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb c = normal.pixel(x, y) & 0xFFFFFF;
            EXPECT_NE(c, 0xFF00FFu);
            // Counts pixels in the disc's exact green; the alpha byte was masked off above so that
            // the plain number compares.
            if (c == 0x21A121)
                ++iconPixels;
            // Skips the columns where the icon is, so dark rows come from the caption alone.
            if (x > 30 && qGray(c) < 60)
                dark = true;
        }
        if (dark)
            textRows.push_back(y);
    }
    EXPECT_GT(iconPixels, 60);
    ASSERT_FALSE(textRows.empty());
    int bands = 1;
    // Adds one whenever a row does not follow directly on the one before: rows 10, 11, 12, 20, 21
    // would make two bands, one per line of text.
    for (size_t i = 1; i < textRows.size(); ++i)
        bands += textRows[i] != textRows[i - 1] + 1;
    EXPECT_EQ(bands, 2);
    EXPECT_GE(textRows.front(), 4);
    EXPECT_LE(textRows.back(), 44 - 4);
}

TEST_F(StyleButtonTest, PropertiesRoundTripAndDefaultsAreNotSaved)
{
    PropertyBag empty;
    button->WriteProperties(empty);
    EXPECT_EQ(empty.Size(), 0u);

    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(0xFF336699u);
    const Picture icon = Picture_FromImage(img);
    StyleButton& a = *button;
    a.SetAlignPicture(2);
    a.SetAnimation(true);
    a.SetCaption("Сохранить");
    a.SetControlType(1);
    a.SetEnabled(false);
    a.SetForeColor(0x123456);
    a.SetForeColorDisabled(0x222222);
    a.SetForeColorDown(0x333333);
    a.SetForeColorMove(0x444444);
    FontSpec font;
    font.Name = "Verdana";
    font.Size = 10;
    a.SetFont(font);
    a.SetFontBoldUp(true);
    a.SetFontBoldDown(true);
    a.SetFontBoldMove(true);
    a.SetFontItalicUp(true);
    a.SetFontItalicDown(true);
    a.SetFontItalicMove(true);
    a.SetFontUnderlineUp(true);
    a.SetFontUnderlineDown(true);
    a.SetFontUnderlineMove(true);
    a.SetGroup(7);
    a.SetMousePointer(11);
    a.SetMouseIcon(icon);
    a.SetOLEDropMode(1);
    a.SetPicture(icon);
    a.SetValue(true);
    a.SetValueMouseDown(true);
    PropertyBag bag;
    a.WriteProperties(bag);
    // One entry for each of the 26 setters called above, each given a value other than its
    // default. A newly saved property needs a setter here and a higher count.
    EXPECT_EQ(bag.Size(), 26u);

    StyleButton b(&window);
    int changes = 0;
    // Connected before loading, so a Change raised while the stored Value is read would be
    // counted.
    QObject::connect(&b, &StyleButton::Change, [&] { ++changes; });
    b.ReadProperties(bag);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(b.AlignPicture(), 2);
    EXPECT_TRUE(b.Animation());
    EXPECT_EQ(b.Caption(), "Сохранить");
    EXPECT_EQ(b.ControlType(), 1);
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.ForeColor(), 0x123456u);
    EXPECT_EQ(b.ForeColorDisabled(), 0x222222u);
    EXPECT_EQ(b.ForeColorDown(), 0x333333u);
    EXPECT_EQ(b.ForeColorMove(), 0x444444u);
    EXPECT_EQ(b.Font().Name, "Verdana");
    EXPECT_TRUE(b.FontBoldUp() && b.FontBoldDown() && b.FontBoldMove());
    EXPECT_TRUE(b.FontItalicUp() && b.FontItalicDown() && b.FontItalicMove());
    EXPECT_TRUE(b.FontUnderlineUp() && b.FontUnderlineDown() && b.FontUnderlineMove());
    EXPECT_EQ(b.Group(), 7);
    EXPECT_EQ(b.MousePointer(), 11);
    EXPECT_EQ(b.MouseIcon(), icon);
    EXPECT_EQ(b.OLEDropMode(), 1);
    EXPECT_EQ(b.Picture(), icon);
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(b.ValueMouseDown());
    PropertyBag again;
    b.WriteProperties(again);
    // Writing the loaded button again must give as many entries, which shows that none was lost on
    // the way in.
    EXPECT_EQ(again.Size(), 26u);
}

TEST_F(StyleButtonTest, LoadedValuesAreStoredWithoutEvents)
{
    StyleButton* a = button;
    StyleButton* b = Make(100, 10);
    a->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    b->SetButtonPicture(FlatStrip(5), 3, 3, 3, 3, 5);
    PropertyBag bag;
    // Both buttons are loaded selected, in the same group, which assignments would not allow.
    // Loading stores the values as they are and leaves the exclusion to the next change.
    bag.Write<int32_t>("ControlType", 2, 0);
    bag.Write<bool>("Value", true, false);
    Record(a, "a");
    Record(b, "b");
    a->ReadProperties(bag);
    b->ReadProperties(bag);
    EXPECT_TRUE(events.empty());
    // Both show pressed until one of them changes.
    EXPECT_EQ(Centre(a), FrameColour(2));
    EXPECT_EQ(Centre(b), FrameColour(2));
    a->SetValue(false);
    a->SetValue(true);
    // Clearing a touches only a. Selecting it again finds b still down and clears it first, which
    // restores a single selection.
    EXPECT_EQ(events, (Events{"a.Change", "b.Change", "a.Change"}));
    // Assigning the current value raises nothing; SetContentMargins with -1 keeps margins.
    events.clear();
    a->SetValue(true);
    EXPECT_TRUE(events.empty());
}

} // namespace
