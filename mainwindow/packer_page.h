// The PKG packer page.
#pragma once

#include "mainwindow/page.h"
#include "mainwindow/shell_helpers.h"

class PackerPage : public Page {
public:
    explicit PackerPage(frmMain& form) : Page(form, 7) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    bool Busy() const override { return run.busy; }
    // A close: the run stops at its next item, a pause is released.
    void Abort() override;

    // The run: busy, the abort of the start button, the pause button's flag.
    RunState run;
};
