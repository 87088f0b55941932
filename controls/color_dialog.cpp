/*
 * Show offers the stored colour and replaces it only when the user chooses one; a cancel leaves it
 * as it was and goes through Cancelled, which may record the error.
 */
#include "controls/color_dialog.h"

#include "platform/ui/dialogs.h"

bool ColorDialog::Show()
{
    BeginShow();
    const std::optional<uint32_t> chosen = Dialog_ChooseColor(color_);
    if (!chosen) {
        Cancelled();
        return false;
    }
    // Keeps the three colour bytes and clears the top one.
    color_ = *chosen & 0xFFFFFF;
    return true;
}

void ColorDialog::ReadProperties(const PropertyBag& bag)
{
    cancelError_ = bag.Read<bool>("CancelError", false);
    color_ = static_cast<uint32_t>(bag.Read<int32_t>("Color", 0));
    flags_ = bag.Read<int32_t>("Flags", 0);
}

void ColorDialog::WriteProperties(PropertyBag& bag) const
{
    bag.Write<bool>("CancelError", cancelError_, false);
    bag.Write<int32_t>("Color", static_cast<int32_t>(color_), 0);
    bag.Write<int32_t>("Flags", flags_, 0);
}
