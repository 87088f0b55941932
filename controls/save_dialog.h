// The save dialog control: the name as typed (the dialog adds DefaultExt, if any).
#pragma once

#include "controls/file_dialog.h"

class SaveDialog : public FileDialogControl {
    Q_OBJECT
public:
    using FileDialogControl::FileDialogControl;
    bool Show() override;
};
