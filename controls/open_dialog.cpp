/*
 * Runs the file dialog and passes the names to Chosen, or calls Cancelled and returns false when
 * there are none.
 */
#include "controls/open_dialog.h"

bool OpenDialog::Show()
{
    BeginShow();
    FileDialogRequest request = Request();
    request.multiSelect = (Flags() & kFlagAllowMultiSelect) != 0;
    std::vector<std::string> chosen = Dialog_OpenFiles(request);
    if (chosen.empty()) {
        Cancelled();
        return false;
    }
    if (!request.multiSelect)
        chosen.resize(1);
    Chosen(std::move(chosen));
    return true;
}
