// The folder dialog control: DialogPrompt above the folder tree; the choice comes
// back in InitDir, which is not the starting folder.
#pragma once

#include <string>

#include "controls/dialog_control.h"

class FolderDialog : public DialogControl {
    Q_OBJECT
public:
    using DialogControl::DialogControl;

    const std::string& DialogPrompt() const { return dialogPrompt_; }
    void SetDialogPrompt(const std::string& v) { dialogPrompt_ = v; }
    // Kept, without effect on the folder dialog.
    int32_t Flags() const { return flags_; }
    void SetFlags(int32_t v) { flags_ = v; }
    const std::string& InitDir() const { return initDir_; }
    void SetInitDir(const std::string& v) { initDir_ = v; }

    bool Show();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

private:
    std::string dialogPrompt_, initDir_;
    int32_t flags_ = 0;
};
