// The PKG packer page.
#pragma once

#include "mainwindow/page.h"

class PackerPage : public Page {
public:
    explicit PackerPage(frmMain& form) : Page(form, 7) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
