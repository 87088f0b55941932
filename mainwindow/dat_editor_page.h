// The DAT editor page.
#pragma once

#include "mainwindow/page.h"

class DatEditorPage : public Page {
public:
    explicit DatEditorPage(frmMain& form) : Page(form, 5) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
