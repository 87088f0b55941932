// The PKG unpacker page.
#pragma once

#include "mainwindow/page.h"

class UnpackerPage : public Page {
public:
    explicit UnpackerPage(frmMain& form) : Page(form, 6) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
