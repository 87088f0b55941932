/*
 * Keeps a value within 0 to the maximum and has the list follow it through SyncTopIndex, while
 * negative maximums and page sizes only read.
 */
#include "controls/list_box_scroll_bar.h"

#include <algorithm>

#include "controls/xp_list_box.h"

ListBoxScrollBar::ListBoxScrollBar(XP_ListBox* list) : PictureBox(list), list_(list)
{
    SetBounds(0, 0, kWidth, 100);
}

int32_t ListBoxScrollBar::SB_SetValue(int32_t value)
{
    if (value == kReadOnly)
        return value_;
    value_ = std::clamp(value, Min(), std::max(Min(), max_));
    ValueChanged();
    return value_;
}

int32_t ListBoxScrollBar::SB_SetMax(int32_t max)
{
    if (max < 0)
        return max_;
    max_ = max;
    // With value 7 and a new maximum of 5, the value becomes 5 and the list is told.
    if (value_ > max_)
        SB_SetValue(max_);
    return max_;
}

int32_t ListBoxScrollBar::SB_SetLargeChange(int32_t largeChange)
{
    if (largeChange < 0)
        return largeChange_;
    largeChange_ = largeChange;
    return largeChange_;
}

void ListBoxScrollBar::ValueChanged() { list_->SyncTopIndex(); }
