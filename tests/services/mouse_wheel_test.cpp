/*
 * Checks how wheel turns become scroll steps, first as plain arithmetic and then through a hooked
 * window. WheelStep adds deltas to a sum the caller holds and returns -1, 0 or 1. The WheelHook
 * tests send wheel events to widgets, collect the reported steps in a vector, and count the events
 * that still reach the list, so a turn can be seen to be taken by the hook or passed on.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QPlainTextEdit>
#include <QWheelEvent>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "services/ui/mouse_wheel.h"
#include "support/ui_test_env.h"

namespace {

struct Turn {
    int32_t delta;
    int16_t shift = 0;
    int16_t buttons = 0;
};

TEST(WheelStep, OneStepPerNotchOfOneDirection)
{
    struct Case {
        const char* what;
        std::vector<Turn> turns;
        std::vector<int32_t> steps;
    };
    // A full notch is 120. For the rest below a notch: 100 gives no step, 200 gives one and leaves
    // 80, and 80 + 40 = 120 gives the next. A turn of 240 still gives only one step and leaves
    // nothing over for the following turn. In the case of the held key, a sum that survived Shift
    // would reach 120 on the third turn and step.
    const Case cases[] = {
        {"one notch each way", {{-120}, {120}}, {-1, 1}},
        {"two or three notches scroll as far as one", {{-240}, {-360}, {240}, {360}}, {-1, -1, 1, 1}},
        {"four notches too", {{-480}, {480}}, {-1, 1}},
        {"fine deltas add up", {{-60}, {-60}, {-30}, {-90}}, {0, -1, 0, -1}},
        {"a touchpad's small deltas", {{15}, {15}, {15}, {15}, {15}, {15}, {15}, {15}}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"a change of direction starts again", {{-60}, {60}, {-60}, {-60}}, {0, 0, 0, -1}},
        {"the rest below a notch is kept", {{100}, {100}, {40}}, {0, 1, 1}},
        {"Shift", {{-120, vbShiftMask}}, {0}},
        {"Ctrl", {{120, vbCtrlMask}}, {0}},
        {"Alt is no key of the wheel", {{120, vbAltMask}}, {1}},
        {"a button held", {{-120, 0, vbLeftButton}, {-120, 0, vbRightButton}, {-120, 0, vbMiddleButton}}, {0, 0, 0}},
        {"a key held clears the sum", {{60}, {60, vbShiftMask}, {60}}, {0, 0, 0}},
        {"no turn", {{0}}, {0}},
    };
    for (const Case& c : cases) {
        // The sum lives across the turns of one case and starts at 0 for the next, so no rest
        // leaks between cases.
        int32_t acc = 0;
        std::vector<int32_t> got;
        for (const Turn& t : c.turns)
            got.push_back(WheelStep(t.delta, t.shift, t.buttons, acc));
        EXPECT_EQ(got, c.steps) << c.what;
    }
    // The sum must stay bounded however large the deltas are, so turns in excess of a step cannot
    // pile up.
    int32_t acc = 0;
    for (int i = 0; i < 1000; ++i)
        WheelStep(100000, 0, 0, acc);
    EXPECT_LE(acc, 4 * kWheelNotch);
}

// A picture box that counts the wheel events reaching it.
struct WheelBox : PictureBox {
    using PictureBox::PictureBox;
    int wheels = 0;
    void wheelEvent(QWheelEvent* e) override
    {
        // Counted before the event is ignored; Qt offers an ignored wheel event to the parent
        // widget next.
        ++wheels;
        e->ignore();
    }
};

class WheelHook : public UiTest {
protected:
    void SetUp() override
    {
        window.setGeometry(50, 50, 300, 200);
        list = new WheelBox(&window);
        list->setGeometry(0, 0, 150, 200);
        text = new TextBox(&window, true);
        text->setGeometry(150, 0, 150, 200);
        window.show();
        QCoreApplication::processEvents();
        MouseWheel_Hook(&window, [this](int32_t s) { steps.push_back(s); });
    }
    // The callback holds this and writes to steps, so it is removed before the fixture is
    // destroyed. One test has unhooked the window already, so a second unhook must be accepted.
    void TearDown() override { MouseWheel_UnHook(&window); }

    // Sends one wheel event straight to target; y of angle is the vertical turn and x the
    // horizontal one. Inside the fixture this name hides the struct Turn.
    bool Turn(QWidget* target, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint local(10, 10);
        QWheelEvent e(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &e);
        return e.isAccepted();
    }

    Form window;
    WheelBox* list = nullptr;
    TextBox* text = nullptr;
    std::vector<int32_t> steps;
};

TEST_F(WheelHook, TurnsOverTheWindowStepTheListAndGoNoFurther)
{
    Turn(list, {0, -120});
    Turn(list, {0, 240});
    Turn(list, {0, -120}, Qt::ShiftModifier);
    // Two halves of a notch over the window itself make the third step, and the Shift turn before
    // them adds none.
    Turn(&window, {0, -60});
    Turn(&window, {0, -60});
    EXPECT_EQ(steps, (std::vector<int32_t>{-1, 1, -1}));
    EXPECT_EQ(list->wheels, 0);
}

TEST_F(WheelHook, HorizontalTurnsAreTakenWithoutAStep)
{
    Turn(list, {-120, 0});
    // The vertical part alone, 120, would be a step; beside the larger horizontal part it must not
    // count.
    Turn(list, {-240, 120});
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(list->wheels, 0);
}

TEST_F(WheelHook, TextBoxesKeepTheirTurns)
{
    auto* editor = text->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    // The viewport is the widget of a Qt scroll area that receives wheel events, so the turn is
    // sent there and not to the TextBox around it.
    Turn(editor->viewport(), {0, -120});
    EXPECT_TRUE(steps.empty());
}

TEST_F(WheelHook, OtherWindowsAndTheUnhookedWindowAreLeftAlone)
{
    WheelBox other;
    other.resize(50, 50);
    other.show();
    Turn(&other, {0, -120});
    EXPECT_EQ(other.wheels, 1);
    MouseWheel_UnHook(&window);
    Turn(list, {0, -120});
    EXPECT_EQ(list->wheels, 1);
    EXPECT_TRUE(steps.empty());
}

} // namespace
