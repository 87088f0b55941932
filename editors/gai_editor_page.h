// The GAI editor page.
#pragma once

#include "mainwindow/page.h"

class GaiEditorPage : public Page {
public:
    explicit GaiEditorPage(frmMain& form) : Page(form, 2) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
