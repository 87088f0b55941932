#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "controls/xp_list_box.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "control_test_env.h"

namespace {

class ListBox : public ControlTest {
protected:
    void SetUp() override
    {
        host.setGeometry(50, 50, 420, 300);
        ShowHost();
    }

    // A list of 10 whole rows of 16 pixels, holding n items "0" … "n-1".
    XP_ListBox& Make(int n, int x = 10)
    {
        list = new XP_ListBox(&host);
        list->SetItemHeight(16);
        list->SetBounds(x, 10, 150, 162);
        list->show();
        for (int i = 0; i < n; ++i)
            list->AddItem(std::to_string(i));
        QObject::connect(list, &SurfaceWidget::Click, [this] {
            if (recordClicks)
                events.push_back("Click " + std::to_string(list->ListIndex()));
        });
        QObject::connect(list, &XP_ListBox::Check, [this](int32_t& i) { events.push_back("Check " + std::to_string(i)); });
        QObject::connect(list, &XP_ListBox::Uncheck, [this](int32_t& i) { events.push_back("Uncheck " + std::to_string(i)); });
        events.clear();
        return *list;
    }
    std::string SelectedRows()
    {
        std::string s;
        for (int i = 0; i < list->ListCount(); ++i)
            if (list->Selected(i))
                s += std::to_string(i) + " ";
        return s;
    }
    void PressRow(int row, int16_t shift = 0, int x = 40)
    {
        Clock_Advance(1000);  // never a double click
        Pointer_Move(list->mapToGlobal(QPoint(x, row * 16 + 8)));
        Pointer_Press(vbLeftButton, shift);
        Pointer_Release(vbLeftButton, shift);
    }
    void Key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, qtKey, mods, qtKey == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(list, &e);
    }

    XP_ListBox* list = nullptr;
    bool recordClicks = true;
};

TEST_F(ListBox, AddAndRemoveKeepTheCurrentItem)
{
    XP_ListBox& l = Make(5);
    l.SetListIndex(2);
    l.AddItem("end");
    EXPECT_EQ(l.ListIndex(), 2);
    l.AddItem("first", 0);
    EXPECT_EQ(l.ListIndex(), 3);
    EXPECT_EQ(l.List(3), "2");
    l.AddItem("here", 3);  // an insertion at the current item keeps that item current
    EXPECT_EQ(l.ListIndex(), 4);
    EXPECT_EQ(l.List(4), "2");

    events.clear();
    l.SetListChecked(1, true);
    l.RemoveItem(0);
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_TRUE(l.ListChecked(0));  // the other rows keep their marks
    l.RemoveItem(l.ListCount());  // out of range: nothing
    l.SetListIndex(l.ListCount());
    l.SetListChecked(l.ListCount(), true);  // no item, no event
    EXPECT_EQ(events, (Events{"Check 1"}));
    while (l.ListCount() > 1)
        l.RemoveItem(0);
    l.RemoveItem(0);
    EXPECT_EQ(l.ListCount(), 0);
    EXPECT_EQ(l.TopIndex(), 0);
    EXPECT_EQ(l.ListIndex(), -1);
}

TEST_F(ListBox, TopIndexAndScrollRange)
{
    XP_ListBox& l = Make(50);
    ASSERT_EQ(l.GetVisibleRows(), 10);
    EXPECT_EQ(l.ScrollBar().Max(), 40);
    EXPECT_EQ(l.ScrollBar().LargeChange(), 9);
    EXPECT_TRUE(l.ScrollBar().Shaft().isVisible());
    l.SetTopIndex(45);
    EXPECT_EQ(l.TopIndex(), 40);
    l.SetTopIndex(-3);
    EXPECT_EQ(l.TopIndex(), 0);
    l.SetListIndex(25);  // scrolled into view at the bottom row
    EXPECT_EQ(l.TopIndex(), 16);
    EXPECT_EQ(events, (Events{"Click 25"}));
    l.SetListIndex(25);  // again: Click again
    EXPECT_EQ(events.size(), 2u);

    // Shrinking the list below a page brings the top row back and hides the bar.
    l.SetTopIndex(30);
    while (l.ListCount() > 5)
        l.RemoveItem(l.ListCount() - 1);
    EXPECT_EQ(l.TopIndex(), 0);
    EXPECT_FALSE(l.ScrollBar().Shaft().isVisible());
    EXPECT_EQ(l.ScrollBar().Max(), 1);
    l.SetTopIndex(3);
    EXPECT_EQ(l.TopIndex(), 0);
    while (l.ListCount() < 10)
        l.AddItem("x");
    EXPECT_EQ(l.ScrollBar().Max(), 0);  // exactly a page
    EXPECT_FALSE(l.ScrollBar().Shaft().isVisible());

    // A resize changes the rows in view and so the range.
    l.SetBounds(10, 10, 150, 82);
    EXPECT_EQ(l.GetVisibleRows(), 5);
    EXPECT_EQ(l.ScrollBar().Max(), 5);
}

TEST_F(ListBox, SelectionModesWithTheMouse)
{
    struct Case {
        int mode;
        std::vector<std::pair<int, int16_t>> presses;  // row, shift
        std::string selected;
        int current;
    } cases[] = {
        {0, {{1, 0}, {3, 0}}, "3 ", 3},
        {0, {{1, 0}, {3, vbCtrlMask}}, "3 ", 3},
        {1, {{1, 0}, {3, 0}}, "1 3 ", 3},
        {1, {{1, 0}, {1, 0}}, "", 1},  // a second press toggles it off
        {2, {{1, 0}, {3, 0}}, "3 ", 3},
        {2, {{1, 0}, {4, vbShiftMask}}, "1 2 3 4 ", 4},
        {2, {{4, 0}, {1, vbShiftMask}}, "1 2 3 4 ", 1},
        {2, {{1, 0}, {3, vbCtrlMask}}, "1 3 ", 3},
        {2, {{1, 0}, {3, vbCtrlMask}, {1, vbCtrlMask}}, "3 ", 1},  // deselected, still current
        {0, {{1, 0}, {8, 0}}, "1 ", 1},  // below the last item: nothing
    };
    for (const Case& c : cases) {
        XP_ListBox& l = Make(6);
        l.SetMultiSelect(c.mode);
        for (auto [row, shift] : c.presses)
            PressRow(row, shift);
        EXPECT_EQ(SelectedRows(), c.selected) << c.mode;
        EXPECT_EQ(l.ListIndex(), c.current) << c.mode;
        delete list;
    }
    XP_ListBox& l = Make(6);
    l.SetCleanOnClick(true);
    PressRow(2);
    PressRow(8);
    EXPECT_EQ(SelectedRows(), "");
    EXPECT_EQ(l.ListIndex(), -1);
}

TEST_F(ListBox, PressOnThePartlyVisibleRowScrollsIt)
{
    XP_ListBox& l = Make(20);
    l.SetBounds(10, 10, 150, 170);  // 10 whole rows and 8 pixels of the 11th
    Pointer_Move(list->mapToGlobal(QPoint(40, 165)));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(l.ListIndex(), 10);
    EXPECT_EQ(l.TopIndex(), 1);
}

TEST_F(ListBox, CheckColumn)
{
    XP_ListBox& l = Make(6);
    recordClicks = false;
    l.SetStyle(2);
    l.SetListEnabled(3, false);
    PressRow(1, 0, 1);  // x 1: selects only
    EXPECT_FALSE(l.ListChecked(1));
    PressRow(1, 0, 2);
    EXPECT_TRUE(l.ListChecked(1));
    PressRow(1, 0, 16);
    EXPECT_FALSE(l.ListChecked(1));
    PressRow(3, 0, 8);  // disabled: selected, flag kept
    EXPECT_EQ(l.ListIndex(), 3);
    EXPECT_FALSE(l.ListChecked(3));
    l.SetListIndex(2);
    Key(Qt::Key_Space);
    EXPECT_TRUE(l.ListChecked(2));
    EXPECT_EQ(events, (Events{"Check 1", "Uncheck 1", "Check 2"}));

    // Extended mode, Shift in the check column: checks the enabled items of the range.
    events.clear();
    l.SetMultiSelect(2);
    PressRow(0);
    PressRow(4, vbShiftMask, 8);
    EXPECT_EQ(events, (Events{"Check 0", "Check 1", "Check 2", "Check 4"}));
    EXPECT_FALSE(l.ListChecked(3));
}

TEST_F(ListBox, NavigationKeysClampToTheList)
{
    XP_ListBox& l = Make(30);
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int current;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 0},     {Qt::Key_Up, Qt::NoModifier, 0},
        {Qt::Key_PageDown, Qt::NoModifier, 9}, {Qt::Key_PageDown, Qt::NoModifier, 18},
        {Qt::Key_PageDown, Qt::NoModifier, 27}, {Qt::Key_PageDown, Qt::NoModifier, 29},
        {Qt::Key_PageUp, Qt::NoModifier, 20},  {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0},   {Qt::Key_End, Qt::NoModifier, 29},
    };
    for (const Step& s : steps) {
        Key(s.key, s.mods);
        EXPECT_EQ(l.ListIndex(), s.current) << s.key;
        EXPECT_EQ(SelectedRows(), std::to_string(s.current) + " ");
    }
    EXPECT_EQ(l.TopIndex(), 20);

    // Shift with extended selection takes the range from the anchor.
    l.SetMultiSelect(2);
    Key(Qt::Key_Home);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), "0 1 2 ");

    // A page of no rows, on a list too low for one, stays inside the list.
    l.SetBounds(10, 10, 150, 12);
    Key(Qt::Key_End);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(l.ListIndex(), 29);

    XP_ListBox& empty = Make(0);
    events.clear();
    Key(Qt::Key_Down);
    EXPECT_EQ(empty.ListIndex(), -1);
    EXPECT_EQ(events, Events{});
}

TEST_F(ListBox, ScrollBarPagesTheRows)
{
    XP_ListBox& l = Make(40);
    ScrollBarCore& bar = l.ScrollBar();
    EXPECT_EQ(bar.Max(), 30);
    EXPECT_EQ(bar.LargeChange(), 9);
    EXPECT_EQ(bar.Thumb().height(), 30);  // 128 / (30 / 9 + 1)

    // The down arrow steps at once, after 500 ms, then every 50 ms, and stops at Max.
    ScrollBarPartBox& down = bar.ArrowDown();
    Pointer_Move(down.mapToGlobal(QPoint(5, 5)));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(l.TopIndex(), 1);
    Clock_Advance(499);
    EXPECT_EQ(l.TopIndex(), 1);
    Clock_Advance(1);
    EXPECT_EQ(l.TopIndex(), 2);
    Clock_Advance(50);
    EXPECT_EQ(l.TopIndex(), 3);
    Clock_Advance(5000);
    EXPECT_EQ(l.TopIndex(), 30);
    EXPECT_FALSE(bar.Repeating());
    Pointer_Release(vbLeftButton);

    // While a part is held, the keys raise KeyDown but move nothing.
    l.SetListIndex(35);
    Pointer_Move(bar.ArrowUp().mapToGlobal(QPoint(5, 5)));
    Pointer_Press(vbLeftButton);
    Key(Qt::Key_Down);
    EXPECT_EQ(l.ListIndex(), 35);
    Pointer_Release(vbLeftButton);
    Key(Qt::Key_Down);
    EXPECT_EQ(l.ListIndex(), 36);
}

TEST_F(ListBox, PropertiesRoundTrip)
{
    XP_ListBox& l = Make(0);
    l.SetBorderColor(0x123456);
    l.SetStyle(2);
    l.SetMultiSelect(2);
    l.SetFullRowSelect(false);
    l.SetCleanOnClick(true);
    l.SetImageWidth(20);
    PropertyBag bag;
    l.WriteProperties(bag);
    XP_ListBox copy(&host);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.BorderColor(), 0x123456u);
    EXPECT_EQ(copy.Style(), 2);
    EXPECT_EQ(copy.MultiSelect(), 2);
    EXPECT_FALSE(copy.FullRowSelect());
    EXPECT_TRUE(copy.CleanOnClick());
    EXPECT_EQ(copy.ImageWidth(), 20);
    EXPECT_EQ(copy.ItemHeight(), 16);
}

TEST_F(ListBox, ALongLineShowsAsTheWholeLineWould)
{
    // Lines of some 4 KB are cut to what shows before they are drawn: the row must look as the
    // whole line printed there, after a resize and a new text too. One line starts with
    // characters of no width, so the first cut is too short to fill the row.
    std::string wide, zeroWidth = "x";
    for (int i = 0; i < 700; ++i)
        wide += "ZL02: папка/";
    for (int i = 0; i < 300; ++i)
        zeroWidth += "\u200B";
    zeroWidth += wide;
    XP_ListBox& l = Make(0);
    PictureBox whole(&host);
    whole.show();
    for (const auto& [text, width] : {std::pair{wide, 150}, std::pair{wide, 400}, std::pair{zeroWidth, 400}}) {
        SCOPED_TRACE(width);
        l.SetBounds(10, 10, width, 162);
        if (l.ListCount() == 0)
            l.AddItem(text);
        else
            l.SetList(0, text);
        whole.SetBounds(10, 180, width, 20);
        whole.SetBackColor(0xFFFFFF);
        whole.SetForeColor(0);
        whole.SetFont(l.Font());
        whole.CurrentX = 2;
        whole.CurrentY = 1 + (16 - whole.TextHeight("X")) / 2;
        whole.Print(text);
        int inked = 0;
        for (int y = 1; y < 17; ++y)
            for (int x = 1; x < width - 1; ++x) {
                ASSERT_EQ(l.Point(x, y), whole.Point(x, y)) << x << ", " << y;
                inked += whole.Point(x, y) != 0xFFFFFF;
            }
        EXPECT_GT(inked, width) << "the row is written to its end";
    }
}

TEST_F(ListBox, RowsDrawn)
{
    XP_ListBox& l = Make(4);
    l.SetStyle(2);
    l.SetList(0, "Кадр 000");
    l.SetListChecked(1, true);
    l.SetListEnabled(2, false);
    l.SetListChecked(2, true);
    l.SetListIndex(1);
    // Border, selection fill over the whole row, white below the rows.
    EXPECT_EQ(static_cast<uint32_t>(l.Point(0, 50)), 0xB99D7Fu);
    EXPECT_EQ(static_cast<uint32_t>(l.Point(l.width() - 1, 50)), 0xB99D7Fu);
    EXPECT_EQ(static_cast<uint32_t>(l.Point(l.width() - 2, 17)), 0xC56A31u);
    EXPECT_EQ(static_cast<uint32_t>(l.Point(1, 32)), 0xC56A31u);
    EXPECT_EQ(static_cast<uint32_t>(l.Point(60, 33)), 0xFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(l.Point(60, 100)), 0xFFFFFFu);

    XP_ListBox* longer = new XP_ListBox(&host);
    longer->SetBounds(200, 10, 150, 162);
    longer->show();
    for (int i = 0; i < 30; ++i)
        longer->AddItem("Строка " + std::to_string(i));
    longer->SetListIndex(3);
    QCoreApplication::processEvents();
    Snapshot(host, "xp_list_box");
}

}  // namespace
