/*
 * Checks the geometry and value rules of the scroll bar shared by lists, once under the list box
 * policy and once under the file list policy. A counting client stands in for the surrounding
 * list, and each test sizes the shaft, sets range and value, and reads back the positions of
 * arrows and thumb.
 */
#include <gtest/gtest.h>

#include <climits>

#include "controls/scroll_bar_core.h"
#include "support/ui_test_env.h"

namespace {

// A list around the bar that only counts.
struct FakeList : ScrollBarClient {
    int32_t height = 162;
    int16_t held = 0;
    int changed = 0, scrolls = 0;
    void SB_ValueChanged(int32_t) override { ++changed; }
    void SB_Scroll() override { ++scrolls; }
    bool SB_ListEnabled() override { return true; }
    int32_t SB_ListHeight() override { return height; }
    // Returned by reference, so the bar can write the list's field as well as read it.
    int16_t& SB_Held() override { return held; }
    void SB_KeyDown(int16_t&, int16_t&) override {}
    void SB_KeyPress(int16_t&) override {}
    void SB_MouseDown(int16_t&, int16_t&, float&, float&) override {}
    void SB_MouseMove(int16_t&, int16_t&, float&, float&) override {}
    void SB_MouseUp(int16_t&, int16_t&, float&, float&) override {}
};

class ScrollBarCoreTest : public UiTest {};

TEST_F(ScrollBarCoreTest, ListBoxPolicy)
{
    QWidget list;
    list.resize(120, 162);
    FakeList client;
    ScrollBarCore bar(&list, client, ScrollBarPolicy::ListBox());
    // Sits one pixel inside the right edge of the 120-wide list, at x 100, and one pixel inside
    // its top and bottom.
    bar.Shaft().SetBounds(120 - 1 - 19, 1, 19, 160);
    EXPECT_EQ(bar.ArrowUp().width(), 19);
    bar.SetMax(30);
    bar.SetLargeChange(9);
    // The quotient keeps its fraction: 128 / 4.33 is 29.5, shown as 30. Whole-number division
    // would give 32.
    EXPECT_EQ(bar.Thumb().height(), 30);  // 128 / (30 / 9 + 1)
    bar.SetMax(1);
    EXPECT_EQ(bar.Thumb().height(), 115);  // 128 - 128 / 10
    bar.SetValue(1);
    // INT32_MIN is ignored and leaves 1, while -268435456 is held to 0. The file list policy
    // ignores the latter and starts clamping one above it.
    bar.SetValue(INT32_MIN);
    EXPECT_EQ(bar.Value(), 1);
    bar.SetValue(-268435456);
    EXPECT_EQ(bar.Value(), 0);
    // A short bar: the arrows share it and the thumb goes.
    bar.Shaft().SetBounds(120 - 1 - 19, 1, 19, 33);
    EXPECT_EQ(bar.ArrowUp().height(), 16);
    // Half of 33 is 16, and the shaft starts at row 1, which puts the lower arrow at 17. One more
    // pixel of height brings the thumb back.
    EXPECT_EQ(bar.ArrowDown().y(), 17);
    EXPECT_TRUE(bar.Thumb().isHidden());
    bar.Shaft().SetBounds(120 - 1 - 19, 1, 19, 34);
    EXPECT_EQ(bar.ArrowUp().height(), 17);
    EXPECT_FALSE(bar.Thumb().isHidden());
}

TEST_F(ScrollBarCoreTest, FileListValueRules)
{
    QWidget list;
    list.resize(120, 200);
    FakeList client;
    client.height = 200;
    ScrollBarCore bar(&list, client, ScrollBarPolicy::FileList());
    bar.Shaft().SetBounds(120 - 1 - 17, 1, 17, 198);
    bar.SetMax(50);
    bar.SetLargeChange(10);
    EXPECT_EQ(bar.Thumb().height(), 28);
    bar.SetValue(20);
    client.changed = 0;
    bar.SetValue(-268435456);
    EXPECT_EQ(bar.Value(), 20);
    EXPECT_EQ(client.changed, 0);
    bar.SetValue(-268435455);
    EXPECT_EQ(bar.Value(), 0);
    bar.SetValue(99);
    EXPECT_EQ(bar.Value(), 50);
    EXPECT_EQ(bar.Thumb().y() + bar.Thumb().height(), bar.ArrowDown().y());
    // The setters return the value in force afterwards, so a refused negative number hands back
    // the old one.
    EXPECT_EQ(bar.SetMax(-1), 50);
    EXPECT_EQ(bar.SetLargeChange(-3), 10);
    // Lowering the range pulls the value down.
    bar.SetMax(0);
    EXPECT_EQ(bar.Value(), 0);
    // A thumb with no room to move drags to Min without dividing by zero.
    bar.SetMax(1);
    bar.SetLargeChange(100000);
    bar.SetValue(0);
    bar.DragThumb(50);
    EXPECT_EQ(bar.Value(), 0);
    // The counter is not reset in this test, so no step of it may have reported a scroll.
    EXPECT_EQ(client.scrolls, 0);
}

} // namespace
