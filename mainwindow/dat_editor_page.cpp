#include "mainwindow/dat_editor_page.h"

#include "mainwindow/frm_main.h"

void DatEditorPage::Bind() {}

void DatEditorPage::DAT_ShowNode(const std::string&, int32_t) {}
