// The HAI editor page.
#pragma once

#include "mainwindow/page.h"

class HaiEditorPage : public Page {
public:
    explicit HaiEditorPage(frmMain& form) : Page(form, 3) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
