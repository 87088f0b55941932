// Archive browsing in the browser's PKG view.
#pragma once

#include "mainwindow/page.h"

class ArchiveBrowser : public Page {
public:
    explicit ArchiveBrowser(frmMain& form) : Page(form, -1) {}

    void Design(DesignTable& table) override;
    void Bind() override;
};
