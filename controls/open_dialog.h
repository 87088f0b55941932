// The open dialog control: one file, or with flag 0x200 several.
#pragma once

#include "controls/file_dialog.h"

class OpenDialog : public FileDialogControl {
    Q_OBJECT
public:
    using FileDialogControl::FileDialogControl;
    bool Show() override;
};
