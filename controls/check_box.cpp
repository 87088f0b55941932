/*
 * A left release advances the value through CycleValue, which stores and draws it by way of
 * SetValue and then raises the events. Setting Value from code takes the same SetValue path but
 * raises none of the check events.
 */
#include "controls/check_box.h"

#include <algorithm>

#include "resources/resources.h"

namespace {
constexpr const char* kDefaultCaption = "XP CheckBox";
int32_t ClampNumStates(int32_t n) { return std::clamp(n, 0, 1); }
int32_t ClampValue(int32_t v) { return std::clamp(v, 0, 2); }
} // namespace

XP_CheckBox::XP_CheckBox(QWidget* parent)
    : GlyphCaptionControl(parent, kDefaultCaption, 12), strip_(LoadResPicture("CHECKBOX"))
{
}

void XP_CheckBox::SetNumStates(int32_t numStates)
{
    numStates_ = ClampNumStates(numStates);
    Notify("NumStates");
    if (value_ == 2)
        SetValue(1);
}

void XP_CheckBox::SetValue(int32_t value)
{
    value_ = ClampValue(value);
    Notify("Value");
    DrawState(kLookNormal);
    // Gray on a two-value box is replaced by checked through a second pass, which notifies and
    // draws again.
    if (numStates_ == 0 && value_ == 2)
        SetValue(1);
}

void XP_CheckBox::DrawGlyph(int frame, int x, int y)
{
    if (!strip_)
        return;
    // The strip holds its frames one below another; gray starts at frame 8 (2 * 4) of the 12.
    const int fw = strip_->width(), fh = strip_->height() / glyphFrames_;
    PaintPicture(strip_, x, y, fw, fh, 0, frame * fh, fw, fh);
}

void XP_CheckBox::CycleValue()
{
    // With NumStates 0 the value runs 0, 1, 0; with 1 it runs 0, 1, 2, 0.
    SetValue((value_ + 1) % (numStates_ + 2));
    switch (value_) {
    case 0: emit Uncheck(); break;
    case 1: emit Check(); break;
    case 2: emit Gray(); break;
    default: break;
    }
    emit Change();
}

void XP_CheckBox::OnLeftRelease()
{
    CycleValue();
    emit Click();
}

void XP_CheckBox::ReadProperties(const PropertyBag& bag)
{
    ReadCommon(bag, kDefaultCaption);
    numStates_ = ClampNumStates(bag.Read<int32_t>("NumStates", 0));
    value_ = ClampValue(bag.Read<int32_t>("Value", 0));
}

void XP_CheckBox::WriteProperties(PropertyBag& bag) const
{
    WriteCommon(bag, kDefaultCaption);
    bag.Write<int32_t>("NumStates", numStates_, 0);
    bag.Write<int32_t>("Value", value_, 0);
}
