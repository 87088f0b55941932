#include "mainwindow/viewer_page.h"

#include "mainwindow/frm_main.h"
#include "services/work.h"

void ViewerPage::Bind() {}

void ViewerPage::View_OpenFile(const std::string& path) { m_sCurFile = path; }

void ViewerPage::View_UpdateToolbar() {}

void ViewerPage::View_DrawCurFrame() {}

void ViewerPage::cmdAlphaView_Click() {}

void ViewerPage::cmdAbort_Click() { g_bAbort = true; }
