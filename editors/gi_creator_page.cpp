#include "editors/gi_creator_page.h"

#include "mainwindow/frm_main.h"

void GICreatorPage::Bind() {}
