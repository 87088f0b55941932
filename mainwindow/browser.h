// The browser column: views, path box, up and root, the file list.
#pragma once

#include "mainwindow/page.h"

class Browser : public Page {
public:
    explicit Browser(frmMain& form) : Page(form, -1) {}

    void Design(DesignTable& table) override;
    void Bind() override;

    // The double-click of a file row (a PKG archive enters the archive view).
    void lstFiles_DblClick();
};
