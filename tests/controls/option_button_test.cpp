/*
 * Checks option buttons for exclusive selection, pointer handling, property loading and painted
 * looks. The fixture places four buttons in two groups and has each signal append a line to the
 * shared events list, so a test can compare both the final values and the exact order of what was
 * raised. Tests first bring the buttons into a known state, clear the list where the setup itself
 * raised something, act, and then compare. Pointer moves, presses and the clock are driven by the
 * test itself, so hover polling advances when Poll or Clock_Advance is called.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "control_test_env.h"
#include "controls/frame.h"
#include "controls/option_button.h"
#include "resources/resources.h"

namespace {

class Options : public ControlTest {
protected:
    Options()
    {
        // a and b of Group 1 sit in two different frames, c of Group 1 on the window,
        // d of Group 2 beside it.
        auto* left = new XP_Frame(&host);
        left->SetBounds(0, 0, 150, 60);
        auto* right = new XP_Frame(&host);
        right->SetBounds(160, 0, 150, 60);
        a = Make(left, "a", 1, 10, 20);
        b = Make(right, "b", 1, 10, 20);
        c = Make(&host, "c", 1, 10, 80);
        d = Make(&host, "d", 2, 10, 110);
        ShowHost();
        Poll();  // the timers that are on at creation stop at their first tick
        // Tests such as EnabledOnlyActsOnAChange expect an empty list without clearing it first,
        // so whatever setup raised has to be dropped here.
        events.clear();
    }
    XP_OptionButton* Make(QWidget* parent, const std::string& name, int16_t group, int x, int y)
    {
        auto* o = new XP_OptionButton(parent);
        o->SetBounds(x, y, 120, 17);
        o->SetGroup(group);
        o->SetCaption("Вариант " + name);
        // Connected after SetGroup and SetCaption, so those assignments are not logged. The lambda
        // reads Value while the signal is being raised: "a.Change(0)" therefore also proves that
        // the new value is stored before Change goes out.
        QObject::connect(o, &XP_OptionButton::Change,
                         [this, o, name] { events.push_back(name + ".Change(" + (o->Value() ? "1" : "0") + ")"); });
        QObject::connect(o, &XP_OptionButton::Click, [this, name] { events.push_back(name + ".Click"); });
        QObject::connect(o, &XP_OptionButton::MouseOut, [this, name] { events.push_back(name + ".MouseOut"); });
        QObject::connect(o, &XP_OptionButton::MouseDown,
                         [this, name](int16_t&, int16_t&, float&, float&) { events.push_back(name + ".MouseDown"); });
        QObject::connect(o, &XP_OptionButton::MouseUp,
                         [this, name](int16_t&, int16_t&, float&, float&) { events.push_back(name + ".MouseUp"); });
        QObject::connect(o, &XP_OptionButton::PropertyChanged,
                         [this, name](const std::string& p) { events.push_back(name + ".Notify(" + p + ")"); });
        return o;
    }
    // Drops the entries that contain the given text anywhere and keeps the others in order:
    // "Notify" removes "a.Notify(Value)" but leaves "a.Change(0)".
    Events Without(const std::string& what) const
    {
        Events out;
        for (const std::string& e : events)
            if (e.find(what) == std::string::npos)
                out.push_back(e);
        return out;
    }

    XP_OptionButton *a, *b, *c, *d;
};

TEST_F(Options, ClickSelectsExclusivelyWithinTheGroupAcrossFrames)
{
    // Selected beforehand so that the last check can show a button of Group 2 surviving two clicks
    // in Group 1.
    d->SetValue(true);
    ClickAt(a, 5, 8);
    EXPECT_TRUE(a->Value());
    Clock_Advance(1000);
    events.clear();
    ClickAt(b, 5, 8);
    // The button losing the selection reports before the one gaining it, and Click comes after
    // both. c is absent because it was not selected and so had nothing to change.
    EXPECT_EQ(Without("Notify"), (Events{"b.MouseDown", "b.MouseUp", "a.Change(0)", "b.Change(1)", "b.Click"}));
    EXPECT_FALSE(a->Value());
    EXPECT_TRUE(b->Value());
    EXPECT_FALSE(c->Value());
    EXPECT_TRUE(d->Value());  // another group is left alone
}

TEST_F(Options, ClickOnTheSelectedButtonRaisesNoChange)
{
    b->SetValue(true);
    events.clear();
    ClickAt(b, 5, 8);
    EXPECT_EQ(Without("Notify"), (Events{"b.MouseDown", "b.MouseUp", "b.Click"}));
    EXPECT_TRUE(b->Value());
}

TEST_F(Options, AssignmentsChangeThePreviousButtonFirst)
{
    a->SetValue(true);
    events.clear();
    c->SetValue(true);
    c->SetValue(true);  // the same value does nothing
    c->SetValue(false);
    // A change is reported as Notify and then Change. The repeated assignment adds nothing, and
    // the final False leaves the group with no selected button, since a is not selected again.
    EXPECT_EQ(events, (Events{"a.Notify(Value)", "a.Change(0)", "c.Notify(Value)", "c.Change(1)", "c.Notify(Value)",
                              "c.Change(0)"}));
    EXPECT_FALSE(a->Value() || b->Value() || c->Value());
}

TEST_F(Options, EnabledOnlyActsOnAChange)
{
    a->SetEnabled(true);
    EXPECT_TRUE(events.empty());
    a->SetEnabled(false);
    EXPECT_EQ(events, (Events{"a.Notify(Enabled)"}));
}

TEST_F(Options, ReleaseOnTheEdgeSelectsAndJustOutsideDoesNot)
{
    MoveTo(a, 5, 8);
    Pointer_Press(vbLeftButton);
    // The button is 120 wide, so x 121 counts as outside, while the later release at (120, 17)
    // counts as inside. Both limits are inclusive, one pixel beyond the last painted column and
    // row.
    MoveTo(a, a->width() + 1, 8);
    Pointer_Release(vbLeftButton);
    EXPECT_FALSE(a->Value());
    Clock_Advance(1000);
    MoveTo(a, 5, 8);
    Pointer_Press(vbLeftButton);
    MoveTo(a, a->width(), a->height());
    Pointer_Release(vbLeftButton);
    EXPECT_TRUE(a->Value());
}

TEST_F(Options, ButtonDeselectedElsewhereRaisesNoMouseOut)
{
    a->SetValue(true);
    MoveTo(c, 5, 8);  // c's stay begins
    ClickAt(c, 5, 8);
    // This point lies on none of the four buttons, so the polls that follow find c left by the
    // pointer. The second poll shows that MouseOut is not repeated.
    MoveTo(&host, 300, 190);
    Poll();
    Poll();
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.MouseOut"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "c.MouseOut"), 1);
    EXPECT_FALSE(a->Hover().Running());
    EXPECT_FALSE(c->Hover().Running());
}

TEST_F(Options, SelectedLookFollowsThePointer)
{
    MoveTo(a, 5, 8);
    ClickAt(a, 5, 8);
    EXPECT_EQ(a->LastLook(), GlyphCaptionControl::kLookHover);  // not always normal, as the check box
}

TEST_F(Options, LoadingStoresGroupAndValueWithoutClearing)
{
    a->SetValue(true);
    PropertyBag bag;
    // Group 1 is already held by a. Loading must not run the clearing that SetValue does, which is
    // why both buttons are expected to be selected afterwards.
    bag.Write<int32_t>("Group", 1, 0);
    bag.Write<bool>("Value", true, false);
    auto* loaded = new XP_OptionButton(&host);
    loaded->ReadProperties(bag);
    EXPECT_TRUE(loaded->Value());
    EXPECT_TRUE(a->Value());
    EXPECT_EQ(loaded->Group(), 1);
    PropertyBag out;
    loaded->WriteProperties(out);
    EXPECT_TRUE(out.Contains("Group") && out.Contains("Value"));
    EXPECT_FALSE(out.Contains("BackColor"));  // loaded at its default
    EXPECT_FALSE(out.Contains("Caption"));
}

TEST_F(Options, StripAndSnapshotOfTheStates)
{
    const Picture strip = LoadResPicture("OPTIONBUTTON");
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->width(), 13);
    ASSERT_EQ(strip->height(), 104);
    // The strip stacks eight frames of 13 rows (8 x 13 = 104), so frame 4, row 6 is read from
    // picture row 58. Frames 0 to 3 are the unselected looks and 4 to 7 the selected ones.
    auto at = [&](int frame, int x, int y) { return FromQRgb(strip->image.pixel(x, frame * 13 + y)); };
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_EQ(at(frame, 0, 0), Bgr(255, 255, 255)) << frame;
    EXPECT_EQ(at(0, 6, 0), Bgr(37, 88, 133));
    EXPECT_EQ(at(3, 6, 0), Bgr(200, 199, 203));
    EXPECT_EQ(at(4, 6, 6), Bgr(56, 185, 53));
    EXPECT_EQ(at(7, 6, 6), Bgr(198, 197, 201));

    Form sheet;
    sheet.setGeometry(0, 0, 2 * 130, 4 * 20);
    sheet.SetBackColor(0xE2EFF1);
    XP_OptionButton* buttons[2][4];
    for (int v = 0; v < 2; ++v)
        for (int look = 0; look < 4; ++look) {
            auto* o = buttons[v][look] = new XP_OptionButton(&sheet);
            o->SetBounds(v * 130 + 4, look * 20 + 2, 124, 17);
            // Gives each button a group of its own, 10 to 17, so that selecting one does not clear
            // another on the sheet.
            o->SetGroup(static_cast<int16_t>(10 + look * 2 + v));
            o->SetValue(v == 1);
            o->SetCaption(look == 3 ? "Отключено" : v ? "Выбрано" : "Не выбрано");
            o->SetEnabled(look != 3);
        }
    sheet.show();
    QCoreApplication::processEvents();
    for (int v = 0; v < 2; ++v)
        for (int look = 0; look < 4; ++look) {
            XP_OptionButton* o = buttons[v][look];
            // The disabled button is asked for look 0 but is compared with frame 3 or 7 below: the
            // control itself has to choose the disabled frame.
            o->DrawState(look == 3 ? 0 : look);
            // The glyph over the back colour: the strip's pixels at the frame's place.
            const QImage& img = o->Image();
            // A 13-row glyph centred in 17 rows starts at row 2, so glyph row 6 is image row 8.
            // The selected hover look, v 1 and look 1, is frame 5.
            EXPECT_EQ(FromQRgb(img.pixel(6, 2 + 6)), at(v * 4 + look, 6, 6)) << v << " " << look;
            EXPECT_EQ(FromQRgb(img.pixel(6, 2)), at(v * 4 + look, 6, 0));
        }
    SnapshotImage(sheet.grab().toImage(), "option_states", 3);
}

} // namespace
