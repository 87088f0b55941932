#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>

#include "controls/xp_slider.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "control_test_env.h"

namespace {

class Slider : public ControlTest {
protected:
    void SetUp() override
    {
        host.setGeometry(50, 50, 400, 300);
        ShowHost();
    }

    // A slider of w x h pixels at (10, 10), shown, recording its events.
    XP_Slider& Make(int w, int h, int max = 10)
    {
        slider = new XP_Slider(&host);
        slider->SetBounds(10, 10, w, h);
        slider->SetMax(max);
        slider->show();
        QCoreApplication::processEvents();
        QObject::connect(slider, &XP_Slider::Change, [this] { events.push_back("Change " + Val()); });
        QObject::connect(slider, &XP_Slider::Scroll, [this] { events.push_back("Scroll " + Val()); });
        QObject::connect(slider, &XP_Slider::MouseOut, [this] { events.push_back("MouseOut"); });
        QObject::connect(slider, &SurfaceWidget::KeyDown, [this](int16_t& code, int16_t&) {
            events.push_back("KeyDown " + std::to_string(code));
            code = static_cast<int16_t>(code == 99 ? 0 : code);
        });
        QObject::connect(slider, &SurfaceWidget::MouseDown,
                         [this](int16_t& b, int16_t&, float&, float&) { events.push_back("MouseDown " + std::to_string(b)); });
        events.clear();
        return *slider;
    }
    std::string Val() { return std::to_string(slider->Value()); }
    void Key(int qtKey, bool release = false)
    {
        QKeyEvent e(release ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(slider->Thumb(), &e);
    }
    QPoint OnSlider(int x, int y) { return slider->mapToGlobal(QPoint(x, y)); }
    QPoint OnThumb(int x, int y) { return slider->Thumb()->mapToGlobal(QPoint(x, y)); }

    XP_Slider* slider = nullptr;
};

TEST_F(Slider, ThumbPositionFollowsTheValue)
{
    struct Case {
        int orientation, max, value, expected;
    } cases[] = {
        {0, 8, 2, 26}, {0, 8, 6, 64}, {0, 8, 0, 8}, {0, 8, 8, 82},  // 26.5 and 63.5 round to even
        {1, 8, 2, 26}, {1, 8, 8, 82},                                // the same along a vertical track
        {0, 100000, 70000, 60},                                      // 32-bit range: 74 / 100000 * 70000 + 8
    };
    for (const Case& c : cases) {
        XP_Slider& s = Make(100, 30, c.max);
        if (c.orientation == 1)
            s.SetOrientation(1);
        s.SetValue(c.value);
        const int pos = c.orientation == 1 ? s.Thumb()->y() : s.Thumb()->x();
        EXPECT_EQ(pos, c.expected) << c.orientation << " " << c.max << " " << c.value;
        EXPECT_EQ(c.orientation == 1 ? s.Thumb()->height() : s.Thumb()->width(), 10);
        delete slider;
    }
}

TEST_F(Slider, SizeLimitsAndOrientationSwap)
{
    XP_Slider& s = Make(200, 30);
    s.SetBounds(s.x(), s.y(), s.width(), 60);
    EXPECT_EQ(s.height(), 45);
    s.SetBounds(s.x(), s.y(), s.width(), 10);
    EXPECT_EQ(s.height(), 20);
    s.SetWidthTwips(300);
    EXPECT_EQ(s.width(), 45);
    s.SetBounds(10, 10, 200, 30);
    s.SetOrientation(1);
    EXPECT_EQ(s.width(), 30);
    EXPECT_EQ(s.height(), 200);
    EXPECT_EQ(s.WidthTwips(), 450);
}

// The tick pixels of a row or column: the positions painted in TickColor.
std::vector<int> TickColumns(XP_Slider& s, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < s.width(); ++x)
        if (static_cast<uint32_t>(s.Point(x, y)) == s.TickColor())
            xs.push_back(x);
    return xs;
}

TEST_F(Slider, TicksStandAtTheStepsAndAlwaysAtMax)
{
    XP_Slider& s = Make(200, 40);
    s.SetTickFrequency(3);
    const int top = s.Thumb()->y();
    ASSERT_EQ(s.Thumb()->height(), 18);
    EXPECT_EQ(TickColumns(s, top + 19), (std::vector<int>{13, 65, 117, 170, 187}));
    EXPECT_EQ(TickColumns(s, top + 18), std::vector<int>{});          // one empty row under the thumb
    EXPECT_EQ(TickColumns(s, top + 21), (std::vector<int>{13, 65, 117, 170, 187}));
    EXPECT_EQ(TickColumns(s, top + 22), (std::vector<int>{13, 187}));  // only the end ticks are 4 long
    EXPECT_EQ(TickColumns(s, top + 23), std::vector<int>{});

    s.SetTickFrequency(0);  // a step of Max: the two ends
    EXPECT_EQ(TickColumns(s, top + 19), (std::vector<int>{13, 187}));
    s.SetTickFrequency(50);  // larger than the range
    EXPECT_EQ(TickColumns(s, top + 19), (std::vector<int>{13, 187}));
    s.SetTickFrequency(-1);
    EXPECT_EQ(TickColumns(s, top + 19), std::vector<int>{});

    // A range ending at 0 with step 0 would step by 0 for ever: it ends.
    s.SetMin(-10);
    s.SetMax(0);
    s.SetTickFrequency(0);
    EXPECT_FALSE(TickColumns(s, top + 19).empty());
}

TEST_F(Slider, BothSidedTicksAndTheRectangularThumb)
{
    XP_Slider& s = Make(200, 30);
    s.SetTickStyle(2);
    EXPECT_EQ(s.Thumb()->width(), 11);
    EXPECT_EQ(s.Thumb()->height(), 22);
    EXPECT_EQ(s.Thumb()->y(), 4);
    EXPECT_FALSE(TickColumns(s, 1).empty());   // near side, upward from y 2
    EXPECT_FALSE(TickColumns(s, 27).empty());  // far side, downward from y 27
    EXPECT_TRUE(TickColumns(s, 3).empty());
}

TEST_F(Slider, ValueAssignmentRules)
{
    XP_Slider& s = Make(200, 30);
    s.SetValue(10);
    events.clear();
    s.SetValue(11);  // beyond the end it stands at: unchanged, and still a Change
    s.SetValue(10);
    EXPECT_EQ(events, (Events{"Change 10"}));
    s.SetValue(8);
    events.clear();
    s.SetMax(5);
    EXPECT_EQ(s.Value(), 5);
    s.SetMin(0);
    s.SetMax(0);  // would reverse the range: ignored
    EXPECT_EQ(s.Max(), 5);
    EXPECT_EQ(events, Events{});
}

TEST_F(Slider, KeysStepTheValue)
{
    XP_Slider& s = Make(200, 30);
    s.SetLargeChange(4);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, true);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown, true);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up, true);
    Key(Qt::Key_End);
    Key(Qt::Key_End, true);
    Key(Qt::Key_Right);  // at Max: Change with the value unchanged
    Key(Qt::Key_Right, true);
    Key(Qt::Key_Home);
    Key(Qt::Key_Home, true);
    Key(Qt::Key_Home);  // at Min: KeyDown only
    Key(Qt::Key_Home, true);
    EXPECT_EQ(events, (Events{"KeyDown 39", "Change 1", "KeyDown 34", "Change 5", "KeyDown 38", "Change 4",
                              "KeyDown 35", "Change 10", "KeyDown 39", "Change 10", "KeyDown 36", "Change 0",
                              "KeyDown 36"}));
}

TEST_F(Slider, HeldKeyBlocksTheMouseUntilReleasedOrFocusLost)
{
    XP_Slider& s = Make(200, 30);
    Key(Qt::Key_Left);  // held: the mouse is ignored
    events.clear();
    Pointer_Move(OnSlider(150, s.Thumb()->y() + 5));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, Events{});
    // The release goes to another window: the focus loss ends the hold.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(s.Thumb(), &out);
    Clock_Advance(1000);  // not a double click
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, (Events{"MouseDown 1", "Change 5"}));
}

TEST_F(Slider, APressOnTheTrackGivesTheThumbTheKeysAsOneOnTheThumb)
{
    XP_Slider& s = Make(200, 30);
    PictureBox other(&host);
    other.SetBounds(10, 60, 50, 20);
    other.show();
    QObject::connect(s.Thumb(), &SurfaceWidget::GotFocus, [this] { events.push_back("GotFocus"); });
    struct Case {
        const char* what;
        bool onThumb;
        Events expected;
    } cases[] = {
        {"track", false, {"GotFocus", "MouseDown 1", "Change 5", "KeyDown 39", "Change 6"}},
        {"thumb", true, {"GotFocus", "MouseDown 1", "KeyDown 39", "Change 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other.setFocus(Qt::OtherFocusReason);
        events.clear();
        // Through Qt, as a real press comes, so that Qt's own focus rules apply.
        QWidget* target = c.onThumb ? static_cast<QWidget*>(s.Thumb()) : &s;
        const QPoint at = c.onThumb ? QPoint(3, 3) : QPoint(150, s.Thumb()->y() + 5);
        Pointer_Move(target->mapToGlobal(at));
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(QApplication::focusWidget(), s.Thumb());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(events, c.expected);
        Clock_Advance(1000);  // no double click
    }
}

TEST_F(Slider, DragSnapsToWholeValuesAndChangesOnceAtTheRelease)
{
    XP_Slider& s = Make(100, 30, 8);
    const int y = 5;
    Pointer_Move(OnThumb(0, y));
    Pointer_Press(vbLeftButton);
    Pointer_Move(OnSlider(12, s.Thumb()->y() + y));  // thumb would stand at 12: value 0, stays at 8
    EXPECT_EQ(s.Thumb()->x(), 8);
    Pointer_Move(OnSlider(13, s.Thumb()->y() + y));  // 5 / 74 * 8 = 0.54: value 1, snaps to 17
    EXPECT_EQ(s.Value(), 1);
    EXPECT_EQ(s.Thumb()->x(), 17);
    Pointer_Move(OnSlider(300, s.Thumb()->y() + y));  // pinned at the far end
    EXPECT_EQ(s.Value(), 8);
    EXPECT_EQ(s.Thumb()->x(), 82);
    Pointer_Move(OnSlider(-50, s.Thumb()->y() + y));  // and at the near end
    EXPECT_EQ(s.Value(), 0);
    Pointer_Move(OnSlider(40, s.Thumb()->y() + y));
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, (Events{"MouseDown 1", "Scroll 1", "Scroll 8", "Scroll 0", "Scroll 3", "Change 3"}));

    events.clear();
    Clock_Advance(1000);
    const int start = s.Thumb()->x();
    Pointer_Move(OnThumb(0, y));
    Pointer_Press(vbLeftButton);
    Pointer_Move(OnSlider(60, s.Thumb()->y() + y));
    Pointer_Move(OnSlider(start, s.Thumb()->y() + y));  // back where it started
    const Events before = events;
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, before);  // no Change: the value is the one at the press
    EXPECT_EQ(s.Value(), 3);
}

TEST_F(Slider, TrackPressPagesWithAutoRepeatUntilTheThumbReachesThePointer)
{
    XP_Slider& s = Make(300, 30, 100);
    s.SetLargeChange(10);
    s.SetValue(100);
    events.clear();
    const int y = s.Thumb()->y() + 5;
    Pointer_Move(OnSlider(100, y));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(events, (Events{"MouseDown 1", "Change 90"}));
    Clock_Advance(499);
    EXPECT_EQ(s.Value(), 90);
    Clock_Advance(1);
    EXPECT_EQ(s.Value(), 80);
    Clock_Advance(50);
    EXPECT_EQ(s.Value(), 70);
    Clock_Advance(1000);  // stops once the thumb's centre is at or left of the pointer
    const int centre = s.Thumb()->x() + s.Thumb()->width() / 2;
    EXPECT_LE(centre, 100);
    EXPECT_GT(centre + 28, 100);  // one page (28 px) short of it was still right of the pointer
    const int stopped = s.Value();
    Pointer_Release(vbLeftButton);
    Clock_Advance(1000);
    EXPECT_EQ(s.Value(), stopped);

    // A press above the thumb's band pages nothing.
    events.clear();
    Pointer_Move(OnSlider(250, 0));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(events, (Events{"MouseDown 1"}));
}

TEST_F(Slider, HoverLookAndOneMouseOut)
{
    XP_Slider& s = Make(200, 30);
    const QImage normal = s.Thumb()->Image().copy();
    Pointer_Move(OnThumb(3, 5));
    Clock_Advance(20);
    EXPECT_NE(s.Thumb()->Image(), normal);
    Pointer_Move(OnSlider(150, 2));
    Clock_Advance(20);
    Clock_Advance(20);
    EXPECT_EQ(events, (Events{"MouseOut"}));
    EXPECT_EQ(s.Thumb()->Image(), normal);
}

TEST_F(Slider, PropertiesRoundTrip)
{
    XP_Slider& s = Make(200, 30);
    s.SetMin(-5);
    s.SetMax(500);
    s.SetValue(42);
    s.SetLargeChange(7);
    s.SetSmallChange(2);
    s.SetTickColor(0x112233);
    s.SetTickFrequency(25);
    s.SetTickStyle(1);
    PropertyBag bag;
    s.WriteProperties(bag);
    XP_Slider copy(&host);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Min(), -5);
    EXPECT_EQ(copy.Max(), 500);
    EXPECT_EQ(copy.Value(), 42);
    EXPECT_EQ(copy.LargeChange(), 7);
    EXPECT_EQ(copy.SmallChange(), 2);
    EXPECT_EQ(copy.TickColor(), 0x112233u);
    EXPECT_EQ(copy.TickFrequency(), 25);
    EXPECT_EQ(copy.TickStyle(), 1);
    EXPECT_EQ(copy.BackColor(), 0x00EDE9EBu);  // a new control's colour differs from the stored default
    PropertyBag defaults;
    XP_Slider(&host).WriteProperties(defaults);
    EXPECT_EQ(defaults.Size(), 1u);  // only the new control's own BackColor differs from the stored default
}

TEST_F(Slider, DisabledShowsTheFlatThumbAndSnapshots)
{
    XP_Slider& s = Make(200, 40);
    s.SetValue(3);
    const QImage normal = s.Thumb()->Image().copy();
    s.SetEnabled(false);
    EXPECT_NE(s.Thumb()->Image(), normal);
    s.SetEnabled(true);
    EXPECT_EQ(s.Thumb()->Image(), normal);

    XP_Slider* both = new XP_Slider(&host);
    both->SetBounds(10, 60, 200, 34);
    both->SetTickStyle(2);
    both->SetValue(7);
    both->show();
    XP_Slider* vertical = new XP_Slider(&host);
    vertical->SetBounds(230, 10, 200, 30);
    vertical->SetOrientation(1);
    vertical->SetTickStyle(1);
    vertical->SetValue(4);
    vertical->show();
    XP_Slider* off = new XP_Slider(&host);
    off->SetBounds(10, 110, 200, 30);
    off->SetValue(5);
    off->SetEnabled(false);
    off->show();
    QCoreApplication::processEvents();
    Snapshot(host, "xp_slider");
}

}  // namespace
