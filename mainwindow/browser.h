// The browser column: views, path box, up and root, the file list.
#pragma once

#include <cstdint>

#include "mainwindow/page.h"

class Browser : public Page {
public:
    explicit Browser(frmMain& form) : Page(form, -1) {}

    void Design(DesignTable& table) override;
    void Bind() override;

    // A page button's Value changed: the page of the button down shows.
    void cmdPage_Change(int32_t index);
    // A view button's Value changed: the list of the view down shows.
    void cmdFileView_Change(int32_t index);
    // A row of the file list was chosen: a file opens in the preview.
    void lstFiles_Click();
    // The double-click of a file row (a PKG archive enters the archive view).
    void lstFiles_DblClick();

    // The page shown of pages 0 to 4 (GlobalDraw's page).
    int32_t m_lCurPage = 0;
    bool m_bSwitchingView = false;
};
