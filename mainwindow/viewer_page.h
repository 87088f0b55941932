// The viewer: toolbar, picture, status line, playback, zoom and export.
#pragma once

#include <string>

#include "mainwindow/page.h"

class ViewerPage : public Page {
public:
    explicit ViewerPage(frmMain& form) : Page(form, 0) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void Redraw() override { View_DrawCurFrame(); }

    // --- Entry points the shell calls -------------------------------------------------
    // Opens a file in the preview (the browser's click, the command line).
    void View_OpenFile(const std::string& path);
    void View_UpdateToolbar();
    void View_DrawCurFrame();
    // The floating preview follows the button, the window's visibility and state.
    void cmdAlphaView_Click();
    void cmdAbort_Click();

    // The file shown in the preview.
    std::string m_sCurFile;
};
