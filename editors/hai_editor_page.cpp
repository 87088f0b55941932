#include "editors/hai_editor_page.h"

#include "mainwindow/frm_main.h"

void HaiEditorPage::Bind() {}
