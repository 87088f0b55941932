// The animation builder page.
#pragma once

#include "mainwindow/page.h"

class AnimBuilderPage : public Page {
public:
    explicit AnimBuilderPage(frmMain& form) : Page(form, 4) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
