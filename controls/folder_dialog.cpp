/*
 * Asks for a folder through the platform's dialog and keeps the answer in initDir_, the same field
 * that the property bag saves and restores.
 */
#include "controls/folder_dialog.h"

#include "platform/ui/dialogs.h"

bool FolderDialog::Show()
{
    BeginShow();
    const std::optional<std::string> chosen = Dialog_BrowseFolder(dialogPrompt_);
    // An empty path counts as a cancel too; initDir_ then keeps its earlier value.
    if (!chosen || chosen->empty()) {
        Cancelled();
        return false;
    }
    initDir_ = *chosen;
    return true;
}

void FolderDialog::ReadProperties(const PropertyBag& bag)
{
    cancelError_ = bag.Read<bool>("CancelError", false);
    dialogPrompt_ = bag.Read<std::string>("DialogPrompt", std::string());
    flags_ = bag.Read<int32_t>("Flags", 0);
    initDir_ = bag.Read<std::string>("InitDir", std::string());
}

void FolderDialog::WriteProperties(PropertyBag& bag) const
{
    bag.Write<bool>("CancelError", cancelError_, false);
    bag.Write<std::string>("DialogPrompt", dialogPrompt_, std::string());
    bag.Write<int32_t>("Flags", flags_, 0);
    bag.Write<std::string>("InitDir", initDir_, std::string());
}
