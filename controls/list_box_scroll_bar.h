// The list box's vertical scroll bar: holds the scroll range and value; the list's
// top row follows its value.
#pragma once

#include <cstdint>

#include "platform/ui/surface_widget.h"

class XP_ListBox;

class ListBoxScrollBar : public PictureBox {
    Q_OBJECT
public:
    static constexpr int32_t kWidth = 19;
    // Passed to the setters, reads only.
    static constexpr int32_t kReadOnly = INT32_MIN;

    explicit ListBoxScrollBar(XP_ListBox* list);

    // Value clamped to Min..Max; the list is told even when it did not change.
    int32_t SB_SetValue(int32_t value);
    int32_t SB_SetMax(int32_t max);
    int32_t SB_SetLargeChange(int32_t largeChange);
    int32_t Value() const { return value_; }
    int32_t Max() const { return max_; }
    int32_t Min() const { return 0; }
    int32_t LargeChange() const { return largeChange_; }
    bool Held() const { return held_ == 1; }

private:
    void ValueChanged();

    XP_ListBox* list_;
    int16_t held_ = 0;
    int32_t largeChange_ = 1;
    int32_t max_ = 1;
    int32_t value_ = 0;
};
