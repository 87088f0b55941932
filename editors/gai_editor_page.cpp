#include "editors/gai_editor_page.h"

#include "mainwindow/frm_main.h"

void GaiEditorPage::Bind() {}
