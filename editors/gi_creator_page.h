// The GI creator page.
#pragma once

#include "mainwindow/page.h"

class GICreatorPage : public Page {
public:
    explicit GICreatorPage(frmMain& form) : Page(form, 1) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
