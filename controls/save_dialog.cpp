/*
 * Asks for a file name to save under; an empty one counts as cancelled.
 */
#include "controls/save_dialog.h"

bool SaveDialog::Show()
{
    BeginShow();
    const std::optional<std::string> chosen = Dialog_SaveFile(Request());
    if (!chosen || chosen->empty()) {
        Cancelled();
        return false;
    }
    Chosen({*chosen});
    return true;
}
