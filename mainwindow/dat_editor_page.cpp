#include "mainwindow/dat_editor_page.h"

#include "mainwindow/frm_main.h"

void DatEditorPage::Bind() {}
